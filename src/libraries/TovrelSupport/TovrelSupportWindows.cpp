#include "libraries/TovrelSupport/TovrelSupportWindows.h"

#include "libraries/LibraryError.h"

#include <QApplication>
#include <QDir>
#include <QIcon>
#include <QLineEdit>
#include <QScreen>
#include <QWidget>

namespace {

[[noreturn]] void fail(const char* operation, const QString& reason) {
    throw LibraryError(LibraryError::InvalidArgument, QString::fromLatin1(operation), reason);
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
