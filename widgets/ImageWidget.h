#pragma once

#include <QImage>
#include <QWidget>

// A widget of its image's size that paints the image.
class ImageWidget : public QWidget
{
    Q_OBJECT

public:
    ImageWidget(QImage image, QWidget* parent);

protected:
    void paintEvent(QPaintEvent* event) override;

    QImage image;
};
