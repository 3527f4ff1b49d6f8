/*
 * Gathers the desktop colour, the wallpaper's path and its layout into a single ScreenWallpaper,
 * which composeDesktopBackground gets together with the rectangles of the screens. The colour and
 * the path come from system calls, the layout from the user's registry settings.
 */
#include "platform/windows/WindowsDesktopBackground.h"

#include <mutex>
#include <QImageReader>
#include <QSettings>
#include <windows.h>

namespace WindowsDesktopBackground {

namespace {

// How the desktop settings' WallpaperStyle and TileWallpaper lay a wallpaper out.
WallpaperPlacement wallpaperPlacement(int style, bool tiled) {
    switch (style) {
    // Only here does the tile flag count: style 0 with tiling gives Tiled, style 10 with it stays
    // Zoomed. A missing or non-numeric style also lands here, since toInt() makes it 0.
    case 0:
        return tiled ? WallpaperPlacement::Tiled : WallpaperPlacement::Centred;
    case 2:
        return WallpaperPlacement::Stretched;
    case 6:
        return WallpaperPlacement::Scaled;
    case 10:
        return WallpaperPlacement::Zoomed;
    case 22:
        return WallpaperPlacement::Spanned;
    default:
        // Fill, what Windows starts with.
        return WallpaperPlacement::Zoomed;
    }
}

} // namespace

DesktopBackground read(const QList<QRect>& screens) {
    ScreenWallpaper wallpaper;
    const COLORREF colour = GetSysColor(COLOR_DESKTOP);
    // A COLORREF holds red in its lowest byte: 0x00D47800 becomes QColor(0, 120, 212).
    wallpaper.colour.first = QColor(GetRValue(colour), GetGValue(colour), GetBValue(colour));
    wchar_t path[MAX_PATH + 1] = {};
    // If the call fails the path stays empty, and the placement below becomes None.
    if (SystemParametersInfoW(SPI_GETDESKWALLPAPER, MAX_PATH + 1, path, 0))
        wallpaper.picturePath = QString::fromWCharArray(path);
    const QSettings desktop(QStringLiteral("HKEY_CURRENT_USER\\Control Panel\\Desktop"),
                            QSettings::NativeFormat);
    // Both are kept as texts of numbers.
    wallpaper.placement =
        wallpaper.picturePath.isEmpty()
            ? WallpaperPlacement::None
            : wallpaperPlacement(desktop.value(QStringLiteral("WallpaperStyle")).toInt(),
                                 desktop.value(QStringLiteral("TileWallpaper")).toInt() == 1);
    return composeDesktopBackground(screens, {wallpaper});
}

void lookUpPictureDecoders() {
    static std::once_flag once;
    // The list is dropped: the lookup itself is what matters.
    std::call_once(once, [] { QImageReader::supportedImageFormats(); });
}

} // namespace WindowsDesktopBackground
