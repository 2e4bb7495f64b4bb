#pragma once

#include <QWidget>

class ImageCanvas;

// Provisional main window: one live canvas filling the window.
class MainWindow : public QWidget
{
    Q_OBJECT

public:
    explicit MainWindow(QWidget* parent = nullptr);

    ImageCanvas* currentCanvas() const { return canvas; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    ImageCanvas* canvas;
};
