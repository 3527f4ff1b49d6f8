#include "platform/windows/WindowsPath.h"

#include <QDir>
#include <QFileInfo>
#include <windows.h>

namespace WindowsPath {

std::wstring wide(const QString& path) {
    const QString native = QDir::toNativeSeparators(path);
    const QString verbatim = QStringLiteral("\\\\?\\");
    if (native.size() < MAX_PATH || native.startsWith(verbatim) ||
        native.startsWith(QStringLiteral("\\\\.\\")))
        return native.toStdWString();
    // Past MAX_PATH the system takes a path only as it stands, untouched by its own parsing:
    // absolute, without "." or "..".
    const QString whole =
        QDir::toNativeSeparators(QDir::cleanPath(QFileInfo(path).absoluteFilePath()));
    const QString share = QStringLiteral("\\\\");
    return (whole.startsWith(share) ? verbatim + QStringLiteral("UNC\\") + whole.mid(2)
                                    : verbatim + whole)
        .toStdWString();
}

bool isDevice(const QString& path) {
    const QString native = QDir::toNativeSeparators(path);
    if (native.startsWith(QStringLiteral("\\\\.\\")))
        return true;
    // The system takes the name up to its first dot, without trailing blanks, as the device's;
    // the superscript digits count as digits for COM and LPT. Plain string work: this runs on
    // the target file's thread too, where no regular expression may (platform/TargetFile.h).
    QStringView name = QStringView(native).sliced(native.lastIndexOf(u'\\') + 1);
    name = name.first(name.indexOf(u'.') < 0 ? name.size() : name.indexOf(u'.'));
    while (name.endsWith(u' '))
        name.chop(1);
    for (const char* device : {"CON", "PRN", "AUX", "NUL", "CONIN$", "CONOUT$"}) {
        if (name.compare(QLatin1StringView(device), Qt::CaseInsensitive) == 0)
            return true;
    }
    if (name.size() != 4)
        return false;
    const QChar digit = name.at(3);
    return (name.first(3).compare(QLatin1StringView("COM"), Qt::CaseInsensitive) == 0 ||
            name.first(3).compare(QLatin1StringView("LPT"), Qt::CaseInsensitive) == 0) &&
           ((digit >= u'0' && digit <= u'9') || digit == u'\u00B9' || digit == u'\u00B2' ||
            digit == u'\u00B3');
}

} // namespace WindowsPath
