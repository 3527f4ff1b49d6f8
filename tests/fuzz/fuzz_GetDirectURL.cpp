// GetDirectURL gives either nothing, after exactly one report of the bad link, or a whole direct
// link, without a report.
#include "FuzzInput.h"
#include "LinkConversion.h"
#include "support/ScriptedDialogs.h"

using modMain::GetDirectURL;
using modMain::PageURLPrefix;
using modMain::PictureURLPrefix;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const FuzzText input = fuzzText(data, size);
    // Most inputs become the query of a newsletter link, so that the grammar itself is explored.
    const QString link = (input.choice & 1) ? input.text : PageURLPrefix() + input.text;

    ScriptedDialogs dialogs;
    const QString direct = GetDirectURL(link);

    if (direct.isEmpty()) {
        require(dialogs.messages.size() == 1 &&
                    dialogs.messages[0].text == QStringLiteral("Неверно указан URL!"),
                "a refused link is reported once", link, direct);
        return 0;
    }
    require(dialogs.messages.isEmpty(), "a converted link is not reported", link, direct);
    require(link.startsWith(PageURLPrefix()) && link.count(u'&') == 1,
            "only a newsletter link of two parameters converts", link, direct);
    require(direct.startsWith(PictureURLPrefix()), "the direct link is on the picture server", link,
            direct);
    // Category and file name are both there, whole: at least one character each around the
    // joints, nothing of the query's separator, nothing left untrimmed at the end.
    const QString path = direct.mid(PictureURLPrefix().size());
    require(path.size() >= 8 && path.contains(QStringLiteral("/img/")) && path.contains(u'_') &&
                !path.contains(u'&') && !path.back().isSpace(),
            "the direct link is whole", link, direct);
    return 0;
}
