/*
 * Paints a push button from images chosen by its state and times how long the left button is held.
 * setImage() loads the three images for a name and fixes the button's size; the mouse and hover
 * handlers keep the state that paintEvent() picks from. Press and release also go on to
 * QPushButton, so a release after hold() can still count as a click.
 */
#include "widgets/ImageButton.h"

#include <QMouseEvent>
#include <QPainter>

ImageButton::ImageButton(QString name, QWidget* parent, int x, int y)
    : QPushButton(parent)
    , holdTimer(this)
{
    setImage(name);
    setFlat(true);
    holdTimer.setObjectName(QStringLiteral("holdTimer"));
    holdTimer.setSingleShot(true);
    holdTimer.setInterval(500);
    connect(&holdTimer, &QTimer::timeout, this, &ImageButton::hold);
    move(x, y);
}

ImageButton::ImageButton(QString name, QString toolTip, QWidget* parent, int x, int y)
    : ImageButton(name, parent, x, y)
{
    setToolTip(toolTip);
}

void ImageButton::setImage(QString name)
{
    this->name = name;
    normalImage = SkinImage(QStringLiteral(":/icons/Normal/%1.png").arg(name));
    overImage = SkinImage(QStringLiteral(":/icons/Over/%1.png").arg(name));
    // A skin without an over or click image falls back to the normal one, so these two are
    // optional.
    if (overImage.isNull())
        overImage = normalImage;
    clickImage = SkinImage(QStringLiteral(":/icons/Click/%1.png").arg(name));
    if (clickImage.isNull())
        clickImage = normalImage;
    // The normal image alone sets the size; the others are drawn unscaled from the same corner.
    setFixedSize(normalImage.size());
    update();
}

void ImageButton::setTextColor(const QColor& colour)
{
    textColor = colour;
}

void ImageButton::mousePressEvent(QMouseEvent* event)
{
    // buttons() lists all buttons that are down, so a second one pressed while the left is held
    // also gets here; the check keeps it from restarting the count.
    if ((event->buttons() & Qt::LeftButton) && !holdTimer.isActive())
        holdTimer.start();
    QPushButton::mousePressEvent(event);
}

void ImageButton::mouseReleaseEvent(QMouseEvent* event)
{
    // Only letting go of the left button cancels the hold.
    if (!(event->buttons() & Qt::LeftButton))
        holdTimer.stop();
    QPushButton::mouseReleaseEvent(event);
}

void ImageButton::enterEvent(QEvent* event)
{
    hovered = true;
    setCursor(Qt::ArrowCursor);
    update();
    QPushButton::enterEvent(event);
}

void ImageButton::leaveEvent(QEvent* event)
{
    hovered = false;
    update();
    QPushButton::leaveEvent(event);
}

void ImageButton::setTextRightMargin(int pixels)
{
    textRightMargin = pixels;
    update();
}

void ImageButton::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    const QImage& image = (isDown() || isChecked()) ? clickImage : hovered ? overImage : normalImage;
    painter.drawImage(0, 0, image);
    if (text().isEmpty())
        return;
    painter.setFont(font());
    const QFontMetrics metrics = fontMetrics();
    const int x = (textArea().width() - metrics.horizontalAdvance(text())) / 2;
    // drawText() takes the baseline: a height of 30 and a font height of 16 give 46 / 2 - 3 = 20.
    const int y = (height() + metrics.height()) / 2 - 3;
    painter.setPen(textColor);
    painter.drawText(x, y, text());
}
