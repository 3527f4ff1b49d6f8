#pragma once
// The wallpaper that the running desktop is configured with, read from the desktop's own
// settings: GNOME and the desktops built on its settings (Cinnamon, MATE, Budgie, Unity), and
// KDE Plasma.

#include "platform/DesktopBackground.h"

#include <QList>
#include <QSize>
#include <QString>
#include <QStringList>

namespace DesktopWallpaperSettings {

// Where the running desktop keeps its wallpaper: a GNOME-family settings schema, or Plasma's
// configuration file; neither when it is none of those desktops.
struct Place {
    QString schema;
    QString plasmaConfigFile;
    // The schema and key of the setting (the desktop's dark or light style) that picks between
    // the schema's two pictures; empty where the schema has one picture.
    QStringList styleSetting;
};
Place runningDesktopPlace();

// One wallpaper for each screen, in the order of `screens`; empty when the running desktop is
// none of those or names no wallpaper. Runs the desktop's settings tool: not for the
// user-interface thread.
QList<ScreenWallpaper> configuredWallpapers(const QList<QRect>& screens);

// The wallpaper in the output of `gsettings list-recursively` for a GNOME-family background
// schema; `dark` picks the dark style's picture where the schema has one.
ScreenWallpaper gnomeWallpaper(const QString& listing, bool dark);

// The wallpapers of Plasma's desktop containments (plasma-org.kde.plasma.desktop-appletsrc) for
// that many screens, preferring the containments of `activity`.
QList<ScreenWallpaper> plasmaWallpapers(const QString& appletsrc, qsizetype screenCount,
                                        const QString& activity);

// The picture file behind a wallpaper path that is not itself a picture: the still picture of a
// GNOME background description (.xml) or the best-fitting image of a Plasma wallpaper package (a
// folder); any other path as it is.
QString wallpaperPictureFile(const QString& path, const QSize& screen);

} // namespace DesktopWallpaperSettings
