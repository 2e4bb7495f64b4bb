/*
 * Builds up to three rows of exclusive buttons and keeps them in step with the host's current
 * canvas in both directions. Clicks go through the three changed slots, which find the sender's
 * place in its row, fetch the canvas anew and write the value under the canvas's mutex. In the
 * other direction modeChanged, run once at construction and again on each mode change, reads the
 * canvas and checks the matching buttons. Checking a button in code does not emit clicked, so this
 * never writes back.
 */
#include "tools/ColorToolWindow.h"

#include "canvas/ImageCanvas.h"
#include "canvas/SkinImage.h"
#include "tools/ToolHost.h"
#include "widgets/ImageButton.h"

#include <QButtonGroup>
#include <QLabel>
#include <QMutexLocker>

#include <algorithm>
#include <iterator>

namespace {

// The position ties a colour to its button and to the icon name below it, so both tables must keep
// the same order. The fifth name has no colour and stands for no fill.
const QColor colors[] = { QColor(0, 0, 0), QColor(255, 0, 0), QColor(255, 255, 0), QColor(0, 0, 255) };
const char* const colorNames[] = { "BLACK", "RED", "YELLOW", "SKY", "NONE" };

// The button of `colour` among the four, testing sky, yellow and red before falling back to black.
int colorIndex(const QColor& colour)
{
    for (int i = 3; i >= 1; --i) {
        if (colour == colors[i])
            return i;
    }
    return 0;
}

// Returns N when the object is not in the row, which is why the slots compare the result with 4 or
// 5 before using it.
template<int N> int indexOf(ImageButton* const (&buttons)[N], QObject* button)
{
    return int(std::find(std::begin(buttons), std::end(buttons), button) - std::begin(buttons));
}

} // namespace

ColorToolWindow::ColorToolWindow(ImageButton* toolButton, ToolHost* host, QString title, QString widthText,
    QString lineColorText, QString fillColorText)
    : ToolWindow(QImage(), toolButton, host->hostWidget(), title)
    , showLineColor(!lineColorText.isEmpty())
    , showFillColor(!fillColorText.isEmpty())
    , canvas(host->currentCanvas())
    , host(host)
{
    const char* background = showFillColor ? ":/icons/Background/POP_BK_COLOR_3LINE"
        : showLineColor                    ? ":/icons/Background/POP_BK_COLOR_2LINE"
                                           : ":/icons/Background/POP_BK_COLOR_1LINE";
    setBackgroundImage(SkinImage(QString::fromLatin1(background)));
    // Aligned only once the background is in place, since the base class was built with a null
    // image.
    alignToToolButton();

    (new QLabel(widthText, this))->move(8, 22);
    setStyleSheet(QStringLiteral("font-family: Arial; font-size: ") + QStringLiteral("15")
        + QStringLiteral("px; color: white;"));
    QButtonGroup* widthGroup = new QButtonGroup(this);
    for (int i = 0; i < 4; ++i) {
        // Buttons stand 33 pixels apart, at x 152, 185, 218 and 251.
        widthButtons[i]
            = new ImageButton(QStringLiteral("ICON_LINE_WIDTH_%1").arg(i + 1), this, 152 + 33 * i, 20);
        widthButtons[i]->setCheckable(true);
        connect(widthButtons[i], &ImageButton::clicked, this, &ColorToolWindow::lineWidthChanged);
        widthGroup->addButton(widthButtons[i]);
    }

    if (showLineColor) {
        (new QLabel(lineColorText, this))->move(8, 45);
        QButtonGroup* lineGroup = new QButtonGroup(this);
        for (int i = 0; i < 4; ++i) {
            lineColorButtons[i]
                = new ImageButton(QStringLiteral("ICON_LINE_COLOR_%1").arg(QLatin1String(colorNames[i])),
                    this, 152 + 33 * i, 43);
            lineColorButtons[i]->setCheckable(true);
            connect(lineColorButtons[i], &ImageButton::clicked, this, &ColorToolWindow::colorChanged);
            lineGroup->addButton(lineColorButtons[i]);
        }
    }

    // A fill row without a line colour row is never built, nor mirrored.
    showFillColor = showFillColor && showLineColor;
    if (showFillColor) {
        (new QLabel(fillColorText, this))->move(8, 68);
        QButtonGroup* fillGroup = new QButtonGroup(this);
        for (int i = 0; i < 5; ++i) {
            fillColorButtons[i]
                = new ImageButton(QStringLiteral("ICON_FILL_COLOR_%1").arg(QLatin1String(colorNames[i])),
                    this, 152 + 33 * i, 67);
            fillColorButtons[i]->setCheckable(true);
            connect(fillColorButtons[i], &ImageButton::clicked, this, &ColorToolWindow::fillColorChanged);
            fillGroup->addButton(fillColorButtons[i]);
        }
        // The loop put the no-fill button at 152 + 33 * 4 = 284; it belongs one step left of the
        // first colour, at 152 - 33 = 119.
        fillColorButtons[4]->move(119, 67);
    }

    // Needs the buttons to exist, so it runs after all rows are built.
    modeChanged();
    host->whenModeChanges(this, [this] { modeChanged(); });
}

void ColorToolWindow::modeChanged()
{
    canvas = host->currentCanvas();
    if (!canvas)
        return;
    const int width = canvas->lineWidth;
    // The inverse of 3 * (i + 1) in lineWidthChanged: 12, 9 and 6 give buttons 3, 2 and 1. A width
    // of 3, or one that no button sets, checks the first.
    widthButtons[width == 12 ? 3 : width == 9 ? 2 : width == 6 ? 1 : 0]->setChecked(true);
    if (showLineColor)
        lineColorButtons[colorIndex(canvas->lineColor)]->setChecked(true);
    // With filling off the stored colour is ignored and the fifth button is checked.
    if (showFillColor)
        fillColorButtons[canvas->fillEnabled ? colorIndex(canvas->fillColor) : 4]->setChecked(true);
}

void ColorToolWindow::lineWidthChanged()
{
    const int i = indexOf(widthButtons, sender());
    ImageCanvas* target = currentCanvas();
    if (i == 4 || !target)
        return;
    // Held until the slot returns, so a holder of the same mutex never meets a half-written value.
    const QMutexLocker locker(&target->mutex);
    target->lineWidth = 3 * (i + 1);
}

void ColorToolWindow::colorChanged()
{
    const int i = indexOf(lineColorButtons, sender());
    ImageCanvas* target = currentCanvas();
    if (i == 4 || !target)
        return;
    const QMutexLocker locker(&target->mutex);
    target->lineColor = colors[i];
}

void ColorToolWindow::fillColorChanged()
{
    const int i = indexOf(fillColorButtons, sender());
    ImageCanvas* target = currentCanvas();
    if (i == 5 || !target)
        return;
    const QMutexLocker locker(&target->mutex);
    // Turning the fill off leaves fillColor as it was; choosing a colour sets both members under
    // one lock.
    if (i == 4) {
        target->fillEnabled = false;
        return;
    }
    target->fillEnabled = true;
    target->fillColor = colors[i];
}

ImageCanvas* ColorToolWindow::currentCanvas()
{
    canvas = host->currentCanvas();
    return canvas;
}
