#include "libraries/TovrelSupport/TovrelSupport.h"

#include "libraries/LibraryError.h"

#include <algorithm>
#include <QFileInfo>
#include <QUrl>

namespace {

constexpr QChar NoBreakSpace(0x00A0);
constexpr QChar ByteOrderMark(0xFEFF);

[[noreturn]] void fail(const char* operation, const QString& reason) {
    throw LibraryError(LibraryError::InvalidArgument, QString::fromLatin1(operation), reason);
}

bool looksLikeUrl(const QString& text) {
    const qsizetype schemeEnd = text.indexOf(QStringLiteral("://"));
    if (schemeEnd <= 0)
        return false;
    for (qsizetype i = 0; i < schemeEnd; ++i) {
        const QChar c = text.at(i);
        if (!(c.isLetterOrNumber() && c.unicode() < 0x80) && c != u'+' && c != u'-' && c != u'.')
            return false;
    }
    return true;
}

// The file system's names as the build's system has them: Windows keeps them in UTF-16 (not in
// the ANSI code page of QFile::encodeName there) and drops trailing dots and blanks from a name
// it creates; Linux keeps them in UTF-8.
constexpr bool WindowsNames = VEXMOR_WINDOWS_FILE_NAMES;

// The longest name, in the file system's own unit: UTF-16 units on Windows (NTFS), bytes of
// UTF-8 on Linux.
constexpr qsizetype MaxNameUnits = 255;

// The size of a name without a lone surrogate, in the file system's unit.
qsizetype nameSize(QStringView name) {
    return WindowsNames ? name.size() : name.toUtf8().size();
}

// What Windows drops from the end of a name it creates.
bool isDroppedAtEnd(QChar c) {
    return WindowsNames && (c == u'.' || c == u' ');
}

QStringView withoutDroppedEnd(QStringView name) {
    while (!name.isEmpty() && isDroppedAtEnd(name.back()))
        name.chop(1);
    return name;
}

// The name when the file system takes it as it stands, else empty. Qt drops a byte-order mark
// from the start of a name it reads, so such a name would not be found again. What Windows drops
// from the end is gone already.
QString validOrEmpty(const QString& name) {
    if (name.isEmpty() || name.startsWith(ByteOrderMark) || name == QStringLiteral(".") ||
        name == QStringLiteral("..") || name.contains(u'/') || name.contains(QChar(0)) ||
        !QStringView(name).isValidUtf16() || nameSize(name) > MaxNameUnits)
        return {};
    return name;
}

// A longer name cannot be created. It is cut in one step, after its last whole character within
// MaxNameUnits.
QString shortened(QStringView name) {
    // Every character takes one unit at least: nothing after the first MaxNameUnits fits.
    QStringView start = name.first(std::min(name.size(), MaxNameUnits));
    if (start.size() < name.size() && start.back().isHighSurrogate())
        start.chop(1);
    if (WindowsNames)
        return start.toString();
    const QByteArray utf8 = start.toUtf8();
    if (utf8.size() <= MaxNameUnits)
        return start.toString();
    // The bytes that go on a UTF-8 sequence are 10xxxxxx; the cut goes before the one that
    // begins the sequence which would not fit whole.
    qsizetype cut = MaxNameUnits;
    while ((static_cast<unsigned char>(utf8.at(cut)) & 0xC0) == 0x80)
        --cut;
    return QString::fromUtf8(utf8.first(cut));
}

// Linux names hold any byte but "/" and NUL; control characters and the characters that other
// systems refuse are replaced by "_" too, so that the name can be typed, listed and copied
// anywhere.
bool isReplaced(QChar c) {
    return c.unicode() < 0x20 || c.unicode() == 0x7F || QStringView(u"/\\:*?\"<>|").contains(c);
}

// White space at either end is left out, but not what is replaced; so is the byte-order mark
// (once a zero-width space), which Qt drops from the start of a name it reads from the disk.
bool isTrimmed(QChar c) {
    return !isReplaced(c) && (c.isSpace() || c == ByteOrderMark);
}

qsizetype leadingWhiteSpace(QStringView text) {
    qsizetype length = 0;
    while (length < text.size() && isTrimmed(text.at(length)))
        ++length;
    return length;
}

// White space is left out at the start and at the end of what is kept, and on Windows the dots
// and blanks that it would drop.
QString toValidFileName(QStringView name) {
    QString kept = shortened(name.sliced(leadingWhiteSpace(name)));
    while (!kept.isEmpty() && (isTrimmed(kept.back()) || isDroppedAtEnd(kept.back())))
        kept.chop(1);
    // Every replaced character is one byte of UTF-8, as "_" is.
    for (QChar& c : kept) {
        if (isReplaced(c))
            c = u'_';
    }
    return validOrEmpty(kept);
}

// The percent-decoded text as far as a file name can come from it: its white space at the start
// and MaxNameUnits UTF-16 units after that, or all of it. A part of millions of bytes is not
// decoded whole for the few that make the name.
QString decodedNameStart(QStringView encoded) {
    for (qsizetype length = 4096;; length *= 2) {
        if (length >= encoded.size())
            return QUrl::fromPercentEncoding(encoded.toUtf8());
        QStringView start = encoded.first(length);
        // An escape cut in two would decode as "%" and a digit.
        if (const qsizetype percent = start.lastIndexOf(u'%'); percent > length - 3)
            start.truncate(percent);
        QString decoded = QUrl::fromPercentEncoding(start.toUtf8());
        // A character cut at the end decodes wrongly; the margin keeps it out of the name.
        if (decoded.size() - leadingWhiteSpace(decoded) >= MaxNameUnits + 8)
            return decoded;
    }
}

// The last part of the URL's path, without query or fragment, decoded as far as a name can come
// from it.
QString lastUrlPathPart(const QString& url) {
    QStringView path = QStringView(url).sliced(url.indexOf(QStringLiteral("://")) + 3);
    for (const QChar end : {u'#', u'?'}) {
        if (const qsizetype at = path.indexOf(end); at >= 0)
            path.truncate(at);
    }
    const qsizetype slash = path.lastIndexOf(u'/');
    if (slash < 0)
        return {}; // only a host: no file name in it
    return decodedNameStart(path.sliced(slash + 1));
}

} // namespace

QString tsTrimEx(const QString& text) {
    return text.trimmed();
}

QString tsFormatLong(qint64 number) {
    QString digits = QString::number(number);
    const qsizetype firstDigit = number < 0 ? 1 : 0;
    for (qsizetype i = digits.size() - 3; i > firstDigit; i -= 3)
        digits.insert(i, NoBreakSpace);
    return digits;
}

QString tsGetFileName(const QString& pathOrUrl) {
    if (looksLikeUrl(pathOrUrl))
        return toValidFileName(lastUrlPathPart(pathOrUrl));
    // The name that the file has: Windows dropped the end of the name that was given.
    return validOrEmpty(withoutDroppedEnd(QFileInfo(pathOrUrl).fileName()).toString());
}

QString tsGetFilePath(const QString& fullPath) {
    if (fullPath.isEmpty())
        fail("tsGetFilePath", QStringLiteral("empty path"));
    return QFileInfo(fullPath).path();
}

QString tsBuildFileName(const QString& folder, const QString& fileName) {
    QString joined = folder;
    while (joined.size() > 1 && joined.endsWith(u'/'))
        joined.chop(1);
    if (joined.isEmpty())
        return fileName;
    if (!joined.endsWith(u'/'))
        joined += u'/';
    return joined + fileName;
}

bool tsIsInIDE() {
    return qEnvironmentVariable("VEXMOR_DEVELOPMENT_RUN") == QStringLiteral("1");
}
