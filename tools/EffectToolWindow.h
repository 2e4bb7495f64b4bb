#pragma once

#include "canvas/ImageCanvas.h"
#include "tools/ToolWindow.h"

class MainWindow;

// The colour effect popup: four buttons that set the current canvas's effect, give the main
// window's effect button the chosen look and let the canvas's display announce it.
class EffectToolWindow : public ToolWindow
{
    Q_OBJECT

public:
    EffectToolWindow(ImageButton* toolButton, MainWindow* mainWindow);

    // Applies row `index` of the tables; an index outside them changes nothing.
    void setCurrentEffect(int index);

    static const ImageCanvas::EffectMode effectModes[4];
    static const char* const effectIconNames[4];

public slots:
    void modeChanged();
    void effectChanged();

private:
    MainWindow* mainWindow;
    ImageButton* effectButtons[4] = {};
};
