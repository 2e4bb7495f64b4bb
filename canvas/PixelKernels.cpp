#include "canvas/PixelKernels.h"

#include <immintrin.h>

namespace PixelKernels {
namespace {

// The scaled integer sum 2989 R + 5870 G + 1140 B over 10000 truncates to the reference grey
// except where it divides exactly, where the double rounding of the reference decides.
inline uchar scalarGrey(uint red, uint green, uint blue)
{
    const uint sum = 2989 * red + 5870 * green + 1140 * blue;
    const uint quotient = sum / 10000;
    if (quotient * 10000 != sum)
        return uchar(quotient);
    return referenceGrey(red, green, blue);
}

template<int r, int g, int b, int bpp> void scalarRow(uchar* row, int from, int width)
{
    for (uchar* p = row + from * bpp; from < width; ++from, p += bpp) {
        const uchar grey = scalarGrey(p[r], p[g], p[b]);
        p[r] = grey;
        p[g] = grey;
        p[b] = grey;
    }
}

// The vector variants work on 32-bit lanes holding one pixel each in their low three bytes,
// green in the middle. The quotient comes from a single-precision product with 1/10000: the sum
// stays below 2^22, so the product errs by less than 1/30000 and truncates to the true quotient
// unless the sum divides exactly, when it may fall one short. Lanes that divide exactly (tested
// against both candidates) take the reference's double formula, term by term.

// The lanes' greys; `redFirst` when red is the lane's lowest byte.
template<bool redFirst> inline __m128i greyLanes(__m128i v)
{
    const __m128i outer = _mm_and_si128(v, _mm_set1_epi32(0x00ff00ff));
    const __m128i green = _mm_and_si128(_mm_srli_epi32(v, 8), _mm_set1_epi32(0xff));
    const __m128i weights = _mm_set1_epi32(redFirst ? (1140 << 16) | 2989 : (2989 << 16) | 1140);
    const __m128i sum
        = _mm_add_epi32(_mm_madd_epi16(outer, weights), _mm_madd_epi16(green, _mm_set1_epi32(5870)));
    const __m128 sumF = _mm_cvtepi32_ps(sum);
    const __m128 divisor = _mm_set1_ps(10000.0f);
    const __m128i quotient = _mm_cvttps_epi32(_mm_mul_ps(sumF, _mm_set1_ps(1e-4f)));
    const __m128 below = _mm_mul_ps(_mm_cvtepi32_ps(quotient), divisor);
    const __m128 exact = _mm_or_ps(_mm_cmpeq_ps(below, sumF), _mm_cmpeq_ps(_mm_add_ps(below, divisor), sumF));
    if (_mm_movemask_ps(exact) == 0)
        return quotient;
    const __m128i low = _mm_and_si128(v, _mm_set1_epi32(0xff));
    const __m128i high = _mm_and_si128(_mm_srli_epi32(v, 16), _mm_set1_epi32(0xff));
    const __m128i red = redFirst ? low : high;
    const __m128i blue = redFirst ? high : low;
    const auto reference = [&](int half) {
        const auto lanes = [half](__m128i x) { return _mm_cvtepi32_pd(half ? _mm_srli_si128(x, 8) : x); };
        const __m128d value = _mm_add_pd(_mm_mul_pd(_mm_set1_pd(0.114), lanes(blue)),
            _mm_add_pd(
                _mm_mul_pd(_mm_set1_pd(0.587), lanes(green)), _mm_mul_pd(_mm_set1_pd(0.2989), lanes(red))));
        return _mm_cvttpd_epi32(value);
    };
    const __m128i precise = _mm_unpacklo_epi64(reference(0), reference(1));
    const __m128i mask = _mm_castps_si128(exact);
    return _mm_or_si128(_mm_and_si128(mask, precise), _mm_andnot_si128(mask, quotient));
}

inline __m128i spread(__m128i grey)
{
    return _mm_or_si128(grey, _mm_or_si128(_mm_slli_epi32(grey, 8), _mm_slli_epi32(grey, 16)));
}

// Four packed RGB888 pixels (the low 12 bytes) into one lane each, and back into the low 12
// bytes with the top four clear.
inline __m128i unpackRgb(__m128i in)
{
    const __m128i first = _mm_unpacklo_epi32(in, _mm_srli_si128(in, 3));
    const __m128i second = _mm_unpacklo_epi32(_mm_srli_si128(in, 6), _mm_srli_si128(in, 9));
    return _mm_unpacklo_epi64(first, second);
}

inline __m128i packRgb(__m128i lanes)
{
    const __m128i even = _mm_and_si128(lanes, _mm_set_epi32(0, -1, 0, -1));
    const __m128i pairs = _mm_or_si128(even, _mm_slli_epi64(_mm_srli_epi64(lanes, 32), 24));
    return _mm_or_si128(_mm_and_si128(pairs, _mm_set_epi64x(0, 0x0000ffffffffffffLL)),
        _mm_and_si128(_mm_srli_si128(pairs, 2), _mm_set_epi64x(0x00000000ffffffffLL, ~0x0000ffffffffffffLL)));
}

// Sixteen pixels in 48 bytes from four groups of 12. The stores never overlap a later load,
// which would stall the load until the store retires.
inline void store48(uchar* p, __m128i a, __m128i b, __m128i c, __m128i d)
{
    auto* out = reinterpret_cast<__m128i*>(p);
    _mm_storeu_si128(out, _mm_or_si128(a, _mm_slli_si128(b, 12)));
    _mm_storeu_si128(out + 1, _mm_or_si128(_mm_srli_si128(b, 4), _mm_slli_si128(c, 8)));
    _mm_storeu_si128(out + 2, _mm_or_si128(_mm_srli_si128(c, 8), _mm_slli_si128(d, 4)));
}

inline __m128i load(const uchar* p)
{
    return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
}

inline __m128i greyRgb4(__m128i in)
{
    return packRgb(spread(greyLanes<true>(unpackRgb(in))));
}

// Steps of sixteen pixels while the last 16-byte load stays inside the row; returns the first
// pixel left.
int sse2Rgb888(uchar* row, int x, int width)
{
    for (; x + 18 <= width; x += 16) {
        uchar* p = row + x * 3;
        const __m128i a = load(p);
        const __m128i b = load(p + 12);
        const __m128i c = load(p + 24);
        const __m128i d = load(p + 36);
        store48(p, greyRgb4(a), greyRgb4(b), greyRgb4(c), greyRgb4(d));
    }
    return x;
}

int sse2Argb32(uchar* row, int x, int width)
{
    for (; x + 4 <= width; x += 4) {
        auto* p = reinterpret_cast<__m128i*>(row + x * 4);
        const __m128i in = _mm_loadu_si128(p);
        const __m128i alpha = _mm_and_si128(in, _mm_set1_epi32(int(0xff000000u)));
        _mm_storeu_si128(p, _mm_or_si128(alpha, spread(greyLanes<false>(in))));
    }
    return x;
}

// The same in 256-bit registers, eight pixels at a time.
__attribute__((target("avx2"))) inline __m256d lanes256(__m256i x, int half)
{
    return _mm256_cvtepi32_pd(half ? _mm256_extracti128_si256(x, 1) : _mm256_castsi256_si128(x));
}

// Four of the lanes (the lower or upper half) through the reference formula.
__attribute__((target("avx2"))) inline __m128i reference256(
    __m256i red, __m256i green, __m256i blue, int half)
{
    const __m256d value = _mm256_add_pd(_mm256_mul_pd(_mm256_set1_pd(0.114), lanes256(blue, half)),
        _mm256_add_pd(_mm256_mul_pd(_mm256_set1_pd(0.587), lanes256(green, half)),
            _mm256_mul_pd(_mm256_set1_pd(0.2989), lanes256(red, half))));
    return _mm256_cvttpd_epi32(value);
}

template<bool redFirst> __attribute__((target("avx2"))) inline __m256i greyLanes256(__m256i v)
{
    const __m256i outer = _mm256_and_si256(v, _mm256_set1_epi32(0x00ff00ff));
    const __m256i green = _mm256_and_si256(_mm256_srli_epi32(v, 8), _mm256_set1_epi32(0xff));
    const __m256i weights = _mm256_set1_epi32(redFirst ? (1140 << 16) | 2989 : (2989 << 16) | 1140);
    const __m256i sum = _mm256_add_epi32(
        _mm256_madd_epi16(outer, weights), _mm256_madd_epi16(green, _mm256_set1_epi32(5870)));
    const __m256 sumF = _mm256_cvtepi32_ps(sum);
    const __m256 divisor = _mm256_set1_ps(10000.0f);
    const __m256i quotient = _mm256_cvttps_epi32(_mm256_mul_ps(sumF, _mm256_set1_ps(1e-4f)));
    const __m256 below = _mm256_mul_ps(_mm256_cvtepi32_ps(quotient), divisor);
    const __m256 exact = _mm256_or_ps(_mm256_cmp_ps(below, sumF, _CMP_EQ_OQ),
        _mm256_cmp_ps(_mm256_add_ps(below, divisor), sumF, _CMP_EQ_OQ));
    if (_mm256_movemask_ps(exact) == 0)
        return quotient;
    const __m256i low = _mm256_and_si256(v, _mm256_set1_epi32(0xff));
    const __m256i high = _mm256_and_si256(_mm256_srli_epi32(v, 16), _mm256_set1_epi32(0xff));
    const __m256i red = redFirst ? low : high;
    const __m256i blue = redFirst ? high : low;
    const __m256i precise = _mm256_inserti128_si256(
        _mm256_castsi128_si256(reference256(red, green, blue, 0)), reference256(red, green, blue, 1), 1);
    return _mm256_blendv_epi8(quotient, precise, _mm256_castps_si256(exact));
}

__attribute__((target("avx2"))) inline __m256i spread256(__m256i grey)
{
    return _mm256_or_si256(grey, _mm256_or_si256(_mm256_slli_epi32(grey, 8), _mm256_slli_epi32(grey, 16)));
}

// Two groups of four pixels, one per 128-bit half, spread into lanes by a byte shuffle; the
// greys come back as the groups' 12 bytes each (the top four clear) by another.
__attribute__((target("avx2"))) inline __m256i greyRgb8(const uchar* p)
{
    const __m256i in = _mm256_inserti128_si256(_mm256_castsi128_si256(load(p)), load(p + 12), 1);
    const __m256i toLanes = _mm256_setr_epi8(0, 1, 2, -1, 3, 4, 5, -1, 6, 7, 8, -1, 9, 10, 11, -1, 0, 1, 2,
        -1, 3, 4, 5, -1, 6, 7, 8, -1, 9, 10, 11, -1);
    const __m256i toBytes = _mm256_setr_epi8(0, 0, 0, 4, 4, 4, 8, 8, 8, 12, 12, 12, -1, -1, -1, -1, 0, 0, 0,
        4, 4, 4, 8, 8, 8, 12, 12, 12, -1, -1, -1, -1);
    return _mm256_shuffle_epi8(greyLanes256<true>(_mm256_shuffle_epi8(in, toLanes)), toBytes);
}

__attribute__((target("avx2"))) int avx2Rgb888(uchar* row, int x, int width)
{
    for (; x + 18 <= width; x += 16) {
        uchar* p = row + x * 3;
        const __m256i first = greyRgb8(p);
        const __m256i second = greyRgb8(p + 24);
        store48(p, _mm256_castsi256_si128(first), _mm256_extracti128_si256(first, 1),
            _mm256_castsi256_si128(second), _mm256_extracti128_si256(second, 1));
    }
    return x;
}

__attribute__((target("avx2"))) int avx2Argb32(uchar* row, int x, int width)
{
    for (; x + 8 <= width; x += 8) {
        auto* p = reinterpret_cast<__m256i*>(row + x * 4);
        const __m256i in = _mm256_loadu_si256(p);
        const __m256i alpha = _mm256_and_si256(in, _mm256_set1_epi32(int(0xff000000u)));
        _mm256_storeu_si256(p, _mm256_or_si256(alpha, spread256(greyLanes256<false>(in))));
    }
    return x;
}

Isa usable(Isa isa)
{
    return supports(isa) ? isa : bestIsa();
}

// Each step function works from pixel x while its loads stay in the row and returns where it
// stopped; the wider set hands its rest to the narrower one, the scalar loop takes the end.
using Steps = int (*)(uchar* row, int x, int width);
int vectorSteps(uchar* row, int width, Isa isa, Steps avx2, Steps sse2)
{
    switch (usable(isa)) {
    case Isa::Avx2:
        return sse2(row, avx2(row, 0, width), width);
    case Isa::Sse2:
        return sse2(row, 0, width);
    case Isa::Scalar:
        break;
    }
    return 0;
}

} // namespace

Isa bestIsa()
{
    static const Isa best = __builtin_cpu_supports("avx2") ? Isa::Avx2 : Isa::Sse2;
    return best;
}

bool supports(Isa isa)
{
    return isa != Isa::Avx2 || bestIsa() == Isa::Avx2;
}

uchar referenceGrey(uint red, uint green, uint blue)
{
    return uchar(int(0.114 * blue + (0.587 * green + 0.2989 * red)));
}

void greyRgb888(uchar* row, int width, Isa isa)
{
    scalarRow<0, 1, 2, 3>(row, vectorSteps(row, width, isa, avx2Rgb888, sse2Rgb888), width);
}

void greyArgb32(uchar* row, int width, Isa isa)
{
    scalarRow<2, 1, 0, 4>(row, vectorSteps(row, width, isa, avx2Argb32, sse2Argb32), width);
}

} // namespace PixelKernels
