#pragma once

#include <QColor>
#include <QImage>
#include <QPoint>
#include <QRect>

// The annotation tools' edits of a layer (Format_ARGB32_Premultiplied, in layer pixels): shapes,
// the eraser and the undoing of a shape being dragged. Plain functions on the caller's images,
// which the caller keeps from other threads for the call (the canvas holds its mutex).
namespace ShapePainter {

enum Shape { Line, Arrow, Rectangle, Ellipse, Triangle };

struct Style
{
    QColor line = Qt::black;
    // Pixels; zero or less draws a cosmetic one-pixel line.
    int lineWidth = 2;
    bool filled = false;
    QColor fill = Qt::black;
};

// Draws the shape from `from` to `to` and returns the layer area it may have touched, a little
// larger than the shape; nothing is drawn on a null layer.
QRect draw(QImage& layer, Shape shape, QPoint from, QPoint to, const Style& style);

// Copies `area` of the backup, which has the layer's size, back onto the layer.
void restore(QImage& layer, const QImage& backup, const QRect& area);

// Clears the square of side 4 * lineWidth + 3 around `centre`, as far as it lies on the layer.
void erase(QImage& layer, QPoint centre, int lineWidth);

} // namespace ShapePainter
