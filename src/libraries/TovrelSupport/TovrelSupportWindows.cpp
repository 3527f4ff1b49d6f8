#include "libraries/TovrelSupport/TovrelSupportWindows.h"

#include "libraries/LibraryError.h"

#include <cmath>
#include <QApplication>
#include <QDir>
#include <QHash>
#include <QIcon>
#include <QImage>
#include <QLineEdit>
#include <QList>
#include <QPixmap>
#include <QResource>
#include <QScreen>
#include <QWidget>
#include <utility>

namespace {

[[noreturn]] void fail(const char* operation, const QString& reason) {
    throw LibraryError(LibraryError::InvalidArgument, QString::fromLatin1(operation), reason);
}

// One drawing of an icon resource: a square of straight (not premultiplied) RGBA pixels, four
// bytes each, row after row, as tools/render-icons.sh unpacks them from the PNG pictures and the
// build stores them, uncompressed. Reading the PNG pictures took some 3 ms of the start-up (Qt
// looked up its image plugins and inflated six pictures); these bytes are read where they stand
// in the program, as even a copy of them cost 0.5 ms of fresh memory. Null where the resource is
// no such square or is compressed.
QImage readDrawing(const QString& path) {
    const QResource resource(path);
    if (resource.compressionAlgorithm() != QResource::NoCompression)
        return {};
    const qint64 bytes = resource.size();
    const auto side = static_cast<int>(std::lround(std::sqrt(static_cast<double>(bytes) / 4)));
    if (side == 0 || qint64(side) * side * 4 != bytes)
        return {};
    QImage drawing(resource.data(), side, side, qsizetype{side} * 4, QImage::Format_RGBA8888);
    // Qt reads each pixel as one 32-bit word, from an address that is a multiple of four; the
    // resource's place in the program need not be one.
    if (reinterpret_cast<quintptr>(resource.data()) % alignof(quint32) != 0)
        return drawing.copy();
    return drawing;
}

// The drawings of the icon resource of that name, one for each size it is stored in. Read once,
// as the program and its window each get the icon while it starts; kept as images, which
// outlive the application object harmlessly.
const QList<QImage>& resourceDrawings(const QString& resourceName) {
    static QHash<QString, QList<QImage>> read;
    if (const auto known = read.constFind(resourceName); known != read.constEnd())
        return *known;
    const QDir folder(QStringLiteral(":/icons/") + resourceName);
    QList<QImage> drawings;
    for (const QString& name : folder.entryList(QDir::Files)) {
        if (QImage drawing = readDrawing(folder.filePath(name)); !drawing.isNull())
            drawings.append(std::move(drawing));
    }
    return *read.insert(resourceName, drawings);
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
    // The pixmaps keep the drawings' straight alpha, which the X server's icon property holds:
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
