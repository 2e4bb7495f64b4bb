#pragma once

#include "canvas/ImageCanvas.h"
#include "tools/ToolWindow.h"

class MainWindow;

// The mask popup: four shapes for the current canvas's mask; the main window's mask button takes
// the chosen look and carries the mask's on/off state.
class MaskToolWindow : public ToolWindow
{
    Q_OBJECT

public:
    MaskToolWindow(ImageButton* toolButton, MainWindow* mainWindow);

    // Applies row `index` of the tables, 0 meaning no mask; an index outside them changes nothing.
    void setCurrentMask(int index);

    static const ImageCanvas::MaskMode maskModes[5];
    static const char* const maskIconNames[5];

public slots:
    void modeChanged();
    void maskChanged();

private:
    ImageButton* maskButtons[4] = {};
    MainWindow* mainWindow;
};
