/*
 * Checks the canvas against slow reference versions of its work written with plain Qt calls and
 * per-pixel formulas. Seeded noise frames are packed into the byte layouts a producer uses and
 * handed to the canvas, and the result is then read back from the canvas's images, from a grab of
 * the widget and from the producer's own buffer, into which the canvas writes its output. The
 * reference functions read turn, scale, offsets, effect and mask from the canvas under test, so
 * they must run after the state is set and before it changes again. A frame has to be delivered
 * before the view or the layer is set up, since these belong to a picture of a certain size. Later
 * tests cover when frames are wanted, delivery from a second thread, and producers that render at
 * a reduced size.
 */
#include "canvas/ImageCanvas.h"

#include <QDir>
#include <QHash>
#include <QMouseEvent>
#include <QMutexLocker>
#include <QPainter>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTest>
#include <QTextEdit>
#include <QThread>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <functional>
#include <thread>
#include <vector>

namespace {

// A frame whose neighbouring pixels all differ, so a wrong row, column or channel shows.
QImage noise(int width, int height, quint32 seed)
{
    // The generator is seeded, so the same size and seed give the same picture in each run; a test
    // can ask for two different frames just by changing the seed.
    QImage image(width, height, QImage::Format_RGB888);
    QRandomGenerator random(seed);
    for (int y = 0; y < height; ++y) {
        uchar* row = image.scanLine(y);
        // Only the pixel bytes are filled. QImage pads its rows to a multiple of 4 bytes, so a row
        // 1001 pixels wide has 3003 bytes of colour and one of padding.
        for (int x = 0; x < width * 3; ++x)
            row[x] = uchar(random.generate());
    }
    return image;
}

// The packed bytes of a frame as a producer hands them over, bottom row first when flipped.
std::vector<uchar> packed(const QImage& image, bool flip, bool alpha)
{
    // An ARGB32 pixel lies in memory as blue, green, red, alpha on a little-endian machine, an
    // RGB888 one as red, green, blue. The frames come without transparency, so the alpha bytes
    // made here are 255.
    const QImage source = image.convertToFormat(alpha ? QImage::Format_ARGB32 : QImage::Format_RGB888);
    // A row without padding, unlike a QImage scan line: 1001 pixels at 24 bits take 3003 bytes
    // here but 3004 in the image. That is why rows are copied one at a time and not as a single
    // block.
    const size_t line = size_t(image.width()) * (alpha ? 4 : 3);
    std::vector<uchar> bytes(line * size_t(image.height()));
    for (int y = 0; y < image.height(); ++y)
        memcpy(
            bytes.data() + line * size_t(flip ? image.height() - 1 - y : y), source.constScanLine(y), line);
    return bytes;
}

// The inverse of packed(): the same row formula undoes the flip, because height - 1 - y applied
// twice gives y again. The size and both flags must be those the bytes were packed with, or the
// copy runs over the wrong rows.
QImage unpacked(const std::vector<uchar>& bytes, int width, int height, bool flip, bool alpha)
{
    QImage image(width, height, alpha ? QImage::Format_ARGB32 : QImage::Format_RGB888);
    const size_t line = size_t(width) * (alpha ? 4 : 3);
    for (int y = 0; y < height; ++y)
        memcpy(image.scanLine(flip ? height - 1 - y : y), bytes.data() + line * size_t(y), line);
    return image;
}

// A layer with every kind of premultiplied pixel: transparent, opaque and translucent.
void paintRandomLayer(QImage& layer, quint32 seed)
{
    // The layer must have 32 bits per pixel and a premultiplied format, as the pixels are written
    // directly as words. Only every second row and every third column in it gets a random pixel,
    // so about five sixths stay transparent before the line is drawn.
    QRandomGenerator random(seed);
    layer.fill(Qt::transparent);
    for (int y = 0; y < layer.height(); y += 2) {
        quint32* row = reinterpret_cast<quint32*>(layer.scanLine(y));
        // The first column shifts with the row, 0 for row 0, 2 for row 2 and 1 for row 4, so the
        // pixels do not stand in straight columns.
        for (int x = y % 3; x < layer.width(); x += 3) {
            const uint a = random.bounded(256);
            // In a premultiplied pixel no colour may exceed the alpha. The bound a + 1 keeps to
            // that: with a = 100 each channel lies in 0..100, and with a = 0 the whole word is 0.
            const uint r = random.bounded(a + 1), g = random.bounded(a + 1), b = random.bounded(a + 1);
            row[x] = (a << 24) | (r << 16) | (g << 8) | b;
        }
    }
    QPainter painter(&layer);
    painter.setPen(QPen(Qt::red, 5));
    painter.drawLine(0, 0, layer.width() - 1, layer.height() - 1);
}

// Masks the crop before it is scaled, so the shape is measured in pixels of the view and not of
// the output. The view comes by value and may be painted on. A mode that is none of the four
// shapes makes no pixel black, and the view is returned as it came.
QImage referenceMask(QImage view, ImageCanvas::MaskMode mode)
{
    const int w = view.width(), h = view.height(), cx = w / 2, cy = h / 2;
    if (mode == ImageCanvas::MASK_LEFT || mode == ImageCanvas::MASK_TOP) {
        QPainter painter(&view);
        painter.fillRect(
            mode == ImageCanvas::MASK_LEFT ? QRect(0, 0, w / 2, h) : QRect(0, 0, w, h / 2), Qt::black);
        return view;
    }
    // The limits are cut to whole pixels, and the comparisons below are strict, so a pixel exactly
    // at the limit is kept. For a view of 1280 x 720 the radius is int(345.6) = 345 and the half
    // sides are 384 and 216; maskGeometry() tests both sides of these borders.
    const int r = int(std::min(w, h) * 0.48), rx = int(w * 0.3), ry = int(h * 0.3);
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            const bool black = mode == ImageCanvas::MASK_CIRCLE
                ? (cx - x) * (cx - x) + (cy - y) * (cy - y) > r * r
                : mode == ImageCanvas::MASK_RECTANGLE && (std::abs(y - cy) > ry || std::abs(x - cx) > rx);
            if (black)
                view.setPixel(x, y, view.pixel(x, y) & 0xff000000u);
        }
    }
    return view;
}

// The pipeline written with the plain Qt calls and per-pixel formulas that the canvas replaces.
QImage referencePipeline(const ImageCanvas& c, QImage working)
{
    // The order of the steps decides the result. The layer goes on after the turn, so it has the
    // turned picture's size, and before the effect, so drawings take the effect too. The effect
    // precedes the crop, which ties the mosaic cells to the picture and not to the view. The mask
    // comes after the crop and follows the view. W and H are the size of the unturned frame, which
    // the output keeps whatever the turn.
    const int W = c.imageSize.width(), H = c.imageSize.height();
    if (c.rotation != 0)
        working
            = working.transformed(QTransform().rotate(90 * c.rotation, Qt::ZAxis), Qt::FastTransformation);
    if (c.hasPainting) {
        QPainter painter(&working);
        painter.drawImage(0, 0, c.paintLayer);
    }
    if (c.effectMode == ImageCanvas::EFFECT_BW) {
        for (int y = 0; y < working.height(); ++y) {
            for (int x = 0; x < working.width(); ++x) {
                const QRgb p = working.pixel(x, y);
                // The weights add up to 0.9999 and the sum is cut, not rounded: white gives
                // int(254.97) = 254. The brackets fix the order of the floating-point additions;
                // another order could put a sum on the other side of a whole number.
                const int g = int(0.114 * qBlue(p) + (0.587 * qGreen(p) + 0.2989 * qRed(p)));
                working.setPixel(x, y, qRgba(g, g, g, qAlpha(p)));
            }
        }
    } else if (c.effectMode == ImageCanvas::EFFECT_NEGATIVE) {
        working.invertPixels(QImage::InvertRgb);
    } else if (c.effectMode == ImageCanvas::EFFECT_MOSAIC) {
        for (int top = 0; top < working.height(); top += 8) {
            for (int left = 0; left < working.width(); left += 8) {
                // Cells at the right and bottom edges are cut to the picture. A width of 1001 is
                // 125 cells of 8 and one of a single column, and the mean is taken over the pixels
                // that are really there.
                const QRect cell = QRect(left, top, 8, 8).intersected(working.rect());
                int r = 0, g = 0, b = 0;
                for (int y = cell.top(); y <= cell.bottom(); ++y) {
                    for (int x = cell.left(); x <= cell.right(); ++x) {
                        const QRgb p = working.pixel(x, y);
                        r += qRed(p), g += qGreen(p), b += qBlue(p);
                    }
                }
                const int n = cell.width() * cell.height();
                // The cell is rewritten only after its sums are complete, as the pixels are read
                // from the same image. Each pixel keeps its own alpha, while the colour means are
                // cut by integer division.
                for (int y = cell.top(); y <= cell.bottom(); ++y)
                    for (int x = cell.left(); x <= cell.right(); ++x)
                        working.setPixel(x, y, qRgba(r / n, g / n, b / n, qAlpha(working.pixel(x, y))));
            }
        }
    }
    // Offsets are kept in scaled pixels and divided by the scale to find the picture pixel. With a
    // 1001 x 601 frame at scale 2 and offsets 301, 207 the crop starts at 150, 103 and measures
    // 500 x 300. The second operand of each minimum limits the crop to the turned picture when the
    // scale is below 1.
    QImage view = working.copy(int(c.viewportX / c.scale), int(c.viewportY / c.scale),
        std::min(int(W / c.scale), c.actualWidth()), std::min(int(H / c.scale), c.actualHeight()));
    // The crop can shrink to nothing: a picture 1 pixel wide and 100 high at scale 6 has a view
    // int(1 / 6) = 0 pixels wide. The output is then a black picture of the frame's size instead
    // of a null one.
    if (view.isNull()) {
        QImage black(W, H, QImage::Format_RGB888);
        black.fill(Qt::black);
        return black;
    }
    view = referenceMask(view, c.maskMode);
    // A view of the output's size is returned unscaled and in the frame's own format. A
    // letterboxed output is RGB888 even for a 32-bit frame, so the format of the result depends on
    // the path taken here.
    if (view.size() == c.imageSize)
        return view;
    // The smaller ratio makes the whole view fit, and the cut to int may leave a thin bar. A 500 x
    // 300 view of a 1001 x 601 frame becomes 1000 x 600: both halved margins are 0, so the spare
    // column and row stay black at the right and the bottom.
    const double f = std::min(double(W) / view.width(), double(H) / view.height());
    const QImage scaled = view.scaled(
        int(view.width() * f), int(view.height() * f), Qt::KeepAspectRatio, Qt::FastTransformation);
    if (scaled.width() >= W && scaled.height() >= H)
        return scaled;
    QImage output(W, H, QImage::Format_RGB888);
    output.fill(QColor(Qt::black));
    QPainter painter(&output);
    painter.drawImage((W - scaled.width()) / 2, (H - scaled.height()) / 2, scaled);
    return output;
}

// The view as the screen shows it, the slow way: the crop of the turned picture, scaled once.
QImage referenceShown(const ImageCanvas& c, const QImage& frame, const QSize& size)
{
    // No layer, effect or mask is applied, so this stands only for a canvas that has none of them.
    // The size passed in is already worked out to the pixel, hence the aspect ratio is ignored in
    // the scaling.
    const int W = c.imageSize.width(), H = c.imageSize.height();
    const QImage turned = frame.transformed(QTransform().rotate(90 * c.rotation), Qt::FastTransformation);
    const QImage view = turned.copy(int(c.viewportX / c.scale), int(c.viewportY / c.scale),
        std::min(int(W / c.scale), c.actualWidth()), std::min(int(H / c.scale), c.actualHeight()));
    return view.scaled(size, Qt::IgnoreAspectRatio, Qt::FastTransformation);
}

// QImage's comparison reports images of different formats as different, so both go to RGB888
// first. Alpha and format are lost in this; a test that cares about them needs a check of its own.
bool samePixels(const QImage& a, const QImage& b)
{
    return a.size() == b.size()
        && a.convertToFormat(QImage::Format_RGB888) == b.convertToFormat(QImage::Format_RGB888);
}

QRgb shown(ImageCanvas& canvas, int x, int y)
{
    return canvas.currentImage().pixel(x, y);
}

void deliver(ImageCanvas& canvas, const QImage& image)
{
    // The canvas writes its output back into the buffer, so the caller's image is copied out first
    // and the copy is dropped. Tests that look at the write-back keep a buffer themselves and call
    // imageCaptured directly.
    std::vector<uchar> bytes = packed(image, false, false);
    canvas.imageCaptured(bytes.data(), image.width(), image.height(), false, false);
}

// Counts what reaches a canvas on the GUI thread: the requests to repaint it (queued calls) and
// the paints, each noting the red of the picture it paints; paints take `paintMs` longer.
class PaintWatcher : public QObject
{
public:
    explicit PaintWatcher(ImageCanvas& canvas, int paintMs = 0)
        : canvas(canvas)
        , paintMs(paintMs)
    {
        // The filter sees the canvas's events before the canvas does, and Qt takes it off when the
        // watcher is destroyed. An event filter has to live in the same thread as the object it
        // watches, so the watcher is made on the GUI thread.
        canvas.installEventFilter(this);
    }
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::MetaCall)
            ++requests;
        if (event->type() == QEvent::Paint) {
            {
                // The mutex is held only while the pixel is read and is released before the sleep.
                // Held through the sleep, it would keep the producer from delivering, and the slow
                // paint could not be overtaken by newer frames.
                QMutexLocker locker(&canvas.mutex);
                paintedRed.push_back(qRed(canvas.displayImage.pixel(0, 0)));
            }
            QThread::msleep(ulong(paintMs));
        }
        // The event is passed on, so the canvas handles it as it would without a watcher.
        return false;
    }
    ImageCanvas& canvas;
    const int paintMs;
    int requests = 0;
    std::vector<int> paintedRed;
};

// The red value serves as the frame's number, which lets a watcher tell from one pixel which frame
// was painted. It must stay within 0..255.
QImage plain(int red)
{
    QImage frame(64, 48, QImage::Format_RGB888);
    frame.fill(QColor(red, 0, 0));
    return frame;
}

// What a test does to a canvas before its next frame.
using Setup = void (*)(ImageCanvas&);

} // namespace

// Lets QTest keep a function pointer in a data column and QFETCH take it out again. The macro has
// to stand at global scope, and the lambdas in the rows may capture nothing, or they would not
// convert to a plain pointer.
Q_DECLARE_METATYPE(Setup)

class TestImageCanvas : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test runs the private slots in the order they are declared. A slot whose name ends in
    // _data is not a test but fills the table of rows for its namesake, which then runs once for
    // each row.
    void fastPathsMatchQt_data();
    void fastPathsMatchQt();
    void randomGeometryMatchesQt();
    void blackAndWhiteEveryColour();
    void pixelLayouts_data();
    void pixelLayouts();
    void freeze();
    void viewChangedBetweenFrames();
    void effectValues_data();
    void effectValues();
    void mosaicCells();
    void maskGeometry_data();
    void maskGeometry();
    void zoomSteps();
    void viewportClamping();
    void rotationAtScaleOne();
    void rotationAtScaleThree();
    void widgetMapping();
    void viewFitsTheCanvas_data();
    void viewFitsTheCanvas();
    void surroundings_data();
    void surroundings();
    void emptyFrames();
    void startPictureAndBoard();
    void notices_data();
    void notices();
    void autoRefresh();
    void presentedAgainOnlyOnChange_data();
    void presentedAgainOnlyOnChange();
    void hiddenCanvasTakesOnlyChanges();
    void framesFromAnotherThread();
    void newestFrameWins();
    void smallerFramesUntilEveryPixelCounts_data();
    void smallerFramesUntilEveryPixelCounts();
    void drawingOverASmallerFrame();
    void picturesTakenWaitForAFullFrame();
};

void TestImageCanvas::fastPathsMatchQt_data()
{
    QTest::addColumn<QSize>("size");
    QTest::addColumn<bool>("alpha");
    QTest::addColumn<int>("turns");
    QTest::addColumn<int>("level");
    QTest::addColumn<QPoint>("viewport");
    QTest::addColumn<bool>("painting");
    QTest::addColumn<int>("effect");
    QTest::addColumn<int>("mask");

    // The odd size gives padded 24-bit rows and, with 1001 = 125 * 8 + 1 and 601 = 75 * 8 + 1,
    // mosaic cells only one pixel wide or high at the far edges.
    const QSize hd(1280, 720), odd(1001, 601);
    QTest::newRow("plain") << hd << false << 0 << 1 << QPoint() << false << 0 << 0;
    QTest::newRow("plain 32-bit") << hd << true << 0 << 1 << QPoint() << false << 0 << 0;
    QTest::newRow("layer") << hd << false << 0 << 1 << QPoint() << true << 0 << 0;
    QTest::newRow("layer 32-bit") << odd << true << 0 << 1 << QPoint() << true << 0 << 0;
    QTest::newRow("bw") << odd << false << 0 << 1 << QPoint() << false << 1 << 0;
    QTest::newRow("bw 32-bit") << odd << true << 0 << 1 << QPoint() << false << 1 << 0;
    QTest::newRow("layer bw") << hd << false << 0 << 1 << QPoint() << true << 1 << 0;
    QTest::newRow("layer bw 32-bit") << odd << true << 0 << 1 << QPoint() << true << 1 << 0;
    QTest::newRow("layer negative 32-bit") << odd << true << 0 << 1 << QPoint() << true << 2 << 0;
    QTest::newRow("layer mosaic") << odd << false << 0 << 1 << QPoint() << true << 3 << 0;
    // Both offsets are odd, so at scale 2 they fall between two picture pixels and the cut to a
    // whole pixel is tested as well.
    QTest::newRow("zoom 2 layer bw") << odd << false << 0 << 2 << QPoint(301, 207) << true << 1 << 1;
    QTest::newRow("negative") << odd << false << 0 << 1 << QPoint() << true << 2 << 0;
    QTest::newRow("negative 32-bit") << odd << true << 0 << 1 << QPoint() << false << 2 << 0;
    QTest::newRow("mosaic") << odd << false << 0 << 1 << QPoint() << false << 3 << 0;
    QTest::newRow("mosaic 32-bit") << odd << true << 0 << 1 << QPoint() << false << 3 << 0;
    QTest::newRow("turn 1") << odd << false << 1 << 0 << QPoint() << false << 0 << 0;
    QTest::newRow("turn 2") << odd << true << 2 << 1 << QPoint() << true << 0 << 0;
    QTest::newRow("turn 3") << odd << false << 3 << 0 << QPoint() << true << 0 << 0;
    QTest::newRow("turn 1 at 1") << hd << true << 1 << 1 << QPoint() << false << 0 << 1;
    QTest::newRow("circle") << hd << false << 0 << 1 << QPoint() << false << 0 << 1;
    QTest::newRow("rectangle 32-bit") << odd << true << 0 << 1 << QPoint() << false << 0 << 2;
    QTest::newRow("left") << odd << false << 0 << 1 << QPoint() << false << 0 << 3;
    QTest::newRow("top") << odd << false << 0 << 1 << QPoint() << false << 0 << 4;
    QTest::newRow("zoom 2 circle") << hd << false << 0 << 2 << QPoint(300, 200) << false << 0 << 1;
    QTest::newRow("zoom 3 32-bit") << odd << true << 0 << 3 << QPoint(2000, 1199) << false << 2 << 2;
    QTest::newRow("zoom 6 bars") << hd << false << 0 << 6 << QPoint(5000, 5000) << true << 0 << 3;
    QTest::newRow("everything") << hd << false << 1 << 3 << QPoint(100, 1500) << true << 1 << 1;
    QTest::newRow("everything 32-bit") << odd << true << 3 << 4 << QPoint(700, 40) << true << 3 << 4;
    QTest::newRow("turn 3 layer bw 32-bit") << odd << true << 3 << 0 << QPoint() << true << 1 << 2;
    QTest::newRow("turn 1 zoom 2 layer negative")
        << hd << false << 1 << 2 << QPoint(90, 700) << true << 2 << 0;
}

// Each fast path against the Qt call or formula it replaces, and the write-back against the output.
void TestImageCanvas::fastPathsMatchQt()
{
    QFETCH(QSize, size);
    QFETCH(bool, alpha);
    QFETCH(int, turns);
    QFETCH(int, level);
    QFETCH(QPoint, viewport);
    QFETCH(bool, painting);
    QFETCH(int, effect);
    QFETCH(int, mask);

    ImageCanvas canvas;
    // The frame is delivered once before anything is set, because the canvas starts with a picture
    // of its own. The turns, the zoom, the offsets and the size of the layer must all refer to the
    // size of this frame.
    const QImage frame = noise(size.width(), size.height(), 7);
    deliver(canvas, frame);
    for (int i = 0; i < turns; ++i)
        canvas.rotate();
    // The caller holds the mutex around zoom and centerPoint, while rotate and setViewport are
    // called without it. The turns come first because they change the scale and the offsets, and
    // the viewport comes last because its limits depend on the scale.
    canvas.mutex.lock();
    canvas.zoom(canvas.centerPoint(), level);
    canvas.mutex.unlock();
    canvas.setViewport(viewport.x(), viewport.y());
    canvas.hasPainting = painting;
    paintRandomLayer(canvas.paintLayer, 11);
    canvas.effectMode = ImageCanvas::EffectMode(effect);
    canvas.maskMode = ImageCanvas::MaskMode(mask);

    // Both row orders go through the same canvas and are held to the same expectation: flipping
    // describes the buffer, not the picture. The second pass also shows that the first one left
    // nothing behind in the canvas.
    for (bool flip : { false, true }) {
        std::vector<uchar> bytes = packed(frame, flip, alpha);
        canvas.imageCaptured(bytes.data(), size.width(), size.height(), flip, alpha);
        const QImage expected = referencePipeline(
            canvas, frame.convertToFormat(alpha ? QImage::Format_ARGB32 : QImage::Format_RGB888));
        const QImage output = canvas.currentImage();
        // samePixels() ignores the format, so it is compared here on its own. The reference starts
        // from a frame of the same depth and therefore ends in the format the canvas should give.
        QCOMPARE(output.format(), expected.format());
        QVERIFY(samePixels(output, expected));
        QVERIFY(samePixels(unpacked(bytes, size.width(), size.height(), flip, alpha), expected));
    }
}

// Frame shapes, turns, zoom levels, offsets, annotations and effects at random: crops and fits
// of every proportion.
void TestImageCanvas::randomGeometryMatchesQt()
{
    // Fixed seeds, here and for the frame and layer of each round, make a failing round come back
    // in the next run. The message below names the state that produced it.
    QRandomGenerator random(2024);
    ImageCanvas canvas;
    for (int round = 0; round < 150; ++round) {
        const int width = 1 + int(random.bounded(180)), height = 1 + int(random.bounded(120));
        const QImage frame = noise(width, height, quint32(round));
        // The first delivery only makes the canvas take the new size; the turn, zoom and layer are
        // then set for it, and the second delivery gives the picture that is compared.
        deliver(canvas, frame);
        canvas.mutex.lock();
        // The turn is written straight into the field, so nothing turns the layer with it. That is
        // why a layer of the turned size is made below; its memory starts uninitialised, and
        // paintRandomLayer() clears it before drawing.
        canvas.rotation = int(random.bounded(4));
        canvas.zoom(
            QPointF(random.bounded(double(width)), random.bounded(double(height))), int(random.bounded(7)));
        canvas.mutex.unlock();
        canvas.paintLayer
            = QImage(canvas.actualWidth(), canvas.actualHeight(), QImage::Format_ARGB32_Premultiplied);
        paintRandomLayer(canvas.paintLayer, quint32(round));
        canvas.hasPainting = random.bounded(2) == 1;
        canvas.effectMode = ImageCanvas::EffectMode(random.bounded(4));
        canvas.maskMode = ImageCanvas::MaskMode(random.bounded(5));
        deliver(canvas, frame);
        const QImage expected = referencePipeline(canvas, frame);
        QVERIFY2(samePixels(canvas.currentImage(), expected),
            qPrintable(QStringLiteral("%1x%2 turn %3 scale %4 offsets %5,%6 painting %7 effect %8")
                           .arg(width)
                           .arg(height)
                           .arg(canvas.rotation)
                           .arg(canvas.scale)
                           .arg(canvas.viewportX)
                           .arg(canvas.viewportY)
                           .arg(canvas.hasPainting)
                           .arg(int(canvas.effectMode))));
    }
}

void TestImageCanvas::blackAndWhiteEveryColour()
{
    // 4096 * 4096 is 2 to the power of 24, so each 24-bit colour occurs exactly once, its number
    // being its position in the image.
    QImage all(4096, 4096, QImage::Format_RGB888);
    for (int y = 0; y < 4096; ++y) {
        uchar* row = all.scanLine(y);
        for (int x = 0; x < 4096; ++x) {
            const int colour = y * 4096 + x;
            row[3 * x] = uchar(colour >> 16), row[3 * x + 1] = uchar(colour >> 8),
                    row[3 * x + 2] = uchar(colour);
        }
    }
    ImageCanvas canvas;
    canvas.effectMode = ImageCanvas::EFFECT_BW;
    canvas.imageCaptured(all);
    const QImage grey = canvas.currentImage();
    // Wrong pixels are counted and compared once at the end, as a QCOMPARE for each of the 16.7
    // million pixels would take far too long. The condition adds 1 for a pixel however many of its
    // channels are off.
    int wrong = 0;
    for (int y = 0; y < 4096; ++y) {
        const uchar* in = all.constScanLine(y);
        const uchar* out = grey.constScanLine(y);
        for (int x = 0; x < 4096 * 3; x += 3) {
            // The same expression as in referencePipeline(), brackets included, so that both are
            // cut at the same whole numbers. The input is read from the image passed in, which the
            // canvas's work must leave unchanged.
            const int g = int(0.114 * in[x + 2] + (0.587 * in[x + 1] + 0.2989 * in[x]));
            wrong += out[x] != g || out[x + 1] != g || out[x + 2] != g;
        }
    }
    QCOMPARE(wrong, 0);
}

void TestImageCanvas::pixelLayouts_data()
{
    QTest::addColumn<int>("width");
    QTest::addColumn<bool>("flip");
    QTest::addColumn<bool>("alpha");
    QTest::newRow("24-bit") << 1001 << false << false;
    QTest::newRow("24-bit flipped") << 1001 << true << false;
    QTest::newRow("32-bit") << 1001 << false << true;
    QTest::newRow("32-bit flipped") << 7 << true << true;
}

// Odd row lengths, bottom-up rows and alpha bytes of 0: shown upright and opaque, written back in
// the caller's layout, and nothing touched beyond the caller's buffer.
void TestImageCanvas::pixelLayouts()
{
    QFETCH(int, width);
    QFETCH(bool, flip);
    QFETCH(bool, alpha);
    const int height = 5;
    const int pixel = alpha ? 4 : 3;
    const QImage frame = noise(width, height, 3);
    std::vector<uchar> bytes = packed(frame, flip, alpha);
    // The loop runs only for 32-bit rows, where the fourth byte of each pixel is alpha. A frame
    // with zeros there must still come out opaque.
    for (size_t i = 3; alpha && i < bytes.size(); i += 4)
        bytes[i] = 0;
    // These guard bytes come after the last row and are counted at the end, so a write past the
    // picture shows. They are added before the pointer is taken, because inserting may move the
    // vector's memory.
    bytes.insert(bytes.end(), 64, 0xab);

    ImageCanvas canvas;
    canvas.effectMode = ImageCanvas::EFFECT_NEGATIVE;
    canvas.imageCaptured(bytes.data(), width, height, flip, alpha);

    QImage expected = frame;
    expected.invertPixels();
    QVERIFY(samePixels(canvas.currentImage(), expected));
    QCOMPARE(canvas.displayImage.pixel(width - 1, 0) >> 24, 255u);
    for (int y = 0; y < height; ++y) {
        // Finds the buffer row that holds picture row y. With five flipped rows, row 0 of the
        // picture is row 4 of the buffer. Rows follow one another without padding, even when their
        // length is odd.
        const uchar* row = bytes.data() + size_t(flip ? height - 1 - y : y) * size_t(width * pixel);
        for (int x = 0; x < width; ++x) {
            const QRgb p = expected.pixel(x, y);
            const uchar* q = row + x * pixel;
            // The order of the bytes depends on the layout: blue, green, red, alpha for 32 bits
            // and red, green, blue for 24. The alpha must have come back as 255 although it went
            // in as 0.
            if (alpha)
                QCOMPARE(qRgba(q[2], q[1], q[0], q[3]), p | 0xff000000u);
            else
                QCOMPARE(qRgb(q[0], q[1], q[2]), p);
        }
    }
    QCOMPARE(std::count(bytes.end() - 64, bytes.end(), 0xab), 64L);
}

void TestImageCanvas::freeze()
{
    ImageCanvas canvas;
    const QImage held = noise(64, 48, 1);
    deliver(canvas, held);
    canvas.frozen = true;

    const QImage other = noise(64, 48, 2);
    std::vector<uchar> bytes = packed(other, false, false);
    canvas.imageCaptured(bytes.data(), 64, 48, false, false);
    QVERIFY(samePixels(canvas.currentImage(), held));
    QVERIFY(samePixels(unpacked(bytes, 64, 48, false, false), held));

    // A frame of another size leaves the buffer as it came, apart from the alpha bytes.
    const QImage larger = noise(80, 60, 3);
    std::vector<uchar> wide = packed(larger, false, true);
    for (size_t i = 3; i < wide.size(); i += 4)
        wide[i] = 9;
    // The held picture is 64 x 48 and cannot be written into an 80 x 60 buffer. The colours stay
    // those of the incoming frame, yet the alpha bytes set to 9 above still become 255.
    canvas.imageCaptured(wide.data(), 80, 60, false, true);
    QVERIFY(samePixels(canvas.currentImage(), held));
    QCOMPARE(canvas.imageSize, QSize(64, 48));
    QVERIFY(samePixels(unpacked(wide, 80, 60, false, true), larger));
    QCOMPARE(wide[3], uchar(255));

    // Painted over, it is the frozen picture that is painted into the buffer, not the frame in it.
    {
        const QMutexLocker locker(&canvas.mutex);
        // The painter is a temporary that ends with the statement, so the layer is finished before
        // the mutex is released.
        QPainter(&canvas.paintLayer).fillRect(8, 8, 20, 10, Qt::red);
        canvas.hasPainting = true;
    }
    // The buffer is packed afresh because the earlier call wrote the held picture into it. Without
    // this the test could not tell painting over the held picture from painting over the incoming
    // frame.
    bytes = packed(other, false, false);
    canvas.imageCaptured(bytes.data(), 64, 48, false, false);
    QImage painted = held.convertToFormat(QImage::Format_RGB888);
    QPainter(&painted).fillRect(8, 8, 20, 10, Qt::red);
    QVERIFY(samePixels(canvas.currentImage(), painted));
    QVERIFY(samePixels(unpacked(bytes, 64, 48, false, false), painted));

    canvas.frozen = false;
    // The new picture size ends the painting too: the frame is expected without the red box,
    // though hasPainting was set and nobody cleared it here.
    deliver(canvas, larger);
    QVERIFY(samePixels(canvas.currentImage(), larger));
}

// Frame after frame the output is made in the one before; its letterbox follows the view.
void TestImageCanvas::viewChangedBetweenFrames()
{
    ImageCanvas canvas;
    const auto mask = [&](ImageCanvas::MaskMode mode) {
        // The mode is captured by value, since the parameter is gone by the time the change is
        // run.
        return [&canvas, mode] {
            const QMutexLocker locker(&canvas.mutex);
            canvas.maskMode = mode;
        };
    };
    const auto turn = [&] { canvas.rotate(); };
    // The steps make the bars appear, stay, narrow and widen. Turned at best fit, a 96 x 54 frame
    // is shown 30 wide with bars of 33; at scale 1 the view is 54 x 54 and the bars are 21. Pixels
    // left over from the frame before would show as a difference in the bars. The empty step
    // repeats a view without a change.
    const std::vector<std::function<void()>> changes { mask(ImageCanvas::MASK_LEFT), turn, [] {},
        [&] { canvas.zoomIn(); }, [&] { canvas.zoomOut(); }, mask(ImageCanvas::MASK_CIRCLE), turn, turn };
    for (size_t i = 0; i < changes.size(); ++i) {
        changes[i]();
        const QImage frame = noise(96, 54, quint32(i));
        std::vector<uchar> bytes = packed(frame, false, false);
        canvas.imageCaptured(bytes.data(), 96, 54, false, false);
        const QImage expected = referencePipeline(canvas, frame);
        QVERIFY2(samePixels(canvas.outputImage, expected), qPrintable(QString::number(i)));
        QVERIFY2(samePixels(unpacked(bytes, 96, 54, false, false), expected), qPrintable(QString::number(i)));
    }
}

void TestImageCanvas::effectValues_data()
{
    QTest::addColumn<int>("effect");
    QTest::addColumn<QColor>("line");
    QTest::addColumn<QColor>("picture");
    QTest::addColumn<QRgb>("lineShown");
    QTest::addColumn<QRgb>("pictureShown");
    QTest::newRow("negative") << 2 << QColor(Qt::red) << QColor(Qt::white) << qRgb(0, 255, 255)
                              << qRgb(0, 0, 0);
    // Red gives int(0.2989 * 255) = int(76.2) = 76. White gives 254 and not 255, as the three
    // weights fall just short of 1.
    QTest::newRow("bw") << 1 << QColor(Qt::red) << QColor(Qt::white) << qRgb(76, 76, 76)
                        << qRgb(254, 254, 254);
    QTest::newRow("colour") << 0 << QColor(Qt::red) << QColor(10, 20, 30) << qRgb(255, 0, 0)
                            << qRgb(10, 20, 30);
}

// A red line drawn on the layer over a plain picture takes the effect with the picture.
void TestImageCanvas::effectValues()
{
    QFETCH(int, effect);
    QFETCH(QColor, line);
    QFETCH(QColor, picture);
    QFETCH(QRgb, lineShown);
    QFETCH(QRgb, pictureShown);
    ImageCanvas canvas;
    QImage frame(100, 50, QImage::Format_RGB888);
    frame.fill(picture);
    // This first delivery gives the layer the frame's size before the line is drawn on it. The pen
    // is 3 wide, so the line covers rows 19 to 21 and leaves row 40 as plain picture.
    deliver(canvas, frame);
    {
        QPainter painter(&canvas.paintLayer);
        painter.setPen(QPen(line, 3));
        painter.drawLine(0, 20, 99, 20);
    }
    canvas.hasPainting = true;
    canvas.effectMode = ImageCanvas::EffectMode(effect);
    std::vector<uchar> bytes = packed(frame, false, false);
    canvas.imageCaptured(bytes.data(), 100, 50, false, false);
    QCOMPARE(shown(canvas, 50, 20), lineShown);
    QCOMPARE(shown(canvas, 50, 40), pictureShown);
    // The buffer has no padding, so pixel (50, 20) of a picture 100 wide starts at byte 3 * 2050 =
    // 6150. It must hold the same value as the canvas shows.
    QCOMPARE(qRgb(bytes[3 * (20 * 100 + 50)], bytes[3 * (20 * 100 + 50) + 1], bytes[3 * (20 * 100 + 50) + 2]),
        lineShown);
}

void TestImageCanvas::mosaicCells()
{
    // At 10 x 10 the cells measure 8 x 8, 2 x 8, 8 x 2 and 2 x 2. Dividing by a fixed 64 would
    // turn the 170 of the right-hand cell, which has 16 pixels, into 42.
    QImage frame(10, 10, QImage::Format_RGB888);
    for (int y = 0; y < 10; ++y)
        for (int x = 0; x < 10; ++x)
            frame.setPixel(x, y, qRgb(x * 20, y * 20, x + y));
    ImageCanvas canvas;
    canvas.effectMode = ImageCanvas::EFFECT_MOSAIC;
    deliver(canvas, frame);
    // Column means: 0..7 -> 70, 8..9 -> 170 (x 20); row means likewise; blue the mean of x + y.
    QCOMPARE(shown(canvas, 0, 0), qRgb(70, 70, 7));
    QCOMPARE(shown(canvas, 7, 7), qRgb(70, 70, 7));
    QCOMPARE(shown(canvas, 8, 0), qRgb(170, 70, 12));
    QCOMPARE(shown(canvas, 9, 7), qRgb(170, 70, 12));
    QCOMPARE(shown(canvas, 0, 8), qRgb(70, 170, 12));
    QCOMPARE(shown(canvas, 9, 9), qRgb(170, 170, 17));
}

void TestImageCanvas::maskGeometry_data()
{
    QTest::addColumn<int>("mask");
    QTest::addColumn<QPoint>("kept");
    QTest::addColumn<QPoint>("black");
    // Each row names the last pixel kept and one just outside. The circle has radius 345 around
    // (640, 360), and 345 squared is 119025: on the diagonal 2 * 243 * 243 = 118098 is inside and
    // 2 * 244 * 244 = 119072 is outside.
    QTest::newRow("circle right") << 1 << QPoint(640 + 345, 360) << QPoint(640 + 346, 360);
    QTest::newRow("circle diagonal") << 1 << QPoint(640 + 243, 360 + 243) << QPoint(640 + 244, 360 + 244);
    // The rectangle reaches 384 to each side of column 640 and 216 above and below row 360, so
    // columns 256 to 1024 and rows 144 to 576 are kept, borders included.
    QTest::newRow("rectangle left") << 2 << QPoint(256, 300) << QPoint(255, 300);
    QTest::newRow("rectangle right") << 2 << QPoint(1024, 576) << QPoint(1025, 300);
    QTest::newRow("rectangle bottom") << 2 << QPoint(300, 144) << QPoint(300, 577);
    // The halves that turn black end just before the middle: columns 0 to 639, or rows 0 to 359.
    QTest::newRow("left") << 3 << QPoint(640, 0) << QPoint(639, 719);
    QTest::newRow("top") << 4 << QPoint(0, 360) << QPoint(1279, 359);
}

void TestImageCanvas::maskGeometry()
{
    QFETCH(int, mask);
    QFETCH(QPoint, kept);
    QFETCH(QPoint, black);
    ImageCanvas canvas;
    QImage frame(1280, 720, QImage::Format_RGB888);
    frame.fill(Qt::white);
    canvas.maskMode = ImageCanvas::MaskMode(mask);
    deliver(canvas, frame);
    QCOMPARE(shown(canvas, kept.x(), kept.y()), qRgb(255, 255, 255));
    QCOMPARE(shown(canvas, black.x(), black.y()), qRgb(0, 0, 0));
}

void TestImageCanvas::zoomSteps()
{
    ImageCanvas canvas;
    deliver(canvas, noise(1280, 720, 1));
    QList<double> up, down;
    for (int i = 0; i < 6; ++i) {
        canvas.zoomIn();
        up << canvas.zoomScale();
    }
    for (int i = 0; i < 6; ++i) {
        canvas.zoomOut();
        down << canvas.zoomScale();
    }
    // Steps are whole numbers from 1 to 6 for an upright picture. The sixth step in either
    // direction changes nothing, because the limit is already reached.
    QCOMPARE(up, (QList<double> { 2, 3, 4, 5, 6, 6 }));
    QCOMPARE(down, (QList<double> { 5, 4, 3, 2, 1, 1 }));

    canvas.zoomIn();
    canvas.zoomIn();
    canvas.setViewport(400, 300);
    canvas.zoomReset();
    QCOMPARE(canvas.zoomScale(), 1.0);
    QCOMPARE(QPoint(canvas.viewportX, canvas.viewportY), QPoint(0, 0));

    // Upright, the best fit lies below 1 and is the last step down and the first step up.
    canvas.rotate();
    // A picture turned to 720 x 1280 has to fit a height of 720, which gives 720 / 1280 = 0.5625.
    // The turn goes there by itself when the scale was 1.
    QCOMPARE(canvas.zoomScale(), 0.5625);
    canvas.zoomIn();
    QCOMPARE(canvas.zoomScale(), 1.0);
    canvas.zoomOut();
    QCOMPARE(canvas.zoomScale(), 0.5625);
}

void TestImageCanvas::viewportClamping()
{
    ImageCanvas canvas;
    deliver(canvas, noise(1280, 720, 1));
    canvas.zoomIn();
    canvas.setViewport(5000, -5);
    // The largest offset is the part of the scaled picture that lies beyond the view, less one:
    // 1280 * 2 - 1280 - 1 = 1279 across and 720 * 2 - 720 - 1 = 719 down. Negative offsets become
    // 0.
    QCOMPARE(QPoint(canvas.viewportX, canvas.viewportY), QPoint(1279, 0));
    canvas.setViewport(0, 5000);
    QCOMPARE(canvas.viewportY, 719);
}

void TestImageCanvas::rotationAtScaleOne()
{
    ImageCanvas canvas;
    QImage frame(1280, 720, QImage::Format_RGB888);
    frame.fill(Qt::white);
    deliver(canvas, frame);
    canvas.rotate();
    QCOMPARE(canvas.rotation, 1);
    QCOMPARE(canvas.zoomScale(), 0.5625);
    QCOMPARE(QPoint(canvas.viewportX, canvas.viewportY), QPoint(0, 0));
    deliver(canvas, frame);
    // The turned picture is 720 * 0.5625 = 405 wide and starts at (1280 - 405) / 2 = 437, both cut
    // to whole pixels. White therefore runs from column 437 to 841, with black on either side.
    QCOMPARE(shown(canvas, 436, 360), qRgb(0, 0, 0));
    QCOMPARE(shown(canvas, 437, 0), qRgb(255, 255, 255));
    QCOMPARE(shown(canvas, 437 + 404, 719), qRgb(255, 255, 255));
    QCOMPARE(shown(canvas, 437 + 405, 360), qRgb(0, 0, 0));
    canvas.rotate();
    QCOMPARE(canvas.rotation, 2);
    QCOMPARE(canvas.zoomScale(), 1.0);
}

// At scale 3 a turn keeps the picture point in the middle of the view in the middle.
void TestImageCanvas::rotationAtScaleThree()
{
    ImageCanvas canvas;
    deliver(canvas, noise(1280, 720, 1));
    canvas.mutex.lock();
    canvas.zoom(QPointF(500, 300), 3);
    // The middle is read back instead of being taken as (500, 300), since whole offsets may move
    // it slightly. For the same reason one pixel of difference is allowed after the turn; a middle
    // of exactly (500, 300) would go to (419, 500).
    const QPointF before = canvas.centerPoint();
    canvas.mutex.unlock();
    canvas.rotate();
    QCOMPARE(canvas.zoomScale(), 3.0);
    canvas.mutex.lock();
    const QPointF after = canvas.centerPoint();
    canvas.mutex.unlock();
    // Turned clockwise, the point (x, y) of a picture H high lies at (H - 1 - y, x).
    QVERIFY(std::abs(after.x() - (720 - 1 - before.y())) <= 1.0);
    QVERIFY(std::abs(after.y() - before.x()) <= 1.0);
}

void TestImageCanvas::widgetMapping()
{
    ImageCanvas canvas;
    canvas.resize(1000, 700);
    QImage frame(1280, 720, QImage::Format_RGB888);
    frame.fill(Qt::white);
    deliver(canvas, frame);
    // The picture is shrunk by 1000 / 1280 = 0.78125 to 1000 x 562, with its top at (700 - 562) /
    // 2 = 69. The point (500, 400) thus maps to 500 * 1.28 = 640 and to (400 - 69) * 1.28 =
    // 423.68, cut to 423.
    QCOMPARE(canvas.transformMousePoint(QPoint(500, 400)), QPoint(640, 423));
    const QImage screen = canvas.grab().toImage();
    QCOMPARE(screen.pixel(500, 69), qRgb(255, 255, 255));
    QCOMPARE(screen.pixel(500, 68), qRgb(0, 0, 0));
    QCOMPARE(screen.pixel(500, 69 + 561), qRgb(255, 255, 255));
    QCOMPARE(screen.pixel(500, 69 + 562), qRgb(0, 0, 0));
    // A QRect made from two corners includes both, so this one is 128 x 72 pixels. Scaled by
    // 0.78125 it measures 100 x 56.25 and begins at (100, 56.25) below the picture's top at 69;
    // the fractions are kept.
    canvas.clipRect = QRect(QPoint(128, 72), QPoint(255, 143));
    QCOMPARE(canvas.clippingRect(), QRectF(100, 69 + 56.25, 100, 56.25));
}

void TestImageCanvas::viewFitsTheCanvas_data()
{
    QTest::addColumn<QSize>("canvasSize");
    QTest::addColumn<QSize>("frameSize");
    QTest::addColumn<int>("turns");
    QTest::addColumn<int>("level");
    QTest::addColumn<QRect>("shownAt");

    const QSize window(744, 668), screen(1600, 1200), hd(1280, 720), fullHd(1920, 1080);
    // Level 0 ends at the best fit, where the whole turned picture shows: 668 * 720 / 1280 is cut
    // to 375 wide, with (744 - 375) / 2 = 184 to its left.
    QTest::newRow("quarter turn, best fit") << window << hd << 1 << 0 << QRect(184, 0, 375, 668);
    QTest::newRow("three turns, best fit") << window << hd << 3 << 0 << QRect(184, 0, 375, 668);
    // At scale 1 the turned view is 720 x 720, as the frame's height limits it downwards and the
    // turned picture's width across. Fitted into the window it is 668 square, 38 from the left.
    QTest::newRow("quarter turn at zoom 1") << window << hd << 1 << 1 << QRect(38, 0, 668, 668);
    QTest::newRow("full screen") << screen << hd << 0 << 1 << QRect(0, 150, 1600, 900);
    QTest::newRow("full screen at zoom 2") << screen << hd << 0 << 2 << QRect(0, 150, 1600, 900);
    QTest::newRow("full screen, quarter turn") << screen << hd << 1 << 0 << QRect(462, 0, 675, 1200);
    // The view is int(1280 / 3) = 426 by 240, not quite 16:9 any more. Its height on the screen is
    // 1600 * 240 / 426, cut to 901, instead of 900, and its top (1200 - 901) / 2, cut to 149.
    QTest::newRow("full screen, quarter turn at zoom 3")
        << screen << hd << 1 << 3 << QRect(0, 149, 1600, 901);
    QTest::newRow("camera of the screen's size") << fullHd << fullHd << 0 << 1 << QRect(0, 0, 1920, 1080);
    QTest::newRow("4K camera on a 1080p screen")
        << fullHd << QSize(3840, 2160) << 0 << 1 << QRect(0, 0, 1920, 1080);
}

// The screen shows the view scaled once, straight from the picture, to fit the canvas, turned or
// not; what is recorded, saved and printed keeps the frame's size with its black bars.
void TestImageCanvas::viewFitsTheCanvas()
{
    QFETCH(QSize, canvasSize);
    QFETCH(QSize, frameSize);
    QFETCH(int, turns);
    QFETCH(int, level);
    QFETCH(QRect, shownAt);

    ImageCanvas canvas;
    // Several of the expected rectangles reach the canvas's edge, so no border may be painted over
    // the picture there, unlike in surroundings().
    canvas.framed = false;
    canvas.resize(canvasSize);
    canvas.show();
    QVERIFY(QTest::qWaitForWindowExposed(&canvas));
    const QImage frame = noise(frameSize.width(), frameSize.height(), 6);
    deliver(canvas, frame);
    for (int i = 0; i < turns; ++i)
        canvas.rotate();
    canvas.mutex.lock();
    canvas.zoom(canvas.centerPoint(), level);
    canvas.mutex.unlock();
    // The last frame comes after the canvas is on screen, turned and zoomed, so the displayed
    // image, the output and the write-back are all made for the final state.
    std::vector<uchar> buffer = packed(frame, false, false);
    canvas.imageCaptured(buffer.data(), frame.width(), frame.height(), false, false);

    const QImage expected = referenceShown(canvas, frame, shownAt.size());
    QVERIFY(samePixels(canvas.displayImage, expected));
    const QImage screen = canvas.grab().toImage();
    QVERIFY(samePixels(screen.copy(shownAt), expected));
    if (shownAt.left() > 0)
        QCOMPARE(screen.pixel(shownAt.left() - 1, shownAt.center().y()), qRgb(0, 0, 0));
    if (shownAt.top() > 0)
        QCOMPARE(screen.pixel(shownAt.center().x(), shownAt.top() - 1), qRgb(0, 0, 0));
    // What is recorded, saved and printed, whether or not the screen showed it.
    const QImage output = referencePipeline(canvas, frame);
    // The buffer is wrapped, not copied, and must outlive the image. The row length is given
    // because QImage would otherwise take rows to be padded to 4 bytes.
    QVERIFY(samePixels(
        QImage(buffer.data(), frame.width(), frame.height(), frame.width() * 3, QImage::Format_RGB888),
        output));
    QVERIFY(samePixels(canvas.currentImage(), output));
}

void TestImageCanvas::surroundings_data()
{
    QTest::addColumn<bool>("board");
    QTest::addColumn<QRgb>("surround");
    QTest::newRow("picture") << false << qRgb(0, 0, 0);
    QTest::newRow("drawing board") << true << qRgb(0x12, 0x34, 0x56);
}

// The drawing board lets the widget's background show around the board; both get the border.
void TestImageCanvas::surroundings()
{
    QFETCH(bool, board);
    QFETCH(QRgb, surround);
    QWidget parent;
    parent.setAutoFillBackground(true);
    QPalette palette = parent.palette();
    palette.setColor(QPalette::Window, QColor(0x12, 0x34, 0x56));
    parent.setPalette(palette);
    // The parent owns the canvas and deletes it at the end of the test. The parent's colour is one
    // that neither the picture nor the border uses, so a pixel of it proves that the canvas left
    // that place unpainted.
    ImageCanvas* canvas = new ImageCanvas(&parent);
    canvas->setGeometry(0, 0, 1000, 700);
    parent.resize(1000, 700);
    canvas->setDrawingBoardMode(board);
    canvas->fillCanvas(Qt::white);
    QCOMPARE(canvas->currentImage().size(), QSize(1280, 720));
    const QImage screen = parent.grab().toImage();
    // The board is 1280 x 720 in a 1000 x 700 widget, as in widgetMapping(), so it covers rows 69
    // to 630. Row 30 is outside it and row 300 inside.
    QCOMPARE(screen.pixel(500, 30), surround);
    QCOMPARE(screen.pixel(500, 300), qRgb(255, 255, 255));
    // The border is two pixels wide: columns 0 and 1 and columns 998 and 999 have its colour, and
    // column 2 already shows what lies around the picture.
    for (QPoint border : { QPoint(0, 0), QPoint(1, 350), QPoint(999, 699), QPoint(998, 10) })
        QCOMPARE(screen.pixel(border), qRgb(0x48, 0x48, 0x48));
    QCOMPARE(screen.pixel(2, 30), surround);
}

void TestImageCanvas::emptyFrames()
{
    ImageCanvas canvas;
    canvas.resize(400, 300);
    deliver(canvas, noise(1280, 720, 1));
    // The canvas is turned and zoomed before the empty frames arrive, so the state that has to be
    // reset later differs from the starting state.
    canvas.rotate();
    canvas.zoomIn();
    canvas.zoomIn();
    canvas.imageCaptured(QImage());
    canvas.imageCaptured(nullptr, 0, 0, false, true);
    QVERIFY(canvas.currentImage().isNull());
    QVERIFY(canvas.sourceImage.isNull());
    // With no picture there is no width or height to divide by, so the scale must not become
    // infinite or NaN. The zoom calls that follow have to cope with this state, and the mouse is
    // mapped to (0, 0).
    QVERIFY(std::isfinite(canvas.minimumScale()));
    canvas.zoomIn();
    canvas.zoomOut();
    canvas.zoomReset();
    QCOMPARE(canvas.transformMousePoint(QPoint(10, 10)), QPoint(0, 0));
    const QImage screen = canvas.grab().toImage();
    QCOMPARE(screen.pixel(200, 150), qRgb(0, 0, 0));

    const QImage frame = noise(300, 200, 5);
    deliver(canvas, frame);
    QCOMPARE(canvas.imageSize, QSize(300, 200));
    // The first real frame starts at its best fit with no offset, but the quarter turn made before
    // the empty frames still holds. That is why the layer for a 300 x 200 frame is 200 x 300.
    QCOMPARE(canvas.zoomScale(), canvas.minimumScale());
    QCOMPARE(QPoint(canvas.viewportX, canvas.viewportY), QPoint(0, 0));
    QCOMPARE(canvas.paintLayer.size(), QSize(200, 300));
    QVERIFY(samePixels(canvas.currentImage(), referencePipeline(canvas, frame)));
}

void TestImageCanvas::notices_data()
{
    QTest::addColumn<ImageCanvas::Notice>("notice");
    QTest::addColumn<ImageCanvas::RecordingNote>("note");
    QTest::addColumn<QStringList>("lines");
    QTest::addColumn<bool>("dimmed");
    using N = ImageCanvas::Notice;
    using R = ImageCanvas::RecordingNote;
    QTest::newRow("live") << N::None << R::None << QStringList() << false;
    QTest::newRow("waiting") << N::WaitingForCamera << R::None << QStringList { "Waiting for the camera…" }
                             << false;
    QTest::newRow("disconnected") << N::CameraDisconnected << R::None
                                  << QStringList { "The camera is disconnected." } << true;
    QTest::newRow("unshowable") << N::UnshowablePictures << R::None
                                << QStringList { "The camera sends pictures that cannot be shown." } << true;
    QTest::newRow("recording saved") << N::RecordingSaved << R::None
                                     << QStringList { "Camera disconnected. The recording was saved." }
                                     << true;
    QTest::newRow("resumed") << N::None << R::Resumed
                             << QStringList { "The camera is back: recording goes on in a new movie." }
                             << false;
}

// The notice is painted over the picture, which it dims when the picture is stale, and goes away
// without a new frame.
void TestImageCanvas::notices()
{
    QFETCH(ImageCanvas::Notice, notice);
    QFETCH(ImageCanvas::RecordingNote, note);
    QFETCH(QStringList, lines);
    QFETCH(bool, dimmed);
    ImageCanvas canvas;
    canvas.resize(400, 300);
    QImage white(400, 300, QImage::Format_RGB888);
    white.fill(Qt::white);
    deliver(canvas, white);
    canvas.setNotice(notice);
    canvas.setRecordingNote(note);
    QCOMPARE(canvas.noticeLines(), lines);
    QImage screen = canvas.grab().toImage();
    // The picture is white and fills the canvas exactly, so a corner pixel well away from the
    // words shows whether the picture was dimmed.
    QCOMPARE(qRed(screen.pixel(10, 10)) < 200, dimmed);
    // The words stand in white on a dark box in the middle.
    int darkCentre = 0;
    // A whole stretch of the middle row is searched, because one chosen pixel could fall on a
    // white letter. A single dark pixel is enough to prove the box.
    for (int x = 150; x < 250; ++x)
        darkCentre += qRed(screen.pixel(x, 150)) < 100;
    QCOMPARE(darkCentre > 0, !lines.isEmpty());

    canvas.setNotice(ImageCanvas::Notice::None);
    canvas.setRecordingNote(ImageCanvas::RecordingNote::None);
    screen = canvas.grab().toImage();
    QCOMPARE(screen.pixel(10, 10), qRgb(255, 255, 255));
    QCOMPARE(screen.pixel(200, 150), qRgb(255, 255, 255));
}

void TestImageCanvas::startPictureAndBoard()
{
    ImageCanvas canvas;
    const QImage start(QStringLiteral(":/icons/Background/MAIN_WINDOWS.png"));
    QCOMPARE(canvas.imageSize, start.size());
    QVERIFY(samePixels(canvas.currentImage(), start));
    QCOMPARE(canvas.paintLayer.size(), start.size());
    QCOMPARE(canvas.fontSize, 18);
    QVERIFY(!canvas.textEdit->isVisible());

    // The widget is made smaller than the board first: the filled picture has its fixed size of
    // 1280 x 720 whatever the size of the widget.
    canvas.resize(300, 200);
    canvas.fillCanvas(QColor(10, 200, 30));
    QCOMPARE(canvas.imageSize, QSize(1280, 720));
    QCOMPARE(shown(canvas, 1279, 719), qRgb(10, 200, 30));
}

void TestImageCanvas::autoRefresh()
{
    ImageCanvas canvas;
    QCOMPARE(canvas.refreshTimer.interval(), 40);
    canvas.stopAutoRefresh();
    QVERIFY(!canvas.refreshTimer.isActive());
    canvas.startAutoRefresh();
    // A second start while the timer runs must not need a second stop; one call ends the refresh.
    // The interval of 40 is in milliseconds, 25 times a second.
    canvas.startAutoRefresh();
    QVERIFY(canvas.refreshTimer.isActive());
    canvas.stopAutoRefresh();
    QVERIFY(!canvas.refreshTimer.isActive());

    // A still picture takes a new effect at the next re-presentation.
    deliver(canvas, noise(33, 17, 4));
    canvas.effectMode = ImageCanvas::EFFECT_NEGATIVE;
    canvas.autoRefresh();
    QImage expected = canvas.sourceImage;
    expected.invertPixels();
    QVERIFY(samePixels(canvas.currentImage(), expected));
    // Presented twice, the picture is still inverted only once, since each presentation starts
    // from the source picture and not from the last output. Otherwise a negative would flip back
    // and forth with the timer.
    canvas.autoRefresh();
    QVERIFY(samePixels(canvas.currentImage(), expected));
}

void TestImageCanvas::presentedAgainOnlyOnChange_data()
{
    QTest::addColumn<QString>("change");
    QTest::addColumn<bool>("visible");
    QTest::newRow("effect") << "effect" << true;
    QTest::newRow("mask") << "mask" << true;
    QTest::newRow("zoom") << "zoom" << true;
    QTest::newRow("rotation") << "rotate" << true;
    QTest::newRow("mirror") << "mirror" << true;
    QTest::newRow("flip") << "flip" << true;
    QTest::newRow("black screen") << "blank" << true;
    QTest::newRow("erase all") << "erase" << false;
    QTest::newRow("snapshot") << "snapshot" << false;
}

// A still picture, and a held one with new frames coming, is wanted again only after a change
// over it, and a re-presentation shows that change.
void TestImageCanvas::presentedAgainOnlyOnChange()
{
    QFETCH(QString, change);
    QFETCH(bool, visible);
    QTemporaryDir folder;
    const QHash<QString, std::function<void(ImageCanvas&)>> changes {
        { "effect", [](ImageCanvas& c) { c.effectMode = ImageCanvas::EFFECT_NEGATIVE; } },
        { "mask", [](ImageCanvas& c) { c.maskMode = ImageCanvas::MASK_CIRCLE; } },
        { "zoom", [](ImageCanvas& c) { c.zoomIn(); } },
        { "rotate", [](ImageCanvas& c) { c.rotate(); } },
        { "mirror", [](ImageCanvas& c) { c.mirror(); } },
        { "flip", [](ImageCanvas& c) { c.flip(); } },
        { "blank", [](ImageCanvas& c) { c.setBlank(true); } },
        { "erase", [](ImageCanvas& c) { c.clearPainting(); } },
        { "snapshot",
            [&folder](ImageCanvas& c) {
                c.snapshotPath = folder.path();
                c.snapshot();
            } },
    };
    // The snapshot folder is shared by both passes, the live one first, so the file count at the
    // end is 1 and then 2.
    for (const bool frozen : { false, true }) {
        ImageCanvas canvas;
        canvas.resize(320, 240);
        deliver(canvas, noise(64, 48, 5));
        canvas.frozen = frozen;
        // Freezing is a change of its own.
        canvas.autoRefresh();
        const QImage before = canvas.currentImage();
        // The cache key of a QImage changes when the image is replaced or modified. An equal key
        // therefore shows that autoRefresh did not build the display image again, which equal
        // pixels would not prove.
        const auto shownKey = [&canvas] {
            QMutexLocker locker(&canvas.mutex);
            return canvas.displayImage.cacheKey();
        };
        const qint64 shown = shownKey();
        // The argument tells a new frame (false) from the one the canvas already has (true). A
        // live canvas wants new frames, a frozen one does not, and neither wants the old one again
        // without a change.
        QCOMPARE(canvas.wantsFrame(false), !frozen);
        QVERIFY(!canvas.wantsFrame(true));
        canvas.autoRefresh();
        QCOMPARE(shownKey(), shown);

        changes[change](canvas);
        QVERIFY(canvas.wantsFrame(true));
        QVERIFY(canvas.wantsFrame(false));
        canvas.autoRefresh();
        // Erasing and taking a snapshot count as changes that need a presentation, although the
        // picture looks the same afterwards.
        QCOMPARE(!samePixels(canvas.currentImage(), before), visible);
        QVERIFY(!canvas.wantsFrame(true));
        QCOMPARE(canvas.wantsFrame(false), !frozen);
        if (change == QLatin1String("snapshot"))
            QCOMPARE(QDir(folder.path()).entryList(QDir::Files).size(), frozen ? 2 : 1);
    }
}

// A canvas hidden after it was shown wants no new frame until a change over it or until it is
// shown again; one never shown is drawn off screen and wants them all.
void TestImageCanvas::hiddenCanvasTakesOnlyChanges()
{
    ImageCanvas canvas;
    canvas.resize(320, 240);
    deliver(canvas, noise(64, 48, 6));
    QVERIFY(canvas.wantsFrame(false));
    canvas.show();
    QVERIFY(QTest::qWaitForWindowExposed(&canvas));
    QVERIFY(canvas.wantsFrame(false));
    canvas.autoRefresh(); // at the size it is shown
    canvas.hide();
    QVERIFY(!canvas.wantsFrame(false));
    // The turn marks a change even while the canvas is hidden, and the frame is wanted until
    // autoRefresh has presented it once.
    canvas.rotate();
    QVERIFY(canvas.wantsFrame(false));
    canvas.autoRefresh();
    QVERIFY(!canvas.wantsFrame(false));
    canvas.show();
    QVERIFY(canvas.wantsFrame(false));
    QVERIFY(!canvas.wantsFrame(true));
}

// A producer thread delivers while the GUI thread paints, zooms, turns and re-presents.
void TestImageCanvas::framesFromAnotherThread()
{
    ImageCanvas canvas;
    canvas.resize(320, 240);
    canvas.show();
    std::atomic<bool> stop { false };
    // The thread works on the canvas and the flag by reference, so it must have ended before
    // either goes out of scope. Both forms of imageCaptured are used, the one that writes back and
    // the one that takes an image.
    QThread* producer = QThread::create([&] {
        const QImage frame = noise(160, 120, 9);
        std::vector<uchar> bytes = packed(frame, false, false);
        while (!stop) {
            canvas.imageCaptured(bytes.data(), 160, 120, false, false);
            canvas.imageCaptured(frame);
            // A camera leaves time between its frames. Back to back, as under the thread
            // sanitizer, the GUI thread waited minutes for the canvas's mutex: an unlock does not
            // hand it over to a waiter.
            std::this_thread::yield();
        }
    });
    producer->start();
    for (int i = 0; i < 40; ++i) {
        // The different periods mix resizes and turns in changing combinations, while each zoom in
        // is paired with a zoom out. The test compares no pixels; its worth lies in the calls
        // overlapping without a crash, a deadlock or a data race.
        if (i % 5 == 0)
            canvas.resize(320 + i, 240);
        canvas.repaint();
        canvas.zoomIn();
        if (i % 7 == 0)
            canvas.rotate();
        canvas.autoRefresh();
        QCoreApplication::processEvents();
        canvas.zoomOut();
        canvas.currentImage();
    }
    // The order matters: the flag ends the loop, wait() makes sure the thread has left the canvas,
    // and only then is the thread object deleted. The events it queued are handled while the
    // canvas still exists.
    stop = true;
    producer->wait();
    delete producer;
    QCoreApplication::processEvents();
    QCOMPARE(canvas.imageSize, QSize(160, 120));
}

// Frames that come while the GUI thread is busy, then faster than it paints: each paint shows the
// newest frame, and the requests to repaint never queue up behind one another.
void TestImageCanvas::newestFrameWins()
{
    ImageCanvas canvas;
    canvas.resize(320, 240);
    canvas.show();
    deliver(canvas, plain(0));
    // Lets the first showing and its paints pass, so that the watcher counts nothing but what the
    // forty frames cause.
    QTest::qWait(50);
    {
        PaintWatcher watcher(canvas);
        std::thread producer([&] {
            for (int red = 1; red <= 40; ++red)
                deliver(canvas, plain(red));
        });
        producer.join(); // the GUI thread sees none of the forty until all are in
        QTRY_COMPARE(int(watcher.paintedRed.size()), 1);
        // Time for a surplus request or paint to arrive, which the check above would not notice as
        // it stops at the first paint.
        QTest::qWait(100);
        QCOMPARE(watcher.requests, 1);
        QCOMPARE(watcher.paintedRed, std::vector<int>({ 40 }));
    }

    // The first watcher went with its block and no longer counts. Frames now come about every 2 ms
    // while a paint takes at least 30, so many frames fall into each paint; the limit of 100
    // paints leaves ample room for slow machines.
    PaintWatcher slow(canvas, 30);
    std::atomic<int> delivered { 0 };
    std::thread producer([&] {
        for (int red = 1; red <= 200; ++red) {
            deliver(canvas, plain(red));
            delivered = red;
            QThread::msleep(2);
        }
    });
    while (delivered < 200)
        QCoreApplication::processEvents();
    producer.join();
    // Frames may be skipped, but the last one must reach the screen even though no further frame
    // comes to trigger a paint.
    QTRY_VERIFY(!slow.paintedRed.empty() && slow.paintedRed.back() == 200);
    QTest::qWait(100);
    QVERIFY2(slow.paintedRed.size() < 100,
        qPrintable(QStringLiteral("%1 paints for 200 frames").arg(slow.paintedRed.size())));
    // A request is answered by the next paint; at most one more arrives while it is on its way.
    QVERIFY2(slow.requests <= 2 * int(slow.paintedRed.size()) + 1,
        qPrintable(
            QStringLiteral("%1 requests for %2 paints").arg(slow.requests).arg(slow.paintedRed.size())));
    // The frame numbers may jump but never go back: an older frame is not painted after a newer
    // one.
    QVERIFY(std::is_sorted(slow.paintedRed.begin(), slow.paintedRed.end()));
}

void TestImageCanvas::smallerFramesUntilEveryPixelCounts_data()
{
    QTest::addColumn<Setup>("setup");
    QTest::addColumn<bool>("smaller");
    // The second column says whether the canvas may still do with the reduced size after the
    // change. Setups that write a field hold the mutex while they do so; those that call a method
    // do not.
    QTest::newRow("nothing") << Setup([](ImageCanvas&) {}) << true;
    QTest::newRow("turned") << Setup([](ImageCanvas& c) { c.rotate(); }) << true;
    QTest::newRow("black and white") << Setup([](ImageCanvas& c) {
        const QMutexLocker locker(&c.mutex);
        c.effectMode = ImageCanvas::EFFECT_BW;
    }) << true;
    QTest::newRow("masked") << Setup([](ImageCanvas& c) {
        const QMutexLocker locker(&c.mutex);
        c.maskMode = ImageCanvas::MASK_CIRCLE;
    }) << true;
    QTest::newRow("zoomed") << Setup([](ImageCanvas& c) { c.zoomIn(); }) << false;
    QTest::newRow("frozen") << Setup([](ImageCanvas& c) {
        const QMutexLocker locker(&c.mutex);
        c.frozen = true;
    }) << false;
    QTest::newRow("painted over") << Setup([](ImageCanvas& c) {
        const QMutexLocker locker(&c.mutex);
        c.hasPainting = true;
    }) << false;
    QTest::newRow("pen") << Setup([](ImageCanvas& c) { c.setMouseMode(ImageCanvas::MOUSE_FREEHAND); })
                         << false;
    QTest::newRow("clip") << Setup([](ImageCanvas& c) { c.setMouseMode(ImageCanvas::MOUSE_CLIP); }) << false;
    QTest::newRow("mosaic") << Setup([](ImageCanvas& c) {
        const QMutexLocker locker(&c.mutex);
        c.effectMode = ImageCanvas::EFFECT_MOSAIC;
    }) << false;
    QTest::newRow("snapshot due") << Setup([](ImageCanvas& c) {
        const QMutexLocker locker(&c.mutex);
        c.snapshotActive = true;
    }) << false;
}

// A producer that can render at any size is asked for the shown size until something needs every
// pixel; a frame asked for before that is scaled back up, and the picture keeps its full size.
void TestImageCanvas::smallerFramesUntilEveryPixelCounts()
{
    QFETCH(Setup, setup);
    QFETCH(bool, smaller);
    ImageCanvas canvas;
    canvas.resize(400, 300);
    canvas.show();
    const QSize full(1600, 900);
    const QSize shown(400, 225);
    // A picture of 1600 x 900 fits a 400 x 300 canvas at a quarter of its size, 400 x 225, so this
    // is the size the producer is asked for.
    QCOMPARE(canvas.frameSize(full), shown);
    canvas.scaledImageCaptured(noise(400, 225, 1), full);
    QCOMPARE(canvas.imageSize, full);
    QCOMPARE(canvas.paintLayer.size(), full);
    setup(canvas);
    // The frame arrives small in either case, as one already under way when the change was made
    // would. Where full size is needed the output must be enlarged, while the picture's nominal
    // size stays the same throughout.
    canvas.scaledImageCaptured(noise(400, 225, 2), full);
    QCOMPARE(canvas.frameSize(full), smaller ? shown : full);
    QCOMPARE(canvas.outputImage.size(), smaller ? shown : full);
    QCOMPARE(canvas.imageSize, full);
    // A frame already smaller than the shown area is asked for as it is, never larger. A canvas
    // that was never shown has no shown size to go by and asks for the full one.
    QCOMPARE(canvas.frameSize(QSize(320, 180)), QSize(320, 180));

    ImageCanvas hidden;
    QCOMPARE(hidden.frameSize(full), full);
}

// The tools map the mouse onto the full picture from the moment they are taken, and what they
// draw stays through smaller and full frames alike.
void TestImageCanvas::drawingOverASmallerFrame()
{
    ImageCanvas canvas;
    canvas.resize(400, 300);
    canvas.show();
    canvas.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&canvas));
    const QSize full(1600, 900);
    canvas.scaledImageCaptured(noise(400, 225, 1), full);
    QCOMPARE(canvas.outputImage.size(), QSize(400, 225));
    canvas.setMouseMode(ImageCanvas::MOUSE_RECTANGLE);
    // Taking the tool enlarges the output at once, without waiting for another frame, so the first
    // press already works on the full picture.
    QCOMPARE(canvas.outputImage.size(), full);
    canvas.lineColor = Qt::red;
    // At a quarter of the picture's size, 37 pixels below the widget's top.
    QTest::mousePress(&canvas, Qt::LeftButton, {}, QPoint(50, 50));
    // Sent, not moved to: the cursor of a window that nothing has entered moves nothing.
    QMouseEvent move(QEvent::MouseMove, QPointF(150, 120), Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(&canvas, &move);
    QTest::mouseRelease(&canvas, Qt::LeftButton, {}, QPoint(150, 120));
    const int steps = canvas.history.undoCount();
    QVERIFY(steps > 0);
    const auto red = [&] {
        // The press maps to (50 * 4, (50 - 37) * 4) = (200, 52) and the release to (600, 332). The
        // left side of the rectangle thus runs down column 200, past row 200.
        const QRgb p = canvas.outputImage.pixel(200, 200);
        return qRed(p) > 200 && qGreen(p) < 60 && qBlue(p) < 60;
    };
    canvas.scaledImageCaptured(noise(400, 225, 2), full);
    QCOMPARE(canvas.outputImage.size(), full);
    QVERIFY(red());
    canvas.imageCaptured(noise(1600, 900, 3));
    QCOMPARE(canvas.outputImage.size(), full);
    QVERIFY(red());
    // New frames of either size must not add steps to the undo history or drop the drawing from
    // it.
    QCOMPARE(canvas.history.undoCount(), steps);
}

// A picture taken for printing, and a freeze, wait for the producer's next frame at full size.
void TestImageCanvas::picturesTakenWaitForAFullFrame()
{
    ImageCanvas canvas;
    canvas.resize(400, 300);
    canvas.show();
    const QSize full(1600, 900);
    const QImage sharp = noise(1600, 900, 4);
    canvas.scaledImageCaptured(noise(400, 225, 5), full);
    std::atomic<bool> stop { false };
    QThread* producer = QThread::create([&] {
        // The producer asks for the size before each frame and sends the sharp picture only when
        // the full size is wanted, so getting the sharp one proves that the canvas asked for it.
        const QImage small = noise(400, 225, 6);
        while (!stop) {
            if (canvas.frameSize(full) == full)
                canvas.imageCaptured(sharp);
            else
                canvas.scaledImageCaptured(small, full);
            QThread::msleep(5);
        }
    });
    producer->start();
    // The call has to wait for the producer thread. Returning at once would give the small noise
    // scaled up, which differs from the sharp picture. Afterwards the canvas goes back to asking
    // for the reduced size.
    QVERIFY(samePixels(canvas.currentImage(), sharp));
    QCOMPARE(canvas.frameSize(full), QSize(400, 225));
    stop = true;
    producer->wait();
    delete producer;

    // With no frame coming, the smaller one scaled up.
    canvas.scaledImageCaptured(noise(400, 225, 7), full);
    QCOMPARE(canvas.currentImage().size(), full);

    canvas.scaledImageCaptured(noise(400, 225, 8), full);
    {
        const QMutexLocker locker(&canvas.mutex);
        canvas.frozen = true;
    }
    canvas.scaledImageCaptured(noise(400, 225, 9), full);
    QCOMPARE(canvas.outputImage.size(), full);
    canvas.imageCaptured(sharp);
    canvas.imageCaptured(noise(1600, 900, 10));
    QVERIFY(samePixels(canvas.currentImage(), sharp));
}

// Creates the application object, runs the tests and returns the result as the exit code. The
// include below it brings in moc's output, needed because the class with Q_OBJECT is defined in a
// source file and not in a header.
QTEST_MAIN(TestImageCanvas)
#include "tst_imagecanvas.moc"
