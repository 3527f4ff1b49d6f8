// The file name that tsGetFileName proposes for a download is empty or a name that the file
// system takes as it stands.
#include "FuzzInput.h"
#include "libraries/TovrelSupport/TovrelSupport.h"

#include <QFile>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const FuzzText input = fuzzText(data, size);
    // Links mostly, as the download proposes names for them; other text as it is typed.
    const QString text =
        (input.choice & 1) ? input.text : QStringLiteral("http://host/") + input.text;

    const QString name = tsGetFileName(text);
    if (name.isEmpty())
        return 0;
    require(!name.contains(u'/') && !name.contains(QChar(0)), "no separator and no NUL", text,
            name);
    require(name != QStringLiteral(".") && name != QStringLiteral(".."), "not a folder's alias",
            text, name);
    const QByteArray onDisk = QFile::encodeName(name);
    require(onDisk.size() <= 255, "at most 255 bytes", text, name);
    require(QFile::decodeName(onDisk) == name, "the name on disk is the name proposed", text, name);
    return 0;
}
