#pragma once

#include <QWidget>

class ImageCanvas;
class LiveSourceBase;

// Provisional main window: one live canvas filling the window.
class MainWindow : public QWidget
{
    Q_OBJECT

public:
    explicit MainWindow(QWidget* parent = nullptr);

    ImageCanvas* currentCanvas() const { return canvas; }
    // The camera the on-screen display reads; none until the live source exists.
    LiveSourceBase* liveSource() const { return nullptr; }

signals:
    // The current canvas has changed; the open tool window mirrors the new one.
    void modeChanged();

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    ImageCanvas* canvas;
};
