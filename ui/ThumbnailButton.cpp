/*
 * Draws a checkable button as a black tile with a centred picture and a frame coloured by its
 * state. The picture arrives through setImage(), possibly long after the button is first shown;
 * until then only the tile and frame are painted.
 */
#include "ui/ThumbnailButton.h"

#include <QPainter>

ThumbnailButton::ThumbnailButton(QWidget* parent)
    : QPushButton(parent)
{
    setFlat(true);
    setCheckable(true);
}

void ThumbnailButton::setImage(const QImage& image)
{
    thumbnail = image;
    // Set for a null image too, so hasImage() tells that a picture was delivered, not that it
    // could be decoded.
    imageSet = true;
    update();
}

void ThumbnailButton::enterEvent(QEvent* event)
{
    hovered = true;
    update();
    QPushButton::enterEvent(event);
}

void ThumbnailButton::leaveEvent(QEvent* event)
{
    hovered = false;
    update();
    QPushButton::leaveEvent(event);
}

void ThumbnailButton::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), QBrush(Qt::black, Qt::SolidPattern));
    if (imageSet)
        painter.drawImage((width() - thumbnail.width()) / 2, (height() - thumbnail.height()) / 2, thumbnail);
    // Pressed or checked wins over hovered, so a selected thumbnail stays red under the mouse.
    const QColor frame = (isDown() || isChecked()) ? QColor(Qt::red)
        : hovered                                  ? QColor(Qt::white)
                                                   : QColor(Qt::gray);
    painter.setPen(QPen(frame, 2, Qt::SolidLine, Qt::SquareCap, Qt::MiterJoin));
    // Inset by one so that the 2 pixel pen covers exactly the two outermost pixels on each side.
    painter.drawRect(QRect(QPoint(1, 1), QPoint(width() - 2, height() - 2)));
}
