#pragma once

#include <QSlider>

// A standard slider in the skin's images.
class Slider : public QSlider
{
    Q_OBJECT

public:
    Slider(Qt::Orientation orientation, QWidget* parent);
};
