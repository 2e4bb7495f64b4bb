#pragma once

#include "canvas/SkinImage.h"

#include <QWidget>

// A value slider drawn from a background strip and a handle image. The track runs from 6 pixels
// after the left edge to 6 pixels before the right one, one equal cell per value.
class HorizontalSlider : public QWidget
{
    Q_OBJECT

public:
    HorizontalSlider(const SkinImage& handle, QWidget* parent);

    void setRange(int minimum, int maximum);
    void setHandleWidth(int width);
    void setValue(int value);
    int value() const { return current; }
    int minimum() const { return low; }
    int maximum() const { return high; }
    double strip() const;
    int handlePosition() const;

signals:
    // On every press, move and release, whether or not the value changed.
    void valueChanged(int value);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void valueFromMouse(QMouseEvent* event);

    SkinImage background;
    SkinImage handleImage;
    int handleWidth = 96;
    int current = 0;
    int low = 0;
    int high = 100;
};
