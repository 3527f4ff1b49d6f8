#include "platform/linux/LinuxDesktopBackground.h"

#include "platform/linux/DesktopWallpaperSettings.h"
#include "platform/linux/X11RootBackground.h"

#include <QGuiApplication>

namespace LinuxDesktopBackground {

namespace {

QImage publishedX11Background() {
    const auto* x11 =
        qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    if (!x11)
        return {};
    return X11RootBackground::read(x11->connection(), X11RootBackground::displayScreen());
}

} // namespace

DesktopBackground read(const QList<QRect>& screens) {
    // Wayland tells no client where its window stands, so any part of the wallpaper would be the
    // wrong part: the desktop's plain colour shows instead.
    if (QGuiApplication::platformName().startsWith(QStringLiteral("wayland"))) {
        const QList<ScreenWallpaper> wallpapers =
            DesktopWallpaperSettings::configuredWallpapers(screens);
        DesktopBackground background;
        if (!wallpapers.isEmpty())
            background.colour = wallpapers.first().colour.first;
        return background;
    }
    // What a wallpaper setter put on the root window is exactly what the desktop shows there.
    DesktopBackground background;
    background.picture = publishedX11Background();
    if (!background.picture.isNull())
        return background;
    return composeDesktopBackground(screens,
                                    DesktopWallpaperSettings::configuredWallpapers(screens));
}

} // namespace LinuxDesktopBackground
