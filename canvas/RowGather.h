#pragma once

#include "canvas/PixelKernels.h"

#include <QtGlobal>

#include <array>
#include <vector>

// Moves 24-bit pixels from fixed byte offsets of a row into a packed row, for many rows in turn:
// a view's columns through its scale and reflection, the same in every row. Where five
// neighbouring output pixels come from within sixteen bytes of the row, as when the view is
// scaled up or reflected, they are moved with one load and one byte shuffle (AVX2 machines,
// which all have the shuffle); elsewhere pixel by pixel. Keeps no state beyond its plan, so any
// thread may use a plan that is not being changed.
class RowGather
{
public:
    // Output pixel x comes from byte offsets[x] of a row; offsets may be negative.
    RowGather(std::vector<qsizetype> offsets, PixelKernels::Isa isa = PixelKernels::bestIsa());

    // Output pixels [from, to) of the row at `row` into `out`, pixel `from` first; nothing outside
    // the picture's memory [begin, end) is read, nor anything written outside out's pixels.
    void gather(const uchar* row, uchar* out, int from, int to, const uchar* begin, const uchar* end) const;

private:
    static constexpr int group = 5;

    std::vector<qsizetype> pixelOffsets;
    qsizetype furthest = 0;
    // Per group of five output pixels from a multiple of five: where its sixteen bytes are read
    // from, the shuffle that picks its fifteen, and the first group from it on whose pixels lie
    // too far apart for one (itself when they do).
    std::vector<qsizetype> groupStarts;
    std::vector<std::array<uchar, 16>> shuffles;
    std::vector<int> shuffledUntil;
    // The smallest and largest offset a group reads at, for the bounds of a row.
    qsizetype lowest = 0;
    qsizetype highest = 0;
};
