/*
 * Offers one button per row of the effect table, so a button's position is also its row number. A
 * click leads through effectChanged to setCurrentEffect, which changes the canvas, then the main
 * window's button, then the on-screen display. modeChanged goes the other way and only checks the
 * button that matches the canvas.
 */
#include "tools/EffectToolWindow.h"

#include "canvas/EffectTable.h"
#include "canvas/OSDProcessor.h"
#include "canvas/SkinImage.h"
#include "tools/ToolHost.h"
#include "widgets/ImageButton.h"

#include <QButtonGroup>
#include <QMutexLocker>

#include <algorithm>
#include <iterator>

EffectToolWindow::EffectToolWindow(ImageButton* toolButton, ToolHost* host)
    : ToolWindow(SkinImage(QStringLiteral(":/icons/Background/POP_BK_TOOL.png")), toolButton,
        host->hostWidget(), tr("Color Effect"))
    , host(host)
{
    QButtonGroup* group = new QButtonGroup(this);
    for (int k = 0; k < effectCount; ++k) {
        effectButtons[k]
            = new ImageButton(EffectTable::effectIcon(EffectTable::effects[k].mode, EffectTable::ToolButton),
                this, 4 + 60 * k, 18);
        effectButtons[k]->setCheckable(true);
        connect(effectButtons[k], &ImageButton::clicked, this, &EffectToolWindow::effectChanged);
        group->addButton(effectButtons[k]);
    }
    host->whenModeChanges(this, [this] { modeChanged(); });
    modeChanged();
}

void EffectToolWindow::setCurrentEffect(int index)
{
    ImageCanvas* canvas = host->currentCanvas();
    if (index < 0 || index >= effectCount || !canvas)
        return;
    const ImageCanvas::EffectMode mode = EffectTable::effects[index].mode;
    {
        // The inner scope drops the lock before the button and the display are called, so neither
        // runs while this thread holds the canvas's mutex.
        const QMutexLocker locker(&canvas->mutex);
        canvas->effectMode = mode;
    }
    toolButton->setImage(EffectTable::effectIcon(mode, EffectTable::PanelButton));
    if (OSDProcessor* osd = host->osdFor(canvas))
        osd->osdEffect();
}

void EffectToolWindow::modeChanged()
{
    const ImageCanvas* canvas = host->currentCanvas();
    if (!canvas)
        return;
    // An effect without a row in the table leaves the checked button as it is.
    const int row = EffectTable::indexOf(canvas->effectMode);
    if (row >= 0)
        effectButtons[row]->setChecked(true);
}

void EffectToolWindow::effectChanged()
{
    // A sender that is not one of the buttons gives effectCount, which setCurrentEffect rejects.
    const auto button = std::find(std::begin(effectButtons), std::end(effectButtons), sender());
    setCurrentEffect(int(button - std::begin(effectButtons)));
}
