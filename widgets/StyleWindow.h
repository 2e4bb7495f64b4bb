#pragma once

#include "canvas/SkinImage.h"
#include "widgets/FramelessWindow.h"

#include <QColor>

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
    SkinImage topLeft;
    SkinImage top;
    SkinImage topCopy;
    SkinImage topRight;
    SkinImage left;
    SkinImage leftCopy;
    SkinImage right;
    SkinImage rightCopy;
    SkinImage bottomLeft;
    SkinImage bottom;
    SkinImage bottomCopy;
    SkinImage bottomRight;
    QColor fillColour;
};
