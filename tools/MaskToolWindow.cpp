/*
 * Offers one button per row of the mask table and applies the choice to the host's current canvas.
 * Indices are shifted by one between the two sides: maskChanged adds 1 to the button's position,
 * and setCurrentMask takes it off again, keeping 0 for no mask. modeChanged only reflects the
 * canvas and writes nothing to it.
 */
#include "tools/MaskToolWindow.h"

#include "canvas/EffectTable.h"
#include "canvas/OSDProcessor.h"
#include "canvas/SkinImage.h"
#include "tools/ToolHost.h"
#include "widgets/ImageButton.h"

#include <QButtonGroup>
#include <QMutexLocker>

#include <algorithm>
#include <iterator>

MaskToolWindow::MaskToolWindow(ImageButton* toolButton, ToolHost* host)
    : ToolWindow(SkinImage(QStringLiteral(":/icons/Background/POP_BK_TOOL.png")), toolButton,
        host->hostWidget(), tr("Effect"))
    , host(host)
{
    QButtonGroup* group = new QButtonGroup(this);
    for (int k = 0; k < maskCount; ++k) {
        maskButtons[k] = new ImageButton(
            EffectTable::maskIcon(EffectTable::masks[k].mode, EffectTable::ToolButton), this, 4 + 60 * k, 18);
        maskButtons[k]->setCheckable(true);
        connect(maskButtons[k], &ImageButton::clicked, this, &MaskToolWindow::maskChanged);
        group->addButton(maskButtons[k]);
    }
    host->whenModeChanges(this, [this] { modeChanged(); });
    modeChanged();
}

void MaskToolWindow::setCurrentMask(int index)
{
    ImageCanvas* canvas = host->currentCanvas();
    // maskCount itself is valid because of the shift: with four masks, index 4 picks masks[3].
    if (index < 0 || index > maskCount || !canvas)
        return;
    const ImageCanvas::MaskMode mode
        = index == 0 ? ImageCanvas::MASK_NONE : EffectTable::masks[index - 1].mode;
    {
        // Only the write is locked; the button and the display are called after the mutex is free.
        const QMutexLocker locker(&canvas->mutex);
        canvas->maskMode = mode;
    }
    // Turning the mask off unchecks the main window's button but leaves its picture, so it keeps
    // the last shape chosen.
    if (index < 1) {
        toolButton->setChecked(false);
    } else {
        toolButton->setChecked(true);
        toolButton->setImage(EffectTable::maskIcon(mode, EffectTable::PanelButton));
    }
    if (OSDProcessor* osd = host->osdFor(canvas))
        osd->osdMask();
}

void MaskToolWindow::modeChanged()
{
    const ImageCanvas* canvas = host->currentCanvas();
    if (!canvas)
        return;
    const int row = EffectTable::indexOf(canvas->maskMode);
    if (row >= 0) {
        maskButtons[row]->setChecked(true);
        return;
    }
    // An exclusive group keeps one button checked; lift it to show none.
    QButtonGroup* group = maskButtons[0]->group();
    group->setExclusive(false);
    for (ImageButton* button : maskButtons)
        button->setChecked(false);
    // Restored at once, or later clicks could leave several shapes checked.
    group->setExclusive(true);
}

void MaskToolWindow::maskChanged()
{
    const auto button = std::find(std::begin(maskButtons), std::end(maskButtons), sender());
    // A sender outside the row is dropped here. Passed on, it would give maskCount + 1.
    if (button != std::end(maskButtons))
        setCurrentMask(int(button - std::begin(maskButtons)) + 1);
}
