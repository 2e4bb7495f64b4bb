#pragma once

#include "widgets/FramelessWindow.h"

#include <QColor>
#include <QImage>

// A resizable skinned window: frame pieces around the edges, four of them stretched to the
// window's size, and a flat fill inside. It keeps the platform's title bar. Subclasses place
// their children in reposition(), which runs after every resize.
class StyleWindow : public FramelessWindow
{
    Q_OBJECT

public:
    StyleWindow();

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;
    virtual void reposition() = 0;

    // The frame pieces; the stretchable ones as loaded and as scaled to the current size.
    QImage topLeft;
    QImage top;
    QImage topCopy;
    QImage topRight;
    QImage left;
    QImage leftCopy;
    QImage right;
    QImage rightCopy;
    QImage bottomLeft;
    QImage bottom;
    QImage bottomCopy;
    QImage bottomRight;
    QColor fillColour;
};
