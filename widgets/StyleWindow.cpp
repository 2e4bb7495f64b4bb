/*
 * Builds a window from frame pieces around a flat fill. Each resize rescales the edge strips to
 * span the gaps between the corners, then lets the subclass place its children. Painting only
 * draws those cached strips, so it relies on a resize event having come first, as Qt ensures
 * before a window is shown.
 */
#include "widgets/StyleWindow.h"

#include <QCoreApplication>
#include <QEvent>
#include <QPainter>

namespace {

// A null image gives black, as it has no pixel to read.
QColor pixelAtOrigin(const SkinImage& image)
{
    return image.isNull() ? QColor(Qt::black) : image.pixelColor(0, 0);
}

} // namespace

StyleWindow::StyleWindow()
    : FramelessWindow(QImage(), false, nullptr)
    , top(QStringLiteral(":/icons/Background_Sub/VIDEO_FRAME_TOP_MID.png"))
    , topRight(QStringLiteral(":/icons/Background_Sub/VIDEO_FRAME_TOP_RIGHT_MAC.png"))
    , left(QStringLiteral(":/icons/Background_Sub/VIDEO_FRAME_MID_LEFT.png"))
    , right(QStringLiteral(":/icons/Background_Sub/VIDEO_FRAME_MID_RIGHT.png"))
    , bottomLeft(QStringLiteral(":/icons/Background_Sub/VIDEO_FRAME_BOT_LEFT.png"))
    , bottom(QStringLiteral(":/icons/Background_Sub/VIDEO_FRAME_BOT_MID.png"))
    , bottomRight(QStringLiteral(":/icons/Background_Sub/VIDEO_FRAME_BOT_RIGHT.png"))
    , fillColour(pixelAtOrigin(SkinImage(QStringLiteral(":/icons/Background_Sub/VIDEO_FRAME_MID_MID.png"))))
{
}

void StyleWindow::resizeEvent(QResizeEvent* event)
{
    const int w = width();
    const int h = height();
    // Scaling starts from the loaded pieces, not the previous copies, so repeated resizing doesn't
    // build up blur. With bottom corners 10 and 12 wide, a 400 wide window gets a 378 wide
    // bottomCopy.
    topCopy = top.scaled(w - topLeft.width() - topRight.width(), top.height());
    bottomCopy = bottom.scaled(w - bottomLeft.width() - bottomRight.width(), bottom.height());
    leftCopy = left.scaled(left.width(), h - topLeft.height() - bottomLeft.height());
    rightCopy = right.scaled(right.width(), h - topRight.height() - bottomRight.height());
    FramelessWindow::resizeEvent(event);
    // Runs last, so subclasses lay out against the new size and strips.
    reposition();
}

void StyleWindow::paintEvent(QPaintEvent*)
{
    const int w = width();
    const int h = height();
    QPainter painter(this);
    painter.drawImage(0, 0, topLeft);
    painter.drawImage(topLeft.width(), 0, topCopy);
    painter.drawImage(topLeft.width() + topCopy.width(), 0, topRight);
    painter.drawImage(0, topLeft.height(), leftCopy);
    painter.drawImage(w - rightCopy.width(), topRight.height(), rightCopy);
    painter.drawImage(0, topLeft.height() + leftCopy.height(), bottomLeft);
    painter.drawImage(bottomLeft.width(), topLeft.height() + leftCopy.height(), bottomCopy);
    painter.drawImage(
        bottomLeft.width() + bottomCopy.width(), topRight.height() + rightCopy.height(), bottomRight);
    // The fill covers what the four strips leave: side strips 5 wide each leave 390 of 400.
    painter.fillRect(leftCopy.width(), topCopy.height(), w - leftCopy.width() - rightCopy.width(),
        h - topCopy.height() - bottomCopy.height(), fillColour);
}

void StyleWindow::showEvent(QShowEvent* event)
{
    // Queues a repaint behind normal-priority events; the queue takes ownership of the event, so
    // it must be heap-allocated.
    QCoreApplication::postEvent(this, new QEvent(QEvent::UpdateRequest), Qt::LowEventPriority);
    FramelessWindow::showEvent(event);
}
