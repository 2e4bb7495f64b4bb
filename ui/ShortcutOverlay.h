#pragma once

#include <QWidget>

// The list of the window's keys, shown over the canvases until a click closes it (or any key,
// which the window's keyboard hands over). A child of the widget it covers; GUI thread only.
class ShortcutOverlay : public QWidget
{
    Q_OBJECT

public:
    explicit ShortcutOverlay(QWidget* parent);

    // Covers the parent and takes the keyboard focus.
    void open();

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    QWidget* panel;
};
