#pragma once

#include <QImage>
#include <QPainter>
#include <QPen>

// The annotations the benchmarks and the soak run lay over a picture: twenty slanted lines and an
// ellipse, 6 pixels wide and antialiased, spread over the whole layer.
inline void paintSampleStrokes(QImage& layer)
{
    QPainter painter(&layer);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(Qt::red, 6));
    for (int i = 0; i < 20; ++i)
        painter.drawLine(40 * i, 30, 60 * i, layer.height() - 30);
    painter.drawEllipse(layer.rect().adjusted(100, 100, -100, -100));
}
