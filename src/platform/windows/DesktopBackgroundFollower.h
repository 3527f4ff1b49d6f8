#pragma once

#include <functional>
#include <QAbstractNativeEventFilter>
#include <QObject>

// Tells of another wallpaper or desktop colour as Windows announces it to the program's windows
// (WM_SETTINGCHANGE for SPI_SETDESKWALLPAPER, WM_SYSCOLORCHANGE): `changed` runs on this thread,
// once for each announcement, for as long as the object lives.
class DesktopBackgroundFollower final : public QObject, public QAbstractNativeEventFilter {
public:
    explicit DesktopBackgroundFollower(std::function<void()> changed);
    ~DesktopBackgroundFollower() override;

    bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr* result) override;

private:
    std::function<void()> m_changed;
    // The announcement reaches every window of the program: one call serves them all.
    bool m_pending = false;
};
