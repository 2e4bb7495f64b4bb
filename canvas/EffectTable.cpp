/*
 * Looks up a mode's row in the header's tables by linear search and builds the icon name, or takes
 * the effect's name, from that row.
 */
#include "canvas/EffectTable.h"

#include <algorithm>
#include <cstddef>
#include <iterator>

namespace EffectTable {
namespace {

// Works for both row types, as each has a `mode` member; the table's length is deduced from the
// array.
template<typename Row, std::size_t N, typename Mode> int rowOf(const Row (&table)[N], Mode mode)
{
    const auto row
        = std::find_if(std::begin(table), std::end(table), [mode](const Row& r) { return r.mode == mode; });
    return row == std::end(table) ? -1 : int(row - std::begin(table));
}

QString iconName(const char* panel, const char* tool, const char* display, Place place, const char* key)
{
    // The prefix depends on the place and the key on the row: EFFECT_BW on a tool button gives
    // ICON_EFFECT_SUB_BW.
    const char* prefix = place == PanelButton ? panel : place == ToolButton ? tool : display;
    return QLatin1String(prefix) + QLatin1String(key);
}

} // namespace

int indexOf(FrameProcessing::EffectMode mode)
{
    return rowOf(effects, mode);
}

int indexOf(FrameProcessing::MaskMode mode)
{
    return rowOf(masks, mode);
}

QString effectIcon(FrameProcessing::EffectMode mode, Place place)
{
    int row = indexOf(mode);
    if (row < 0 && place == PanelButton)
        row = 0;
    return row < 0 ? QString()
                   : iconName("ICON_EFFECT_", "ICON_EFFECT_SUB_", "OSD_COLOR_", place, effects[row].key);
}

QString maskIcon(FrameProcessing::MaskMode mode, Place place)
{
    int row = indexOf(mode);
    // MASK_NONE has no row, so the panel button shows ICON_MASK_CIRCLE for it, and the other
    // places get an empty name.
    if (row < 0 && place == PanelButton)
        row = 0;
    return row < 0 ? QString() : iconName("ICON_MASK_", "ICON_MASK_SUB_", "OSD_MASK_", place, masks[row].key);
}

QString effectName(FrameProcessing::EffectMode mode)
{
    const int row = indexOf(mode);
    return row < 0 ? QString() : QString::fromLatin1(effects[row].name);
}

} // namespace EffectTable
