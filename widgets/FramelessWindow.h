#pragma once

#include <QImage>
#include <QPoint>
#include <QWidget>

// A top-level window sized to its background image, dragged with the left button by its top
// 26 pixels. Frameless makes it a tool window without the platform's decoration.
class FramelessWindow : public QWidget
{
    Q_OBJECT

public:
    FramelessWindow(QImage background, bool frameless, QWidget* parent);

    void setBackgroundImage(QImage image);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;

private:
    QPoint dragOffset;
    bool dragging = false;
};
