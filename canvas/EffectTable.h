#pragma once

#include "canvas/FrameProcessing.h"

#include <QString>

// The canvas's effects and masks as the user meets them: the skin's icon for each wherever it is
// shown, and the effects' names. One row each, in the order the tool windows offer them. Constant
// data; any thread.
namespace EffectTable {

// Where an icon is shown: the main window's panel button, a tool window's button, the on-screen
// display over the canvas.
enum Place { PanelButton, ToolButton, Display };

struct EffectRow
{
    FrameProcessing::EffectMode mode;
    const char* key;
    // Shown as it stands in every language.
    const char* name;
};

struct MaskRow
{
    FrameProcessing::MaskMode mode;
    const char* key;
};

inline constexpr EffectRow effects[] = {
    { FrameProcessing::EFFECT_COLOR, "COLOR", "Color" },
    { FrameProcessing::EFFECT_BW, "BW", "B & W" },
    { FrameProcessing::EFFECT_NEGATIVE, "NEGATIVE", "Negative" },
    { FrameProcessing::EFFECT_MOSAIC, "MOSAIC", "Mosaic" },
};

// Every mask but none, which the mask button's off state stands for.
inline constexpr MaskRow masks[] = {
    { FrameProcessing::MASK_CIRCLE, "CIRCLE" },
    { FrameProcessing::MASK_RECTANGLE, "RECTANGLE" },
    { FrameProcessing::MASK_LEFT, "LEFT" },
    { FrameProcessing::MASK_TOP, "TOP" },
};

// The row of the mode in its table; -1 for no mask and for a mode outside the table.
int indexOf(FrameProcessing::EffectMode mode);
int indexOf(FrameProcessing::MaskMode mode);

// The icon's name in the skin. A mode outside the table, and no mask, has no icon; the panel
// button then keeps the look of the first row, as it has nothing else to show.
QString effectIcon(FrameProcessing::EffectMode mode, Place place);
QString maskIcon(FrameProcessing::MaskMode mode, Place place);

// Empty for a mode outside the table.
QString effectName(FrameProcessing::EffectMode mode);

} // namespace EffectTable
