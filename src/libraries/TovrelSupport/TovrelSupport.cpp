#include "libraries/TovrelSupport/TovrelSupport.h"

#include "libraries/LibraryError.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QIcon>
#include <QLineEdit>
#include <QScreen>
#include <QUrl>
#include <QWidget>

namespace {

constexpr QChar NoBreakSpace(0x00A0);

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

constexpr qsizetype MaxNameBytes = 255;

// The name when the file system takes it as it stands, else empty.
QString validOrEmpty(const QString& name) {
    if (name.isEmpty() || name == QStringLiteral(".") || name == QStringLiteral("..") ||
        name.contains(u'/') || name.contains(QChar(0)))
        return {};
    const QByteArray onDisk = QFile::encodeName(name);
    if (onDisk.size() > MaxNameBytes || QFile::decodeName(onDisk) != name)
        return {};
    return name;
}

// Linux names hold any byte but "/" and NUL; control characters and the characters that other
// systems refuse are replaced too, so that the name can be typed, listed and copied anywhere.
QString toValidFileName(QString name) {
    for (QChar& c : name) {
        if (c.unicode() < 0x20 || c.unicode() == 0x7F || QStringView(u"/\\:*?\"<>|").contains(c))
            c = u'_';
    }
    name = name.trimmed();
    // A longer name cannot be created; it is shortened by whole characters.
    while (QFile::encodeName(name).size() > MaxNameBytes)
        name.chop(name.size() > 1 && name.back().isLowSurrogate() ? 2 : 1);
    return validOrEmpty(name);
}

QString lastUrlPathPart(const QString& url) {
    QString path = url.mid(url.indexOf(QStringLiteral("://")) + 3);
    path.truncate(path.indexOf(u'#') < 0 ? path.size() : path.indexOf(u'#'));
    path.truncate(path.indexOf(u'?') < 0 ? path.size() : path.indexOf(u'?'));
    const qsizetype slash = path.lastIndexOf(u'/');
    if (slash < 0)
        return {}; // only a host: no file name in it
    return QUrl::fromPercentEncoding(path.mid(slash + 1).toUtf8());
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
    return validOrEmpty(QFileInfo(pathOrUrl).fileName());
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

void tsHighlightText(QLineEdit* edit) {
    if (!edit)
        fail("tsHighlightText", QStringLiteral("no edit box"));
    edit->selectAll();
}

void tsCenterFormEx(QWidget* window) {
    if (!window)
        fail("tsCenterFormEx", QStringLiteral("no window"));
    const QScreen* screen = window->screen() ? window->screen() : QGuiApplication::primaryScreen();
    if (!screen)
        fail("tsCenterFormEx", QStringLiteral("no screen"));
    // The window's own area is centred: its frame is not known before the window manager has
    // framed it.
    QRect area(QPoint(), window->size());
    area.moveCenter(screen->availableGeometry().center());
    window->setGeometry(area);
}

bool tsIsInIDE() {
    return qEnvironmentVariable("VEXMOR_DEVELOPMENT_RUN") == QStringLiteral("1");
}

QObject* tsGetThunderMainHandle() {
    if (!qApp)
        fail("tsGetThunderMainHandle", QStringLiteral("no application"));
    return qApp;
}

void tsSetWindowResIconAll(QObject* window, const QString& resourceName) {
    if (!window)
        fail("tsSetWindowResIconAll", QStringLiteral("no window"));
    // Each file is the drawing for one size, and the window gets every size once; Qt scales the
    // nearest one for any other size. A scalable file among them would only add one more copy
    // of a size (Qt renders it at its default size), so a resource holds sized drawings only.
    const QDir folder(QStringLiteral(":/icons/") + resourceName);
    QIcon icon;
    for (const QString& image : folder.entryList(QDir::Files))
        icon.addFile(folder.filePath(image));
    if (icon.isNull())
        throw LibraryError(LibraryError::NotFound, QStringLiteral("tsSetWindowResIconAll"),
                           QStringLiteral("no icon resource ") + resourceName);
    if (window == qApp)
        QApplication::setWindowIcon(icon);
    else if (auto* widget = qobject_cast<QWidget*>(window))
        widget->setWindowIcon(icon);
    else
        fail("tsSetWindowResIconAll", QStringLiteral("not a window"));
}

void tsRegisterAppPath() {
    QGuiApplication::setDesktopFileName(QStringLiteral(VEXMOR_APP_ID));
}
