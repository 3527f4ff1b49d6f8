/*
 * Filters the application's native messages and turns those about the wallpaper or the system
 * colours into a queued call of the callback. Further messages merge into a call that is still
 * waiting, which m_pending marks.
 */
#include "platform/windows/DesktopBackgroundFollower.h"

#include <QCoreApplication>
#include <windows.h>

DesktopBackgroundFollower::DesktopBackgroundFollower(std::function<void()> changed)
    : m_changed(std::move(changed)) {
    QCoreApplication::instance()->installNativeEventFilter(this);
}

DesktopBackgroundFollower::~DesktopBackgroundFollower() {
    if (QCoreApplication* application = QCoreApplication::instance())
        application->removeNativeEventFilter(this);
}

bool DesktopBackgroundFollower::nativeEventFilter(const QByteArray& eventType, void* message,
                                                  qintptr* /*result*/) {
    if (eventType != "windows_generic_MSG")
        return false;
    const MSG* windowMessage = static_cast<const MSG*>(message);
    const bool wallpaper =
        windowMessage->message == WM_SETTINGCHANGE && windowMessage->wParam == SPI_SETDESKWALLPAPER;
    if ((wallpaper || windowMessage->message == WM_SYSCOLORCHANGE) && !m_pending) {
        // Set until the queued call starts: three windows getting the same message before then
        // lead to one call. With this object as its context, the call is dropped if the object is
        // destroyed first.
        m_pending = true;
        // Once the system's message has been handled, not from inside it.
        QMetaObject::invokeMethod(
            this,
            [this] {
                // Cleared before the callback, so that an announcement arriving while it runs
                // queues another call.
                m_pending = false;
                m_changed();
            },
            Qt::QueuedConnection);
    }
    // Qt and the other windows handle the message as well.
    return false;
}
