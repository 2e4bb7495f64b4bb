#pragma once

#include <QtGlobal>

// The canvas's per-pixel inner loops over one row, in the instruction set chosen at run time
// (AVX2 where the processor has it, else SSE2, the x86-64 baseline). Every variant gives the
// same bytes as the scalar one. Rows are packed pixels of the caller's, changed in place; no
// state, so any thread may call them.
namespace PixelKernels {

enum class Isa { Scalar, Sse2, Avx2 };

// The best the processor runs; the variants it cannot run fall back to it.
Isa bestIsa();
bool supports(Isa isa);
// The set asked for where the processor runs it, else the best it runs.
Isa usable(Isa isa);

// The grey of the black-and-white effect, trunc(0.114 B + (0.587 G + 0.2989 R)) in double
// precision as the effect was first defined.
uchar referenceGrey(uint red, uint green, uint blue);

// Each pixel's red, green and blue set to its grey. RGB888 rows, or ARGB32 rows as stored in
// memory on a little-endian machine (blue first), whose alpha stays.
void greyRgb888(uchar* row, int width, Isa isa = bestIsa());
void greyArgb32(uchar* row, int width, Isa isa = bestIsa());
// The same from one row into another of the same layout (which may not overlap it unless it is
// the same row), so that a picture shared with another is never copied first.
void greyRgb888(const uchar* from, uchar* to, int width, Isa isa = bestIsa());
void greyArgb32(const uchar* from, uchar* to, int width, Isa isa = bestIsa());

// Source-over of `width` premultiplied ARGB32 layer pixels onto an opaque row, with x * a / 255
// rounded as Qt's raster engine rounds it for the row's format: exactly onto ARGB32 rows (whose
// alpha stays), by the 8-bit shortcut onto RGB888 rows.
void overRgb888(uchar* row, const quint32* layer, int width, Isa isa = bestIsa());
void overArgb32(uchar* row, const quint32* layer, int width, Isa isa = bestIsa());

// The source-over above and then the grey, from one row into another (which may not overlap it
// unless it is the same row): the same bytes as the two in turn, in one pass.
void overGreyRgb888(const uchar* from, uchar* to, const quint32* layer, int width, Isa isa = bestIsa());
void overGreyArgb32(const uchar* from, uchar* to, const quint32* layer, int width, Isa isa = bestIsa());

// A copy whose stores go around the cache: for a picture written for others to read later,
// whose lines then need not be read in before they are written, nor push out of the cache what
// the writer is working on. Its stores are ordered before later ones only by finishStreaming(),
// which the writer calls once before it hands the picture on (a fence after each row would wait
// for each row to reach memory).
void streamingCopy(uchar* to, const uchar* from, size_t bytes);
void finishStreaming();

} // namespace PixelKernels
