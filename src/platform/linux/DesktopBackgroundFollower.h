#pragma once
// What tells of another wallpaper on a Linux desktop: a change of the picture that a setter
// publishes on the X root window, and the desktop's own settings (GNOME-family settings, which
// `gsettings monitor` reports, the desktop's dark or light style among them, or Plasma's
// configuration file).

#include <functional>
#include <QAbstractNativeEventFilter>
#include <QList>
#include <QObject>

class QFileSystemWatcher;
class QProcess;

class DesktopBackgroundFollower : public QObject, public QAbstractNativeEventFilter {
public:
    // Calls `changed` on this thread for each sign of another wallpaper.
    explicit DesktopBackgroundFollower(std::function<void()> changed);
    ~DesktopBackgroundFollower() override;

    bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr* result) override;

private:
    void followX11Root();
    void followSettingsTool(const QStringList& schemaAndKey);
    void followConfigFile(const QString& path);

    std::function<void()> m_changed;
    quint32 m_root = 0;
    quint32 m_pictureProperties[2] = {};
    QList<QProcess*> m_monitors;
    QFileSystemWatcher* m_configWatch = nullptr;
};
