#include "canvas/FrameProcessing.h"
#include "canvas/PixelKernels.h"
#include "tests/support/IsaRows.h"

#include <QRandomGenerator>
#include <QTest>

#include <algorithm>
#include <cstring>
#include <numeric>
#include <vector>

using PixelKernels::Isa;

namespace {

// The black-and-white effect as first written: a double sum, truncated.
uchar grey(int red, int green, int blue)
{
    return uchar(int(0.114 * blue + (0.587 * green + 0.2989 * red)));
}

// Byte offsets of red, green, blue in a pixel of either layout.
struct Layout
{
    int bpp;
    int r;
    int g;
    int b;
    void (*kernel)(uchar*, int, Isa);
    void (*copying)(const uchar*, uchar*, int, Isa);
    void (*over)(uchar*, const quint32*, int, Isa);
    void (*overGrey)(const uchar*, uchar*, const quint32*, int, Isa);
    // QPainter rounds x * a / 255 exactly onto 32-bit pixels, by the 8-bit shortcut onto 24-bit.
    bool exactBlend;
};
const Layout rgb888 { 3, 0, 1, 2, &PixelKernels::greyRgb888, &PixelKernels::greyRgb888,
    &PixelKernels::overRgb888, &PixelKernels::overGreyRgb888, false };
const Layout argb32 { 4, 2, 1, 0, &PixelKernels::greyArgb32, &PixelKernels::greyArgb32,
    &PixelKernels::overArgb32, &PixelKernels::overGreyArgb32, true };

// Source-over of a premultiplied pixel as the canvas first did it, channel by channel.
void over(const Layout& layout, uchar* p, quint32 s)
{
    if (s == 0)
        return;
    const uint inverse = 255 - (s >> 24);
    const auto mul = [&](uint x) {
        const uint t = x * inverse;
        return layout.exactBlend ? (t + 0x80 + ((t + 0x80) >> 8)) >> 8 : (t + (t >> 8) + 0x80) >> 8;
    };
    p[layout.r] = uchar(((s >> 16) & 0xff) + mul(p[layout.r]));
    p[layout.g] = uchar(((s >> 8) & 0xff) + mul(p[layout.g]));
    p[layout.b] = uchar((s & 0xff) + mul(p[layout.b]));
}

// A layer row in runs like a painting's: untouched, opaque strokes, antialiased premultiplied
// edges, and arbitrary words, whose channels may exceed their alpha.
std::vector<quint32> layerRow(QRandomGenerator& random, int width)
{
    std::vector<quint32> layer(static_cast<size_t>(width));
    for (int x = 0; x < width;) {
        const int run = std::min(width - x, 1 + int(random.bounded(40)));
        const int kind = int(random.bounded(4));
        for (int i = 0; i < run; ++i, ++x) {
            const quint32 v = random.generate();
            const uint alpha = kind == 1 ? 255 : v >> 24;
            const auto channel = [&](int shift) { return ((v >> shift) & 0xff) * alpha / 255; };
            layer[size_t(x)] = kind == 0 ? 0
                : kind == 3              ? v
                                         : alpha << 24 | channel(16) << 16 | channel(8) << 8 | channel(0);
        }
    }
    return layer;
}

} // namespace

class PixelKernelsTest : public QObject
{
    Q_OBJECT

private slots:
    void everyColour_data() { addIsaRows(); }
    void everyColour();
    void rowEndsAndNeighbours_data() { addIsaRows(); }
    void rowEndsAndNeighbours();
    void effectOverPictures_data();
    void overRows_data() { addIsaRows(); }
    void overRows();
    void overThenGreyRows_data() { addIsaRows(); }
    void overThenGreyRows();
    void exactQuotients_data() { addIsaRows(); }
    void exactQuotients();
    void effectOverPictures();
    void streamingCopyEndsAndAlignments();
};

// All 16.7 million colours, in rows whose width leaves every kind of tail, in both layouts.
void PixelKernelsTest::everyColour()
{
    QFETCH(Isa, isa);
    const int width = 4099;
    for (const Layout& layout : { rgb888, argb32 }) {
        std::vector<uchar> row(size_t(width) * layout.bpp);
        for (int first = 0; first < (1 << 24); first += width) {
            const int count = std::min(width, (1 << 24) - first);
            for (int i = 0; i < count; ++i) {
                const int colour = first + i;
                uchar* p = row.data() + i * layout.bpp;
                p[layout.r] = uchar(colour >> 16);
                p[layout.g] = uchar(colour >> 8);
                p[layout.b] = uchar(colour);
                if (layout.bpp == 4)
                    p[3] = uchar(colour * 7);
            }
            layout.kernel(row.data(), count, isa);
            for (int i = 0; i < count; ++i) {
                const int colour = first + i;
                const uchar expected = grey(colour >> 16, (colour >> 8) & 0xff, colour & 0xff);
                const uchar* p = row.data() + i * layout.bpp;
                if (p[0] != expected || p[1] != expected || p[2] != expected
                    || (layout.bpp == 4 && p[3] != uchar(colour * 7)))
                    QFAIL(qPrintable(QStringLiteral("%1-byte colour %2: %3 %4 %5, expected %6")
                                         .arg(layout.bpp)
                                         .arg(colour, 6, 16, QLatin1Char('0'))
                                         .arg(p[0])
                                         .arg(p[1])
                                         .arg(p[2])
                                         .arg(expected)));
            }
        }
    }
}

// Every width up to a few vector steps, in place and from one row into another: the pixels
// turn grey (32-bit ones keep their alpha), the bytes around the row (the next row's, in a
// picture) stay as they were, and a row read from is left alone.
void PixelKernelsTest::rowEndsAndNeighbours()
{
    QFETCH(Isa, isa);
    QRandomGenerator random(5);
    const int guard = 40;
    for (const Layout& layout : { rgb888, argb32 }) {
        for (const bool inPlace : { true, false }) {
            for (int width = 0; width <= 41; ++width) {
                std::vector<uchar> bytes(size_t(width) * layout.bpp + 2 * guard);
                for (uchar& b : bytes)
                    b = uchar(random.generate());
                std::vector<uchar> target(bytes.size());
                for (uchar& b : target)
                    b = uchar(random.generate());
                const std::vector<uchar> source = bytes;
                std::vector<uchar> expected = inPlace ? bytes : target;
                for (int x = 0; x < width; ++x) {
                    const uchar* s = source.data() + guard + x * layout.bpp;
                    uchar* p = expected.data() + guard + x * layout.bpp;
                    p[0] = p[1] = p[2] = grey(s[layout.r], s[layout.g], s[layout.b]);
                    if (layout.bpp == 4)
                        p[3] = s[3];
                }
                if (inPlace) {
                    layout.kernel(bytes.data() + guard, width, isa);
                } else {
                    layout.copying(bytes.data() + guard, target.data() + guard, width, isa);
                    QVERIFY(bytes == source);
                }
                QVERIFY2((inPlace ? bytes : target) == expected,
                    qPrintable(QStringLiteral("%1-byte row of %2, %3")
                                   .arg(layout.bpp)
                                   .arg(width)
                                   .arg(inPlace ? "in place" : "into another")));
            }
        }
    }
}

void PixelKernelsTest::effectOverPictures_data()
{
    QTest::addColumn<int>("format");
    QTest::addColumn<QSize>("size");
    QTest::newRow("24-bit 1x1") << int(QImage::Format_RGB888) << QSize(1, 1);
    QTest::newRow("24-bit odd") << int(QImage::Format_RGB888) << QSize(203, 117);
    QTest::newRow("24-bit 720p") << int(QImage::Format_RGB888) << QSize(1280, 720);
    QTest::newRow("32-bit odd") << int(QImage::Format_ARGB32) << QSize(77, 31);
    QTest::newRow("32-bit narrow") << int(QImage::Format_ARGB32) << QSize(3, 50);
}

// Through the effect stage, over pictures whose rows are padded to 32 bits: random colours
// with runs of black and white, whose sums divide exactly.
void PixelKernelsTest::effectOverPictures()
{
    QFETCH(int, format);
    QFETCH(QSize, size);
    QImage picture(size, QImage::Format(format));
    QRandomGenerator random(quint32(size.width() * 31 + size.height()));
    for (int y = 0; y < size.height(); ++y) {
        for (int x = 0; x < size.width(); ++x) {
            const quint32 v = random.generate();
            const QRgb colour = (v & 3) == 0 ? qRgb(255, 255, 255) : (v & 3) == 1 ? qRgb(0, 0, 0) : v >> 8;
            picture.setPixel(x, y, colour | 0xff000000u);
        }
    }
    QImage expected = picture.copy();
    for (int y = 0; y < size.height(); ++y) {
        for (int x = 0; x < size.width(); ++x) {
            const QRgb c = expected.pixel(x, y);
            const int g = grey(qRed(c), qGreen(c), qBlue(c));
            expected.setPixel(x, y, qRgb(g, g, g));
        }
    }
    FrameProcessing::applyEffect(picture, FrameProcessing::EFFECT_BW);
    QCOMPARE(picture, expected);
}

// Source-over onto rows of every width up to a few vector steps and of a full frame's: the
// blend matches the first per-channel formula bit for bit and leaves the bytes around the row.
void PixelKernelsTest::overRows()
{
    QFETCH(Isa, isa);
    QRandomGenerator random(11);
    const int guard = 40;
    std::vector<int> widths(72);
    std::iota(widths.begin(), widths.end(), 0);
    widths.push_back(1920);
    for (const Layout& layout : { rgb888, argb32 }) {
        for (int width : widths) {
            for (int round = 0; round < 8; ++round) {
                std::vector<uchar> bytes(size_t(width) * layout.bpp + 2 * guard);
                for (uchar& b : bytes)
                    b = uchar(random.generate());
                const std::vector<quint32> layer = layerRow(random, width);
                std::vector<uchar> expected = bytes;
                for (int x = 0; x < width; ++x)
                    over(layout, expected.data() + guard + x * layout.bpp, layer[size_t(x)]);
                layout.over(bytes.data() + guard, layer.data(), width, isa);
                if (bytes != expected) {
                    size_t i = 0;
                    while (bytes[i] == expected[i])
                        ++i;
                    const int x = int(i) - guard;
                    QFAIL(qPrintable(QStringLiteral("%1-byte row of %2, round %3: byte %4 differs")
                                         .arg(layout.bpp)
                                         .arg(width)
                                         .arg(round)
                                         .arg(x)));
                }
            }
        }
    }
}

// The blend and the grey in one pass, from one row into another, against the two first formulas
// in turn, over rows of every width up to a few vector steps and of a full frame's, some in
// black and white runs whose sums divide exactly: the bytes around the row and the row read stay.
void PixelKernelsTest::overThenGreyRows()
{
    QFETCH(Isa, isa);
    QRandomGenerator random(13);
    const int guard = 40;
    std::vector<int> widths(72);
    std::iota(widths.begin(), widths.end(), 0);
    widths.push_back(1920);
    for (const Layout& layout : { rgb888, argb32 }) {
        for (int width : widths) {
            for (int round = 0; round < 8; ++round) {
                std::vector<uchar> bytes(size_t(width) * layout.bpp + 2 * guard);
                for (size_t i = 0; i < bytes.size(); ++i)
                    bytes[i] = round % 4 == 0 ? uchar(i / 24 % 2 ? 255 : 0) : uchar(random.generate());
                std::vector<uchar> target(bytes.size());
                for (uchar& b : target)
                    b = uchar(random.generate());
                const std::vector<uchar> source = bytes;
                const std::vector<quint32> layer = layerRow(random, width);
                std::vector<uchar> expected = target;
                for (int x = 0; x < width; ++x) {
                    uchar pixel[4];
                    std::memcpy(pixel, source.data() + guard + x * layout.bpp, size_t(layout.bpp));
                    over(layout, pixel, layer[size_t(x)]);
                    uchar* p = expected.data() + guard + x * layout.bpp;
                    p[0] = p[1] = p[2] = grey(pixel[layout.r], pixel[layout.g], pixel[layout.b]);
                    if (layout.bpp == 4)
                        p[3] = pixel[3];
                }
                layout.overGrey(bytes.data() + guard, target.data() + guard, layer.data(), width, isa);
                QVERIFY(bytes == source);
                QVERIFY2(target == expected,
                    qPrintable(
                        QStringLiteral("%1-byte row of %2, round %3").arg(layout.bpp).arg(width).arg(round)));
            }
        }
    }
}

// The colours whose weighted sum divides exactly, where the double formula alone decides, packed
// side by side so that several share each vector step, in every lane: greyed alone, and laid as an
// opaque layer (in runs, between transparent ones) over other such colours.
void PixelKernelsTest::exactQuotients()
{
    QFETCH(Isa, isa);
    std::vector<quint32> colours;
    for (quint32 red = 0; red < 256; ++red)
        for (quint32 green = 0; green < 256; ++green)
            for (quint32 blue = 0; blue < 256; ++blue)
                if ((2989 * red + 5870 * green + 1140 * blue) % 10000 == 0)
                    colours.push_back(red << 16 | green << 8 | blue);
    QCOMPARE(colours.size(), size_t(1704));
    const int width = int(colours.size());
    std::vector<quint32> layer(colours.size());
    for (size_t x = 0; x < layer.size(); ++x)
        layer[x] = x / 13 % 2 ? 0xff000000u | colours[(x * 7 + 5) % colours.size()] : 0;
    for (const Layout& layout : { rgb888, argb32 }) {
        std::vector<uchar> row(colours.size() * size_t(layout.bpp));
        for (size_t x = 0; x < colours.size(); ++x) {
            uchar* p = row.data() + x * size_t(layout.bpp);
            p[layout.r] = uchar(colours[x] >> 16);
            p[layout.g] = uchar(colours[x] >> 8);
            p[layout.b] = uchar(colours[x]);
            if (layout.bpp == 4)
                p[3] = uchar(x);
        }
        std::vector<uchar> greyed = row;
        std::vector<uchar> overGreyed(row.size());
        std::vector<uchar> expectedGrey = row;
        std::vector<uchar> expectedOverGrey = row;
        for (int x = 0; x < width; ++x) {
            uchar* p = expectedGrey.data() + x * layout.bpp;
            p[0] = p[1] = p[2] = grey(p[layout.r], p[layout.g], p[layout.b]);
            uchar* q = expectedOverGrey.data() + x * layout.bpp;
            over(layout, q, layer[size_t(x)]);
            q[0] = q[1] = q[2] = grey(q[layout.r], q[layout.g], q[layout.b]);
        }
        layout.kernel(greyed.data(), width, isa);
        layout.overGrey(row.data(), overGreyed.data(), layer.data(), width, isa);
        QVERIFY2(greyed == expectedGrey, qPrintable(QStringLiteral("%1-byte grey").arg(layout.bpp)));
        QVERIFY2(overGreyed == expectedOverGrey,
            qPrintable(QStringLiteral("%1-byte blend and grey").arg(layout.bpp)));
    }
}

// Every placement of the destination against the 16-byte words the streaming stores write, with
// lengths that leave no word, part of one, and a head and tail around many; nothing outside the
// copy is written.
void PixelKernelsTest::streamingCopyEndsAndAlignments()
{
    QRandomGenerator random(7);
    std::vector<uchar> from(6000);
    for (uchar& byte : from)
        byte = uchar(random.generate());
    for (size_t bytes : { 0, 1, 15, 16, 17, 31, 33, 5763 }) {
        for (size_t offset = 0; offset < 16; ++offset) {
            alignas(16) uchar to[6064];
            std::memset(to, 0xa5, sizeof to);
            PixelKernels::streamingCopy(to + 16 + offset, from.data() + offset, bytes);
            PixelKernels::finishStreaming();
            const uchar* first = to + 16 + offset;
            const bool copied = std::memcmp(first, from.data() + offset, bytes) == 0;
            const bool before
                = std::all_of(static_cast<const uchar*>(to), first, [](uchar byte) { return byte == 0xa5; });
            const bool after = std::all_of(first + bytes, static_cast<const uchar*>(to) + sizeof to,
                [](uchar byte) { return byte == 0xa5; });
            QVERIFY2(copied && before && after,
                qPrintable(QStringLiteral("%1 bytes at offset %2").arg(bytes).arg(offset)));
        }
    }
}

QTEST_GUILESS_MAIN(PixelKernelsTest)
#include "tst_pixelkernels.moc"
