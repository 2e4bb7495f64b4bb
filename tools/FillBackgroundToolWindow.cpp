/*
 * Shows a row of four colour buttons and fills the current canvas with the one clicked. The colour
 * table, the names and the buttons share one index, which colorChanged derives from the sender and
 * modeChanged from the canvas's background colour. Both fetch the canvas from the host again, so
 * the stored pointer is only as old as the last call.
 */
#include "tools/FillBackgroundToolWindow.h"

#include "canvas/ImageCanvas.h"
#include "canvas/SkinImage.h"
#include "tools/ToolHost.h"
#include "widgets/ImageButton.h"

#include <QButtonGroup>
#include <QLabel>

#include <algorithm>
#include <iterator>

namespace {

const QColor colors[] = { QColor(255, 255, 255), QColor(0, 0, 0), QColor(255, 255, 0), QColor(0, 0, 255) };
const char* const colorNames[] = { "WHITE", "BLACK", "YELLOW", "SKY", "NONE" };

} // namespace

FillBackgroundToolWindow::FillBackgroundToolWindow(
    ImageButton* toolButton, ToolHost* host, QString title, QString fillColorText)
    : ToolWindow(QImage(), toolButton, host->hostWidget(), title)
    , showFillColor(!fillColorText.isEmpty())
    , canvas(host->currentCanvas())
    , host(host)
{
    setBackgroundImage(SkinImage(QStringLiteral(":/icons/Background/POP_BK_COLOR_1LINE")));
    // The base class was built with a null image, so the alignment waits until the background is
    // set.
    alignToToolButton();
    setStyleSheet(QStringLiteral("font-family: Arial; font-size: ") + QStringLiteral("15")
        + QStringLiteral("px; color: white;"));

    if (showFillColor) {
        (new QLabel(fillColorText, this))->move(8, 22);
        QButtonGroup* group = new QButtonGroup(this);
        for (int i = 0; i < 4; ++i) {
            colorButtons[i]
                = new ImageButton(QStringLiteral("ICON_FILL_COLOR_%1").arg(QLatin1String(colorNames[i])),
                    this, 130 + 33 * i, 20);
            colorButtons[i]->setCheckable(true);
            connect(colorButtons[i], &ImageButton::clicked, this, &FillBackgroundToolWindow::colorChanged);
            group->addButton(colorButtons[i]);
        }
    }

    modeChanged();
    host->whenModeChanges(this, [this] { modeChanged(); });
    if (canvas)
        canvas->fillCanvas(colors[0]);
}

void FillBackgroundToolWindow::modeChanged()
{
    canvas = host->currentCanvas();
    // Without a label the button row was never built and the pointers are null, so there is
    // nothing to check.
    if (!canvas || !showFillColor)
        return;
    // Searches from the last colour down and stops at the first match. White, or a colour outside
    // the table, leaves index 0.
    int index = 0;
    for (int i = 3; i >= 1 && index == 0; --i) {
        if (canvas->backgroundColor == colors[i])
            index = i;
    }
    colorButtons[index]->setChecked(true);
}

void FillBackgroundToolWindow::colorChanged()
{
    const auto button = std::find(std::begin(colorButtons), std::end(colorButtons), sender());
    canvas = host->currentCanvas();
    // The past-the-end test comes first, as that position would index beyond the colour table.
    if (button != std::end(colorButtons) && canvas)
        canvas->fillCanvas(colors[button - std::begin(colorButtons)]);
}
