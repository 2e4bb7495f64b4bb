#pragma once

#include "canvas/SkinImage.h"

#include <QColor>
#include <QPushButton>
#include <QRect>
#include <QTimer>

// A push button drawn from the three state images of one skin name, with optional centred text.
// Holding the left button down for 500 ms emits hold() while the button is still down.
class ImageButton : public QPushButton
{
    Q_OBJECT

public:
    ImageButton(QString name, QWidget* parent, int x, int y);
    ImageButton(QString name, QString toolTip, QWidget* parent, int x, int y);

    void setImage(QString name);
    QString imageName() const { return name; }
    void setTextColor(const QColor& colour);
    // The text is centred between the left edge and this many pixels short of the right one, where
    // the image may draw a symbol of its own.
    void setTextRightMargin(int pixels);
    // Where the text is centred, in the button's coordinates.
    QRect textArea() const { return QRect(0, 0, width() - textRightMargin, height()); }

signals:
    void hold();

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void enterEvent(QEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    bool hovered = false;
    QColor textColor;
    int textRightMargin = 0;
    SkinImage normalImage;
    SkinImage overImage;
    SkinImage clickImage;
    QTimer holdTimer;
    QString name;
};
