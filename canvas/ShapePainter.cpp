/*
 * Paints, erases and rolls back shapes directly in the caller's layer. The rectangle draw returns
 * can go to restore, with a backup taken beforehand, to remove the shape before it is drawn again
 * with another end point. Nothing is kept between calls. restore and erase address raw rows at
 * four bytes a pixel.
 */
#include "canvas/ShapePainter.h"

#include <QBrush>
#include <QPainter>
#include <QPen>
#include <QPolygon>
#include <QPolygonF>

#include <cmath>
#include <cstring>

namespace ShapePainter {

QRect draw(QImage& layer, Shape shape, QPoint from, QPoint to, const Style& style)
{
    if (layer.isNull())
        return QRect();
    QPainter painter(&layer);
    QPen pen(style.line);
    if (style.lineWidth > 0)
        pen.setWidth(style.lineWidth);
    painter.setPen(pen);
    if (style.filled)
        painter.setBrush(QBrush(style.fill, Qt::SolidPattern));

    QRectF bounds;
    switch (shape) {
    case Arrow: {
        const QPointF base(from);
        const QPointF length(to - from);
        // The drag vector turned by 90 degrees, at a twentieth of its length. From (0,0) to
        // (100,0), n is (0,5) and the neck (80,0), so the shaft is 10 wide and the head 20.
        const QPointF n(-0.05 * length.y(), 0.05 * length.x());
        const QPointF neck = base + 0.8 * length;
        QPolygonF arrow;
        arrow << base + n << neck + n << neck + 2 * n << QPointF(to) << neck - 2 * n << neck - n << base - n;
        painter.drawPolygon(arrow, Qt::OddEvenFill);
        bounds = arrow.boundingRect();
        break;
    }
    case Rectangle:
    case Ellipse: {
        // QRect counts both corner pixels, so one less makes the width to.x - from.x: 10 to 20
        // gives 10.
        const QRect box(from, QPoint(to.x() - 1, to.y() - 1));
        if (shape == Rectangle)
            painter.drawRect(box);
        else
            painter.drawEllipse(box);
        bounds = QRectF(QPointF(from), QPointF(to)).normalized();
        break;
    }
    case Triangle: {
        const QPoint length = to - from;
        const double root3 = std::sqrt(3.0);
        QPolygon triangle;
        // `from` is the apex and `to` the middle of the opposite side; height / root3 is half a
        // side, which makes it equilateral.
        triangle << from << QPoint(to.x() + qRound(-length.y() / root3), to.y() + qRound(length.x() / root3))
                 << QPoint(to.x() + qRound(length.y() / root3), to.y() + qRound(-length.x() / root3));
        painter.drawPolygon(triangle, Qt::OddEvenFill);
        bounds = QRectF(triangle.boundingRect());
        break;
    }
    case Line:
        painter.drawLine(from, to);
        bounds = QRectF(QPointF(from), QPointF(to)).normalized();
        break;
    }
    // Half the pen on each side, and a little for the rounding of aliased outlines.
    const int margin = qBound(1, style.lineWidth, 1 << 20) / 2 + 3;
    // Not clipped to the layer; restore does that.
    return bounds.toAlignedRect().adjusted(-margin, -margin, margin, margin);
}

void restore(QImage& layer, const QImage& backup, const QRect& area)
{
    // Clipping keeps the row pointers below inside both images, given equal sizes.
    const QRect rows = area & layer.rect();
    if (rows.isEmpty())
        return;
    const int bytes = rows.width() * 4;
    for (int y = rows.top(); y <= rows.bottom(); ++y)
        std::memcpy(
            layer.scanLine(y) + rows.left() * 4, backup.constScanLine(y) + rows.left() * 4, size_t(bytes));
}

void erase(QImage& layer, QPoint centre, int lineWidth)
{
    // 64-bit, so that extreme widths or centres cannot overflow; width 2 gives r = 5, a square of
    // 11.
    const qint64 r = 2 * qint64(lineWidth) + 1;
    const qint64 left = qMax<qint64>(0, centre.x() - r);
    const qint64 right = qMin<qint64>(layer.width() - 1, centre.x() + r);
    const qint64 top = qMax<qint64>(0, centre.y() - r);
    const qint64 bottom = qMin<qint64>(layer.height() - 1, centre.y() + r);
    if (left > right || top > bottom)
        return;
    for (qint64 y = top; y <= bottom; ++y)
        std::memset(layer.scanLine(int(y)) + left * 4, 0, size_t(right - left + 1) * 4);
}

} // namespace ShapePainter
