#include "canvas/MosaicKernels.h"
#include "tests/support/IsaRows.h"

#include <QRandomGenerator>
#include <QTest>

#include <algorithm>
#include <numeric>
#include <vector>

using PixelKernels::Isa;

namespace {

// What the pixels hold: any bytes; opaque colours; opaque but for a few pixels one short of it,
// which must keep their own alpha; and white, whose sums are the largest a cell has.
enum class Content { Any, Opaque, NearlyOpaque, White };
const char* const contentNames[] = { "any bytes", "opaque", "nearly opaque", "white" };

// A band's rows in a buffer of their own, each followed by padding that nothing may write.
struct Rows
{
    int bpp;
    int rows;
    int width;
    qsizetype stride;
    std::vector<uchar> bytes;

    uchar* row(int y) { return bytes.data() + y * stride; }
    const uchar* row(int y) const { return bytes.data() + y * stride; }
};

Rows rowsOf(QRandomGenerator& random, Content content, int bpp, int rows, int width, int padding)
{
    Rows band { bpp, rows, width, qsizetype(width) * bpp + padding, {} };
    band.bytes.resize(size_t(band.stride) * rows);
    for (uchar& b : band.bytes)
        b = content == Content::White ? 255 : uchar(random.generate());
    if (bpp == 4 && (content == Content::Opaque || content == Content::NearlyOpaque)) {
        for (int y = 0; y < rows; ++y)
            for (int x = 0; x < width; ++x)
                band.row(y)[x * 4 + 3]
                    = content == Content::NearlyOpaque && random.bounded(23) == 0 ? 254 : 255;
    }
    return band;
}

// The mosaic of `from` written into `to` as first defined, cell by cell: the truncated mean of
// each channel over the cell's pixels, the alpha (the fourth byte) of each pixel its own.
void referenceMosaic(const Rows& from, Rows& to)
{
    for (int left = 0; left < from.width; left += MosaicKernels::cell) {
        const int right = std::min(from.width, left + MosaicKernels::cell);
        for (int c = 0; c < 3; ++c) {
            int sum = 0;
            for (int y = 0; y < from.rows; ++y)
                for (int x = left; x < right; ++x)
                    sum += from.row(y)[x * from.bpp + c];
            const int mean = sum / (from.rows * (right - left));
            for (int y = 0; y < from.rows; ++y)
                for (int x = left; x < right; ++x)
                    to.row(y)[x * to.bpp + c] = uchar(mean);
        }
        if (from.bpp == 4)
            for (int y = 0; y < from.rows; ++y)
                for (int x = left; x < right; ++x)
                    to.row(y)[x * 4 + 3] = from.row(y)[x * 4 + 3];
    }
}

} // namespace

class MosaicKernelsTest : public QObject
{
    Q_OBJECT

private slots:
    void bandsMatchCellMeans_data() { addIsaRows(); }
    void bandsMatchCellMeans();
};

// Bands of every width up to a few vector steps and of full frames, of every height up to a cell,
// in place and from one buffer into another: each cell, whole or cut short, takes the mean of its
// pixels, 32-bit pixels keep their alpha, the padding after each row stays, and rows read from
// another buffer are left alone.
void MosaicKernelsTest::bandsMatchCellMeans()
{
    QFETCH(Isa, isa);
    QRandomGenerator random(17);
    std::vector<int> widths(73);
    std::iota(widths.begin(), widths.end(), 0);
    widths.insert(widths.end(), { 1001, 1920 });
    for (const int bpp : { 3, 4 }) {
        for (const Content content :
            { Content::Any, Content::Opaque, Content::NearlyOpaque, Content::White }) {
            for (const bool inPlace : { true, false }) {
                for (const int width : widths) {
                    for (int rows = 1; rows <= MosaicKernels::cell; ++rows) {
                        const Rows from = rowsOf(random, content, bpp, rows, width, 13);
                        Rows to = inPlace ? from : rowsOf(random, Content::Any, bpp, rows, width, 40);
                        Rows expected = to;
                        referenceMosaic(from, expected);
                        const MosaicKernels::Band band { inPlace ? to.row(0) : from.row(0),
                            inPlace ? to.stride : from.stride, to.row(0), to.stride, rows, width };
                        if (bpp == 3)
                            MosaicKernels::rgb888(band, isa);
                        else
                            MosaicKernels::argb32(band, isa);
                        const QString what = QStringLiteral("%1-byte band of %2 x %3, %4, %5")
                                                 .arg(bpp)
                                                 .arg(width)
                                                 .arg(rows)
                                                 .arg(contentNames[int(content)])
                                                 .arg(inPlace ? "in place" : "into another");
                        QVERIFY2(to.bytes == expected.bytes, qPrintable(what));
                    }
                }
            }
        }
    }
}

QTEST_GUILESS_MAIN(MosaicKernelsTest)
#include "tst_mosaickernels.moc"
