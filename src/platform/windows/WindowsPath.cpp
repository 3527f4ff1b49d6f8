#include "platform/windows/WindowsPath.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <windows.h>

std::wstring nativePath(const QString& path) {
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

bool isDevicePath(const QString& path) {
    const QString native = QDir::toNativeSeparators(path);
    if (native.startsWith(QStringLiteral("\\\\.\\")))
        return true;
    // The system takes the name up to its first dot, without trailing blanks, as the device's;
    // the superscript digits count as digits for COM and LPT.
    static const QRegularExpression reserved(
        QStringLiteral("^(CON|PRN|AUX|NUL|CONIN\\$|CONOUT\\$|(COM|LPT)[0-9\\x{B9}\\x{B2}\\x{B3}])"
                       " *(\\..*)?$"),
        QRegularExpression::CaseInsensitiveOption);
    const QString name = native.mid(native.lastIndexOf(u'\\') + 1);
    return reserved.match(name).hasMatch();
}
