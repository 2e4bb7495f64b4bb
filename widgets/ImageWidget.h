#pragma once

#include "canvas/SkinImage.h"

#include <QWidget>

// A widget of its image's size that paints the image.
class ImageWidget : public QWidget
{
    Q_OBJECT

public:
    ImageWidget(SkinImage image, QWidget* parent);

protected:
    void paintEvent(QPaintEvent* event) override;

    SkinImage image;
};
