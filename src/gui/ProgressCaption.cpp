#include "gui/ProgressCaption.h"

#include <QGuiApplication>
#include <QWidget>
#include <QWindow>

namespace {

// A compositor that draws the bar tells Qt nothing of it; where Qt draws it, the window's frame
// is Qt's own.
bool toolkitDrawsTitleBar(const QWidget& window) {
    const QWindow* handle = window.windowHandle();
    return QGuiApplication::platformName().startsWith(QStringLiteral("wayland")) && handle &&
           handle->frameMargins().top() > 0;
}

} // namespace

QString progressCaptionStart(const QWidget& window, const QString& restingCaption) {
    return toolkitDrawsTitleBar(window) ? restingCaption.section(u' ', 0, 0) : restingCaption;
}
