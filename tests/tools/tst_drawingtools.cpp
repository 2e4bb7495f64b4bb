/*
 * Drives the popups for line and fill colour, text, effects, masks and board background against a
 * real MainWindow, and checks both directions: what a popup shows after reading the canvas, and
 * what a click leaves in the canvas. init() builds a window before every test function and data
 * row, and cleanup() deletes it. The helpers at the top flatten a popup's child widgets into
 * string lists, so comparing them checks layout, order and checked state at once. Emitting
 * modeChanged() makes an open popup read the canvas again, and one test pushes frames from a
 * second thread while the choices change.
 */
#include "canvas/ImageCanvas.h"
#include "canvas/OSDProcessor.h"
#include "tools/ColorToolWindow.h"
#include "tools/EffectToolWindow.h"
#include "tools/FillBackgroundToolWindow.h"
#include "tools/MaskToolWindow.h"
#include "tools/TextToolWindow.h"
#include "ui/MainWindow.h"
#include "widgets/ImageButton.h"

#include <QComboBox>
#include <QFontDatabase>
#include <QLabel>
#include <QLineEdit>
#include <QtTest>

#include <atomic>
#include <thread>

namespace {

// The image names of the popup's own checkable buttons, in creation order, with their positions.
QStringList buttonsOf(const QWidget& popup)
{
    // findChildren() walks the child list in creation order as long as nothing was raised or
    // lowered, so comparing the result with a list also pins the order in which the popup builds
    // its rows.
    QStringList names;
    for (const ImageButton* button : popup.findChildren<ImageButton*>()) {
        if (button->isCheckable())
            names << QStringLiteral("%1@%2,%3").arg(button->imageName()).arg(button->x()).arg(button->y());
    }
    return names;
}

// Names without positions, in the same creation order as buttonsOf(). For the colour popup that
// means width, line colour, fill colour, and the tests rely on it when they look at first() and
// last().
QStringList checkedOf(const QWidget& popup)
{
    QStringList names;
    for (const ImageButton* button : popup.findChildren<ImageButton*>()) {
        if (button->isChecked())
            names << button->imageName();
    }
    return names;
}

// Gives the first button with exactly this image name, or null when there is none. Callers click
// the result straight away, so a name passed here has to match one the popup really creates.
ImageButton* buttonNamed(const QWidget& popup, const QString& name)
{
    for (ImageButton* button : popup.findChildren<ImageButton*>()) {
        if (button->imageName() == name)
            return button;
    }
    return nullptr;
}

QStringList labelsOf(const QWidget& popup)
{
    QStringList labels;
    for (const QLabel* label : popup.findChildren<QLabel*>())
        labels << QStringLiteral("%1@%2,%3").arg(label->text()).arg(label->x()).arg(label->y());
    return labels;
}

} // namespace

class DrawingToolsTest : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void colorRows_data();
    void colorRows();
    void colorMirrorsTheCanvas_data();
    void colorMirrorsTheCanvas();
    void colorWritesTheCanvas();
    void textMirrorsTheCanvas();
    void textSizeField();
    void textChoicesReachTheCanvas();
    void effectRoundTrip();
    void maskRoundTrip();
    void writesRaceNoFrame();
    void fillTurnsTheBoardWhite();
    void fillWithoutRow();
    void followsTheModeSwitch();

private:
    MainWindow* mainWindow = nullptr;
    // The canvas current at init(). It stays the same pointer when a test switches the mode, which
    // is how followsTheModeSwitch() can still look at the old canvas.
    ImageCanvas* canvas = nullptr;
    ImageButton* toolButton = nullptr;
};

// Qt Test calls this before each test function and again before each data row, so the rows of
// colorMirrorsTheCanvas() don't see one another's canvas values.
void DrawingToolsTest::init()
{
    mainWindow = new MainWindow;
    mainWindow->show();
    canvas = mainWindow->currentCanvas();
    toolButton = new ImageButton(QStringLiteral("ICON_LINE"), mainWindow, 10, 60);
}

void DrawingToolsTest::cleanup()
{
    delete mainWindow;
    mainWindow = nullptr;
}

// The heights follow from the rows: 45 pixels with the width row alone, and 24 more for each
// further row, so 45 + 24 = 69 with line colours and 69 + 24 = 93 with fill colours.
void DrawingToolsTest::colorRows_data()
{
    QTest::addColumn<QString>("lineColorText");
    QTest::addColumn<QString>("fillColorText");
    QTest::addColumn<int>("height");
    QTest::addColumn<QStringList>("labels");
    QTest::addColumn<QStringList>("buttons");

    const QStringList widths
        = { QStringLiteral("ICON_LINE_WIDTH_1@152,20"), QStringLiteral("ICON_LINE_WIDTH_2@185,20"),
              QStringLiteral("ICON_LINE_WIDTH_3@218,20"), QStringLiteral("ICON_LINE_WIDTH_4@251,20") };
    const QStringList lines
        = { QStringLiteral("ICON_LINE_COLOR_BLACK@152,43"), QStringLiteral("ICON_LINE_COLOR_RED@185,43"),
              QStringLiteral("ICON_LINE_COLOR_YELLOW@218,43"), QStringLiteral("ICON_LINE_COLOR_SKY@251,43") };
    // The button for no fill sits one column left of the others, at 152 - 33 = 119, yet is created
    // last, so it ends the list.
    const QStringList fills = { QStringLiteral("ICON_FILL_COLOR_BLACK@152,67"),
        QStringLiteral("ICON_FILL_COLOR_RED@185,67"), QStringLiteral("ICON_FILL_COLOR_YELLOW@218,67"),
        QStringLiteral("ICON_FILL_COLOR_SKY@251,67"), QStringLiteral("ICON_FILL_COLOR_NONE@119,67") };
    const QString title = QStringLiteral("Tool@8,2");
    const QString width = QStringLiteral("W@8,22");

    QTest::newRow("eraser") << QString() << QString() << 45 << QStringList { title, width } << widths;
    QTest::newRow("line") << QStringLiteral("L") << QString() << 69 << QStringList { title, width, "L@8,45" }
                          << widths + lines;
    QTest::newRow("rectangle") << QStringLiteral("L") << QStringLiteral("F") << 93
                               << QStringList { title, width, "L@8,45", "F@8,68" } << widths + lines + fills;
    // Fill without line colour is never asked for; the fill row needs the line row.
    QTest::newRow("fill alone") << QString() << QStringLiteral("F") << 93 << QStringList { title, width }
                                << widths;
}

void DrawingToolsTest::colorRows()
{
    QFETCH(QString, lineColorText);
    QFETCH(QString, fillColorText);
    QFETCH(int, height);
    QFETCH(QStringList, labels);
    QFETCH(QStringList, buttons);

    ColorToolWindow popup(
        toolButton, mainWindow, QStringLiteral("Tool"), QStringLiteral("W"), lineColorText, fillColorText);
    popup.show();
    QCOMPARE(popup.size(), QSize(290, height));
    QCOMPARE(labelsOf(popup), labels);
    QCOMPARE(buttonsOf(popup), buttons);
    QCOMPARE(popup.styleSheet(), QStringLiteral("font-family: Arial; font-size: 15px; color: white;"));
    QCOMPARE(buttonNamed(popup, "POPUP_CLOSE")->pos(), QPoint(290 - 18, 4));
    // Placed with its final size.
    QCOMPARE(popup.pos(), toolButton->mapToGlobal(QPoint(63, 0)));
}

// The rows pair the widths 2, 6, 9 and 12 with buttons 1 to 4. 2 is not a width any button writes,
// as button 1 writes 3, and still shows as button 1.
void DrawingToolsTest::colorMirrorsTheCanvas_data()
{
    QTest::addColumn<int>("lineWidth");
    QTest::addColumn<QColor>("lineColor");
    QTest::addColumn<bool>("fillEnabled");
    QTest::addColumn<QColor>("fillColor");
    QTest::addColumn<QStringList>("checked");

    QTest::newRow("fresh canvas") << 2 << QColor(Qt::black) << false << QColor(Qt::black)
                                  << QStringList { "ICON_LINE_WIDTH_1", "ICON_LINE_COLOR_BLACK",
                                         "ICON_FILL_COLOR_NONE" };
    // The none button goes by fillEnabled alone: the stored red is ignored for the display but has
    // to survive in the canvas.
    QTest::newRow("fill off keeps its red")
        << 9 << QColor(Qt::blue) << false << QColor(Qt::red)
        << QStringList { "ICON_LINE_WIDTH_3", "ICON_LINE_COLOR_SKY", "ICON_FILL_COLOR_NONE" };
    // Colours are matched exactly. Blue 254 is one short of the sky button's 255, so it falls back
    // to black just as white does.
    QTest::newRow("outside colours show black")
        << 12 << QColor(Qt::white) << true << QColor(0, 0, 254)
        << QStringList { "ICON_LINE_WIDTH_4", "ICON_LINE_COLOR_BLACK", "ICON_FILL_COLOR_BLACK" };
    QTest::newRow("table colours") << 6 << QColor(Qt::yellow) << true << QColor(Qt::red)
                                   << QStringList { "ICON_LINE_WIDTH_2", "ICON_LINE_COLOR_YELLOW",
                                          "ICON_FILL_COLOR_RED" };
}

void DrawingToolsTest::colorMirrorsTheCanvas()
{
    QFETCH(int, lineWidth);
    QFETCH(QColor, lineColor);
    QFETCH(bool, fillEnabled);
    QFETCH(QColor, fillColor);
    QFETCH(QStringList, checked);

    canvas->lineWidth = lineWidth;
    canvas->lineColor = lineColor;
    canvas->fillEnabled = fillEnabled;
    canvas->fillColor = fillColor;
    ColorToolWindow popup(toolButton, mainWindow, QStringLiteral("Rectangle"), QStringLiteral("Line Width"),
        QStringLiteral("Line Color"), QStringLiteral("Fill Color"));
    QCOMPARE(checkedOf(popup), checked);
    // Showing writes nothing.
    QCOMPARE(canvas->lineWidth, lineWidth);
    QCOMPARE(canvas->lineColor, lineColor);
    QCOMPARE(canvas->fillEnabled, fillEnabled);
    QCOMPARE(canvas->fillColor, fillColor);

    // A mode switch mirrors the canvas anew.
    canvas->lineWidth = 12;
    canvas->fillEnabled = true;
    canvas->fillColor = Qt::yellow;
    // Sends the signal without a real switch: the current canvas stays the same object, and the
    // popup has to pick up the values just written to it.
    emit mainWindow->modeChanged();
    QCOMPARE(checkedOf(popup).first(), QStringLiteral("ICON_LINE_WIDTH_4"));
    QCOMPARE(checkedOf(popup).last(), QStringLiteral("ICON_FILL_COLOR_YELLOW"));
}

void DrawingToolsTest::colorWritesTheCanvas()
{
    canvas->fillColor = Qt::yellow;
    {
        ColorToolWindow popup(toolButton, mainWindow, QStringLiteral("Rectangle"),
            QStringLiteral("Line Width"), QStringLiteral("Line Color"), QStringLiteral("Fill Color"));
        const QList<int> widths = { 3, 6, 9, 12 };
        for (int i = 0; i < 4; ++i) {
            buttonNamed(popup, QStringLiteral("ICON_LINE_WIDTH_%1").arg(i + 1))->click();
            QCOMPARE(canvas->lineWidth, widths[i]);
        }
        buttonNamed(popup, "ICON_LINE_COLOR_RED")->click();
        QCOMPARE(canvas->lineColor, QColor(0xFF, 0, 0));
        buttonNamed(popup, "ICON_LINE_COLOR_SKY")->click();
        QCOMPARE(canvas->lineColor, QColor(0, 0, 0xFF));

        // Picking a fill colour also switches filling on, while the none button only clears the
        // flag and keeps the colour, so blue is still there after it.
        buttonNamed(popup, "ICON_FILL_COLOR_SKY")->click();
        QVERIFY(canvas->fillEnabled);
        QCOMPARE(canvas->fillColor, QColor(0, 0, 0xFF));
        buttonNamed(popup, "ICON_FILL_COLOR_NONE")->click();
        QVERIFY(!canvas->fillEnabled);
        QCOMPARE(canvas->fillColor, QColor(0, 0, 0xFF));
    }

    ColorToolWindow reopened(toolButton, mainWindow, QStringLiteral("Rectangle"),
        QStringLiteral("Line Width"), QStringLiteral("Line Color"), QStringLiteral("Fill Color"));
    QCOMPARE(checkedOf(reopened),
        (QStringList { "ICON_LINE_WIDTH_4", "ICON_LINE_COLOR_SKY", "ICON_FILL_COLOR_NONE" }));
    buttonNamed(reopened, "ICON_FILL_COLOR_RED")->click();
    QVERIFY(canvas->fillEnabled);
    QCOMPARE(canvas->fillColor, QColor(0xFF, 0, 0));
}

void DrawingToolsTest::textMirrorsTheCanvas()
{
    TextToolWindow popup(toolButton, mainWindow);
    QCOMPARE(popup.size(), QSize(290, 69));
    QCOMPARE(popup.findChild<QLabel*>()->text(), QStringLiteral("Text"));
    QCOMPARE(buttonsOf(popup),
        (QStringList { "ICON_LINE_COLOR_BLACK@130,43", "ICON_LINE_COLOR_RED@163,43",
            "ICON_LINE_COLOR_YELLOW@196,43", "ICON_LINE_COLOR_SKY@229,43" }));
    const QList<QComboBox*> lists = popup.findChildren<QComboBox*>();
    QCOMPARE(lists.size(), 2);
    QComboBox* families = lists[0];
    QComboBox* sizes = lists[1];
    QCOMPARE(families->geometry().topLeft(), QPoint(10, 20));
    QCOMPARE(families->width(), 150);
    QCOMPARE(sizes->geometry().topLeft(), QPoint(165, 20));
    QCOMPARE(sizes->width(), 70);
    QVERIFY(sizes->isEditable());
    QCOMPARE(families->count(), QFontDatabase().families().size());

    // A fresh canvas: black, its own family, 18.
    QCOMPARE(checkedOf(popup), QStringList { "ICON_LINE_COLOR_BLACK" });
    // The canvas's own family may not be installed where the test runs, and then the list can't
    // show it.
    if (QFontDatabase().families().contains(canvas->fontFace))
        QCOMPARE(families->currentText(), canvas->fontFace);
    QCOMPARE(sizes->currentText(), QStringLiteral("18"));
    QCOMPARE(canvas->fontSize, 18);

    // Values outside the lists leave them as they are and the canvas unchanged.
    const QString family = families->currentText();
    // White has no button here, the family doesn't exist and 17 isn't a listed size. Unlike the
    // colour popup, which falls back to black, this one then leaves every colour button unchecked.
    canvas->textColor = Qt::white;
    canvas->fontFace = QStringLiteral("No Such Family");
    canvas->fontSize = 17;
    emit mainWindow->modeChanged();
    QVERIFY(checkedOf(popup).isEmpty());
    QCOMPARE(families->currentText(), family);
    QCOMPARE(sizes->currentText(), QStringLiteral("18"));
    QCOMPARE(canvas->textColor, QColor(Qt::white));
    QCOMPARE(canvas->fontFace, QStringLiteral("No Such Family"));
    QCOMPARE(canvas->fontSize, 17);
}

void DrawingToolsTest::textSizeField()
{
    TextToolWindow popup(toolButton, mainWindow);
    popup.show();
    QLineEdit* field = popup.findChildren<QComboBox*>()[1]->lineEdit();
    // Without the selection the 2 would be typed next to the 18 already in the field instead of
    // replacing it. The size is stored at every keystroke, so typing 24 passes through 2.
    field->selectAll();
    QTest::keyClick(field, Qt::Key_2);
    QCOMPARE(canvas->fontSize, 2);
    QTest::keyClick(field, Qt::Key_4);
    QCOMPARE(canvas->fontSize, 24);

    // Text that isn't a number leaves the last good size in place, and so does an empty field.
    QTest::keyClicks(field, QStringLiteral("abc"));
    QCOMPARE(canvas->fontSize, 24);
    field->clear();
    QCOMPARE(canvas->fontSize, 24);
    // A 9 typed alone would be stored as 9. Behind the x the whole text is no number, so 24 stays.
    QTest::keyClicks(field, QStringLiteral("x9"));
    QCOMPARE(canvas->fontSize, 24);
}

void DrawingToolsTest::textChoicesReachTheCanvas()
{
    TextToolWindow popup(toolButton, mainWindow);
    buttonNamed(popup, "ICON_LINE_COLOR_YELLOW")->click();
    QCOMPARE(canvas->textColor, QColor(0xFF, 0xFF, 0));

    QComboBox* families = popup.findChildren<QComboBox*>()[0];
    QComboBox* sizes = popup.findChildren<QComboBox*>()[1];
    const int last = families->count() - 1;
    families->setCurrentIndex(last);
    // setCurrentIndex() doesn't emit activated(), which Qt reserves for a user's choice, so the
    // test emits it itself to take the path of a click in the list.
    emit families->activated(last);
    QCOMPARE(canvas->fontFace, families->itemText(last));
    sizes->setCurrentIndex(0);
    emit sizes->activated(0);
    QCOMPARE(canvas->fontSize, sizes->itemText(0).toInt());
}

void DrawingToolsTest::effectRoundTrip()
{
    ImageButton& effectButton = *mainWindow->findChild<ImageButton*>(QStringLiteral("ICON_EFFECT_COLOR"));
    EffectToolWindow popup(&effectButton, mainWindow);
    QCOMPARE(popup.size(), QSize(248, 67));
    QCOMPARE(popup.findChild<QLabel*>()->text(), QStringLiteral("Color Effect"));
    QCOMPARE(buttonsOf(popup),
        (QStringList { "ICON_EFFECT_SUB_COLOR@4,18", "ICON_EFFECT_SUB_BW@64,18",
            "ICON_EFFECT_SUB_NEGATIVE@124,18", "ICON_EFFECT_SUB_MOSAIC@184,18" }));
    QCOMPARE(checkedOf(popup), QStringList { "ICON_EFFECT_SUB_COLOR" });

    // One click reaches four places: the canvas's effect, the tool button's picture, and the text
    // and icon of what osdFor() returns for the canvas.
    buttonNamed(popup, "ICON_EFFECT_SUB_MOSAIC")->click();
    QCOMPARE(canvas->effectMode, ImageCanvas::EFFECT_MOSAIC);
    QCOMPARE(effectButton.imageName(), QStringLiteral("ICON_EFFECT_MOSAIC"));
    QCOMPARE(mainWindow->osdFor(canvas)->effectText, QStringLiteral("Mosaic"));
    QCOMPARE(mainWindow->osdFor(canvas)->effectIcon.image(),
        QImage(QStringLiteral(":/icons/OSD/OSD_COLOR_MOSAIC.png")));
    QCOMPARE(checkedOf(popup), QStringList { "ICON_EFFECT_SUB_MOSAIC" });

    buttonNamed(popup, "ICON_EFFECT_SUB_NEGATIVE")->click();
    QCOMPARE(canvas->effectMode, ImageCanvas::EFFECT_NEGATIVE);
    QCOMPARE(mainWindow->osdFor(canvas)->effectText, QStringLiteral("Negative"));

    EffectToolWindow reopened(&effectButton, mainWindow);
    QCOMPARE(checkedOf(reopened), QStringList { "ICON_EFFECT_SUB_NEGATIVE" });
    // The valid indexes run from 0 to 3. The two values just outside are ignored, so negative
    // stays.
    reopened.setCurrentEffect(4);
    reopened.setCurrentEffect(-1);
    QCOMPARE(canvas->effectMode, ImageCanvas::EFFECT_NEGATIVE);
}

void DrawingToolsTest::maskRoundTrip()
{
    ImageButton& maskButton = *mainWindow->findChild<ImageButton*>(QStringLiteral("ICON_MASK_CIRCLE"));
    QVERIFY(!maskButton.isChecked());
    MaskToolWindow popup(&maskButton, mainWindow);
    QCOMPARE(popup.size(), QSize(248, 67));
    QCOMPARE(popup.findChild<QLabel*>()->text(), QStringLiteral("Effect"));
    QCOMPARE(buttonsOf(popup),
        (QStringList { "ICON_MASK_SUB_CIRCLE@4,18", "ICON_MASK_SUB_RECTANGLE@64,18",
            "ICON_MASK_SUB_LEFT@124,18", "ICON_MASK_SUB_TOP@184,18" }));
    // No mask is the starting state and has no button of its own, so nothing is checked; the
    // effect popup by contrast starts on its colour button.
    QVERIFY(checkedOf(popup).isEmpty());

    buttonNamed(popup, "ICON_MASK_SUB_LEFT")->click();
    QCOMPARE(canvas->maskMode, ImageCanvas::MASK_LEFT);
    QVERIFY(maskButton.isChecked());
    QCOMPARE(maskButton.imageName(), QStringLiteral("ICON_MASK_LEFT"));
    QCOMPARE(mainWindow->osdFor(canvas)->maskIcon.image(),
        QImage(QStringLiteral(":/icons/OSD/OSD_MASK_LEFT.png")));

    MaskToolWindow reopened(&maskButton, mainWindow);
    QCOMPARE(checkedOf(reopened).first(), QStringLiteral("ICON_MASK_SUB_LEFT"));

    // Index 0 takes the mask away, and the four buttons stand for 1 to 4. The tool button loses
    // its check but keeps the picture of the last mask.
    reopened.setCurrentMask(0);
    QCOMPARE(canvas->maskMode, ImageCanvas::MASK_NONE);
    QVERIFY(!maskButton.isChecked());
    QCOMPARE(maskButton.imageName(), QStringLiteral("ICON_MASK_LEFT"));
    emit mainWindow->modeChanged();
    QVERIFY(!checkedOf(reopened).contains(QStringLiteral("ICON_MASK_SUB_LEFT")));
}

// Clicks through the effects and masks while frames run through the pipeline on another thread,
// so the sanitizer sees every write against the pipeline's reads.
void DrawingToolsTest::writesRaceNoFrame()
{
    EffectToolWindow effects(
        mainWindow->findChild<ImageButton*>(QStringLiteral("ICON_EFFECT_COLOR")), mainWindow);
    MaskToolWindow masks(mainWindow->findChild<ImageButton*>(QStringLiteral("ICON_MASK_CIRCLE")), mainWindow);

    std::atomic<bool> stop { false };
    std::atomic<int> frames { 0 };
    std::thread producer([this, &stop, &frames] {
        QImage frame(320, 240, QImage::Format_RGB888);
        frame.fill(Qt::darkGreen);
        while (!stop) {
            canvas->imageCaptured(frame);
            ++frames;
        }
    });
    int round = 0;
    // Runs at least 50 rounds and goes on until 10 frames went through, so a slow start of the
    // producer can't leave the writes without any reads beside them.
    for (; round < 50 || frames < 10; ++round) {
        // 4 and 5 share no divisor, so every pairing of effect and mask comes up within 20 rounds.
        effects.setCurrentEffect(round % 4);
        masks.setCurrentMask(round % 5);
        QCoreApplication::processEvents();
    }
    // The producer is joined before the comparisons: a failing QCOMPARE returns at once, and
    // destroying a std::thread that is still joinable ends the program. The lambda also refers to
    // stop and frames, which live on this stack.
    stop = true;
    producer.join();
    // The loop leaves round one past the last value applied. Stopping at 50, the last was 49:
    // effect 49 % 4 = 1 and mask 49 % 5 = 4.
    --round;
    QCOMPARE(int(canvas->effectMode), round % 4);
    QCOMPARE(int(canvas->maskMode), round % 5);
}

void DrawingToolsTest::fillTurnsTheBoardWhite()
{
    canvas->setDrawingBoardMode(true);
    canvas->fillCanvas(Qt::yellow);
    QCOMPARE(canvas->currentImage().pixelColor(10, 10), QColor(Qt::yellow));

    {
        FillBackgroundToolWindow popup(
            toolButton, mainWindow, QStringLiteral("Background Color"), QStringLiteral("Fill Color"));
        QCOMPARE(popup.size(), QSize(290, 45));
        // Building the popup is enough to paint the board white; it hasn't been shown or clicked.
        QCOMPARE(canvas->currentImage().pixelColor(10, 10), QColor(Qt::white));
        QCOMPARE(checkedOf(popup), QStringList { "ICON_FILL_COLOR_WHITE" });
        QCOMPARE(buttonsOf(popup),
            (QStringList { "ICON_FILL_COLOR_WHITE@130,20", "ICON_FILL_COLOR_BLACK@163,20",
                "ICON_FILL_COLOR_YELLOW@196,20", "ICON_FILL_COLOR_SKY@229,20" }));
        QCOMPARE(labelsOf(popup), (QStringList { "Background Color@8,2", "Fill Color@8,22" }));

        buttonNamed(popup, "ICON_FILL_COLOR_SKY")->click();
        const QImage sky = canvas->currentImage();
        QCOMPARE(sky.size(), QSize(1280, 720));
        QCOMPARE(sky.pixelColor(640, 360), QColor(0, 0, 0xFF));
    }

    FillBackgroundToolWindow reopened(
        toolButton, mainWindow, QStringLiteral("Background Color"), QStringLiteral("Fill Color"));
    // Opening it again paints white once more, so the blue chosen before is lost rather than shown
    // as checked.
    QCOMPARE(canvas->currentImage().pixelColor(640, 360), QColor(Qt::white));
}

void DrawingToolsTest::fillWithoutRow()
{
    canvas->fillCanvas(Qt::black);
    // With an empty row text there is no colour to choose: one button and the title label remain.
    // The board still turns white.
    FillBackgroundToolWindow popup(toolButton, mainWindow, QStringLiteral("Background Color"), QString());
    QCOMPARE(popup.findChildren<ImageButton*>().size(), 1);
    QCOMPARE(popup.findChildren<QLabel*>().size(), 1);
    QCOMPARE(canvas->currentImage().pixelColor(10, 10), QColor(Qt::white));
}

// A popup that outlives a mode switch mirrors the new canvas and never writes to the old one.
void DrawingToolsTest::followsTheModeSwitch()
{
    canvas->lineWidth = 12;
    ColorToolWindow* line = new ColorToolWindow(toolButton, mainWindow, QStringLiteral("Line"),
        QStringLiteral("Line Width"), QStringLiteral("Line Color"), QString());
    EffectToolWindow* effects = new EffectToolWindow(
        mainWindow->findChild<ImageButton*>(QStringLiteral("ICON_EFFECT_COLOR")), mainWindow);
    QCOMPARE(checkedOf(*line).first(), QStringLiteral("ICON_LINE_WIDTH_4"));

    // Clicks the real button instead of emitting modeChanged(), because here the current canvas
    // itself has to change.
    mainWindow->findChild<ImageButton*>(QStringLiteral("drawingBoardButton"))->click();
    ImageCanvas* board = mainWindow->currentCanvas();
    QVERIFY(board != canvas);
    QCOMPARE(checkedOf(*line).first(), QStringLiteral("ICON_LINE_WIDTH_1"));

    // Both popups were built for the old canvas. Their clicks have to land on the board, where
    // width button 2 writes 6, while the old canvas keeps 12 and its colour effect.
    buttonNamed(*line, "ICON_LINE_WIDTH_2")->click();
    buttonNamed(*effects, "ICON_EFFECT_SUB_BW")->click();
    QCOMPARE(board->lineWidth, 6);
    QCOMPARE(board->effectMode, ImageCanvas::EFFECT_BW);
    QCOMPARE(mainWindow->osdFor(board)->effectText, QStringLiteral("B & W"));
    QCOMPARE(canvas->lineWidth, 12);
    QCOMPARE(canvas->effectMode, ImageCanvas::EFFECT_COLOR);
}

QTEST_MAIN(DrawingToolsTest)
#include "tst_drawingtools.moc"
