/*
 * Calls back when the wallpaper may have changed, from up to three sources set up in the
 * constructor. Property changes on the X root window arrive through a native event filter,
 * `gsettings monitor` child processes report by printing, and a file system watcher covers
 * Plasma's configuration file. Each source ends in m_changed, which carries no details, so the
 * receiver has to read the wallpaper again itself. The destructor takes back the filter and ends
 * the child processes.
 */
#include "platform/linux/DesktopBackgroundFollower.h"

#include "platform/linux/DesktopWallpaperSettings.h"
#include "platform/linux/X11RootBackground.h"

#include <csignal>
#include <cstdlib>
#include <cstring>
#include <QCoreApplication>
#include <QDateTime>
#include <QFileInfo>
#include <QFileSystemWatcher>
#include <QGuiApplication>
#include <QProcess>
#include <sys/prctl.h>
#include <xcb/xcb.h>

namespace {

// Null before the application object exists and on platforms other than X11; followX11Root() then
// sets nothing up and m_root stays 0.
xcb_connection_t* toolkitConnection() {
    const auto* x11 =
        qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    return x11 ? x11->connection() : nullptr;
}

} // namespace

DesktopBackgroundFollower::DesktopBackgroundFollower(std::function<void()> changed)
    : m_changed(std::move(changed)) {
    followX11Root();
    const DesktopWallpaperSettings::Place place = DesktopWallpaperSettings::runningDesktopPlace();
    if (!place.schema.isEmpty())
        followSettingsTool({place.schema});
    // The other style shows the schema's other picture.
    if (!place.styleSetting.isEmpty())
        followSettingsTool(place.styleSetting);
    if (!place.plasmaConfigFile.isEmpty())
        followConfigFile(place.plasmaConfigFile);
}

DesktopBackgroundFollower::~DesktopBackgroundFollower() {
    // A non-zero m_root means that followX11Root() went on to install the filter.
    if (m_root)
        QCoreApplication::instance()->removeNativeEventFilter(this);
    for (QProcess* monitor : m_monitors) {
        // Disconnected first, since waitForFinished() can still deliver output and would call
        // m_changed during destruction.
        monitor->disconnect();
        monitor->kill();
        monitor->waitForFinished();
    }
}

void DesktopBackgroundFollower::followX11Root() {
    xcb_connection_t* connection = toolkitConnection();
    if (!connection)
        return;
    xcb_screen_iterator_t screens = xcb_setup_roots_iterator(xcb_get_setup(connection));
    for (int number = X11RootBackground::displayScreen(); number > 0 && screens.rem; --number)
        xcb_screen_next(&screens);
    if (!screens.rem)
        return;
    m_root = screens.data->root;
    for (int i = 0; i < 2; ++i) {
        const char* name = X11RootBackground::PictureProperties[i];
        // The 0 asks the server to create the atom if need be, so a property that no setter has
        // published yet can still be recognised later.
        xcb_intern_atom_reply_t* atom = xcb_intern_atom_reply(
            connection, xcb_intern_atom(connection, 0, uint16_t(std::strlen(name)), name), nullptr);
        m_pictureProperties[i] = atom ? atom->atom : xcb_atom_t(XCB_ATOM_NONE);
        std::free(atom);
    }
    // The toolkit listens to the root window already; its own events stay selected.
    xcb_get_window_attributes_reply_t* attributes = xcb_get_window_attributes_reply(
        connection, xcb_get_window_attributes(connection, m_root), nullptr);
    // Setting the mask replaces all that this connection had selected on the window, so the old
    // bits are carried over.
    const uint32_t events =
        (attributes ? attributes->your_event_mask : 0) | XCB_EVENT_MASK_PROPERTY_CHANGE;
    std::free(attributes);
    xcb_change_window_attributes(connection, m_root, XCB_CW_EVENT_MASK, &events);
    // No reply is awaited here, so the request could otherwise linger in the output buffer.
    xcb_flush(connection);
    QCoreApplication::instance()->installNativeEventFilter(this);
}

bool DesktopBackgroundFollower::nativeEventFilter(const QByteArray& eventType, void* message,
                                                  qintptr* /*result*/) {
    if (eventType != "xcb_generic_event_t")
        return false;
    const auto* event = static_cast<const xcb_generic_event_t*>(message);
    // The top bit marks an event sent by another client: 0x9c and 0x1c both give 28, a property
    // notification.
    if ((event->response_type & 0x7f) != XCB_PROPERTY_NOTIFY)
        return false;
    const auto* property = static_cast<const xcb_property_notify_event_t*>(message);
    if (property->window == m_root &&
        (property->atom == m_pictureProperties[0] || property->atom == m_pictureProperties[1]))
        m_changed();
    return false;
}

void DesktopBackgroundFollower::followSettingsTool(const QStringList& schemaAndKey) {
    // The tool prints a line for every key of the schema (or for the one key) that changes, and
    // runs until ended.
    auto* monitor = new QProcess(this);
    m_monitors.append(monitor);
    // Nothing else ends it should the program be killed.
    monitor->setChildProcessModifier([] { prctl(PR_SET_PDEATHSIG, SIGTERM); });
    connect(monitor, &QProcess::readyReadStandardOutput, this, [this, monitor] {
        // The text itself is not needed, but unread output would pile up in the process object's
        // buffer.
        monitor->readAllStandardOutput();
        m_changed();
    });
    monitor->start(QStringLiteral("gsettings"),
                   QStringList{QStringLiteral("monitor")} + schemaAndKey, QIODevice::ReadOnly);
}

void DesktopBackgroundFollower::followConfigFile(const QString& path) {
    // Plasma writes its configuration anew and renames it over the old file, which ends a watch
    // on the file: its folder tells of the new one.
    m_configWatch = new QFileSystemWatcher(this);
    m_configWatch->addPath(QFileInfo(path).absolutePath());
    if (QFileInfo::exists(path))
        m_configWatch->addPath(path);
    // Other programs write their files into the same folder.
    const auto changedFile = [this, path, written = QFileInfo(path).lastModified()]() mutable {
        const QFileInfo file(path);
        // A replaced file drops out of the watch list, so the path is added again once the new
        // file exists.
        if (file.exists() && !m_configWatch->files().contains(path))
            m_configWatch->addPath(path);
        if (file.lastModified() == written)
            return;
        written = file.lastModified();
        m_changed();
    };
    // Each connection gets its own copy of the lambda and so of `written`; one rewrite can be
    // reported once through each.
    connect(m_configWatch, &QFileSystemWatcher::fileChanged, this, changedFile);
    connect(m_configWatch, &QFileSystemWatcher::directoryChanged, this, changedFile);
}
