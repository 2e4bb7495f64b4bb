#pragma once

#include <QImage>
#include <QPoint>
#include <QRect>

// The pixels of a skin drawing that a picture of the screen shows otherwise at offset (device
// pixels). Only the drawing's opaque pixels count, the rest show whatever lies under them; a
// drawing reaching outside the picture counts whole.
inline int differingOpaquePixels(const QImage& shown, const QImage& drawing, QPoint offset)
{
    const QImage picture = shown.convertToFormat(QImage::Format_ARGB32);
    const QImage wanted = drawing.convertToFormat(QImage::Format_ARGB32);
    if (!QRect(QPoint(), picture.size()).contains(QRect(offset, wanted.size())))
        return wanted.width() * wanted.height();
    int differing = 0;
    for (int y = 0; y < wanted.height(); ++y) {
        for (int x = 0; x < wanted.width(); ++x) {
            const QRgb pixel = wanted.pixel(x, y);
            if (qAlpha(pixel) == 255 && picture.pixel(offset.x() + x, offset.y() + y) != pixel)
                ++differing;
        }
    }
    return differing;
}
