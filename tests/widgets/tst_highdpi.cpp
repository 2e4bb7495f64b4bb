/*
 * Paints skin images, widgets, a window frame and the canvas at ratio 2 and compares the grabbed
 * pixels with the 2x resource files. Widget sizes and positions are given in logical pixels, while
 * grabs and the offsets passed to differingOpaquePixels count device pixels, twice as many. The
 * ratio comes from the environment and is checked first, because the expected numbers depend on
 * it.
 */
#include "canvas/ImageCanvas.h"
#include "canvas/OSDProcessor.h"
#include "canvas/SkinImage.h"
#include "tests/support/SkinPixels.h"
#include "widgets/FramelessWindow.h"
#include "widgets/ImageButton.h"
#include "widgets/ImageWidget.h"
#include "widgets/StyleWindow.h"

#include <QtTest>

// Runs at a device pixel ratio of 2 (QT_SCALE_FACTOR=2): the skin must reach the screen as its 2x
// drawing, pixel for pixel, not as the 1x drawing enlarged.
namespace {

// Its reposition does nothing, so a grab shows just what StyleWindow paints by itself.
class SkinnedWindow : public StyleWindow
{
protected:
    void reposition() override { }
};

// Loads exactly the named resource, so a test states itself which drawing it expects. A missing
// file gives a null image.
QImage file(const char* path)
{
    return QImage(QString::fromLatin1(path));
}

} // namespace

class HighDpiTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void drawingForTheRatio_data();
    void drawingForTheRatio();
    void scaledCopyKeepsTheRatio();
    void widgetsShowTheDoubleDrawing();
    void canvasShowsThePicturePixelForPixel();
    void onScreenSymbolsFromTheDoubleDrawing();
};

void HighDpiTest::initTestCase()
{
    // A failure in initTestCase makes QtTest skip the test functions, so a run without the scale
    // factor stops here and not in many pixel comparisons.
    QCOMPARE(qApp->devicePixelRatio(), 2.0);
}

void HighDpiTest::drawingForTheRatio_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<qreal>("ratio");
    QTest::addColumn<QString>("drawing");
    QTest::addColumn<QSize>("size");
    const QString setting = QStringLiteral(":/icons/Normal/ICON_SETTING");
    // The size column is in logical pixels and stays 60 x 44 whichever drawing is picked.
    QTest::newRow("1x") << setting + ".png" << 1.0 << setting + ".png" << QSize(60, 44);
    QTest::newRow("2x") << setting + ".png" << 2.0 << setting + "@2x.png" << QSize(60, 44);
    // A ratio between 1 and 2 takes the 2x drawing too, and the image then reports 120 / 60 = 2,
    // not the 1.25 asked for.
    QTest::newRow("fractional") << setting + ".png" << 1.25 << setting + "@2x.png" << QSize(60, 44);
    // A path without an ending finds its file as well: both the @2x mark and .png are added to it.
    QTest::newRow("no suffix") << QStringLiteral(":/icons/Background/POP_BK_COLOR_1LINE") << 2.0
                               << QStringLiteral(":/icons/Background/POP_BK_COLOR_1LINE@2x.png")
                               << QSize(290, 45);
    // Without a 2x file the plain drawing is used and the reported ratio is 1, though 2 was asked
    // for.
    QTest::newRow("no 2x drawing") << QStringLiteral(":/icons/Normal/TEST_PLAIN.png") << 2.0
                                   << QStringLiteral(":/icons/Normal/TEST_PLAIN.png")
                                   << QImage(QStringLiteral(":/icons/Normal/TEST_PLAIN.png")).size();
    QTest::newRow("missing") << QStringLiteral(":/icons/Normal/NO_SUCH_IMAGE.png") << 2.0 << QString()
                             << QSize(0, 0);
}

void HighDpiTest::drawingForTheRatio()
{
    QFETCH(QString, path);
    QFETCH(qreal, ratio);
    QFETCH(QString, drawing);
    QFETCH(QSize, size);
    const SkinImage image(path, ratio);
    QCOMPARE(image.size(), size);
    const QImage expected = drawing.isEmpty() ? QImage() : QImage(drawing);
    QCOMPARE(image.image().size(), expected.size());
    QVERIFY(image.image() == expected);
    // The missing image is left out, since its ratio would be 0 divided by 0.
    if (!expected.isNull())
        QCOMPARE(image.devicePixelRatio(), qreal(expected.width()) / size.width());
}

void HighDpiTest::scaledCopyKeepsTheRatio()
{
    const SkinImage top(QStringLiteral(":/icons/Background_Sub/VIDEO_FRAME_TOP_MID.png"));
    // scaled takes logical pixels: 718 x 52 at ratio 2 holds 1436 x 104 real ones. Scaling a null
    // image gives a null image back.
    const SkinImage stretched = top.scaled(718, 52);
    QCOMPARE(stretched.size(), QSize(718, 52));
    QCOMPARE(stretched.image().size(), QSize(1436, 104));
    QCOMPARE(stretched.devicePixelRatio(), 2.0);
    QVERIFY(SkinImage().scaled(10, 10).isNull());
}

void HighDpiTest::widgetsShowTheDoubleDrawing()
{
    ImageButton button(QStringLiteral("ICON_SETTING"), nullptr, 0, 0);
    QCOMPARE(button.size(), QSize(60, 44));
    QCOMPARE(
        differingOpaquePixels(button.grab().toImage(), file(":/icons/Normal/ICON_SETTING@2x.png"), {}), 0);

    ImageWidget bar(SkinImage(QStringLiteral(":/icons/Background/FILM_CONTROL_BK.png")), nullptr);
    QCOMPARE(bar.size(), QSize(313, 37));
    QCOMPARE(
        differingOpaquePixels(bar.grab().toImage(), file(":/icons/Background/FILM_CONTROL_BK@2x.png"), {}),
        0);

    // The palette's texture brush draws the popup background.
    FramelessWindow popup(SkinImage(QStringLiteral(":/icons/Background/POP_BK_TOOL.png")), true, nullptr);
    QCOMPARE(popup.size(), QSize(248, 67));
    QCOMPARE(
        differingOpaquePixels(popup.grab().toImage(), file(":/icons/Background/POP_BK_TOOL@2x.png"), {}), 0);

    SkinnedWindow window;
    window.resize(938, 768);
    const QImage frame = window.grab().toImage();
    // 938 x 768 logical pixels at ratio 2. The corner pieces are placed from this size: the top
    // right one starts 164 pixels from the right edge, the bottom left one 162 from the bottom.
    QCOMPARE(frame.size(), QSize(1876, 1536));
    QCOMPARE(differingOpaquePixels(frame, file(":/icons/Background_Sub/VIDEO_FRAME_TOP_RIGHT_MAC@2x.png"),
                 QPoint(1876 - 164, 0)),
        0);
    QCOMPARE(differingOpaquePixels(
                 frame, file(":/icons/Background_Sub/VIDEO_FRAME_BOT_LEFT@2x.png"), QPoint(0, 1536 - 162)),
        0);
}

void HighDpiTest::canvasShowsThePicturePixelForPixel()
{
    // One-pixel stripes and dots: any scaling down and up again blurs or drops them.
    QImage picture(1920, 1080, QImage::Format_RGB888);
    // Red changes with each column, green with each row, and blue steps through 0 to 240 in
    // sixties, so a shift by one pixel shows up as well.
    for (int y = 0; y < picture.height(); ++y) {
        for (int x = 0; x < picture.width(); ++x)
            picture.setPixel(x, y, qRgb((x % 2) * 255, (y % 2) * 255, ((x * 7 + y * 3) % 5) * 60));
    }
    ImageCanvas canvas;
    // 960 x 540 at ratio 2 is 1920 x 1080, one device pixel for each pixel of the picture.
    canvas.resize(960, 540);
    canvas.imageCaptured(picture);
    QImage shown = canvas.grab().toImage().convertToFormat(QImage::Format_RGB888);
    QCOMPARE(shown.size(), picture.size());
    // The grab carries ratio 2 and the picture 1; with equal ratios both are compared as plain
    // pixels.
    shown.setDevicePixelRatio(1);
    // Inside the canvas's 2-pixel border.
    const QRect inside(4, 4, 1920 - 8, 1080 - 8);
    // Two logical border pixels are four device pixels on each side, so 1912 x 1072 pixels are
    // compared.
    QCOMPARE(shown.copy(inside), picture.copy(inside));
}

void HighDpiTest::onScreenSymbolsFromTheDoubleDrawing()
{
    ImageCanvas canvas;
    canvas.resize(960, 540);
    OSDProcessor display(nullptr, &canvas);
    // The canvas is handed a plain pointer to a local object. That object is destroyed before the
    // canvas, so the pointer is cleared again at the end.
    canvas.osd = &display;
    display.osdSnapshot();
    // The symbol's opaque strokes at its place (10, 10), each pixel of the 2x drawing.
    QCOMPARE(differingOpaquePixels(
                 canvas.grab().toImage(), file(":/icons/OSD/OSD_SNAPSHOT@2x.png"), QPoint(20, 20)),
        0);
    canvas.osd = nullptr;
}

QTEST_MAIN(HighDpiTest)
#include "tst_highdpi.moc"
