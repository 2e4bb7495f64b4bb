#include "tools/EffectToolWindow.h"

#include "canvas/OSDProcessor.h"
#include "ui/MainWindow.h"
#include "widgets/ImageButton.h"

#include <QButtonGroup>
#include <QMutexLocker>

#include <algorithm>
#include <iterator>

const ImageCanvas::EffectMode EffectToolWindow::effectModes[4] = { ImageCanvas::EFFECT_COLOR,
    ImageCanvas::EFFECT_BW, ImageCanvas::EFFECT_NEGATIVE, ImageCanvas::EFFECT_MOSAIC };
const char* const EffectToolWindow::effectIconNames[4] = { "COLOR", "BW", "NEGATIVE", "MOSAIC" };

EffectToolWindow::EffectToolWindow(ImageButton* toolButton, MainWindow* mainWindow)
    : ToolWindow(QImage(QStringLiteral(":/icons/Background/POP_BK_TOOL.png")), toolButton, mainWindow,
        tr("Color Effect"))
    , mainWindow(mainWindow)
{
    QButtonGroup* group = new QButtonGroup(this);
    for (int k = 0; k < 4; ++k) {
        effectButtons[k]
            = new ImageButton(QStringLiteral("ICON_EFFECT_SUB_%1").arg(QLatin1String(effectIconNames[k])),
                this, 4 + 60 * k, 18);
        effectButtons[k]->setCheckable(true);
        connect(effectButtons[k], &ImageButton::clicked, this, &EffectToolWindow::effectChanged);
        group->addButton(effectButtons[k]);
    }
    connect(mainWindow, &MainWindow::modeChanged, this, &EffectToolWindow::modeChanged);
    modeChanged();
}

void EffectToolWindow::setCurrentEffect(int index)
{
    ImageCanvas* canvas = mainWindow->currentCanvas();
    if (index < 0 || index >= 4 || !canvas)
        return;
    {
        const QMutexLocker locker(&canvas->mutex);
        canvas->effectMode = effectModes[index];
    }
    toolButton->setImage(QStringLiteral("ICON_EFFECT_%1").arg(QLatin1String(effectIconNames[index])));
    if (OSDProcessor* osd = mainWindow->osdFor(canvas))
        osd->osdEffect();
}

void EffectToolWindow::modeChanged()
{
    const ImageCanvas* canvas = mainWindow->currentCanvas();
    if (!canvas)
        return;
    const auto mode = std::find(std::begin(effectModes), std::end(effectModes), canvas->effectMode);
    if (mode != std::end(effectModes))
        effectButtons[mode - std::begin(effectModes)]->setChecked(true);
}

void EffectToolWindow::effectChanged()
{
    const auto button = std::find(std::begin(effectButtons), std::end(effectButtons), sender());
    setCurrentEffect(int(button - std::begin(effectButtons)));
}
