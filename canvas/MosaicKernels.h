#pragma once

#include "canvas/PixelKernels.h"

#include <QtGlobal>

// The mosaic effect over one band of a picture, in the instruction set chosen at run time as in
// PixelKernels (every variant gives the same bytes as the scalar one). The band is a row of square
// cells from its left end: each cell, cut short by the band's right end and its last row, gets the
// truncated mean of its pixels' red, green and blue; ARGB32 pixels keep their own alpha. No state,
// so any thread may call them; the caller owns the rows.
namespace MosaicKernels {

// Side of the cells.
constexpr int cell = 8;

// `rows` (at most a cell's side) rows of `width` pixels, read from `from` and written to `to`,
// their rows `fromStride` and `toStride` bytes apart. `to` is `from` itself, stride and all, or
// rows that do not overlap it.
struct Band
{
    const uchar* from;
    qsizetype fromStride;
    uchar* to;
    qsizetype toStride;
    int rows;
    int width;
};

// RGB888 rows, or ARGB32 rows as stored in memory on a little-endian machine.
void rgb888(const Band& band, PixelKernels::Isa isa = PixelKernels::bestIsa());
void argb32(const Band& band, PixelKernels::Isa isa = PixelKernels::bestIsa());

} // namespace MosaicKernels
