#pragma once

#include "canvas/EffectTable.h"
#include "canvas/ImageCanvas.h"
#include "tools/ToolWindow.h"

#include <iterator>

class ToolHost;

// The colour effect popup: four buttons that set the current canvas's effect, give the main
// window's effect button the chosen look and let the canvas's display announce it.
class EffectToolWindow : public ToolWindow
{
    Q_OBJECT

public:
    EffectToolWindow(ImageButton* toolButton, ToolHost* host);

    // Applies row `index` of the effect table; an index outside it changes nothing.
    void setCurrentEffect(int index);

public slots:
    void modeChanged();
    void effectChanged();

private:
    ToolHost* host;
    static constexpr int effectCount = int(std::size(EffectTable::effects));
    ImageButton* effectButtons[effectCount] = {};
};
