/*
 * Paints the wallpapers of all screens into one image that covers their bounding rectangle. For
 * each screen in turn it picks a wallpaper, decodes the picture unless the previous screen used
 * the same path, and draws the colour and then the picture, clipped to that screen. The drawing
 * helpers work in the image's coordinates, which start at zero, not in screen pixels.
 */
#include "platform/DesktopBackground.h"

#include <algorithm>
#include <QImageReader>
#include <QLinearGradient>
#include <QPainter>

namespace {

QBrush colourBrush(const WallpaperColour& colour, const QRect& area) {
    if (colour.shading == WallpaperColour::Shading::Solid || !colour.second.isValid())
        return colour.first;
    // QRect's right() and bottom() name the last pixel, so the one added puts the gradient's end
    // on the outer edge: 1920 for an area 1920 wide at 0.
    const QPointF end = colour.shading == WallpaperColour::Shading::Horizontal
                            ? QPointF(area.right() + 1, area.top())
                            : QPointF(area.left(), area.bottom() + 1);
    QLinearGradient gradient(area.topLeft(), end);
    gradient.setColorAt(0, colour.first);
    gradient.setColorAt(1, colour.second);
    return gradient;
}

// Where the picture goes for the placements that draw it once.
QRect pictureRect(const QSize& picture, const QRect& area, WallpaperPlacement placement) {
    // Centred keeps this natural size through the default case. A 4000x3000 picture on a 1920x1080
    // area becomes 1440x1080 when Scaled and 1920x1440 when Zoomed, with 180 rows falling outside
    // at top and bottom.
    QSize size = picture;
    switch (placement) {
    case WallpaperPlacement::Scaled:
        size = picture.scaled(area.size(), Qt::KeepAspectRatio);
        break;
    case WallpaperPlacement::Zoomed:
    case WallpaperPlacement::Spanned:
        size = picture.scaled(area.size(), Qt::KeepAspectRatioByExpanding);
        break;
    case WallpaperPlacement::Stretched:
        size = area.size();
        break;
    default:
        break;
    }
    QRect rect(QPoint(), size);
    rect.moveCenter(area.center());
    return rect;
}

QImage readPicture(const QString& path) {
    if (path.isEmpty())
        return {};
    QImageReader reader(path);
    // Applies the orientation stored in the file, so that the layout sees a turned photo's upright
    // size.
    reader.setAutoTransform(true);
    return reader.read();
}

// Draws the colour and the picture as `placement` lays them out over `area`, within the
// painter's clip.
void drawWallpaper(QPainter& painter, const QRect& area, const QImage& picture,
                   WallpaperPlacement placement, const WallpaperColour& colour) {
    if (colour.first.isValid())
        painter.fillRect(area, colourBrush(colour, area));
    if (picture.isNull() || placement == WallpaperPlacement::None)
        return;
    if (placement == WallpaperPlacement::Tiled) {
        // Without this the tiles would start at the image's corner, not the area's.
        painter.setBrushOrigin(area.topLeft());
        painter.fillRect(area, QBrush(picture));
        return;
    }
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(pictureRect(picture.size(), area, placement), picture);
}

} // namespace

DesktopBackground composeDesktopBackground(const QList<QRect>& screens,
                                           const QList<ScreenWallpaper>& wallpapers) {
    DesktopBackground background;
    if (screens.isEmpty() || wallpapers.isEmpty())
        return background;
    background.colour = wallpapers.first().colour.first;

    QRect desktop;
    for (const QRect& screen : screens)
        desktop |= screen;
    background.origin = desktop.topLeft();
    background.picture = QImage(desktop.size(), QImage::Format_RGB32);
    // Stays visible where no screen lies, and under a wallpaper without a valid colour.
    background.picture.fill(background.colour.isValid() ? background.colour : QColor(Qt::black));

    // Both start empty, so a first wallpaper without a path matches and keeps the null picture.
    QString readPath;
    QImage picture;
    for (qsizetype i = 0; i < screens.size(); ++i) {
        const ScreenWallpaper& wallpaper = wallpapers.at(std::min(i, wallpapers.size() - 1));
        // Screens mostly share one picture: decode it once.
        if (wallpaper.picturePath != readPath) {
            readPath = wallpaper.picturePath;
            picture = readPicture(readPath);
        }
        const QRect screen = screens.at(i).translated(-desktop.topLeft());
        // A spanned picture is laid out over the whole desktop and shows on each screen in part.
        const QRect area = wallpaper.placement == WallpaperPlacement::Spanned
                               ? desktop.translated(-desktop.topLeft())
                               : screen;
        QPainter painter(&background.picture);
        // Keeps a zoomed or spanned picture, which can reach past its screen, off the neighbours.
        painter.setClipRect(screen);
        drawWallpaper(painter, area, picture, wallpaper.placement, wallpaper.colour);
    }
    return background;
}
