#include "tools/MaskToolWindow.h"

#include "canvas/OSDProcessor.h"
#include "ui/MainWindow.h"
#include "widgets/ImageButton.h"

#include <QButtonGroup>
#include <QMutexLocker>

#include <algorithm>
#include <iterator>

const ImageCanvas::MaskMode MaskToolWindow::maskModes[5] = { ImageCanvas::MASK_NONE, ImageCanvas::MASK_CIRCLE,
    ImageCanvas::MASK_RECTANGLE, ImageCanvas::MASK_LEFT, ImageCanvas::MASK_TOP };
const char* const MaskToolWindow::maskIconNames[5] = { "", "CIRCLE", "RECTANGLE", "LEFT", "TOP" };

MaskToolWindow::MaskToolWindow(ImageButton* toolButton, MainWindow* mainWindow)
    : ToolWindow(
        QImage(QStringLiteral(":/icons/Background/POP_BK_TOOL.png")), toolButton, mainWindow, tr("Effect"))
    , mainWindow(mainWindow)
{
    QButtonGroup* group = new QButtonGroup(this);
    for (int k = 0; k < 4; ++k) {
        maskButtons[k]
            = new ImageButton(QStringLiteral("ICON_MASK_SUB_%1").arg(QLatin1String(maskIconNames[k + 1])),
                this, 4 + 60 * k, 18);
        maskButtons[k]->setCheckable(true);
        connect(maskButtons[k], &ImageButton::clicked, this, &MaskToolWindow::maskChanged);
        group->addButton(maskButtons[k]);
    }
    connect(mainWindow, &MainWindow::modeChanged, this, &MaskToolWindow::modeChanged);
    modeChanged();
}

void MaskToolWindow::setCurrentMask(int index)
{
    ImageCanvas* canvas = mainWindow->currentCanvas();
    if (index < 0 || index >= 5 || !canvas)
        return;
    {
        const QMutexLocker locker(&canvas->mutex);
        canvas->maskMode = maskModes[index];
    }
    if (index < 1) {
        toolButton->setChecked(false);
    } else {
        toolButton->setChecked(true);
        toolButton->setImage(QStringLiteral("ICON_MASK_%1").arg(QLatin1String(maskIconNames[index])));
    }
    if (OSDProcessor* osd = mainWindow->osdFor(canvas))
        osd->osdMask();
}

void MaskToolWindow::modeChanged()
{
    const ImageCanvas* canvas = mainWindow->currentCanvas();
    if (!canvas)
        return;
    const auto mode = std::find(std::begin(maskModes) + 1, std::end(maskModes), canvas->maskMode);
    if (mode != std::end(maskModes)) {
        maskButtons[mode - std::begin(maskModes) - 1]->setChecked(true);
        return;
    }
    // An exclusive group keeps one button checked; lift it to show none.
    QButtonGroup* group = maskButtons[0]->group();
    group->setExclusive(false);
    for (ImageButton* button : maskButtons)
        button->setChecked(false);
    group->setExclusive(true);
}

void MaskToolWindow::maskChanged()
{
    const auto button = std::find(std::begin(maskButtons), std::end(maskButtons), sender());
    if (button != std::end(maskButtons))
        setCurrentMask(int(button - std::begin(maskButtons)) + 1);
}
