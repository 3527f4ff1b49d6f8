#include "platform/windows/WindowsPath.h"

#include <QDir>
#include <QRegularExpression>

std::wstring nativePath(const QString& path) {
    return QDir::toNativeSeparators(path).toStdWString();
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
