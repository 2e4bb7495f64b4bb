#pragma once

#include <QImage>
#include <QPushButton>

// One thumbnail of the strip: black, the picture centred, framed red when selected.
class ThumbnailButton : public QPushButton
{
    Q_OBJECT

public:
    explicit ThumbnailButton(QWidget* parent);

    void setImage(const QImage& image);
    bool hasImage() const { return imageSet; }
    const QImage& image() const { return thumbnail; }

protected:
    void enterEvent(QEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    bool hovered = false;
    bool imageSet = false;
    QImage thumbnail;
};
