#pragma once

#include "canvas/EffectTable.h"
#include "canvas/ImageCanvas.h"
#include "tools/ToolWindow.h"

#include <iterator>

class ToolHost;

// The mask popup: four shapes for the current canvas's mask; the main window's mask button takes
// the chosen look and carries the mask's on/off state.
class MaskToolWindow : public ToolWindow
{
    Q_OBJECT

public:
    MaskToolWindow(ImageButton* toolButton, ToolHost* host);

    // Applies mask `index` - 1 of the effect table, 0 meaning no mask; an index outside the table
    // changes nothing.
    void setCurrentMask(int index);

public slots:
    void modeChanged();
    void maskChanged();

private:
    static constexpr int maskCount = int(std::size(EffectTable::masks));
    ImageButton* maskButtons[maskCount] = {};
    ToolHost* host;
};
