// Mouse input through the window system, so that moves carry the held button.
#define QTEST_QPA_MOUSE_HANDLING

#include "canvas/ImageCanvas.h"
#include "tests/support/Pointer.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMutexLocker>
#include <QPainter>
#include <QSignalSpy>
#include <QTextCursor>
#include <QTextEdit>
#include <QtTest>

#include <climits>
#include <functional>
#include <memory>

using Painting = std::function<void(QPainter&)>;
// QFETCH and addColumn() carry values as Qt metatypes, so a std::function and the canvas's own
// enum must be registered before a data table can hold them.
Q_DECLARE_METATYPE(Painting)
Q_DECLARE_METATYPE(ImageCanvas::MouseMode)

namespace {

// The default size matches the window that init() opens, so one widget pixel is one picture pixel
// there and expected coordinates can be written down directly.
QImage plainFrame(QSize size = QSize(1280, 720))
{
    QImage frame(size, QImage::Format_RGB888);
    frame.fill(Qt::white);
    return frame;
}

// A picture whose every pixel differs from its neighbours, so that a misplaced copy shows.
QImage patternFrame(QSize size)
{
    // Red and green hold x and y modulo 256, and blue holds which 256-pixel block the point is in.
    // Pixel (700, 300) gets red 188, green 44 and blue 2 * 40 + 1 * 7 = 87.
    QImage frame(size, QImage::Format_RGB888);
    for (int y = 0; y < size.height(); ++y)
        for (int x = 0; x < size.width(); ++x)
            frame.setPixel(x, y, qRgb(x % 256, y % 256, (x / 256) * 40 + (y / 256) * 7));
    return frame;
}

// The bounding box of the layer's visible pixels.
QRect inkBounds(const QImage& layer)
{
    // A null QRect united with a pixel gives that pixel's rectangle, so the first hit starts the
    // box. A layer without visible pixels returns the null rectangle, which isEmpty() reports.
    QRect bounds;
    for (int y = 0; y < layer.height(); ++y)
        for (int x = 0; x < layer.width(); ++x)
            if (qAlpha(layer.pixel(x, y)) != 0)
                bounds |= QRect(x, y, 1, 1);
    return bounds;
}

// The bounding box of the screen's pixels of one strong colour.
QRect inkOnScreen(const QImage& screen, QRgb colour)
{
    // Smooth scaling and text edges blend colours, so each channel may be off by up to 89. White
    // still fails against red or blue, because two of its channels are 255 away.
    QRect bounds;
    for (int y = 0; y < screen.height(); ++y) {
        for (int x = 0; x < screen.width(); ++x) {
            const QRgb p = screen.pixel(x, y);
            if (std::abs(qRed(p) - qRed(colour)) < 90 && std::abs(qGreen(p) - qGreen(colour)) < 90
                && std::abs(qBlue(p) - qBlue(colour)) < 90)
                bounds |= QRect(x, y, 1, 1);
        }
    }
    return bounds;
}

// The frame pixel a screen pixel of patternFrame() shows.
QPoint patternPoint(QRgb p)
{
    // Reverses patternFrame(): blue 87 gives column 87 / 40 = 2 and row 87 % 40 / 7 = 1, so red
    // 188 and green 44 lead back to (700, 300). This is unambiguous only while the row part stays
    // below 40 and blue below 256, which holds for the sizes used here. It needs the exact colour;
    // a blended pixel decodes to a wrong point.
    const int blocks = qBlue(p);
    return QPoint(blocks / 40 * 256 + qRed(p), blocks % 40 / 7 * 256 + qGreen(p));
}

QString describe(const QRect& r)
{
    // Right and bottom are the last pixels inside the rectangle, as QRect counts them.
    return QStringLiteral("(%1, %2) to (%3, %4)").arg(r.left()).arg(r.top()).arg(r.right()).arg(r.bottom());
}

} // namespace

// Qt Test calls each private slot as a test and runs it once per row of the slot with the same
// name and the suffix _data. init() and cleanup() run around each row, so no row inherits a
// canvas, a layer or an undo history from another.
class AnnotationTest : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void shapes_data();
    void shapes();
    void rectangleCoversItsCorners();
    void eraser_data();
    void eraser();
    void layerPoints_data();
    void layerPoints();
    void annotationsLandWhereDrawn_data();
    void annotationsLandWhereDrawn();
    void strokesLookTheSameOnScreen_data();
    void strokesLookTheSameOnScreen();
    void stillPictureIsPresentedOnlyOnChange();
    void handPansTheZoomedView();
    void handMovesThePictureWithThePointer_data();
    void handMovesThePictureWithThePointer();
    void clearPaintingLeavesTheBarePicture();
    void clip_data();
    void clip();
    void undoRedoEachEdit_data();
    void undoRedoEachEdit();
    void historyAcrossTurnsAndSizes();
    void undoBackgroundFill();

    void textBoxPlacement_data();
    void textBoxPlacement();
    void textScale_data();
    void textScale();
    void formatAppliesToSelectionOrNextText();
    void burnInWithoutSelectionHighlight();
    void changingToolDrawsTheText();
    void extremeFontSizes_data();
    void extremeFontSizes();

private:
    // Replaces the current canvas. A test calling this a second time loses the tools, colours and
    // font size set on the first one.
    void show(QSize widget, const QImage& frame);
    // Delivers the kept picture once more and returns what the canvas makes of it, annotations
    // included.
    QImage nextFrame();
    void drag(ImageCanvas::MouseMode mode, const QList<QPoint>& path);
    void openBox(QPoint at, const QString& text);

    std::unique_ptr<ImageCanvas> canvas;
    // The picture nextFrame() delivers. A test may replace it to simulate a source that changes
    // size.
    QImage frame;
};

void AnnotationTest::init()
{
    // Widget and picture have the same size, so drags and painted pixels share coordinates until a
    // test zooms, turns or replaces the canvas.
    show(QSize(1280, 720), plainFrame());
}

void AnnotationTest::cleanup()
{
    canvas.reset();
}

void AnnotationTest::show(QSize widget, const QImage& picture)
{
    canvas = std::make_unique<ImageCanvas>();
    canvas->resize(widget);
    canvas->show();
    canvas->activateWindow();
    // The text box takes keyboard focus only in an active window, and textBoxPlacement() checks
    // for that focus.
    QVERIFY(QTest::qWaitForWindowActive(canvas.get()));
    frame = picture;
    // The picture goes in before a test draws, so that mouse positions have a picture to refer to.
    canvas->imageCaptured(frame);
    // A thin red pen is the starting point for the tests; those that need another width or colour
    // set it after this call.
    canvas->lineColor = Qt::red;
    canvas->lineWidth = 1;
}

QImage AnnotationTest::nextFrame()
{
    // QImage's comparison fails when formats differ, so results are brought to RGB32, the format
    // the references are converted to as well.
    canvas->imageCaptured(frame);
    return canvas->currentImage().convertToFormat(QImage::Format_RGB32);
}

// Presses at the first point, moves through the rest and releases at the last.
void AnnotationTest::drag(ImageCanvas::MouseMode mode, const QList<QPoint>& path)
{
    // Selecting the tool also ends an open text edit, as changingToolDrawsTheText() checks, so a
    // drag after openBox() burns the text in first.
    canvas->setMouseMode(mode);
    // A path of one point becomes a press and a release with no move between them, which clip()
    // uses for a plain click.
    QTest::mousePress(canvas.get(), Qt::LeftButton, {}, path.first());
    for (int i = 1; i < path.size(); ++i)
        QTest::mouseMove(canvas.get(), path.at(i));
    QTest::mouseRelease(canvas.get(), Qt::LeftButton, {}, path.last());
}

void AnnotationTest::openBox(QPoint at, const QString& text)
{
    // Call this with no box open: a click outside an open box closes it, as
    // burnInWithoutSelectionHighlight() checks. An empty text leaves the box open and empty.
    canvas->setMouseMode(ImageCanvas::MOUSE_TEXT);
    QTest::mouseClick(canvas.get(), Qt::LeftButton, {}, at);
    QVERIFY(!canvas->textEdit->isHidden());
    QTest::keyClicks(canvas->textEdit, text);
}

void AnnotationTest::shapes_data()
{
    QTest::addColumn<ImageCanvas::MouseMode>("mode");
    QTest::addColumn<int>("width");
    QTest::addColumn<bool>("fill");
    // The path is in widget pixels and the expected drawing in picture pixels; the two agree at
    // the 1:1 scale of init().
    QTest::addColumn<QList<QPoint>>("path");
    QTest::addColumn<Painting>("expected");

    // Earlier positions of a drag must leave nothing behind, however wide the pen.
    QTest::newRow("line, last position only")
        << ImageCanvas::MOUSE_LINE << 9 << false << QList<QPoint> { { 100, 100 }, { 300, 200 }, { 150, 150 } }
        << Painting([](QPainter& p) { p.drawLine(100, 100, 150, 150); });
    // Each move continues from the previous point, so two moves leave two joined segments, in
    // contrast to the shapes, where only the last position counts.
    QTest::newRow("freehand chain") << ImageCanvas::MOUSE_FREEHAND << 3 << false
                                    << QList<QPoint> { { 100, 100 }, { 200, 100 }, { 200, 220 } }
                                    << Painting([](QPainter& p) {
                                           p.drawLine(100, 100, 200, 100);
                                           p.drawLine(200, 100, 200, 220);
                                       });
    // The arrow ends at the last point, not at (600, 500). For a length of 100 the head's base
    // lies 20 before the tip at x = 180 and reaches 10 to each side, while the shaft reaches 5 to
    // each side.
    QTest::newRow("arrow polygon") << ImageCanvas::MOUSE_ARROW << 1 << false
                                   << QList<QPoint> { { 100, 100 }, { 600, 500 }, { 200, 100 } }
                                   << Painting([](QPainter& p) {
                                          const QPolygonF arrow(
                                              QVector<QPointF> { { 100, 105 }, { 180, 105 }, { 180, 110 },
                                                  { 200, 100 }, { 180, 90 }, { 180, 95 }, { 100, 95 } });
                                          p.drawPolygon(arrow, Qt::OddEvenFill);
                                      });
    // The press is the apex and the drag's height of 90 sets the size. Half the base of an
    // equilateral triangle is 90 / sqrt(3), about 52, which gives corners at 248 and 352.
    QTest::newRow("filled equilateral triangle")
        << ImageCanvas::MOUSE_TRIANGLE << 5 << true
        << QList<QPoint> { { 300, 100 }, { 700, 600 }, { 300, 190 } } << Painting([](QPainter& p) {
               p.drawPolygon(
                   QPolygon(QVector<QPoint> { { 300, 100 }, { 248, 190 }, { 352, 190 } }), Qt::OddEvenFill);
           });
    QTest::newRow("filled ellipse in the box")
        << ImageCanvas::MOUSE_CIRCLE << 7 << true
        << QList<QPoint> { { 200, 200 }, { 900, 700 }, { 400, 300 } }
        << Painting([](QPainter& p) { p.drawEllipse(200, 200, 200, 100); });
    // QRect counts its right and bottom pixels as inside, so the corner (299, 249) gives a width
    // of -200 and a height of -150. Drawn from (500, 400), that reaches exactly to the release
    // point (300, 250).
    QTest::newRow("shape dragged up and left")
        << ImageCanvas::MOUSE_RECTANGLE << 4 << false
        << QList<QPoint> { { 500, 400 }, { 800, 600 }, { 300, 250 } }
        << Painting([](QPainter& p) { p.drawRect(QRect(QPoint(500, 400), QPoint(299, 249))); });
}

void AnnotationTest::shapes()
{
    QFETCH(ImageCanvas::MouseMode, mode);
    QFETCH(int, width);
    QFETCH(bool, fill);
    QFETCH(QList<QPoint>, path);
    QFETCH(Painting, expected);

    // Pen and fill are set before the press, so the whole drag uses them. The fill colour is blue
    // even in unfilled rows, where it must not appear.
    canvas->lineWidth = width;
    canvas->fillEnabled = fill;
    canvas->fillColor = Qt::blue;
    drag(mode, path);

    // The reference is painted with plain QPainter calls and no antialiasing, so the final
    // comparison demands the same pixels, not merely a similar shape.
    QImage reference = plainFrame().convertToFormat(QImage::Format_RGB32);
    QPainter painter(&reference);
    painter.setPen(QPen(Qt::red, width));
    if (fill)
        painter.setBrush(Qt::blue);
    expected(painter);
    painter.end();
    QCOMPARE(nextFrame(), reference);
}

void AnnotationTest::rectangleCoversItsCorners()
{
    // The box's far corner is one pixel short of the mouse; a one-pixel pen outlines a rectangle
    // on its right and bottom edge plus one.
    drag(ImageCanvas::MOUSE_RECTANGLE, { { 10, 10 }, { 110, 60 } });
    // The drag gives a box of 100 x 50, whose last inside pixels are 109 and 59. The outline adds
    // one on the right and bottom, which reaches 110 and 60, the mouse position itself.
    QCOMPARE(inkBounds(canvas->paintLayer), QRect(QPoint(10, 10), QPoint(110, 60)));
    const QImage shown = nextFrame();
    QCOMPARE(shown.pixel(10, 35), qRgb(255, 0, 0));
    QCOMPARE(shown.pixel(110, 35), qRgb(255, 0, 0));
    QCOMPARE(shown.pixel(60, 60), qRgb(255, 0, 0));
    // The middle stays white, so an unwanted fill would be noticed.
    QCOMPARE(shown.pixel(60, 35), qRgb(255, 255, 255));
}

void AnnotationTest::eraser_data()
{
    QTest::addColumn<int>("width");
    QTest::addColumn<QPoint>("at");
    QTest::addColumn<QRect>("cleared");

    // The square reaches 2 * width + 1 pixels to each side of the point: 25 for width 12, so 275
    // to 325, which is 51 pixels.
    QTest::newRow("width 12") << 12 << QPoint(300, 300) << QRect(275, 275, 51, 51);
    QTest::newRow("initial width 2") << 2 << QPoint(300, 300) << QRect(295, 295, 11, 11);
    // Around (2, 1) the square would start at (-3, -4). Cut at the picture, columns 0 to 7 and
    // rows 0 to 6 remain.
    QTest::newRow("top-left corner") << 2 << QPoint(2, 1) << QRect(0, 0, 8, 7);
    QTest::newRow("bottom-right corner") << 12 << QPoint(1275, 710) << QRect(1250, 685, 30, 35);
    // With no width one pixel to each side is still cleared, 639 to 641.
    QTest::newRow("no width") << 0 << QPoint(640, 360) << QRect(639, 359, 3, 3);
}

void AnnotationTest::eraser()
{
    QFETCH(int, width);
    QFETCH(QPoint, at);
    QFETCH(QRect, cleared);

    {
        // The layer is filled directly instead of through a tool, so the flag that there is
        // painting has to be set by hand, under the lock that guards both.
        QMutexLocker locker(&canvas->mutex);
        canvas->paintLayer.fill(qRgb(255, 0, 0));
        canvas->hasPainting = true;
    }
    canvas->lineWidth = width;
    // The press only remembers; the move erases around its own point.
    drag(ImageCanvas::MOUSE_ERASE, { at + QPoint(0, at.y() > 360 ? -1 : 1), at });

    const QImage shown = nextFrame();
    // Erasing takes red off the layer, so the white picture below shows through exactly where the
    // eraser went.
    QRect white;
    int count = 0;
    for (int y = 0; y < shown.height(); ++y)
        for (int x = 0; x < shown.width(); ++x)
            if (shown.pixel(x, y) == qRgb(255, 255, 255)) {
                white |= QRect(x, y, 1, 1);
                ++count;
            }
    // The press lies one pixel nearer the middle of the picture than the move. Had it erased too,
    // the cleared area would be one row taller than expected.
    QCOMPARE(white, cleared);
    // The bounding box alone would accept holes; the count proves that the whole square was
    // cleared.
    QCOMPARE(count, cleared.width() * cleared.height());
}

void AnnotationTest::strokesLookTheSameOnScreen_data()
{
    QTest::addColumn<QSize>("picture");
    // A negative width selects the eraser and its absolute value is the width used.
    QTest::addColumn<int>("width");
    QTest::newRow("4000x3000 photograph, width 2") << QSize(4000, 3000) << 2;
    QTest::newRow("4K film, width 2") << QSize(3840, 2160) << 2;
    QTest::newRow("small picture, width 2") << QSize(640, 360) << 2;
    QTest::newRow("4K film, width 8") << QSize(3840, 2160) << 8;
    QTest::newRow("eraser over a 4K film, width 8") << QSize(3840, 2160) << -8;
}

void AnnotationTest::strokesLookTheSameOnScreen()
{
    QFETCH(QSize, picture);
    QFETCH(int, width);
    const bool erasing = width < 0;
    // The picture is scaled to fit the 800 x 450 widget, so the pen must be converted. At 4000 x
    // 3000 the scale is 0.15, and a stroke 2 screen pixels wide needs about 13 picture pixels.
    show(QSize(800, 450), plainFrame(picture));
    canvas->lineWidth = std::abs(width);
    if (erasing) {
        QMutexLocker locker(&canvas->mutex);
        canvas->paintLayer.fill(qRgb(255, 0, 0));
        canvas->hasPainting = true;
    }
    drag(erasing ? ImageCanvas::MOUSE_ERASE : ImageCanvas::MOUSE_FREEHAND,
        { { 300, 200 }, { 350, 200 }, { 400, 200 }, { 450, 200 }, { 500, 200 } });
    nextFrame();
    // Measured on screen, across the stroke: red where drawn, white where erased.
    const QImage screen = canvas->grab().toImage().convertToFormat(QImage::Format_RGB32);
    int across = 0;
    // Column 400 is the middle of the stroke, away from its rounded or square ends, and the 100
    // rows leave room around the widest case of 35 pixels.
    for (int y = 150; y < 250; ++y) {
        const QColor c = screen.pixelColor(400, y);
        const bool red = c.red() > 160 && c.green() < 110;
        across += erasing ? !red : red;
    }
    // The eraser clears a square of twice its width each side of the point.
    const int expected = erasing ? 4 * std::abs(width) + 3 : width;
    // Scaling may shift or blur an edge, so the tolerance grows with the width: 1 pixel at width
    // 2, 3 pixels at width 8. For the eraser at width 8 the expected size is 4 * 8 + 3 = 35.
    QVERIFY2(std::abs(across - expected) <= 1 + std::abs(width) / 4,
        qPrintable(QStringLiteral("%1 screen pixels across").arg(across)));
}

void AnnotationTest::stillPictureIsPresentedOnlyOnChange()
{
    // A QImage's cache key changes when the image is replaced or altered, so an equal key means
    // that nothing new was presented. The lock keeps the image from being swapped during the read.
    const auto shownKey = [this] {
        QMutexLocker locker(&canvas->mutex);
        return canvas->displayImage.cacheKey();
    };
    canvas->startAutoRefresh();
    // The first wait lets the start of the refreshing settle, so that its initial presentation is
    // not mistaken for an unneeded one.
    QTest::qWait(150);
    const qint64 idle = shownKey();
    QTest::qWait(300);
    QCOMPARE(shownKey(), idle);

    // Every change that shapes the picture shows at the next refresh, and only once.
    {
        // The lock ends with this block, before the event loop runs again and the refresh gets its
        // turn.
        QMutexLocker locker(&canvas->mutex);
        canvas->effectMode = ImageCanvas::EFFECT_NEGATIVE;
    }
    QTRY_VERIFY(shownKey() != idle);
    QCOMPARE(canvas->currentImage().pixel(10, 10), qRgb(0, 0, 0));
    QTest::qWait(100);
    // The key is read only after a pause, so that the picture with the effect has come to rest
    // before the second idle check.
    const qint64 negative = shownKey();
    QTest::qWait(200);
    QCOMPARE(shownKey(), negative);

    drag(ImageCanvas::MOUSE_FREEHAND, { { 100, 100 }, { 200, 100 } });
    QTRY_VERIFY(shownKey() != negative);
    // The pen is red and the negative of red is cyan, so this shows that the effect covers the
    // annotations as well as the picture.
    QTRY_COMPARE(canvas->currentImage().pixel(150, 100), qRgb(0, 255, 255));
    canvas->stopAutoRefresh();
}

void AnnotationTest::layerPoints_data()
{
    QTest::addColumn<int>("turns");
    QTest::addColumn<int>("zoomIns");
    // The offset is counted in zoomed pixels: 400 at scale 3 means picture column 133.
    QTest::addColumn<QPoint>("viewport");
    QTest::addColumn<QPoint>("widgetPoint");
    // Without bars it is the widget point plus the offset, divided by the scale: (640 + 100) / 2 =
    // 370. With bars the bar comes off first: (537 - 437) / 0.5625 gives 177.
    QTest::addColumn<QPoint>("layerPoint");
    // How far from its points the line reaches: the pen is two widget pixels wide.
    QTest::addColumn<int>("reach");

    QTest::newRow("scale 2 with offsets")
        << 0 << 1 << QPoint(100, 50) << QPoint(640, 360) << QPoint(370, 205) << 1;
    // Upright at the best fit of 0.5625: 405 pixels wide between bars of 437.
    QTest::newRow("pillarbox at scale 0.5625")
        << 1 << 0 << QPoint(0, 0) << QPoint(537, 300) << QPoint(177, 533) << 3;
    // The view of 426 x 240 from picture point (133, 333) is shown 1278 wide from x = 1.
    QTest::newRow("upright at scale 3 with offsets")
        << 1 << 3 << QPoint(400, 1000) << QPoint(200, 100) << QPoint(199, 366) << 1;
}

void AnnotationTest::layerPoints()
{
    QFETCH(int, turns);
    QFETCH(int, zoomIns);
    QFETCH(QPoint, viewport);
    QFETCH(QPoint, widgetPoint);
    QFETCH(QPoint, layerPoint);
    QFETCH(int, reach);

    for (int i = 0; i < turns; ++i)
        canvas->rotate();
    // One step from scale 1 leads to 2, and three steps from the best fit of 0.5625 lead to 3.
    for (int i = 0; i < zoomIns; ++i)
        canvas->zoomIn();
    canvas->setViewport(viewport.x(), viewport.y());
    // An offset outside the range the canvas accepts would be altered and make the expected point
    // wrong, so the setup is checked before the drawing.
    QCOMPARE(QPoint(canvas->viewportX, canvas->viewportY), viewport);
    // The drag should meet the picture as shown in the new view, so a frame is delivered after
    // turning, zooming and panning.
    nextFrame();

    // The line runs to the right from the point under test. Left, above and below must therefore
    // be empty, which pins the start of the line in both directions.
    drag(ImageCanvas::MOUSE_LINE, { widgetPoint, widgetPoint + QPoint(60, 0) });
    const QImage& layer = canvas->paintLayer;
    QCOMPARE(layer.pixel(layerPoint), qRgb(255, 0, 0));
    QCOMPARE(qAlpha(layer.pixel(layerPoint - QPoint(reach, 0))), 0);
    QCOMPARE(qAlpha(layer.pixel(layerPoint - QPoint(0, reach))), 0);
    QCOMPARE(qAlpha(layer.pixel(layerPoint + QPoint(0, reach))), 0);
}

void AnnotationTest::annotationsLandWhereDrawn_data()
{
    QTest::addColumn<QSize>("widget");
    QTest::addColumn<int>("turns");
    QTest::addColumn<int>("level");
    QTest::addColumn<QPoint>("viewport");
    QTest::addColumn<bool>("mirrored");
    QTest::addColumn<bool>("flipped");

    // The picture is 1280 x 720, so the first widget is narrower than it and the second is larger
    // in both directions.
    const QSize window(744, 668), screen(1600, 1200);
    QTest::newRow("upright") << window << 0 << 1 << QPoint() << false << false;
    QTest::newRow("quarter turn") << window << 1 << 0 << QPoint() << false << false;
    QTest::newRow("half turn") << window << 2 << 1 << QPoint() << false << false;
    QTest::newRow("three turns") << window << 3 << 0 << QPoint() << false << false;
    QTest::newRow("quarter turn, zoom 2, panned") << window << 1 << 2 << QPoint(100, 601) << false << false;
    QTest::newRow("three turns, zoom 3, mirrored") << window << 3 << 3 << QPoint(205, 900) << true << false;
    QTest::newRow("half turn, zoom 2, flipped") << window << 2 << 2 << QPoint(301, 203) << false << true;
    QTest::newRow("quarter turn, mirrored and flipped") << window << 1 << 0 << QPoint() << true << true;
    QTest::newRow("zoom 6") << window << 0 << 6 << QPoint(2000, 1000) << false << false;
    QTest::newRow("full screen") << screen << 0 << 1 << QPoint() << false << false;
    QTest::newRow("full screen, quarter turn, zoom 3, mirrored")
        << screen << 1 << 3 << QPoint(400, 1000) << true << false;
}

// A stroke and a text drawn through the canvas's own mouse handling show on screen where the
// pointer went and where the text was typed, at the size it was typed, in every view.
void AnnotationTest::annotationsLandWhereDrawn()
{
    QFETCH(QSize, widget);
    QFETCH(int, turns);
    QFETCH(int, level);
    QFETCH(QPoint, viewport);
    QFETCH(bool, mirrored);
    QFETCH(bool, flipped);

    show(widget, plainFrame());
    canvas->framed = false;
    canvas->lineWidth = 3;
    for (int i = 0; i < turns; ++i)
        canvas->rotate();
    if (mirrored)
        canvas->mirror();
    if (flipped)
        canvas->flip();
    {
        // Zoom and offset change under one lock, so no frame can be built from the new scale with
        // the old offset.
        QMutexLocker locker(&canvas->mutex);
        canvas->zoom(canvas->centerPoint(), level);
        canvas->setViewport(viewport.x(), viewport.y());
    }
    nextFrame();
    // Screen pixels per picture pixel: a picture pixel is the finest step anything lands on.
    const double step = double(canvas->displayImage.width()) / canvas->shownView.width();

    // Points are shares of the widget's size, so the same test works for both widgets. In the
    // smaller one the stroke runs from (260, 300) to (446, 300).
    const QPoint from(widget.width() * 35 / 100, widget.height() * 45 / 100);
    const QPoint to(widget.width() * 60 / 100, from.y());
    canvas->setMouseMode(ImageCanvas::MOUSE_FREEHAND);
    Pointer::left(canvas.get(), QEvent::MouseButtonPress, from);
    // Moves come in steps of 7 and usually stop short of the end, here at 442 instead of 446, so
    // the end point gets its own move afterwards.
    for (int x = from.x() + 7; x < to.x(); x += 7)
        Pointer::left(canvas.get(), QEvent::MouseMove, QPoint(x, from.y()));
    Pointer::left(canvas.get(), QEvent::MouseMove, to);
    Pointer::left(canvas.get(), QEvent::MouseButtonRelease, to);
    nextFrame();
    const QRect stroke = inkOnScreen(canvas->grab().toImage(), qRgb(255, 0, 0));
    // Half the pen's width on screen, and one picture pixel.
    const int reach = int(std::ceil(std::max(3.0, step) / 2 + step));
    // At 2 screen pixels per picture pixel the reach is ceil(1.5 + 2) = 4. If no red is found, the
    // empty bounds run from 0 to -1 and the check fails as well.
    QVERIFY2(std::abs(stroke.left() - from.x()) <= reach && std::abs(stroke.right() - to.x()) <= reach
            && std::abs(stroke.top() - from.y()) <= reach && std::abs(stroke.bottom() - from.y()) <= reach,
        qPrintable(describe(stroke)));

    // The stroke goes before the text is tested, so that only the text is on the layer.
    canvas->clearPainting();
    canvas->setTextColor(Qt::blue);
    canvas->setFontSize(30);
    const QPoint click(from.x(), widget.height() * 60 / 100);
    canvas->setMouseMode(ImageCanvas::MOUSE_TEXT);
    Pointer::left(canvas.get(), QEvent::MouseButtonPress, click);
    Pointer::left(canvas.get(), QEvent::MouseButtonRelease, click);
    QVERIFY(!canvas->textEdit->isHidden());
    QTest::keyClicks(canvas->textEdit, QStringLiteral("WWW"));
    // At this moment the text is still in the live edit box above the picture; this is the measure
    // that the drawn text is held against.
    const QRect typed = inkOnScreen(canvas->grab().toImage(), qRgb(0, 0, 255));
    // Three wide letters must have produced real ink, or two empty rectangles would match each
    // other below.
    QVERIFY(typed.width() > 40);
    // Leaving the text tool draws the text onto the layer, and the next frame shows it.
    canvas->setMouseMode(ImageCanvas::MOUSE_HAND);
    nextFrame();
    const QRect burnt = inkOnScreen(canvas->grab().toImage(), qRgb(0, 0, 255));
    // The drawn text can start only on a whole picture pixel, so one step is allowed, with two
    // pixels more for smoothed glyph edges.
    const int slack = int(std::ceil(step)) + 2;
    QVERIFY2(std::abs(burnt.left() - typed.left()) <= slack && std::abs(burnt.top() - typed.top()) <= slack
            && std::abs(burnt.right() - typed.right()) <= slack
            && std::abs(burnt.bottom() - typed.bottom()) <= slack,
        qPrintable(describe(burnt) + QStringLiteral(" typed at ") + describe(typed)));
}

// Selects which edit undoRedoEachEdit() makes between its two pictures.
enum Edit { FreehandEdit, ShapeEdit, EraserEdit, TextEdit, EraseAllEdit };
Q_DECLARE_METATYPE(Edit)

void AnnotationTest::undoRedoEachEdit_data()
{
    QTest::addColumn<Edit>("edit");
    QTest::newRow("freehand") << FreehandEdit;
    QTest::newRow("shape") << ShapeEdit;
    QTest::newRow("eraser") << EraserEdit;
    QTest::newRow("text") << TextEdit;
    QTest::newRow("erase all") << EraseAllEdit;
}

// Each edit is one step: undo gives back the picture from before it, redo the one after, on
// what the canvas delivers (and so on every snapshot and recording).
void AnnotationTest::undoRedoEachEdit()
{
    QFETCH(Edit, edit);
    canvas->lineWidth = 9;
    // A first line gives each edit something to preserve, and gives the eraser something to
    // remove.
    drag(ImageCanvas::MOUSE_LINE, { { 100, 100 }, { 600, 400 } });
    const QImage before = nextFrame();
    switch (edit) {
    case FreehandEdit:
        drag(ImageCanvas::MOUSE_FREEHAND, { { 700, 100 }, { 720, 130 }, { 760, 200 }, { 800, 150 } });
        break;
    case ShapeEdit:
        canvas->fillEnabled = true;
        drag(ImageCanvas::MOUSE_RECTANGLE, { { 200, 300 }, { 300, 500 }, { 400, 600 } });
        break;
    case EraserEdit:
        // The line passes through (350, 250), so the eraser surely hits it.
        drag(ImageCanvas::MOUSE_ERASE, { { 350, 250 }, { 360, 255 }, { 370, 260 } });
        break;
    case TextEdit:
        openBox(QPoint(800, 500), QStringLiteral("Ab"));
        canvas->endTextEditing();
        break;
    case EraseAllEdit:
        canvas->clearPainting();
        break;
    }
    const QImage after = nextFrame();
    // If the edit had changed nothing, the undo and redo checks below would pass without proving
    // anything.
    QVERIFY(after != before);

    QVERIFY(canvas->undo());
    QCOMPARE(nextFrame(), before);
    QVERIFY(canvas->redo());
    QCOMPARE(nextFrame(), after);
    // Once the latest edit is restored, nothing is left to redo.
    QVERIFY(!canvas->redo());
    QVERIFY(canvas->undo());
    // The first of these undos takes back the edit and the second the line. The freehand and
    // eraser drags have several moves, so recording each move as its own step would leave strokes
    // here and a further undo.
    QVERIFY(canvas->undo());
    QCOMPARE(nextFrame(), plainFrame().convertToFormat(QImage::Format_RGB32));
    QVERIFY(!canvas->undo());
}

// A turn keeps the history with the layer; a picture of another size starts a new one.
void AnnotationTest::historyAcrossTurnsAndSizes()
{
    drag(ImageCanvas::MOUSE_LINE, { { 100, 100 }, { 500, 300 } });
    const QImage drawn = nextFrame();
    canvas->rotate();
    // This line is drawn on the turned picture; undoing it three turns later shows that the stored
    // step was turned along with the layer.
    drag(ImageCanvas::MOUSE_LINE, { { 400, 100 }, { 700, 500 } });
    canvas->rotate();
    canvas->rotate();
    // One turn before the second line and three after it make a full circle, so the undone picture
    // can be compared pixel by pixel with the one from before the first turn.
    canvas->rotate();
    QVERIFY(canvas->undo());
    QCOMPARE(nextFrame(), drawn);

    frame = plainFrame(QSize(640, 480));
    nextFrame();
    // Counts cannot be negative, so a sum of zero means that both lists are empty.
    QCOMPARE(canvas->history.undoCount() + canvas->history.redoCount(), 0);
    QVERIFY(!canvas->undo());
}

void AnnotationTest::undoBackgroundFill()
{
    canvas->setDrawingBoardMode(true);
    // Nothing is captured in this test, so the refresh is called directly to bring the current
    // image up to date. Pixel (10, 10) lies off the line and shows only the background.
    const auto colourOf = [this] {
        canvas->autoRefresh();
        return canvas->currentImage().pixelColor(10, 10);
    };
    canvas->fillCanvas(Qt::white);
    canvas->fillCanvas(Qt::red);
    drag(ImageCanvas::MOUSE_LINE, { { 100, 100 }, { 500, 300 } });
    canvas->fillCanvas(Qt::blue);
    // The steps are white, red, line, blue. This undo removes blue; the next two remove the line
    // and red, which leaves white, and the redo brings red back.
    QVERIFY(canvas->undo());
    QCOMPARE(colourOf(), QColor(Qt::red));
    QVERIFY(canvas->undo());
    QVERIFY(canvas->undo());
    QCOMPARE(colourOf(), QColor(Qt::white));
    QVERIFY(canvas->redo());
    QCOMPARE(colourOf(), QColor(Qt::red));
}

void AnnotationTest::handPansTheZoomedView()
{
    canvas->zoomIn();
    canvas->setViewport(0, 0);
    // Dragging 100 to the left and 50 up moves the view right and down by the same amounts,
    // because at scale 2 offsets and widget pixels are the same unit.
    drag(ImageCanvas::MOUSE_HAND, { { 600, 300 }, { 550, 280 }, { 500, 250 } });
    QCOMPARE(QPoint(canvas->viewportX, canvas->viewportY), QPoint(100, 50));
    // The offsets would become 100 - 800 and 50 - 800; they stop at the picture's edge instead.
    drag(ImageCanvas::MOUSE_HAND, { { 100, 100 }, { 900, 900 } });
    QCOMPARE(QPoint(canvas->viewportX, canvas->viewportY), QPoint(0, 0));
    // Panning must not leave anything on the layer.
    QVERIFY(!canvas->hasPainting);
}

void AnnotationTest::handMovesThePictureWithThePointer_data()
{
    QTest::addColumn<QSize>("widget");
    QTest::addColumn<int>("turns");
    QTest::addColumn<int>("level");
    QTest::addColumn<bool>("mirrored");

    const QSize window(744, 668), screen(1600, 1200);
    QTest::newRow("zoom 2") << window << 0 << 2 << false;
    QTest::newRow("quarter turn, zoom 2") << window << 1 << 2 << false;
    QTest::newRow("three turns, zoom 3, mirrored") << window << 3 << 3 << true;
    QTest::newRow("full screen, quarter turn, zoom 2") << screen << 1 << 2 << false;
}

// The picture point under the pointer when the hand takes hold is under it when it lets go.
void AnnotationTest::handMovesThePictureWithThePointer()
{
    QFETCH(QSize, widget);
    QFETCH(int, turns);
    QFETCH(int, level);
    QFETCH(bool, mirrored);

    frame = patternFrame(QSize(1280, 720));
    show(widget, frame);
    canvas->framed = false;
    for (int i = 0; i < turns; ++i)
        canvas->rotate();
    if (mirrored)
        canvas->mirror();
    {
        QMutexLocker locker(&canvas->mutex);
        // Zooming about the picture's centre leaves room to pan to each side, so the drag is not
        // stopped by an edge.
        canvas->zoom(QPointF(canvas->actualWidth() / 2.0, canvas->actualHeight() / 2.0), level);
    }
    nextFrame();
    const QPoint from(widget.width() / 2, widget.height() / 2);
    // Short across: turned a quarter, the view is almost as wide as the picture.
    const QPoint to = from + QPoint(-widget.width() / 20, widget.height() / 7);
    // The colour under the pointer tells which picture pixel is held, without relying on the
    // canvas's own coordinate conversion.
    const QPoint held = patternPoint(canvas->grab().toImage().pixel(from));
    canvas->setMouseMode(ImageCanvas::MOUSE_HAND);
    Pointer::left(canvas.get(), QEvent::MouseButtonPress, from);
    // The fourth move lands exactly on the target, since (to - from) * 4 / 4 has nothing to round.
    for (int i = 1; i <= 4; ++i)
        Pointer::left(canvas.get(), QEvent::MouseMove, from + (to - from) * i / 4);
    Pointer::left(canvas.get(), QEvent::MouseButtonRelease, to);
    nextFrame();
    const QPoint let = patternPoint(canvas->grab().toImage().pixel(to));
    // One picture pixel per direction is allowed for rounding between screen and picture.
    QVERIFY2((let - held).manhattanLength() <= 2,
        qPrintable(QStringLiteral("held %1, %2; let go %3, %4")
                       .arg(held.x())
                       .arg(held.y())
                       .arg(let.x())
                       .arg(let.y())));
}

void AnnotationTest::clearPaintingLeavesTheBarePicture()
{
    drag(ImageCanvas::MOUSE_LINE, { { 100, 100 }, { 500, 300 } });
    QVERIFY(nextFrame() != plainFrame().convertToFormat(QImage::Format_RGB32));
    canvas->clearPainting();
    QVERIFY(!canvas->hasPainting);
    QCOMPARE(nextFrame(), plainFrame().convertToFormat(QImage::Format_RGB32));

    // A shape started before the clearing does not bring the cleared strokes back.
    drag(ImageCanvas::MOUSE_LINE, { { 100, 400 }, { 500, 600 } });
    canvas->setMouseMode(ImageCanvas::MOUSE_LINE);
    QTest::mousePress(canvas.get(), Qt::LeftButton, {}, QPoint(700, 100));
    canvas->clearPainting();
    QTest::mouseMove(canvas.get(), QPoint(800, 100));
    QTest::mouseRelease(canvas.get(), Qt::LeftButton, {}, QPoint(800, 100));
    // Only the line whose press came before the clearing remains: columns 700 to 800, both ends
    // included, make 101 pixels.
    QCOMPARE(inkBounds(canvas->paintLayer), QRect(700, 100, 101, 1));
}

void AnnotationTest::clip_data()
{
    QTest::addColumn<QList<QPoint>>("path");
    // The rectangle is in pixels of the delivered image, and a null one means that nothing may be
    // copied.
    QTest::addColumn<QRect>("copied");
    QTest::addColumn<bool>("turned");

    // The bar of 160 pixels comes off and both ends count: 180 to 260 becomes 20 to 100, which is
    // 81 pixels, and 50 to 100 is 51.
    QTest::newRow("dragged up and left")
        << QList<QPoint> { { 260, 100 }, { 180, 50 } } << QRect(20, 50, 81, 51) << false;
    // Taking off the bar gives 840 to 1119, but the picture ends at 959, so 120 columns remain.
    QTest::newRow("cut at the picture's edge")
        << QList<QPoint> { { 1000, 600 }, { 1279, 719 } } << QRect(840, 600, 120, 120) << false;
    QTest::newRow("click without a drag") << QList<QPoint> { { 400, 300 } } << QRect() << false;
    QTest::newRow("one pixel") << QList<QPoint> { { 400, 300 }, { 402, 303 }, { 400, 300 } } << QRect()
                               << false;
    QTest::newRow("beside the picture") << QList<QPoint> { { 10, 100 }, { 150, 300 } } << QRect() << false;
    // Widget column 1120 is picture column 960, one past the last, so the selection holds no
    // picture pixel.
    QTest::newRow("on the picture's right edge")
        << QList<QPoint> { { 1120, 100 }, { 1270, 300 } } << QRect() << false;
    // Shown 375 x 668 from x = 184, picture pixels 191 to 383 across and 191 to 574 down; the
    // output holds the upright picture 405 x 720 from x = 437.
    QTest::newRow("turned a quarter")
        << QList<QPoint> { { 284, 100 }, { 384, 300 } } << QRect(544, 107, 109, 216) << true;
}

void AnnotationTest::clip()
{
    QFETCH(QList<QPoint>, path);
    QFETCH(QRect, copied);
    QFETCH(bool, turned);

    if (turned) {
        show(QSize(744, 668), patternFrame(QSize(1280, 720)));
        canvas->rotate();
        nextFrame();
    } else {
        // A 4:3 picture in a 16:9 widget: bars of 160 pixels left and right.
        show(QSize(1280, 720), patternFrame(QSize(960, 720)));
    }
    QClipboard* clipboard = QGuiApplication::clipboard();
    // Starting from an empty clipboard, an image found later can only come from this drag.
    clipboard->clear();
    QSignalSpy done(canvas.get(), &ImageCanvas::clipDone);
    drag(ImageCanvas::MOUSE_CLIP, path);

    // The selection rectangle is reset on release whether or not anything was copied.
    QVERIFY(canvas->clipRect.isNull());
    QCOMPARE(done.count(), copied.isNull() ? 0 : 1);
    if (copied.isNull()) {
        QVERIFY(clipboard->image().isNull());
        return;
    }
    const QImage shown = canvas->currentImage();
    QCOMPARE(clipboard->image().convertToFormat(QImage::Format_RGB888), shown.copy(copied));
}

void AnnotationTest::textBoxPlacement_data()
{
    QTest::addColumn<QPoint>("click");
    QTest::addColumn<QSize>("size");

    // The box is at most 300 a side and keeps 5 pixels from the widget's right and bottom edges:
    // 1280 - 1230 - 5 = 45.
    QTest::newRow("near the right edge") << QPoint(1230, 100) << QSize(45, 300);
    QTest::newRow("room on both sides") << QPoint(880, 320) << QSize(300, 300);
    QTest::newRow("near the bottom") << QPoint(100, 700) << QSize(300, 15);
    // The same sum gives 1280 - 1278 - 5 = -3 here, and the size stops at zero.
    QTest::newRow("inside the last pixels") << QPoint(1278, 718) << QSize(0, 0);
}

void AnnotationTest::textBoxPlacement()
{
    QFETCH(QPoint, click);
    QFETCH(QSize, size);

    canvas->zoomIn();
    canvas->setViewport(100, 50);
    nextFrame();
    openBox(click, QString());
    QCOMPARE(canvas->textEdit->pos(), click);
    QCOMPARE(canvas->textEdit->size(), size);
    // The box sits at the click in widget pixels, while the text is anchored on the layer. The
    // click at (1230, 100) becomes (665, 75) at scale 2 with this offset.
    QCOMPARE(canvas->textPosition, QPoint((click.x() + 100) / 2, (click.y() + 50) / 2));
    QVERIFY(canvas->textEdit->hasFocus());
}

void AnnotationTest::textScale_data()
{
    QTest::addColumn<QSize>("widget");
    QTest::addColumn<int>("zoomIns");
    // Layer pixels per widget pixel, the factor by which text must grow on the layer to look the
    // same size on screen.
    QTest::addColumn<double>("k");

    QTest::newRow("scale 2, half size") << QSize(1280, 720) << 1 << 0.5;
    QTest::newRow("small widget, double size") << QSize(640, 360) << 0 << 2.0;
}

void AnnotationTest::textScale()
{
    QFETCH(QSize, widget);
    QFETCH(int, zoomIns);
    QFETCH(double, k);

    const QString text = QStringLiteral("WWWW");
    canvas->setFontSize(30);
    openBox(QPoint(10, 10), text);
    canvas->endTextEditing();
    // The reference is measured at 1:1 on the canvas from init(), before show() replaces that
    // canvas.
    const QRect plain = inkBounds(canvas->paintLayer);
    QVERIFY(!plain.isEmpty());

    show(widget, plainFrame());
    for (int i = 0; i < zoomIns; ++i)
        canvas->zoomIn();
    canvas->setViewport(0, 0);
    nextFrame();
    // The size belongs to the canvas, so the new one has to be told again.
    canvas->setFontSize(30);
    openBox(QPoint(10, 10), text);
    canvas->endTextEditing();
    const QRect scaled = inkBounds(canvas->paintLayer);

    // The box's corner lands on the layer point of the click.
    const QPoint corner = canvas->textPosition;
    QCOMPARE(corner, QPoint(int(10 * k), int(10 * k)));
    // Glyph widths do not scale exactly, so 5 percent is allowed on top of two pixels of rounding.
    QVERIFY2(qAbs(scaled.width() - plain.width() * k) <= 2 + plain.width() * k * 0.05,
        qPrintable(QStringLiteral("%1 against %2").arg(scaled.width()).arg(plain.width())));
    // The gap between the box's corner and the first ink must scale too. In the reference the
    // corner is at 10.
    QVERIFY(qAbs((scaled.left() - corner.x()) - (plain.left() - 10) * k) <= 2);
}

void AnnotationTest::formatAppliesToSelectionOrNextText()
{
    openBox(QPoint(100, 100), QStringLiteral("abcd"));
    QTextCursor cursor = canvas->textEdit->textCursor();
    // Positions 1 to 3 select "bc", so the colour should reach only those two letters.
    cursor.setPosition(1);
    cursor.setPosition(3, QTextCursor::KeepAnchor);
    canvas->textEdit->setTextCursor(cursor);
    canvas->setTextColor(Qt::blue);

    // With nothing selected, the size and font set next apply to the text typed afterwards, here
    // the "e".
    cursor.clearSelection();
    cursor.movePosition(QTextCursor::End);
    canvas->textEdit->setTextCursor(cursor);
    canvas->setFontSize(40);
    canvas->setFontFace(QStringLiteral("Liberation Serif"));
    QTest::keyClicks(canvas->textEdit, QStringLiteral("e"));

    auto formatAt = [this](int position) {
        QTextCursor probe(canvas->textEdit->document());
        // A cursor reports the format of the character before it, so the character at an index is
        // read from one position further on.
        probe.setPosition(position + 1);
        return probe.charFormat();
    };
    QCOMPARE(formatAt(0).foreground().color(), QColor(Qt::black));
    QCOMPARE(formatAt(1).foreground().color(), QColor(Qt::blue));
    QCOMPARE(formatAt(2).foreground().color(), QColor(Qt::blue));
    QCOMPARE(formatAt(3).foreground().color(), QColor(Qt::black));
    QCOMPARE(formatAt(3).font().pointSize(), 18);
    QCOMPARE(formatAt(4).font().pointSize(), 40);
    QCOMPARE(formatAt(4).font().family(), QStringLiteral("Liberation Serif"));
    // The colour chosen for the selection also stays in force for new text, although the "d"
    // before it is still black.
    QCOMPARE(formatAt(4).foreground().color(), QColor(Qt::blue));
}

void AnnotationTest::burnInWithoutSelectionHighlight()
{
    canvas->setTextColor(Qt::red);
    openBox(QPoint(100, 100), QStringLiteral("Selected text"));
    // The text is left selected on purpose, because an edit box paints a selection with highlight
    // colours that must not reach the layer.
    canvas->textEdit->selectAll();
    QTest::mouseClick(canvas.get(), Qt::LeftButton, {}, QPoint(600, 500));
    QVERIFY(canvas->textEdit->isHidden());

    const QImage& layer = canvas->paintLayer;
    int ink = 0;
    for (int y = 0; y < layer.height(); ++y)
        for (int x = 0; x < layer.width(); ++x) {
            const QRgb pixel = layer.pixel(x, y);
            if (qAlpha(pixel) == 0)
                continue;
            ++ink;
            // The text is pure red, so its smoothed edges differ only in alpha; green or blue in a
            // visible pixel would come from the highlight.
            QVERIFY2(qGreen(pixel) == 0 && qBlue(pixel) == 0, "highlight colour on the layer");
        }
    // Guards against an empty layer, on which the loop would find nothing to object to.
    QVERIFY(ink > 100);
}

void AnnotationTest::changingToolDrawsTheText()
{
    openBox(QPoint(100, 100), QString());
    canvas->setMouseMode(ImageCanvas::MOUSE_LINE);
    QVERIFY(canvas->textEdit->isHidden());
    // Closing an empty box still marks the canvas as painted, although no visible pixel was added.
    QVERIFY(canvas->hasPainting);
    QVERIFY(inkBounds(canvas->paintLayer).isEmpty());

    openBox(QPoint(100, 100), QStringLiteral("Kept"));
    canvas->setMouseMode(ImageCanvas::MOUSE_ERASE);
    QVERIFY(canvas->textEdit->isHidden());
    QVERIFY(inkBounds(canvas->paintLayer).contains(QPoint(110, 115)));
    // Returning to the text tool does not reopen the finished box; a new click is needed.
    canvas->setMouseMode(ImageCanvas::MOUSE_TEXT);
    QVERIFY(canvas->textEdit->isHidden());
}

void AnnotationTest::extremeFontSizes_data()
{
    QTest::addColumn<int>("size");
    QTest::newRow("zero") << 0;
    QTest::newRow("negative") << -40;
    QTest::newRow("largest") << INT_MAX;
    QTest::newRow("smallest") << INT_MIN;
}

void AnnotationTest::extremeFontSizes()
{
    QFETCH(int, size);
    // Setting the size with the box closed and again with it open covers both the text about to be
    // typed and an edit in progress.
    canvas->setFontSize(size);
    openBox(QPoint(100, 100), QStringLiteral("Ab"));
    canvas->setFontSize(size);
    canvas->endTextEditing();
    // The value is kept as given, even when no font can have that size.
    QCOMPARE(canvas->fontSize, size);
    QVERIFY(canvas->hasPainting);
    nextFrame();
}

// Creates the application before the test object, as widgets require. The class is declared in a
// source file, so moc's output is included below it.
QTEST_MAIN(AnnotationTest)
#include "tst_annotation.moc"
