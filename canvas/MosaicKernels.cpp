#include "canvas/MosaicKernels.h"

#include <algorithm>
#include <cstring>
#include <immintrin.h>

namespace MosaicKernels {
namespace {

using PixelKernels::Isa;

// A cell of 255s sums to 16320: every sum below fits a 16-bit lane, and a whole cell's mean is
// its sum shifted.
static_assert(cell == 8, "the vector steps work on eight rows and eight-pixel cells");
constexpr int wholeCellShift = 6;

inline const uchar* source(const Band& band, int y, int offset)
{
    return band.from + y * band.fromStride + offset;
}

inline uchar* target(const Band& band, int y, int offset)
{
    return band.to + y * band.toStride + offset;
}

// The cells from pixel x (on the grid) to the band's end, whole or not, one pixel at a time; a
// cell is read whole before it is written, for a band worked on in place.
template<int bpp> void scalarCells(const Band& band, int x)
{
    for (; x < band.width; x += cell) {
        const int columns = std::min(cell, band.width - x);
        uint sums[3] = {};
        for (int y = 0; y < band.rows; ++y) {
            const uchar* p = source(band, y, x * bpp);
            for (int i = 0; i < columns; ++i, p += bpp)
                for (int c = 0; c < 3; ++c)
                    sums[c] += p[c];
        }
        const uint count = uint(columns * band.rows);
        const uchar mean[3] = { uchar(sums[0] / count), uchar(sums[1] / count), uchar(sums[2] / count) };
        for (int y = 0; y < band.rows; ++y) {
            uchar* q = target(band, y, x * bpp);
            const uchar* p = source(band, y, x * bpp);
            for (int i = 0; i < columns; ++i, p += bpp, q += bpp) {
                std::memcpy(q, mean, 3);
                if constexpr (bpp == 4)
                    q[3] = p[3];
            }
        }
    }
}

// The vector steps below take whole bands of eight rows. They sum each column of bytes down the
// band first, in 16-bit lanes, and fold the column sums of a cell into its three channel sums once.

inline __m128i load(const uchar* p)
{
    return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
}

inline void store(uchar* p, __m128i v)
{
    _mm_storeu_si128(reinterpret_cast<__m128i*>(p), v);
}

// Column sums of sixteen bytes from `offset`: bytes 0 to 7 and 8 to 15.
struct ColumnSums
{
    __m128i low;
    __m128i high;
};

inline ColumnSums columnSums(const Band& band, int offset)
{
    const __m128i zero = _mm_setzero_si128();
    ColumnSums sums { zero, zero };
#pragma GCC unroll 8
    for (int y = 0; y < cell; ++y) {
        const __m128i v = load(source(band, y, offset));
        sums.low = _mm_add_epi16(sums.low, _mm_unpacklo_epi8(v, zero));
        sums.high = _mm_add_epi16(sums.high, _mm_unpackhi_epi8(v, zero));
    }
    return sums;
}

// The channel sums (lanes 0 to 2) of an RGB888 cell from its 24 column sums in order, eight in
// each of a, b and c. The sums of one channel lie 3, 6 and 12 lanes apart: folded by 12, by 6,
// then by 3.
inline __m128i rgbCellSums(__m128i a, __m128i b, __m128i c)
{
    const __m128i by12
        = _mm_add_epi16(a, _mm_castpd_si128(_mm_shuffle_pd(_mm_castsi128_pd(b), _mm_castsi128_pd(c), 1)));
    const __m128i by12Rest = _mm_add_epi16(b, _mm_srli_si128(c, 8));
    const __m128i by6
        = _mm_add_epi16(by12, _mm_or_si128(_mm_srli_si128(by12, 12), _mm_slli_si128(by12Rest, 4)));
    return _mm_add_epi16(by6, _mm_srli_si128(by6, 6));
}

// Sixteen bytes of a cell's colour repeated, from the cell's channel sums.
inline __m128i rgbPattern(__m128i sums)
{
    const __m128i mean = _mm_srli_epi16(_mm_and_si128(sums, _mm_set_epi32(0, 0, 0xffff, -1)), wholeCellShift);
    __m128i pattern = _mm_packus_epi16(mean, _mm_setzero_si128());
    pattern = _mm_or_si128(pattern, _mm_slli_si128(pattern, 3));
    pattern = _mm_or_si128(pattern, _mm_slli_si128(pattern, 6));
    return _mm_or_si128(pattern, _mm_slli_si128(pattern, 12));
}

// Two cells, 48 bytes, at a time.
int sse2Rgb888(const Band band, int x)
{
    for (; x + 2 * cell <= band.width; x += 2 * cell) {
        const int offset = x * 3;
        const ColumnSums s0 = columnSums(band, offset);
        const ColumnSums s1 = columnSums(band, offset + 16);
        const ColumnSums s2 = columnSums(band, offset + 32);
        const __m128i first = rgbPattern(rgbCellSums(s0.low, s0.high, s1.low));
        const __m128i second = rgbPattern(rgbCellSums(s1.high, s2.low, s2.high));
        // The first cell's last eight bytes start on green, the second's last sixteen on blue.
        const __m128i middle = _mm_unpacklo_epi64(_mm_srli_si128(first, 1), second);
        const __m128i last = _mm_or_si128(_mm_srli_si128(second, 2), _mm_slli_si128(second, 13));
#pragma GCC unroll 8
        for (int y = 0; y < cell; ++y) {
            uchar* q = target(band, y, offset);
            store(q, first);
            store(q + 16, middle);
            store(q + 32, last);
        }
    }
    return x;
}

// Whether an ARGB32 cell's alpha sums (lane 3) to that of opaque pixels alone, the usual case:
// the mean of its alpha is then theirs.
inline bool opaque(__m128i sums)
{
    return _mm_extract_epi16(sums, 3) == cell * cell * 255;
}

// One cell, 32 bytes, at a time: its eight pixels' column sums added lane by lane.
int sse2Argb32(const Band band, int x)
{
    const __m128i alpha = _mm_set1_epi32(int(0xff000000u));
    for (; x + cell <= band.width; x += cell) {
        const int offset = x * 4;
        const ColumnSums s0 = columnSums(band, offset);
        const ColumnSums s1 = columnSums(band, offset + 16);
        __m128i sums = _mm_add_epi16(_mm_add_epi16(s0.low, s0.high), _mm_add_epi16(s1.low, s1.high));
        sums = _mm_add_epi16(sums, _mm_srli_si128(sums, 8));
        const __m128i mean = _mm_packus_epi16(_mm_srli_epi16(sums, wholeCellShift), sums);
        const __m128i colour = _mm_shuffle_epi32(mean, 0);
        if (opaque(sums)) {
#pragma GCC unroll 8
            for (int y = 0; y < cell; ++y) {
                uchar* q = target(band, y, offset);
                store(q, colour);
                store(q + 16, colour);
            }
            continue;
        }
        const __m128i fill = _mm_andnot_si128(alpha, colour);
#pragma GCC unroll 8
        for (int y = 0; y < cell; ++y) {
            const uchar* p = source(band, y, offset);
            uchar* q = target(band, y, offset);
            const __m128i a = _mm_and_si128(load(p), alpha);
            const __m128i b = _mm_and_si128(load(p + 16), alpha);
            store(q, _mm_or_si128(a, fill));
            store(q + 16, _mm_or_si128(b, fill));
        }
    }
    return x;
}

// The same in 256-bit registers. Two rows at a time are interleaved byte by byte and added pair
// by pair, which widens them and adds them in one step; the interleaving works within each
// 128-bit half, so the sums of 32 bytes come as bytes 0 to 7 and 16 to 23, and 8 to 15 and 24 to 31.
struct ColumnSums256
{
    __m256i low;
    __m256i high;
};

__attribute__((target("avx2"))) inline __m256i load256(const uchar* p)
{
    return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p));
}

__attribute__((target("avx2"))) inline void store256(uchar* p, __m256i v)
{
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(p), v);
}

__attribute__((target("avx2"))) inline ColumnSums256 columnSums256(const Band& band, int offset)
{
    const __m256i ones = _mm256_set1_epi8(1);
    ColumnSums256 sums { _mm256_setzero_si256(), _mm256_setzero_si256() };
#pragma GCC unroll 4
    for (int y = 0; y < cell; y += 2) {
        const __m256i a = load256(source(band, y, offset));
        const __m256i b = load256(source(band, y + 1, offset));
        sums.low = _mm256_add_epi16(sums.low, _mm256_maddubs_epi16(_mm256_unpacklo_epi8(a, b), ones));
        sums.high = _mm256_add_epi16(sums.high, _mm256_maddubs_epi16(_mm256_unpackhi_epi8(a, b), ones));
    }
    return sums;
}

// rgbCellSums for two cells at once, one in each half.
__attribute__((target("avx2"))) inline __m256i rgbCellSums256(__m256i a, __m256i b, __m256i c)
{
    const __m256i by12 = _mm256_add_epi16(a, _mm256_alignr_epi8(c, b, 8));
    const __m256i by12Rest = _mm256_add_epi16(b, _mm256_srli_si256(c, 8));
    const __m256i by6 = _mm256_add_epi16(by12, _mm256_alignr_epi8(by12Rest, by12, 12));
    return _mm256_add_epi16(by6, _mm256_srli_si256(by6, 6));
}

// Four cells, 96 bytes, at a time. Their colours are gathered, as bytes 0 to 2 and 8 to 10 of each
// half, and spread over the three stores by byte shuffles within each half.
__attribute__((target("avx2"))) int avx2Rgb888(const Band band, int x)
{
    // A cell's colour from byte 0 or 8, starting on red, on green or on blue; and, for bytes
    // that end one cell and start the next, two of them.
    const __m128i fromRed = _mm_setr_epi8(0, 1, 2, 0, 1, 2, 0, 1, 2, 0, 1, 2, 0, 1, 2, 0);
    const __m128i acrossCells = _mm_setr_epi8(1, 2, 0, 1, 2, 0, 1, 2, 8, 9, 10, 8, 9, 10, 8, 9);
    const __m128i fromBlue = _mm_setr_epi8(10, 8, 9, 10, 8, 9, 10, 8, 9, 10, 8, 9, 10, 8, 9, 10);
    const __m256i firstStore = _mm256_setr_m128i(fromRed, acrossCells);
    const __m256i secondStore = _mm256_setr_m128i(fromBlue, fromRed);
    const __m256i thirdStore = _mm256_setr_m128i(acrossCells, fromBlue);
    for (; x + 4 * cell <= band.width; x += 4 * cell) {
        const int offset = x * 3;
        const ColumnSums256 s0 = columnSums256(band, offset);
        const ColumnSums256 s1 = columnSums256(band, offset + 32);
        const ColumnSums256 s2 = columnSums256(band, offset + 64);
        // Cells 0 and 2 in one pair of halves, 1 and 3 in the other.
        const __m256i even = rgbCellSums256(_mm256_blend_epi32(s0.low, s1.low, 0xf0),
            _mm256_blend_epi32(s0.high, s1.high, 0xf0), _mm256_permute2x128_si256(s0.low, s2.low, 0x21));
        const __m256i odd = rgbCellSums256(_mm256_permute2x128_si256(s0.high, s2.high, 0x21),
            _mm256_blend_epi32(s1.low, s2.low, 0xf0), _mm256_blend_epi32(s1.high, s2.high, 0xf0));
        const __m256i colours = _mm256_packus_epi16(
            _mm256_srli_epi16(even, wholeCellShift), _mm256_srli_epi16(odd, wholeCellShift));
        const __m256i first = _mm256_shuffle_epi8(_mm256_permute4x64_epi64(colours, 0x44), firstStore);
        const __m256i second = _mm256_shuffle_epi8(colours, secondStore);
        const __m256i third = _mm256_shuffle_epi8(_mm256_permute4x64_epi64(colours, 0xee), thirdStore);
#pragma GCC unroll 8
        for (int y = 0; y < cell; ++y) {
            uchar* q = target(band, y, offset);
            store256(q, first);
            store256(q + 32, second);
            store256(q + 64, third);
        }
    }
    return x;
}

// One cell, 32 bytes, at a time.
__attribute__((target("avx2"))) int avx2Argb32(const Band band, int x)
{
    const __m256i alpha = _mm256_set1_epi32(int(0xff000000u));
    for (; x + cell <= band.width; x += cell) {
        const int offset = x * 4;
        const ColumnSums256 s = columnSums256(band, offset);
        const __m256i pairs = _mm256_add_epi16(s.low, s.high);
        __m128i sums = _mm_add_epi16(_mm256_castsi256_si128(pairs), _mm256_extracti128_si256(pairs, 1));
        sums = _mm_add_epi16(sums, _mm_srli_si128(sums, 8));
        const __m128i mean = _mm_packus_epi16(_mm_srli_epi16(sums, wholeCellShift), sums);
        const __m256i colour = _mm256_broadcastd_epi32(mean);
        if (opaque(sums)) {
#pragma GCC unroll 8
            for (int y = 0; y < cell; ++y)
                store256(target(band, y, offset), colour);
            continue;
        }
#pragma GCC unroll 8
        for (int y = 0; y < cell; ++y)
            store256(
                target(band, y, offset), _mm256_blendv_epi8(colour, load256(source(band, y, offset)), alpha));
    }
    return x;
}

// Each step function works from pixel x while whole steps fit and returns where it stopped; the
// wider set hands its rest to the narrower one, the scalar loop takes the end and any band short
// of eight rows. The band comes by value, so that the compiler need not reload it after every
// store through its rows.
using Steps = int (*)(Band band, int x);
int vectorSteps(const Band& band, Isa isa, Steps avx2, Steps sse2)
{
    if (band.rows != cell)
        return 0;
    switch (PixelKernels::usable(isa)) {
    case Isa::Avx2:
        return sse2(band, avx2(band, 0));
    case Isa::Sse2:
        return sse2(band, 0);
    case Isa::Scalar:
        break;
    }
    return 0;
}

} // namespace

void rgb888(const Band& band, Isa isa)
{
    scalarCells<3>(band, vectorSteps(band, isa, avx2Rgb888, sse2Rgb888));
}

void argb32(const Band& band, Isa isa)
{
    scalarCells<4>(band, vectorSteps(band, isa, avx2Argb32, sse2Argb32));
}

} // namespace MosaicKernels
