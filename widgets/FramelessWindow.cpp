/*
 * Sizes a window to its background picture and lets the user drag it by its top strip. A press in
 * the strip records where the window was gripped, moves then either place the window or hand the
 * drag to the compositor, and a release ends it.
 */
#include "widgets/FramelessWindow.h"

#include "canvas/SkinImage.h"

#include <QGuiApplication>
#include <QMouseEvent>
#include <QPalette>
#include <QWindow>

FramelessWindow::FramelessWindow(QImage background, bool frameless, QWidget* parent)
    : QWidget(parent)
{
    if (frameless)
        setWindowFlags(Qt::Tool | Qt::FramelessWindowHint);
    setBackgroundImage(background);
}

void FramelessWindow::setBackgroundImage(QImage image)
{
    const QSize size = SkinImage(image).size();
    setMinimumSize(size);
    resize(size);
    QPalette skin = palette();
    // The picture is a texture brush, so it repeats when the window is larger than the picture.
    skin.setBrush(QPalette::All, backgroundRole(), QBrush(image));
    setPalette(skin);
}

bool FramelessWindow::compositorPlacesWindows()
{
    return QGuiApplication::platformName().startsWith(QLatin1String("wayland"));
}

void FramelessWindow::mousePressEvent(QMouseEvent* event)
{
    if (isMaximized() || isMinimized())
        return;
    if (qRound(event->localPos().y()) < 26 && event->button() == Qt::LeftButton) {
        // Measured from the frame's corner, since move() places the frame. Gripped at (310, 215)
        // with the frame at (300, 200) the offset is (10, 15), and a pointer at (350, 260) puts
        // the window at (340, 245).
        dragOffset = event->globalPos() - frameGeometry().topLeft();
        dragging = true;
        event->accept();
    }
}

void FramelessWindow::mouseMoveEvent(QMouseEvent* event)
{
    if (isMaximized() || isMinimized())
        return;
    if (dragging && (event->buttons() & Qt::LeftButton)) {
        if (isWindow() && compositorPlacesWindows()) {
            // The compositor keeps the pointer until the button is let go; no release reaches us.
            dragging = false;
            windowHandle()->startSystemMove();
        } else {
            move(event->globalPos() - dragOffset);
        }
        event->accept();
    }
}

void FramelessWindow::mouseReleaseEvent(QMouseEvent* event)
{
    // buttons() no longer holds the button just released, so letting go of another one while the
    // left is down keeps the drag going.
    if (!(event->buttons() & Qt::LeftButton)) {
        dragging = false;
        event->accept();
    }
}
