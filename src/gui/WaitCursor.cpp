#include "gui/WaitCursor.h"

#include <QGuiApplication>
#include <QWidget>
#include <QWindow>

void readyWaitCursor(QWidget* window) {
    if (QGuiApplication::platformName() != QStringLiteral("xcb") || !window->windowHandle())
        return;
    // Made first: a cursor set before the window exists is only taken when it is shown.
    QWindow unseen(window->windowHandle());
    unseen.create();
    unseen.setCursor(Qt::WaitCursor);
}
