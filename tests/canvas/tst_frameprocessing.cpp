/*
 * Holds the frame pipeline, pixel by pixel, to a reference made another way: Qt's own painting and
 * transforming, a plain loop, or the same call made without the shortcut under test. Inputs are
 * seeded noise and a synthetic annotation layer, so a failure repeats exactly. A case fills a
 * FrameState and hands it to process() with the picture, some adding a Shown, a spare image or a
 * PackedFrame; other cases call one stage directly. Since composite and applyEffect write into the
 * image they are given, the expected picture is a deep copy taken before the call.
 */
#include "canvas/FrameProcessing.h"
#include "canvas/LayerTiles.h"

#include <QPainter>
#include <QRandomGenerator>
#include <QTest>

#include <cstring>
#include <vector>

using namespace FrameProcessing;

namespace {

// Odd sides, so that rotation strips and mosaic cells end part-way.
QImage noise(QImage::Format format, quint32 seed)
{
    // A row has 203 * 3 = 609 pixel bytes, which QImage pads to 612. The inner loop fills the 609
    // and leaves the padding alone, as image comparison does not look at it.
    QImage image(203, 117, QImage::Format_RGB888);
    QRandomGenerator random(seed);
    for (int y = 0; y < image.height(); ++y) {
        uchar* row = image.scanLine(y);
        for (int x = 0; x < image.width() * 3; ++x)
            row[x] = uchar(random.generate());
    }
    // The noise is made without an alpha channel, so a conversion to a 32-bit format gives every
    // pixel alpha 255. Effects and blending can then be compared without alpha playing a part.
    return image.convertToFormat(format);
}

// Opaque, translucent and transparent pixels, in straight or premultiplied alpha.
QImage layer(const QSize& size, QImage::Format format)
{
    // Painted in straight alpha and converted at the end, so both layer formats start from the
    // same colours. The translucent rectangle covers the top left quarter, the opaque line runs
    // from the bottom left to the top right corner, and the rest stays transparent.
    QImage layer(size, QImage::Format_ARGB32);
    layer.fill(Qt::transparent);
    QPainter painter(&layer);
    painter.fillRect(QRect(QPoint(0, 0), size / 2), QColor(200, 30, 90, 130));
    painter.setPen(QPen(QColor(20, 220, 40), 5));
    painter.drawLine(0, size.height(), size.width(), 0);
    // Painting has to be finished before the conversion reads the pixels, and the painter would
    // otherwise live until the function returns.
    painter.end();
    return layer.convertToFormat(format);
}

} // namespace

// QtTest runs the private slots as tests. A slot ending in _data fills a table for the slot of the
// same name, which then runs once per row and reads its columns by name, so a column's name and
// type must agree with the QFETCH that reads it. Enum values travel as int and are cast back in
// the test, which spares them a metatype registration.
class FrameProcessingTest : public QObject
{
    Q_OBJECT

private slots:
    void inputLeftAlone_data();
    void inputLeftAlone();
    void compositeMatchesQt_data();
    void compositeMatchesQt();
    void reflectionBeforeAnnotations_data();
    void reflectionBeforeAnnotations();
    void blankHidesEverything();
    void rotationMatchesQt_data();
    void rotationMatchesQt();
    void negativeMatchesQt_data();
    void negativeMatchesQt();
    void mosaicMatchesCellMeans_data();
    void mosaicMatchesCellMeans();
    void tiledCompositeMatchesWhole_data();
    void tiledCompositeMatchesWhole();
    void tilesFollowTheLayer();
    void ownedPictureOfForeignMemory_data();
    void ownedPictureOfForeignMemory();
    void spareMemoryOnlyWhenFree_data();
    void spareMemoryOnlyWhenFree();
    void narrowViewLetterboxed_data();
    void narrowViewLetterboxed();
    void outputInPackedFrameAlone_data();
    void outputInPackedFrameAlone();
    void packedFrameHoldingThePicture_data();
    void packedFrameHoldingThePicture();
    void barsKeptInTheSpare_data();
    void barsKeptInTheSpare();
};

namespace {

// Overload for a chosen size, written through setPixel so that Qt does the packing into the
// format. The alpha bits are forced on, so a 32-bit picture is opaque here too.
QImage noise(const QSize& size, QImage::Format format, quint32 seed)
{
    QImage image(size, format);
    QRandomGenerator random(seed);
    for (int y = 0; y < size.height(); ++y)
        for (int x = 0; x < size.width(); ++x)
            image.setPixel(x, y, random.generate() | 0xff000000u);
    return image;
}

// Table shared by the rotation, negative and mosaic tests: eight sizes in two formats, sixteen
// rows. The sides 31, 32, 33, 65 and 97 lie on or one beside a multiple of 32. In 24-bit, 7 pixels
// are 21 bytes, two steps of eight and 5 left over, while 1 pixel is 3 bytes and never fills a
// step.
void addSizesAndFormats()
{
    QTest::addColumn<QSize>("size");
    QTest::addColumn<int>("format");
    // Around the rotation's block side and the eight-byte steps of the effects.
    for (const QSize size : { QSize(1, 1), QSize(1, 40), QSize(40, 1), QSize(7, 3), QSize(31, 33),
             QSize(32, 32), QSize(65, 97), QSize(203, 117) }) {
        // Both pixel widths are run for every size, because the bytes left at the end of a row
        // differ: 203 pixels are 609 bytes in 24-bit and 812 in 32-bit.
        for (const QImage::Format format : { QImage::Format_RGB888, QImage::Format_ARGB32 })
            QTest::addRow("%dx%d %s", size.width(), size.height(),
                format == QImage::Format_RGB888 ? "24-bit" : "32-bit")
                << size << int(format);
    }
}

} // namespace

// The rows go from no change at all, through one stage at a time, to several stages together,
// since a stage that follows another may get a picture that is already a private copy while the
// first one gets the caller's.
void FrameProcessingTest::inputLeftAlone_data()
{
    QTest::addColumn<int>("format");
    QTest::addColumn<int>("rotation");
    QTest::addColumn<double>("scale");
    QTest::addColumn<int>("effect");
    QTest::addColumn<int>("mask");
    QTest::addColumn<bool>("annotated");

    QTest::newRow("untouched") << int(QImage::Format_RGB888) << 0 << 1.0 << int(EFFECT_COLOR)
                               << int(MASK_NONE) << false;
    QTest::newRow("negative") << int(QImage::Format_RGB888) << 0 << 1.0 << int(EFFECT_NEGATIVE)
                              << int(MASK_NONE) << false;
    QTest::newRow("annotated") << int(QImage::Format_RGB888) << 0 << 1.0 << int(EFFECT_COLOR)
                               << int(MASK_NONE) << true;
    QTest::newRow("32-bit circle") << int(QImage::Format_ARGB32) << 0 << 1.0 << int(EFFECT_COLOR)
                                   << int(MASK_CIRCLE) << false;
    QTest::newRow("turned black and white, circle")
        << int(QImage::Format_RGB888) << 1 << 1.0 << int(EFFECT_BW) << int(MASK_CIRCLE) << false;
    QTest::newRow("32-bit half turn, mosaic, rectangle")
        << int(QImage::Format_ARGB32) << 2 << 1.0 << int(EFFECT_MOSAIC) << int(MASK_RECTANGLE) << true;
    QTest::newRow("32-bit zoomed, left")
        << int(QImage::Format_ARGB32) << 0 << 3.0 << int(EFFECT_COLOR) << int(MASK_LEFT) << false;
    // RGB32 is neither of the two formats accepted at the end of the test, so this row also needs
    // a conversion on the way through process().
    QTest::newRow("other format, three turns, zoomed mosaic, top")
        << int(QImage::Format_RGB32) << 3 << 2.0 << int(EFFECT_MOSAIC) << int(MASK_TOP) << true;
}

// A frozen picture goes through every frame again: no stage may write into the picture it is
// given, whatever it shares with, and the result always has the frame's size.
void FrameProcessingTest::inputLeftAlone()
{
    QFETCH(int, format);
    QFETCH(int, rotation);
    QFETCH(double, scale);
    QFETCH(int, effect);
    QFETCH(int, mask);
    QFETCH(bool, annotated);

    const QImage picture = noise(QImage::Format(format), 7);
    // A deep copy. A plain assignment would share the pixels, and a stray write past QImage's
    // detaching would then change both sides of the comparison unnoticed.
    const QImage before = picture.copy();
    // Annotations lie over the turned picture, so the layer takes its size: 203 x 117 becomes 117
    // x 203 for one or three turns and stays as it is for none or two.
    const QSize turned = rotation % 2 == 1 ? picture.size().transposed() : picture.size();
    const QImage annotations = layer(turned, QImage::Format_ARGB32_Premultiplied);
    FrameState state;
    state.rotation = rotation;
    state.scale = scale;
    // The view is moved only when zoomed in. At scale 1 a moved view would be narrower than the
    // frame and letterboxed, which narrowViewLetterboxed covers.
    state.viewport = QPoint(37, 21) * (scale > 1 ? 1 : 0);
    state.effect = EffectMode(effect);
    state.mask = MaskMode(mask);
    state.layer = annotated ? &annotations : nullptr;

    const QImage output = process(picture, state);
    QCOMPARE(picture, before);
    // Holds for quarter turns too: the 117 x 203 picture has to be fitted back into a 203 x 117
    // output.
    QCOMPARE(output.size(), picture.size());
    QVERIFY(output.format() == QImage::Format_RGB888 || output.format() == QImage::Format_ARGB32);
}

// Covers both layer alphas over the 24-bit picture and the premultiplied one over the 32-bit
// picture. The offsets differ in x and y, so swapping the two would show.
void FrameProcessingTest::compositeMatchesQt_data()
{
    QTest::addColumn<int>("pictureFormat");
    QTest::addColumn<int>("layerFormat");
    QTest::addColumn<QPoint>("offset");

    QTest::newRow("24-bit, premultiplied")
        << int(QImage::Format_RGB888) << int(QImage::Format_ARGB32_Premultiplied) << QPoint(0, 0);
    QTest::newRow("24-bit, straight alpha, offset")
        << int(QImage::Format_RGB888) << int(QImage::Format_ARGB32) << QPoint(16, 9);
    QTest::newRow("32-bit, premultiplied, offset")
        << int(QImage::Format_ARGB32) << int(QImage::Format_ARGB32_Premultiplied) << QPoint(5, 40);
}

// A layer larger than the picture, read from an offset, blends as QPainter's source-over of the
// same part does; a layer in straight alpha too, onto the 24-bit picture.
void FrameProcessingTest::compositeMatchesQt()
{
    QFETCH(int, pictureFormat);
    QFETCH(int, layerFormat);
    QFETCH(QPoint, offset);

    QImage picture = noise(QImage::Format(pictureFormat), 11);
    // The layer is 243 x 177, which leaves room for the offsets: the largest reads reach column 16
    // + 203 = 219 and row 40 + 117 = 157, both inside it.
    const QImage over = layer(picture.size() + QSize(40, 60), QImage::Format(layerFormat));
    QImage expected = picture.copy();
    {
        // The inner scope ends the painter before the two images are compared.
        QPainter painter(&expected);
        painter.drawImage(QPoint(0, 0), over, QRect(offset, picture.size()));
    }
    // Blends into the picture itself, which is why the expected image was copied from it
    // beforehand.
    composite(picture, over, offset);
    QCOMPARE(picture, expected);
}

void FrameProcessingTest::reflectionBeforeAnnotations_data()
{
    QTest::addColumn<int>("rotation");
    QTest::addColumn<bool>("mirrored");
    QTest::addColumn<bool>("flipped");
    QTest::addColumn<double>("scale");
    QTest::addColumn<int>("effect");

    QTest::newRow("mirrored") << 0 << true << false << 1.0 << int(EFFECT_COLOR);
    QTest::newRow("flipped, zoomed") << 0 << false << true << 3.0 << int(EFFECT_COLOR);
    QTest::newRow("turned, mirrored, zoomed mosaic") << 1 << true << false << 2.0 << int(EFFECT_MOSAIC);
    QTest::newRow("half turn, both, negative") << 2 << true << true << 1.0 << int(EFFECT_NEGATIVE);
    QTest::newRow("three turns, flipped, zoomed") << 3 << false << true << 2.0 << int(EFFECT_COLOR);
    QTest::newRow("turned, mirrored, black and white") << 1 << true << false << 1.0 << int(EFFECT_BW);
    QTest::newRow("three turns, both, zoomed black and white") << 3 << true << true << 3.0 << int(EFFECT_BW);
}

// A reflected view is the turned picture reflected, with the annotations drawn over it where they
// were drawn on screen; only the part in view is worked on, so the crop must be reflected too.
// A square picture keeps the frame's size through every turn.
void FrameProcessingTest::reflectionBeforeAnnotations()
{
    QFETCH(int, rotation);
    QFETCH(bool, mirrored);
    QFETCH(bool, flipped);
    QFETCH(double, scale);
    QFETCH(int, effect);

    // Cropped to 117 x 117, so that the reference, which is turned before process() sees it, has
    // the same frame size as the picture turned inside process().
    const QImage picture = noise(QImage::Format_RGB888, 5).copy(0, 0, 117, 117);
    const QImage annotations = layer(picture.size(), QImage::Format_ARGB32_Premultiplied);
    FrameState state;
    state.rotation = rotation;
    state.mirrored = mirrored;
    state.flipped = flipped;
    state.scale = scale;
    // Uneven coordinates off the centre, so a crop taken without reflecting it, or reflected along
    // the wrong axis, picks other pixels.
    state.viewport = scale > 1 ? QPoint(45, 13) : QPoint();
    state.effect = EffectMode(effect);
    state.mask = MASK_CIRCLE;
    state.layer = &annotations;

    // The reference keeps scale, viewport, effect, mask and layer. Turn and reflection alone are
    // taken out, because Qt applies them to the picture below.
    FrameState plain = state;
    plain.rotation = 0;
    plain.mirrored = false;
    plain.flipped = false;
    // The order matters: the turn comes first. A quarter turn takes the top left corner to the top
    // right and mirroring brings it back to the top left; mirroring first and then turning would
    // leave it at the bottom right.
    const QImage shown = picture.transformed(QTransform().rotate(90 * rotation)).mirrored(mirrored, flipped);
    QCOMPARE(process(picture, state), process(shown, plain));
}

// Blanking has to win over the annotations and the effect: a black picture put through the
// negative afterwards would come out white.
void FrameProcessingTest::blankHidesEverything()
{
    const QImage picture = noise(QImage::Format_ARGB32, 3);
    const QImage annotations = layer(picture.size(), QImage::Format_ARGB32_Premultiplied);
    FrameState state;
    state.blank = true;
    state.layer = &annotations;
    state.effect = EFFECT_NEGATIVE;
    // Equality of QImages includes the format, so this also requires a 24-bit result although the
    // picture is 32-bit.
    QImage black(picture.size(), QImage::Format_RGB888);
    black.fill(Qt::black);
    QCOMPARE(process(picture, state), black);

    // Zoomed so far in that no whole pixel is in view: black too, and nothing of it shown.
    FrameState outOfView;
    // For 203 x 117 the scale is 406, which leaves a view of 203 / 406 = 0.5 pixel in width and
    // less in height.
    outOfView.scale = 2.0 * std::max(picture.width(), picture.height());
    outOfView.display = QSize(640, 480);
    // The first pass has blanking off, so the black comes from the empty view alone; the second
    // combines the two. A new Shown per pass keeps the first result from satisfying the second
    // check.
    for (const bool blank : { false, true }) {
        outOfView.blank = blank;
        Shown shown;
        QCOMPARE(process(picture, outOfView, &shown), black);
        QVERIFY(shown.part.isEmpty());
    }
}

void FrameProcessingTest::rotationMatchesQt_data()
{
    addSizesAndFormats();
}

// Compares the three real turns with Qt's. Equality includes size and format, so rotated() must
// swap the sides for odd turns and keep the pixel layout.
void FrameProcessingTest::rotationMatchesQt()
{
    QFETCH(QSize, size);
    QFETCH(int, format);
    // The seed follows from the size, 203 x 117 giving 20417, so both formats of a size start from
    // the same colours.
    const QImage picture = noise(size, QImage::Format(format), quint32(size.width() * 100 + size.height()));
    for (int turns = 1; turns < 4; ++turns) {
        // Fast transformation picks source pixels without blending them, so for multiples of 90
        // degrees every pixel is moved exactly and an exact comparison is possible.
        const QImage expected = picture.transformed(QTransform().rotate(90 * turns), Qt::FastTransformation);
        QVERIFY2(rotated(picture, turns) == expected, qPrintable(QStringLiteral("%1 turns").arg(turns)));
    }
}

void FrameProcessingTest::negativeMatchesQt_data()
{
    addSizesAndFormats();
}

// Works on a picture that shares its pixels with nothing, as the expected image is a deep copy, so
// the effect can write in place.
void FrameProcessingTest::negativeMatchesQt()
{
    QFETCH(QSize, size);
    QFETCH(int, format);
    QImage picture = noise(size, QImage::Format(format), 3);
    QImage expected = picture.copy();
    // InvertRgb leaves alpha alone. Inverting alpha as well would turn the opaque 32-bit pixels
    // transparent, and the comparison would fail.
    expected.invertPixels(QImage::InvertRgb);
    applyEffect(picture, EFFECT_NEGATIVE);
    QCOMPARE(picture, expected);
}

void FrameProcessingTest::mosaicMatchesCellMeans_data()
{
    addSizesAndFormats();
    // A whole cell alone, and widths that end in each of the vector steps' remainders.
    for (const QSize size : { QSize(8, 8), QSize(50, 16), QSize(1001, 601) })
        for (const QImage::Format format : { QImage::Format_RGB888, QImage::Format_ARGB32 })
            QTest::addRow("%dx%d %s", size.width(), size.height(),
                format == QImage::Format_RGB888 ? "24-bit" : "32-bit")
                << size << int(format);
    // The full-size case, added apart from the odd sizes above: with cells of 8 pixels it divides
    // evenly into 240 x 135 and has no cut cells.
    for (const QImage::Format format : { QImage::Format_RGB888, QImage::Format_ARGB32 })
        QTest::addRow("1920x1080 %s", format == QImage::Format_RGB888 ? "24-bit" : "32-bit")
            << QSize(1920, 1080) << int(format);
}

// Each cell, whole or cut by the picture's edge, takes the truncated mean of its red, green and
// blue; 32-bit pixels keep whatever alpha they had, opaque or not. The same in place and from a
// shared picture, which stays as it was.
void FrameProcessingTest::mosaicMatchesCellMeans()
{
    QFETCH(QSize, size);
    QFETCH(int, format);
    QImage picture(size, QImage::Format(format));
    // Bytes per pixel, 3 or 4. It steers the byte offsets below and tells the two formats apart.
    const int bpp = picture.depth() / 8;
    QRandomGenerator random(quint32(size.width() * 7 + size.height()));
    // The second pass sets alpha to 255 in 32-bit pictures, where the first leaves it random. For
    // 24-bit pictures it is one more round of noise, as the generator runs on.
    for (const bool opaque : { false, true }) {
        // Fills whole rows of memory, padding included, so bytes past the last pixel are junk that
        // must not reach a mean. Every fourth byte is the alpha of a 32-bit pixel in memory.
        for (int y = 0; y < size.height(); ++y)
            for (int x = 0; x < picture.bytesPerLine(); ++x)
                picture.scanLine(y)[x] = bpp == 4 && opaque && x % 4 == 3 ? 255 : uchar(random.generate());
        // Red, green and blue offsets in a pixel; the alpha of a 32-bit one is its fourth byte.
        const int channels[3] = { bpp == 3 ? 0 : 2, 1, bpp == 3 ? 2 : 0 };
        // Starting from a copy keeps the alpha bytes of the picture, since the loops below replace
        // the three colours alone.
        QImage expected = picture.copy();
        for (int top = 0; top < size.height(); top += mosaicCell) {
            for (int left = 0; left < size.width(); left += mosaicCell) {
                // Cells at the bottom and right end with the picture. With a cell side of 8, the
                // last cell of 203 x 117 starts at column 200 and row 112 and is 3 wide and 5
                // high, so its mean is over 15 pixels, not 64.
                const int bottom = std::min(size.height(), top + mosaicCell);
                const int right = std::min(size.width(), left + mosaicCell);
                for (const int c : channels) {
                    int sum = 0;
                    for (int y = top; y < bottom; ++y)
                        for (int x = left; x < right; ++x)
                            sum += picture.constScanLine(y)[x * bpp + c];
                    // Integer division truncates: a sum of 100 over 15 pixels gives 6, where
                    // rounding would give 7. A faster way of dividing has to give the same number.
                    const int mean = sum / ((bottom - top) * (right - left));
                    for (int y = top; y < bottom; ++y)
                        for (int x = left; x < right; ++x)
                            expected.scanLine(y)[x * bpp + c] = uchar(mean);
                }
            }
        }
        // A deep copy to hold the picture against at the end, when process() has been given it
        // while this test still holds it.
        const QImage original = picture.copy();
        FrameState state;
        state.effect = EFFECT_MOSAIC;
        const QImage fromShared = process(picture, state);
        // A deep copy again, so applyEffect gets an image of its own and takes the in-place path,
        // while process() above has to write somewhere other than the picture.
        QImage inPlace = picture.copy();
        applyEffect(inPlace, EFFECT_MOSAIC);
        for (int y = 0; y < size.height(); ++y) {
            // Compares the pixel bytes of one row, alpha included. The row padding is random in
            // the input and is no part of the result, so it is left out.
            const auto differs = [&](const QImage& image) {
                return std::memcmp(
                    image.constScanLine(y), expected.constScanLine(y), size_t(size.width()) * bpp);
            };
            QVERIFY2(!differs(inPlace), qPrintable(QStringLiteral("row %1 in place").arg(y)));
            QVERIFY2(!differs(fromShared), qPrintable(QStringLiteral("row %1 from a shared picture").arg(y)));
        }
        QCOMPARE(picture, original);
    }
}

// The three offsets place the picture's left and top edges at different points relative to the
// tiles, so the first tile read in a row can be whole or cut.
void FrameProcessingTest::tiledCompositeMatchesWhole_data()
{
    QTest::addColumn<int>("format");
    QTest::addColumn<QPoint>("offset");
    QTest::newRow("24-bit") << int(QImage::Format_RGB888) << QPoint(0, 0);
    QTest::newRow("24-bit, offset inside a tile") << int(QImage::Format_RGB888) << QPoint(5, 40);
    QTest::newRow("32-bit, offset across tiles") << int(QImage::Format_ARGB32) << QPoint(33, 31);
}

// Paint in scattered spots, straddling tile edges, near and far apart, and at the layer's ragged
// right and bottom: compositing over the painted tiles alone gives what compositing everything does.
void FrameProcessingTest::tiledCompositeMatchesWhole()
{
    QFETCH(int, format);
    QFETCH(QPoint, offset);
    const QImage picture = noise(QImage::Format(format), 13);
    // The layer is 248 x 167. The largest offsets read up to column 33 + 203 = 236 and row 40 +
    // 117 = 157, so the picture stays inside it.
    QImage over(picture.size() + QSize(45, 50), QImage::Format_ARGB32_Premultiplied);
    over.fill(Qt::transparent);
    {
        QPainter painter(&over);
        // Covers columns and rows 30 to 33 and so crosses 32 in both directions: one small spot
        // that needs several tiles marked.
        painter.fillRect(QRect(30, 30, 4, 4), QColor(250, 20, 20, 200));
        // Close enough to be read in one run with the spot before it, over the gap between.
        painter.fillRect(QRect(61, 31, 2, 6), QColor(20, 250, 20, 120));
        painter.fillRect(QRect(over.width() - 3, over.height() - 2, 3, 2), Qt::green);
        painter.setPen(QPen(QColor(0, 0, 255, 90), 3));
        painter.drawLine(QPoint(100, 0), QPoint(140, over.height()));
    }
    // The map is built by hand here because composite is called directly. It has to be updated
    // after the painting, or the new spots would be missing from it.
    LayerTiles tiles;
    tiles.update(over);
    // The reference is the same composite without a map, which compositeMatchesQt in turn holds to
    // QPainter. A difference here therefore points at the choice of tiles and not at the blending.
    QImage whole = picture.copy();
    composite(whole, over, offset);
    QImage tiled = picture.copy();
    composite(tiled, over, offset, &tiles);
    QCOMPARE(tiled, whole);
}

// The map is the canvas's from frame to frame: paint added after it was built, on the layer or
// on a copy that shares its pixels, still shows; a layer cleared again shows nothing.
void FrameProcessingTest::tilesFollowTheLayer()
{
    const QImage picture = noise(QSize(96, 64), QImage::Format_RGB888, 4);
    QImage over(picture.size(), QImage::Format_ARGB32_Premultiplied);
    over.fill(Qt::transparent);
    // Nothing in this test calls update on the map, so process() has to bring it in line with the
    // layer on each call. The state keeps pointers, so layer and map must outlive the calls.
    LayerTiles tiles;
    FrameState state;
    state.layer = &over;
    state.tiles = &tiles;
    // With an empty layer the picture comes back unchanged. The call also leaves a map with
    // nothing painted in it, which the next call must not trust once the layer has changed.
    QCOMPARE(process(picture, state), picture);

    const auto expected = [&picture](const QImage& layer) {
        QImage result = picture.copy();
        QPainter(&result).drawImage(0, 0, layer);
        return result;
    };
    // The temporary painter ends with the statement, so the layer is complete before process()
    // reads it.
    QPainter(&over).fillRect(QRect(70, 40, 5, 5), Qt::red);
    QCOMPARE(process(picture, state), expected(over));

    // Sharing makes the next painter detach the layer, which moves its pixels to new memory while
    // the state still points to the same QImage. The map has to follow the layer through that move
    // as well.
    const QImage backup = over; // as the canvas keeps one while a shape is dragged
    QPainter(&over).fillRect(QRect(2, 2, 3, 3), Qt::blue);
    QCOMPARE(process(picture, state), expected(over));

    over.fill(Qt::transparent);
    QCOMPARE(process(picture, state), picture);
}

void FrameProcessingTest::ownedPictureOfForeignMemory_data()
{
    QTest::addColumn<int>("format");
    QTest::newRow("32-bit RGB, as a film player renders") << int(QImage::Format_RGB32);
    QTest::newRow("24-bit") << int(QImage::Format_RGB888);
}

// A source's frame that wraps its own buffer, 32-bit with junk in the padding byte: the picture
// shows the frame's colours, opaque, and keeps them once the source reuses the buffer.
void FrameProcessingTest::ownedPictureOfForeignMemory()
{
    // The comparison at the end goes through pixel(), which gives straight ARGB for any format, so
    // the picture may have another format than the frame.
    QFETCH(int, format);
    const QImage colours = noise(QSize(37, 9), QImage::Format(format), 8);
    std::vector<uchar> buffer(size_t(colours.sizeInBytes()));
    std::memcpy(buffer.data(), colours.constBits(), buffer.size());
    // Overwrites the unused fourth byte of each pixel with changing values, 39 and then 91 for the
    // first two. If that byte were taken over as alpha, the pixels would come out translucent.
    if (format == QImage::Format_RGB32)
        for (size_t i = 3; i < buffer.size(); i += 4)
            buffer[i] = uchar(i * 13);
    // This constructor wraps the buffer without copying or owning it, so the frame is valid only
    // as long as the buffer lives and its pixels change with it.
    const QImage frame(
        buffer.data(), colours.width(), colours.height(), colours.bytesPerLine(), QImage::Format(format));
    const QImage picture = ownedPicture(frame);
    // Stands for the source reusing its memory. A picture that still pointed into the buffer would
    // now read as black.
    std::fill(buffer.begin(), buffer.end(), uchar(0));
    QCOMPARE(picture.size(), colours.size());
    for (int y = 0; y < colours.height(); ++y)
        for (int x = 0; x < colours.width(); ++x)
            QCOMPARE(picture.pixel(x, y), colours.pixel(x, y) | 0xff000000u);
}

// The taken column is the expected answer. Reuse needs both an unshared spare and the right size;
// the transposed 117 x 203 has just as many pixels and must still be refused.
void FrameProcessingTest::spareMemoryOnlyWhenFree_data()
{
    QTest::addColumn<bool>("held");
    QTest::addColumn<QSize>("spareSize");
    QTest::addColumn<bool>("taken");
    QTest::newRow("free") << false << QSize(203, 117) << true;
    QTest::newRow("held elsewhere, as by a painting") << true << QSize(203, 117) << false;
    QTest::newRow("another size") << false << QSize(117, 203) << false;
}

// The previous frame's memory is written over only when nothing else holds it, and the pictures
// written into it are the same as into memory of their own.
void FrameProcessingTest::spareMemoryOnlyWhenFree()
{
    QFETCH(bool, held);
    QFETCH(QSize, spareSize);
    QFETCH(bool, taken);

    const QImage picture = noise(QImage::Format_RGB888, 4);
    const QImage annotations = layer(picture.size(), QImage::Format_ARGB32_Premultiplied);
    FrameState state;
    state.effect = EFFECT_BW;
    state.layer = &annotations;
    // Made without a spare, as the reference for the same call with one.
    const QImage expected = process(picture, state);
    // Packed rows follow each other without padding, 609 bytes apart, while the rows of the QImage
    // are 612 apart. That is why they are copied one by one.
    std::vector<uchar> packed(size_t(picture.width()) * picture.height() * 3);
    for (int y = 0; y < picture.height(); ++y)
        std::memcpy(packed.data() + size_t(y) * picture.width() * 3, picture.constScanLine(y),
            size_t(picture.width()) * 3);

    // Both ways of filling a spare are tried, unpacking a frame and processing a picture. The
    // spare is moved into the call, so each pass makes a new one.
    for (const bool unpacking : { false, true }) {
        QImage spare(spareSize, QImage::Format_RGB888);
        spare.fill(Qt::cyan);
        // A second handle on the same pixels makes the spare shared; otherwise this is a null
        // image and the spare is the sole owner.
        const QImage holder = held ? spare : QImage();
        // Noted before the move, and through constBits because bits would detach a shared image
        // and give the spare other memory than the holder's.
        const uchar* memory = spare.constBits();
        const QImage result = unpacking
            ? unpack(packed.data(), picture.width(), picture.height(), false, false, std::move(spare))
            : process(picture, state, nullptr, std::move(spare));
        QCOMPARE(result, unpacking ? picture : expected);
        // Same address means the memory was reused. The check works both ways, so a free spare
        // that goes unused fails as well.
        QCOMPARE(result.constBits() == memory, taken);
        // The other holder must still see its own cyan, which shows that nothing was written
        // through the shared memory.
        if (held)
            QCOMPARE(holder.pixel(0, 0), QColor(Qt::cyan).rgb());
    }
}

void FrameProcessingTest::narrowViewLetterboxed_data()
{
    QTest::addColumn<int>("format");
    QTest::addColumn<int>("effect");
    QTest::newRow("24-bit") << int(QImage::Format_RGB888) << int(EFFECT_COLOR);
    QTest::newRow("32-bit") << int(QImage::Format_ARGB32) << int(EFFECT_COLOR);
    QTest::newRow("32-bit negative") << int(QImage::Format_ARGB32) << int(EFFECT_NEGATIVE);
}

// A view moved along at its own size, narrower than the frame, is shown at that size in the
// middle of a black 24-bit frame, whatever the picture's layout.
void FrameProcessingTest::narrowViewLetterboxed()
{
    QFETCH(int, format);
    QFETCH(int, effect);
    // The picture is opaque noise in either format, so painting the 32-bit view onto black below
    // copies its colours unchanged.
    const QImage picture = noise(QImage::Format(format), 9);
    FrameState state;
    state.viewport = QPoint(37, 0);
    state.effect = EffectMode(effect);
    // With the view moved by 37 columns, 203 - 37 = 166 columns of the picture remain in it, at
    // full height.
    QImage view = picture.copy(37, 0, picture.width() - 37, picture.height());
    // The view alone is inverted, before it is placed, because the bars have to stay black under
    // the negative.
    if (effect == EFFECT_NEGATIVE)
        view.invertPixels();
    QImage expected(picture.size(), QImage::Format_RGB888);
    expected.fill(Qt::black);
    // Integer division puts the odd column on the right: (203 - 166) / 2 = 18 black columns on the
    // left and 19 on the right.
    QPainter(&expected).drawImage((picture.width() - view.width()) / 2, 0, view);
    QCOMPARE(process(picture, state), expected);
}

// The alone column says whether process() is expected to return a null image, with the buffer
// holding the sole output.
void FrameProcessingTest::outputInPackedFrameAlone_data()
{
    QTest::addColumn<int>("format");
    QTest::addColumn<int>("rotation");
    QTest::addColumn<bool>("zoomed");
    QTest::addColumn<QSize>("display");
    QTest::addColumn<bool>("onlyHere");
    QTest::addColumn<bool>("flipVertical");
    QTest::addColumn<bool>("alone");
    const int rgb = QImage::Format_RGB888;
    const QSize smaller(90, 60);
    QTest::newRow("turned, shown smaller") << rgb << 1 << false << smaller << true << false << true;
    QTest::newRow("zoomed, shown smaller") << rgb << 0 << true << smaller << true << false << true;
    QTest::newRow("shown larger") << rgb << 0 << false << QSize(400, 300) << true << false << true;
    // From here on each row lacks one condition for making the output in the buffer alone: a
    // display of another size than the output, a known display size, the caller's wish for it, an
    // upright buffer, and a 24-bit picture.
    QTest::newRow("shown at the output's size")
        << rgb << 0 << false << QSize(203, 117) << true << false << false;
    QTest::newRow("display not known") << rgb << 1 << false << QSize() << true << false << false;
    QTest::newRow("output wanted") << rgb << 1 << false << smaller << false << false << false;
    QTest::newRow("buffer upside down") << rgb << 1 << false << smaller << true << true << false;
    QTest::newRow("32-bit picture") << int(QImage::Format_ARGB32) << 2 << false << smaller << true << false
                                    << false;
}

// A frame the screen shows by a view of its own is made in the caller's buffer alone when the
// caller wants it only there, with the same pixels there and on the screen; else it is returned.
void FrameProcessingTest::outputInPackedFrameAlone()
{
    QFETCH(int, format);
    QFETCH(int, rotation);
    QFETCH(bool, zoomed);
    QFETCH(QSize, display);
    QFETCH(bool, onlyHere);
    QFETCH(bool, flipVertical);
    QFETCH(bool, alone);

    const QImage picture = noise(QImage::Format(format), 12);
    const bool odd = rotation % 2 == 1;
    const QImage annotations
        = layer(odd ? picture.size().transposed() : picture.size(), QImage::Format_ARGB32_Premultiplied);
    FrameState state;
    state.rotation = rotation;
    state.layer = &annotations;
    state.effect = EFFECT_BW;
    state.mask = MASK_CIRCLE;
    state.display = display;
    if (zoomed) {
        state.scale = 2;
        state.viewport = QPoint(31, 17);
    }
    Shown expectedShown;
    // The reference run gets no packed frame. Its result is converted because a 32-bit picture may
    // give a 32-bit output, while the buffer is 24-bit.
    const QImage expected = process(picture, state, &expectedShown).convertToFormat(QImage::Format_RGB888);

    const int width = picture.width();
    const int height = picture.height();
    // Prefilled with a marker value, so bytes that process() leaves unwritten show up as
    // differences, black areas included.
    std::vector<uchar> buffer(size_t(width) * height * 3, uchar(0x5a));
    Shown shown;
    // The last three flags are upside down, 32-bit pixels and wanted only here. The buffer is
    // 24-bit in all rows, also for the 32-bit picture.
    const QImage output = process(picture, state, &shown, QImage(),
        PackedFrame { buffer.data(), picture.size(), flipVertical, false, onlyHere });
    QCOMPARE(output.isNull(), alone);
    if (!alone)
        QCOMPARE(output.convertToFormat(QImage::Format_RGB888), expected);
    // In an upside-down buffer, output row 0 is looked for in the last row, 117 - 1 - 0 = 116.
    for (int y = 0; y < height; ++y) {
        const uchar* row = buffer.data() + size_t(flipVertical ? height - 1 - y : y) * width * 3;
        QVERIFY2(std::memcmp(row, expected.constScanLine(y), size_t(width) * 3) == 0,
            qPrintable(QString::number(y)));
    }
    // The on-screen view must not depend on where the output was made, so both its place and its
    // pixels are held to the reference run.
    QCOMPARE(shown.part, expectedShown.part);
    QCOMPARE(shown.picture.convertToFormat(QImage::Format_RGB888),
        expectedShown.picture.convertToFormat(QImage::Format_RGB888));
}

void FrameProcessingTest::packedFrameHoldingThePicture_data()
{
    QTest::addColumn<int>("format");
    QTest::addColumn<bool>("tiled");
    QTest::addColumn<bool>("mirrored");
    QTest::addColumn<int>("effect");
    QTest::addColumn<int>("mask");
    QTest::addColumn<bool>("zoomed");
    QTest::addColumn<bool>("flipVertical");
    QTest::addColumn<QSize>("display");
    const int rgb = QImage::Format_RGB888;
    const int argb = QImage::Format_ARGB32;
    const int colour = EFFECT_COLOR;
    const int none = MASK_NONE;
    // A default QSize is invalid and counts as empty, so such rows also ask for the output to be
    // returned and not left in the buffer alone.
    const QSize unknown;
    // Painted in place in the buffer:
    QTest::newRow("painted") << rgb << true << false << colour << none << false << false << unknown;
    QTest::newRow("painted, no map") << rgb << false << false << colour << none << false << false << unknown;
    QTest::newRow("painted, 32-bit") << argb << true << false << colour << none << false << false << unknown;
    QTest::newRow("painted, shown smaller")
        << rgb << true << false << colour << none << false << false << QSize(90, 60);
    // Written there whole:
    QTest::newRow("black and white") << rgb << true << false << int(EFFECT_BW) << none << false << false
                                     << unknown;
    QTest::newRow("negative, 32-bit")
        << argb << true << false << int(EFFECT_NEGATIVE) << none << false << false << unknown;
    QTest::newRow("mirrored") << rgb << true << true << colour << none << false << false << unknown;
    QTest::newRow("masked") << rgb << true << false << colour << int(MASK_LEFT) << false << false << unknown;
    QTest::newRow("zoomed") << rgb << true << false << colour << none << true << false << unknown;
    QTest::newRow("buffer upside down") << rgb << true << false << colour << none << false << true << unknown;
}

// A buffer that holds the picture itself, as the frame it was unpacked from, ends up with the
// same result as one that does not, whether only the painted pixels are written there or all.
void FrameProcessingTest::packedFrameHoldingThePicture()
{
    QFETCH(int, format);
    QFETCH(bool, tiled);
    QFETCH(bool, mirrored);
    QFETCH(int, effect);
    QFETCH(int, mask);
    QFETCH(bool, zoomed);
    QFETCH(bool, flipVertical);
    QFETCH(QSize, display);

    const QImage picture = noise(QImage::Format(format), 21);
    const QImage annotations = layer(picture.size(), QImage::Format_ARGB32_Premultiplied);
    LayerTiles tiles;
    FrameState state;
    state.mirrored = mirrored;
    state.layer = &annotations;
    // Without a map process() gets a null pointer and has to find the painted pixels from the
    // layer itself.
    state.tiles = tiled ? &tiles : nullptr;
    state.effect = EffectMode(effect);
    state.mask = MaskMode(mask);
    state.display = display;
    if (zoomed) {
        state.scale = 2;
        state.viewport = QPoint(31, 17);
    }
    Shown expectedShown;
    // Computed before the buffer exists. With a map this first call also meets it new, and the
    // call below finds it already filled for the same layer.
    const QImage expected = process(picture, state, &expectedShown);

    const bool argb = format == QImage::Format_ARGB32;
    const int width = picture.width();
    const int height = picture.height();
    const size_t line = size_t(width) * (argb ? 4 : 3);
    std::vector<uchar> buffer(line * height);
    // Puts the picture into the buffer in the row order the packed frame announces. This has to
    // come before the holdsPicture flag is used, since pixels without paint may be left as they
    // are found there.
    for (int y = 0; y < height; ++y)
        std::memcpy(
            buffer.data() + size_t(flipVertical ? height - 1 - y : y) * line, picture.constScanLine(y), line);
    // A known display size doubles as the wish to have the output only in this buffer, which is
    // how the row shown smaller reaches that case.
    PackedFrame packed { buffer.data(), picture.size(), flipVertical, argb, !display.isEmpty() };
    packed.holdsPicture = true;
    Shown shown;
    const QImage output = process(picture, state, &shown, QImage(), packed);
    // A null image is allowed and means the output is in the buffer alone; the buffer is checked
    // below either way.
    if (!output.isNull())
        QCOMPARE(output, expected);
    // The row length is passed because QImage would otherwise assume rows aligned to four bytes,
    // 612 and not the 609 used here.
    const QImage inBuffer(
        buffer.data(), width, height, int(line), argb ? QImage::Format_ARGB32 : QImage::Format_RGB888);
    // mirrored() without arguments swaps top and bottom, which undoes the upside-down row order.
    QCOMPARE(flipVertical ? inBuffer.mirrored() : inBuffer, expected.convertToFormat(inBuffer.format()));
    QCOMPARE(shown.part, expectedShown.part);
    QCOMPARE(shown.picture.convertToFormat(QImage::Format_RGB888),
        expectedShown.picture.convertToFormat(QImage::Format_RGB888));
}

// The rows pair the view of the earlier frame with that of the new one: the same bars, bars that
// were masked over or become so, bars where there were none, and bars of another size. A zoom of 0
// leaves the state's default scale and viewport.
void FrameProcessingTest::barsKeptInTheSpare_data()
{
    QTest::addColumn<int>("rotationBefore");
    QTest::addColumn<int>("maskBefore");
    QTest::addColumn<int>("rotation");
    QTest::addColumn<int>("mask");
    QTest::addColumn<int>("zoomBefore");
    QTest::addColumn<int>("zoom");
    const int none = MASK_NONE;
    QTest::newRow("turned, the same view") << 1 << none << 1 << none << 0 << 0;
    QTest::newRow("turned the other way") << 1 << none << 3 << none << 0 << 0;
    QTest::newRow("masked before") << 1 << int(MASK_CIRCLE) << 1 << none << 0 << 0;
    QTest::newRow("masked now") << 3 << none << 3 << int(MASK_RECTANGLE) << 0 << 0;
    QTest::newRow("turned, no bars before") << 0 << int(MASK_LEFT) << 1 << none << 0 << 0;
    QTest::newRow("turned and zoomed, other bars") << 1 << none << 1 << none << 0 << 2;
    // Scaled up, rows repeat the row above them.
    QTest::newRow("turned and zoomed, the same bars") << 1 << none << 1 << none << 3 << 3;
}

// A letterboxed output made in the output of the frame before, as the canvas hands it over with
// where its view lay, is the output made afresh, in the spare and in the packed frame alike.
void FrameProcessingTest::barsKeptInTheSpare()
{
    QFETCH(int, rotationBefore);
    QFETCH(int, maskBefore);
    QFETCH(int, rotation);
    QFETCH(int, mask);
    QFETCH(int, zoomBefore);
    QFETCH(int, zoom);
    const auto zoomed = [](FrameState& state, int scale) {
        if (scale != 0) {
            state.scale = scale;
            state.viewport = QPoint(11, 23);
        }
    };

    FrameState before;
    before.rotation = rotationBefore;
    before.mask = MaskMode(maskBefore);
    zoomed(before, zoomBefore);
    // The two pictures come from different seeds, so anything left of the first in the reused
    // memory differs from what the second should show.
    const QImage first = noise(QImage::Format_RGB888, 31);
    QImage spare = process(first, before);
    // Where the earlier view lay in its output, found by the same two steps of cropping and
    // fitting. What lies outside it in the spare is bar, and a wrong rectangle would let old
    // picture pixels pass for bars.
    const QRect part = fitted(viewCrop(first.size(), before).size(), first.size());
    FrameState state;
    state.rotation = rotation;
    state.mask = MaskMode(mask);
    zoomed(state, zoom);
    const QImage second = noise(QImage::Format_RGB888, 32);
    const QImage expected = process(second, state);

    const uchar* memory = spare.constBits();
    // Unlike the spare, this buffer has no bars from an earlier frame, just marker bytes, so its
    // bars have to be written in full.
    std::vector<uchar> buffer(size_t(second.width()) * second.height() * 3, uchar(0x5a));
    const QImage output = process(
        second, state, nullptr, std::move(spare), PackedFrame { buffer.data(), second.size() }, part);
    // Makes sure the spare was really used. With new memory the pixel comparison would pass
    // without having tried the kept bars.
    QCOMPARE(output.constBits(), memory);
    QCOMPARE(output, expected);
    QCOMPARE(
        QImage(buffer.data(), second.width(), second.height(), second.width() * 3, QImage::Format_RGB888),
        expected);
}

// Runs the tests under a QCoreApplication, so no display is needed; painting on a QImage works
// without one. The moc include below is needed because the Q_OBJECT class is defined in this
// source file.
QTEST_GUILESS_MAIN(FrameProcessingTest)
#include "tst_frameprocessing.moc"
