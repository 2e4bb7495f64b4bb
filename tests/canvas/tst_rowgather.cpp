#include "canvas/RowGather.h"

#include <QTest>

#include <algorithm>
#include <vector>

using PixelKernels::Isa;

Q_DECLARE_METATYPE(PixelKernels::Isa)
Q_DECLARE_METATYPE(std::vector<qsizetype>)

namespace {

// Byte offsets of output pixels 0..count-1 read along a row of `width` pixels: from `first`,
// stepping `step` picture pixels per output pixel (negative when reflected), as the scale picks them.
std::vector<qsizetype> along(int count, double first, double step)
{
    std::vector<qsizetype> offsets;
    for (int x = 0; x < count; ++x)
        offsets.push_back(qsizetype(first + step * x) * 3);
    return offsets;
}

} // namespace

class RowGatherTest : public QObject
{
    Q_OBJECT

private slots:
    void samePixelsAsOneByOne_data();
    void samePixelsAsOneByOne();
};

void RowGatherTest::samePixelsAsOneByOne_data()
{
    QTest::addColumn<Isa>("isa");
    QTest::addColumn<std::vector<qsizetype>>("offsets");
    QTest::addColumn<int>("from");
    QTest::addColumn<int>("to");

    // A picture row of 64 pixels; reads reach its first and last bytes.
    const struct
    {
        const char* name;
        std::vector<qsizetype> offsets;
    } patterns[] = {
        { "in order", along(64, 0, 1) },
        { "reflected", along(64, 63, -1) },
        { "scaled up 2", along(128, 0, 0.5) },
        { "scaled up 3, reflected", along(190, 63.9, -1.0 / 3) },
        { "scaled up 1.7", along(108, 0, 1 / 1.7) },
        { "scaled down 1.5", along(42, 0, 1.5) },
        { "scaled down 4", along(16, 0, 4) },
        { "down a column", { 0, 192 * 5, 192 * 3, 192, 192 * 2, 192 * 9, 192 * 7, 192 * 4 } },
        { "mixed", { 189, 186, 183, 180, 177, 0, 3, 6, 9, 12, 3, 3, 3, 3, 3, 150, 0, 189, 60, 63, 66 } },
    };
    for (const Isa isa : { Isa::Scalar, Isa::Avx2 }) {
        if (!PixelKernels::supports(isa))
            continue;
        for (const auto& pattern : patterns) {
            const int count = int(pattern.offsets.size());
            for (const auto& [from, to] : { std::pair(0, count), std::pair(1, count - 1), std::pair(3, 14),
                     std::pair(5, 11), std::pair(0, 6), std::pair(2, 3), std::pair(4, 4) }) {
                if (to > count)
                    continue;
                QTest::addRow("%s, %s, %d-%d", isa == Isa::Scalar ? "scalar" : "AVX2", pattern.name, from, to)
                    << isa << pattern.offsets << from << to;
            }
        }
    }
}

// Whatever the offsets and the range, each pixel is the one at its offset, nothing outside the
// range's pixels is written, and nothing outside the picture is read (the picture's memory ends
// where its last pixel does, for the address sanitizer to see).
void RowGatherTest::samePixelsAsOneByOne()
{
    QFETCH(Isa, isa);
    QFETCH(std::vector<qsizetype>, offsets);
    QFETCH(int, from);
    QFETCH(int, to);

    std::vector<uchar> picture(192 * 10);
    for (size_t i = 0; i < picture.size(); ++i)
        picture[i] = uchar(i * 37 + i / 251);
    const RowGather gatherer(offsets, isa);
    constexpr int guard = 24;
    std::vector<uchar> out(size_t(offsets.size()) * 3 + 2 * guard, 0xa5);
    const uchar* begin = picture.data();
    const uchar* end = picture.data() + picture.size();
    qsizetype highest = 0;
    for (qsizetype offset : offsets)
        highest = std::max(highest, offset);
    // The row at the memory's start, and the one whose furthest pixel ends where the memory does.
    for (const uchar* row : { begin, end - highest - 3 }) {
        std::fill(out.begin(), out.end(), uchar(0xa5));
        gatherer.gather(row, out.data() + guard, from, to, begin, end);
        for (int x = from; x < to; ++x)
            for (int c = 0; c < 3; ++c)
                QCOMPARE(out[size_t(guard + (x - from) * 3 + c)], row[offsets[size_t(x)] + c]);
        for (size_t i = size_t(guard + (to - from) * 3); i < out.size(); ++i)
            QCOMPARE(out[i], uchar(0xa5));
        for (int i = 0; i < guard; ++i)
            QCOMPARE(out[size_t(i)], uchar(0xa5));
    }
}

QTEST_GUILESS_MAIN(RowGatherTest)
#include "tst_rowgather.moc"
