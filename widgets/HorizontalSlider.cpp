#include "widgets/HorizontalSlider.h"

#include <QMouseEvent>
#include <QPainter>
#include <QtGlobal>

#include <cmath>

HorizontalSlider::HorizontalSlider(const SkinImage& handle, QWidget* parent)
    : QWidget(parent)
    , background(QStringLiteral(":/icons/Background/FILM_SCROLL_BACKGROUND.png"))
    , handleImage(handle)
{
}

void HorizontalSlider::setRange(int minimum, int maximum)
{
    low = minimum;
    high = maximum;
}

void HorizontalSlider::setHandleWidth(int width)
{
    handleWidth = width;
}

void HorizontalSlider::setValue(int value)
{
    // A film's position is set ten times a second, mostly to what it was.
    if (value == current)
        return;
    current = value;
    repaint();
}

double HorizontalSlider::strip() const
{
    return double(width() - 12) / (high - low + 1);
}

int HorizontalSlider::handlePosition() const
{
    const double left
        = std::min((current - low + 0.5) * strip() + 6 - handleWidth / 2, double(width() - 6 - handleWidth));
    // Also catches the NaN of an empty range before it reaches the integer conversion.
    return left > 6 ? int(left) : 6;
}

void HorizontalSlider::mousePressEvent(QMouseEvent* event)
{
    valueFromMouse(event);
}

void HorizontalSlider::mouseReleaseEvent(QMouseEvent* event)
{
    valueFromMouse(event);
}

void HorizontalSlider::mouseMoveEvent(QMouseEvent* event)
{
    valueFromMouse(event);
}

void HorizontalSlider::valueFromMouse(QMouseEvent* event)
{
    const int x = qRound(event->localPos().x());
    // Clamped before the conversion so that a zero-width track cannot overflow it.
    const int v = int(qBound(double(low), low + (x - 6) / strip(), double(high)));
    current = v;
    emit valueChanged(v);
    repaint();
}

void HorizontalSlider::paintEvent(QPaintEvent*)
{
    // A missing skin image is null and is not drawn.
    QPainter painter(this);
    if (!background.isNull())
        painter.drawImage(0, 0, background.scaled(width(), height()));
    if (!handleImage.isNull())
        painter.drawImage(handlePosition(), 0, handleImage.scaled(handleWidth, height() - 4));
}
