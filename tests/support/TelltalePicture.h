#pragma once
// A picture in which every pixel tells its place, so that a part shown from a wrong offset shows.

#include <QImage>

// Red and green are the place's low byte; blue tells the 256-pixel square, on screens of up to
// 4096 x 4096.
inline QImage telltalePicture(const QSize& size) {
    QImage picture(size, QImage::Format_RGB32);
    for (int y = 0; y < size.height(); ++y) {
        for (int x = 0; x < size.width(); ++x)
            picture.setPixel(x, y,
                             qRgb(x & 0xff, y & 0xff, ((x >> 8) & 0xf) << 4 | ((y >> 8) & 0xf)));
    }
    return picture;
}
