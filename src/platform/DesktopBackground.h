#pragma once
// The desktop's background as the desktop shows it, and how a configured wallpaper is laid out
// on the screens.

#include <QColor>
#include <QImage>
#include <QList>
#include <QPoint>
#include <QRect>

struct DesktopBackground {
    // The picture in screen pixels, its top-left corner at `origin`; a picture smaller than the
    // desktop repeats, as a root window's background tile does. Null: only the colour shows.
    QImage picture;
    QPoint origin;
    // The desktop's plain colour; invalid when the desktop names none.
    QColor colour;
};

// How a wallpaper picture covers a screen.
enum class WallpaperPlacement {
    None,      // no picture: the colour only
    Tiled,     // repeated from the screen's top-left corner
    Centred,   // natural size, centred, the colour around it
    Scaled,    // as large as fits whole, centred, the colour beside it
    Stretched, // to the screen's size, proportions lost
    Zoomed,    // as small as covers the screen, centred, cut at the edges
    Spanned,   // zoomed over all the screens together
};

// The colour behind or instead of a picture: one colour, or a gradient from the first colour to
// the second.
struct WallpaperColour {
    enum class Shading { Solid, Horizontal, Vertical };
    QColor first;
    QColor second{};
    Shading shading = Shading::Solid;
};

// A wallpaper as a desktop's settings describe it for one screen.
struct ScreenWallpaper {
    QString picturePath;
    WallpaperPlacement placement = WallpaperPlacement::Zoomed;
    WallpaperColour colour;
};

// The background of the whole desktop, `screens` in screen pixels, one wallpaper for each screen
// (the last one serves the screens beyond the list). Pictures are read from their files; one that
// cannot be read leaves its screen to the colour.
DesktopBackground composeDesktopBackground(const QList<QRect>& screens,
                                           const QList<ScreenWallpaper>& wallpapers);
