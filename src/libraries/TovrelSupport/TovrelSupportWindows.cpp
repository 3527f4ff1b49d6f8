#include "libraries/TovrelSupport/TovrelSupportWindows.h"

#include "libraries/LibraryError.h"

#include <QApplication>
#include <QDir>
#include <QHash>
#include <QIcon>
#include <QImage>
#include <QImageReader>
#include <QLineEdit>
#include <QList>
#include <QPixmap>
#include <QScreen>
#include <QWidget>
#include <utility>

namespace {

[[noreturn]] void fail(const char* operation, const QString& reason) {
    throw LibraryError(LibraryError::InvalidArgument, QString::fromLatin1(operation), reason);
}

// The drawings of the icon resource of that name, one for each size it is stored in. Decoded
// once, as the program and its window each get the icon while it starts; kept as images, which
// outlive the application object harmlessly.
const QList<QImage>& resourceDrawings(const QString& resourceName) {
    static QHash<QString, QList<QImage>> decoded;
    if (const auto known = decoded.constFind(resourceName); known != decoded.constEnd())
        return *known;
    const QDir folder(QStringLiteral(":/icons/") + resourceName);
    QList<QImage> drawings;
    for (const QString& image : folder.entryList(QDir::Files)) {
        // Read as the PNG that each drawing is: left to find the format itself, Qt loads every
        // image plugin it has (and Qt SVG with them), which made the start-up some 10 ms slower.
        QImageReader reader(folder.filePath(image), "png");
        reader.setAutoDetectImageFormat(false);
        if (QImage drawing = reader.read(); !drawing.isNull())
            drawings.append(std::move(drawing));
    }
    return *decoded.insert(resourceName, drawings);
}

} // namespace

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
    // The pixmaps keep the drawings' straight ARGB, which the X server's icon property holds:
    // Qt would premultiply them and undo it for each window (some 0.4 ms each way at start-up).
    QIcon icon;
    for (const QImage& drawing : resourceDrawings(resourceName))
        icon.addPixmap(QPixmap::fromImage(drawing, Qt::NoFormatConversion));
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
