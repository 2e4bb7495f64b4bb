#pragma once

#include <QImage>
#include <QPoint>
#include <QWidget>

// A top-level window sized to its background image, dragged with the left button by its top
// 26 pixels. Frameless makes it a tool window without the platform's decoration. Where the
// compositor places windows (Wayland), a top-level window's drag is handed to the compositor on
// the first movement of the press, so that clicks and double-clicks in the strip stay clicks.
class FramelessWindow : public QWidget
{
    Q_OBJECT

public:
    FramelessWindow(QImage background, bool frameless, QWidget* parent);

    void setBackgroundImage(QImage image);

    // True where a window cannot place itself: move() of a top-level window does nothing there.
    static bool compositorPlacesWindows();

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;

private:
    QPoint dragOffset;
    bool dragging = false;
};
