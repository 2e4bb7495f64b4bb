/*
 * Keeps the text popup and the canvas in step in both directions. A user's choice arrives as a
 * signal at a slot, which asks the host again for the current canvas and calls one of its setters.
 * The other way, modeChanged() copies the canvas's colour, family and size into the controls, once
 * at construction and then after each mode change. Without a canvas neither direction does
 * anything.
 */
#include "tools/TextToolWindow.h"

#include "canvas/ImageCanvas.h"
#include "canvas/SkinImage.h"
#include "tools/ToolHost.h"
#include "widgets/ImageButton.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QFontDatabase>
#include <QLabel>

#include <algorithm>
#include <iterator>

namespace {

// One index ties colour, icon name and button together: button 2 loads ICON_LINE_COLOR_YELLOW,
// sits at x = 130 + 33 * 2 = 196 and sets QColor(255, 255, 0). Reorder both arrays together.
const QColor colors[] = { QColor(0, 0, 0), QColor(255, 0, 0), QColor(255, 255, 0), QColor(0, 0, 255) };
const char* const colorNames[] = { "BLACK", "RED", "YELLOW", "SKY", "NONE" };

} // namespace

TextToolWindow::TextToolWindow(ImageButton* toolButton, ToolHost* host)
    : ToolWindow(SkinImage(QStringLiteral(":/icons/Background/POP_BK_COLOR_2LINE")), toolButton,
        host->hostWidget(), tr("Text"))
    , fontFaceCombo(new QComboBox(this))
    , fontSizeCombo(new QComboBox(this))
    , canvas(host->currentCanvas())
    , host(host)
{
    QLabel* colorLabel = new QLabel(tr("Color"), this);
    colorLabel->setStyleSheet(QStringLiteral("font-family: Arial; font-size: 15px; color: white;"));
    colorLabel->move(8, 45);
    QButtonGroup* colorGroup = new QButtonGroup(this);
    for (int i = 0; i < 4; ++i) {
        colorButtons[i] = new ImageButton(
            QStringLiteral("ICON_LINE_COLOR_%1").arg(QLatin1String(colorNames[i])), this, 130 + 33 * i, 43);
        colorButtons[i]->setCheckable(true);
        connect(colorButtons[i], &ImageButton::clicked, this, &TextToolWindow::colorChanged);
        colorGroup->addButton(colorButtons[i]);
    }

    const QFontDatabase database;
    fontFamilies = database.families();
    fontFaceCombo->addItems(fontFamilies);
    fontFaceCombo->move(10, 20);
    fontFaceCombo->setFixedWidth(150);
    connect(fontFaceCombo, QOverload<int>::of(&QComboBox::activated), this, &TextToolWindow::fontFaceChanged);

    // Connected only once filled: filling an editable list sets its edit text.
    fontSizeCombo->setEditable(true);
    fontSizes = QFontDatabase::standardSizes();
    for (int size : qAsConst(fontSizes))
        fontSizeCombo->addItem(QString::number(size));
    fontSizeCombo->move(165, 20);
    fontSizeCombo->setFixedWidth(70);
    connect(fontSizeCombo, QOverload<int>::of(&QComboBox::activated), this, &TextToolWindow::fontSizeChanged);
    connect(fontSizeCombo, &QComboBox::editTextChanged, this, &TextToolWindow::fontSizeChanged);

    // The host reports only later changes, so the direct call below sets the first state. Passing
    // this as the context ends the callbacks with the window.
    host->whenModeChanges(this, [this] { modeChanged(); });
    modeChanged();
}

void TextToolWindow::modeChanged()
{
    canvas = host->currentCanvas();
    if (!canvas)
        return;
    const QColor* colour = std::find(std::begin(colors), std::end(colors), canvas->textColor);
    if (colour != std::end(colors)) {
        // Checking a button from code emits no clicked(), so colorChanged() does not run and
        // nothing is written back.
        colorButtons[colour - std::begin(colors)]->setChecked(true);
    } else {
        // An exclusive group keeps one button checked; lift it to show none.
        QButtonGroup* group = colorButtons[0]->group();
        group->setExclusive(false);
        for (ImageButton* button : colorButtons)
            button->setChecked(false);
        group->setExclusive(true);
    }
    const int family = fontFamilies.indexOf(canvas->fontFace);
    if (family >= 0)
        fontFaceCombo->setCurrentIndex(family);
    // Unlike the family list, selecting another entry here changes the edit text and so runs
    // fontSizeChanged(), which hands the canvas the size it already has. A size that is not listed
    // leaves the old entry showing.
    const int size = fontSizes.indexOf(canvas->fontSize);
    if (size >= 0)
        fontSizeCombo->setCurrentIndex(size);
}

void TextToolWindow::colorChanged()
{
    const auto button = std::find(std::begin(colorButtons), std::end(colorButtons), sender());
    ImageCanvas* target = currentCanvas();
    if (button == std::end(colorButtons) || !target)
        return;
    target->setTextColor(colors[button - std::begin(colorButtons)]);
}

void TextToolWindow::fontFaceChanged()
{
    if (ImageCanvas* target = currentCanvas())
        target->setFontFace(fontFaceCombo->currentText());
}

void TextToolWindow::fontSizeChanged()
{
    bool ok = false;
    // Runs at each keystroke: typing 24 sets size 2, then 24. Empty or non-numeric text leaves the
    // canvas's size alone.
    const int size = fontSizeCombo->currentText().toInt(&ok, 10);
    ImageCanvas* target = currentCanvas();
    if (ok && target)
        target->setFontSize(size);
}

ImageCanvas* TextToolWindow::currentCanvas()
{
    canvas = host->currentCanvas();
    return canvas;
}
