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

template<int r, int g, int b, int bpp> void scalarRow(const uchar* in, uchar* out, int from, int width)
{
    const uchar* p = in + from * bpp;
    for (uchar* q = out + from * bpp; from < width; ++from, p += bpp, q += bpp) {
        const uchar grey = scalarGrey(p[r], p[g], p[b]);
        // A pixel's alpha comes along, where the row is not the one it is read from.
        if (bpp == 4)
            q[3] = p[3];
        q[r] = grey;
        q[g] = grey;
        q[b] = grey;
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
int sse2Rgb888(const uchar* in, uchar* out, int x, int width)
{
    for (; x + 18 <= width; x += 16) {
        const uchar* p = in + x * 3;
        const __m128i a = load(p);
        const __m128i b = load(p + 12);
        const __m128i c = load(p + 24);
        const __m128i d = load(p + 36);
        store48(out + x * 3, greyRgb4(a), greyRgb4(b), greyRgb4(c), greyRgb4(d));
    }
    return x;
}

int sse2Argb32(const uchar* in, uchar* out, int x, int width)
{
    for (; x + 4 <= width; x += 4) {
        const __m128i v = load(in + x * 4);
        const __m128i alpha = _mm_and_si128(v, _mm_set1_epi32(int(0xff000000u)));
        _mm_storeu_si128(
            reinterpret_cast<__m128i*>(out + x * 4), _mm_or_si128(alpha, spread(greyLanes<false>(v))));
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

__attribute__((target("avx2"))) int avx2Rgb888(const uchar* in, uchar* out, int x, int width)
{
    for (; x + 18 <= width; x += 16) {
        const uchar* p = in + x * 3;
        const __m256i first = greyRgb8(p);
        const __m256i second = greyRgb8(p + 24);
        store48(out + x * 3, _mm256_castsi256_si128(first), _mm256_extracti128_si256(first, 1),
            _mm256_castsi256_si128(second), _mm256_extracti128_si256(second, 1));
    }
    return x;
}

__attribute__((target("avx2"))) int avx2Argb32(const uchar* in, uchar* out, int x, int width)
{
    for (; x + 8 <= width; x += 8) {
        const __m256i v = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(in + x * 4));
        const __m256i alpha = _mm256_and_si256(v, _mm256_set1_epi32(int(0xff000000u)));
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + x * 4),
            _mm256_or_si256(alpha, spread256(greyLanes256<false>(v))));
    }
    return x;
}

// x * a / 255 as the raster engine rounds it: exactly for ARGB32, by the shortcut for RGB888.
template<bool exact> inline uint byteMul(uint x, uint a)
{
    const uint t = x * a;
    if (exact)
        return (t + 0x80 + ((t + 0x80) >> 8)) >> 8;
    return (t + (t >> 8) + 0x80) >> 8;
}

template<int r, int g, int b, int bpp, bool exact>
void scalarOver(uchar* row, const quint32* layer, int from, int width)
{
    int x = from;
    while (x < width) {
        // Most of a layer is untouched: step over transparent pixels two at a time.
        if (x + 1 < width && (layer[x] | layer[x + 1]) == 0) {
            x += 2;
            continue;
        }
        const quint32 p = layer[x];
        if (p != 0) {
            uchar* q = row + x * bpp;
            const uint inverse = 255 - (p >> 24);
            q[r] = uchar(((p >> 16) & 0xff) + byteMul<exact>(q[r], inverse));
            q[g] = uchar(((p >> 8) & 0xff) + byteMul<exact>(q[g], inverse));
            q[b] = uchar((p & 0xff) + byteMul<exact>(q[b], inverse));
        }
        ++x;
    }
}

// The vector blends work on the same 32-bit lanes as the grey, the layer's in the row's channel
// order. x * (255 - a) of every channel fits 16 bits, as do the rounding sums; a transparent
// layer pixel multiplies by 255, which both roundings give back unchanged, so it needs no mask.
// The layer's channel is added modulo 256, as the scalar loop's narrowing does. Each lane's top
// byte comes out as garbage for the caller to replace.
template<bool exact> inline __m128i roundedProduct(__m128i t)
{
    if (exact) {
        const __m128i u = _mm_add_epi16(t, _mm_set1_epi16(0x80));
        return _mm_srli_epi16(_mm_add_epi16(u, _mm_srli_epi16(u, 8)), 8);
    }
    return _mm_srli_epi16(_mm_add_epi16(_mm_add_epi16(t, _mm_srli_epi16(t, 8)), _mm_set1_epi16(0x80)), 8);
}

template<bool exact> inline __m128i overLanes(__m128i s, __m128i d)
{
    const __m128i zero = _mm_setzero_si128();
    const __m128i inverse = _mm_sub_epi32(_mm_set1_epi32(255), _mm_srli_epi32(s, 24));
    const __m128i pairs = _mm_or_si128(inverse, _mm_slli_epi32(inverse, 16));
    const __m128i low = roundedProduct<exact>(
        _mm_mullo_epi16(_mm_unpacklo_epi8(d, zero), _mm_unpacklo_epi32(pairs, pairs)));
    const __m128i high = roundedProduct<exact>(
        _mm_mullo_epi16(_mm_unpackhi_epi8(d, zero), _mm_unpackhi_epi32(pairs, pairs)));
    return _mm_add_epi8(s, _mm_packus_epi16(low, high));
}

inline bool transparent(__m128i s)
{
    return _mm_movemask_epi8(_mm_cmpeq_epi32(s, _mm_setzero_si128())) == 0xffff;
}

// Blue and red of each lane exchanged: the layer's memory order is that of ARGB32.
inline __m128i swapRedBlue(__m128i s)
{
    const __m128i outer = _mm_set1_epi32(0xff);
    return _mm_or_si128(_mm_and_si128(s, _mm_set1_epi32(int(0xff00ff00u))),
        _mm_or_si128(
            _mm_and_si128(_mm_srli_epi32(s, 16), outer), _mm_slli_epi32(_mm_and_si128(s, outer), 16)));
}

inline __m128i overRgb4(const quint32* layer, const uchar* p)
{
    const __m128i lanes
        = overLanes<false>(swapRedBlue(load(reinterpret_cast<const uchar*>(layer))), unpackRgb(load(p)));
    return packRgb(_mm_and_si128(lanes, _mm_set1_epi32(0xffffff)));
}

int sse2OverRgb888(uchar* row, const quint32* layer, int x, int width)
{
    for (; x + 18 <= width; x += 16) {
        const quint32* s = layer + x;
        const __m128i any = _mm_or_si128(_mm_or_si128(load(reinterpret_cast<const uchar*>(s)),
                                             load(reinterpret_cast<const uchar*>(s + 4))),
            _mm_or_si128(
                load(reinterpret_cast<const uchar*>(s + 8)), load(reinterpret_cast<const uchar*>(s + 12))));
        if (transparent(any))
            continue;
        uchar* p = row + x * 3;
        store48(
            p, overRgb4(s, p), overRgb4(s + 4, p + 12), overRgb4(s + 8, p + 24), overRgb4(s + 12, p + 36));
    }
    return x;
}

int sse2OverArgb32(uchar* row, const quint32* layer, int x, int width)
{
    for (; x + 4 <= width; x += 4) {
        const __m128i s = load(reinterpret_cast<const uchar*>(layer + x));
        if (transparent(s))
            continue;
        auto* p = reinterpret_cast<__m128i*>(row + x * 4);
        const __m128i d = _mm_loadu_si128(p);
        const __m128i alpha = _mm_set1_epi32(int(0xff000000u));
        _mm_storeu_si128(
            p, _mm_or_si128(_mm_and_si128(d, alpha), _mm_andnot_si128(alpha, overLanes<true>(s, d))));
    }
    return x;
}

// The same eight pixels at a time; the unpacking works within each 128-bit half, as above.
template<bool exact> __attribute__((target("avx2"))) inline __m256i roundedProduct256(__m256i t)
{
    if (exact) {
        const __m256i u = _mm256_add_epi16(t, _mm256_set1_epi16(0x80));
        return _mm256_srli_epi16(_mm256_add_epi16(u, _mm256_srli_epi16(u, 8)), 8);
    }
    return _mm256_srli_epi16(
        _mm256_add_epi16(_mm256_add_epi16(t, _mm256_srli_epi16(t, 8)), _mm256_set1_epi16(0x80)), 8);
}

template<bool exact> __attribute__((target("avx2"))) inline __m256i overLanes256(__m256i s, __m256i d)
{
    const __m256i zero = _mm256_setzero_si256();
    const __m256i inverse = _mm256_sub_epi32(_mm256_set1_epi32(255), _mm256_srli_epi32(s, 24));
    const __m256i pairs = _mm256_or_si256(inverse, _mm256_slli_epi32(inverse, 16));
    const __m256i low = roundedProduct256<exact>(
        _mm256_mullo_epi16(_mm256_unpacklo_epi8(d, zero), _mm256_unpacklo_epi32(pairs, pairs)));
    const __m256i high = roundedProduct256<exact>(
        _mm256_mullo_epi16(_mm256_unpackhi_epi8(d, zero), _mm256_unpackhi_epi32(pairs, pairs)));
    return _mm256_add_epi8(s, _mm256_packus_epi16(low, high));
}

__attribute__((target("avx2"))) inline bool transparent256(__m256i s)
{
    return _mm256_testz_si256(s, s);
}

// Two groups of four RGB888 pixels, one per half, as in the grey; the layer's red and blue
// exchanged by the same shuffle that spreads the row's pixels.
__attribute__((target("avx2"))) inline __m256i overRgb8(__m256i s, const uchar* p)
{
    const __m256i in = _mm256_inserti128_si256(_mm256_castsi128_si256(load(p)), load(p + 12), 1);
    const __m256i toLanes = _mm256_setr_epi8(0, 1, 2, -1, 3, 4, 5, -1, 6, 7, 8, -1, 9, 10, 11, -1, 0, 1, 2,
        -1, 3, 4, 5, -1, 6, 7, 8, -1, 9, 10, 11, -1);
    const __m256i redFirst = _mm256_setr_epi8(2, 1, 0, 3, 6, 5, 4, 7, 10, 9, 8, 11, 14, 13, 12, 15, 2, 1, 0,
        3, 6, 5, 4, 7, 10, 9, 8, 11, 14, 13, 12, 15);
    const __m256i toBytes = _mm256_setr_epi8(0, 1, 2, 4, 5, 6, 8, 9, 10, 12, 13, 14, -1, -1, -1, -1, 0, 1, 2,
        4, 5, 6, 8, 9, 10, 12, 13, 14, -1, -1, -1, -1);
    const __m256i blended
        = overLanes256<false>(_mm256_shuffle_epi8(s, redFirst), _mm256_shuffle_epi8(in, toLanes));
    return _mm256_shuffle_epi8(blended, toBytes);
}

__attribute__((target("avx2"))) int avx2OverRgb888(uchar* row, const quint32* layer, int x, int width)
{
    for (; x + 18 <= width; x += 16) {
        const __m256i first = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(layer + x));
        const __m256i second = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(layer + x + 8));
        if (transparent256(_mm256_or_si256(first, second)))
            continue;
        uchar* p = row + x * 3;
        const __m256i a = overRgb8(first, p);
        const __m256i b = overRgb8(second, p + 24);
        store48(p, _mm256_castsi256_si128(a), _mm256_extracti128_si256(a, 1), _mm256_castsi256_si128(b),
            _mm256_extracti128_si256(b, 1));
    }
    return x;
}

__attribute__((target("avx2"))) int avx2OverArgb32(uchar* row, const quint32* layer, int x, int width)
{
    for (; x + 8 <= width; x += 8) {
        const __m256i s = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(layer + x));
        if (transparent256(s))
            continue;
        auto* p = reinterpret_cast<__m256i*>(row + x * 4);
        const __m256i d = _mm256_loadu_si256(p);
        const __m256i alpha = _mm256_set1_epi32(int(0xff000000u));
        _mm256_storeu_si256(p, _mm256_blendv_epi8(overLanes256<true>(s, d), d, alpha));
    }
    return x;
}

// Source-over and then the grey, in one pass from one row into another: what the annotations
// under the black-and-white effect need, without the blended pixels stored in between.
template<int r, int g, int b, int bpp, bool exact>
void scalarOverGrey(const uchar* in, uchar* out, const quint32* layer, int from, int width)
{
    for (int x = from; x < width; ++x) {
        const uchar* p = in + x * bpp;
        uchar* q = out + x * bpp;
        uint red = p[r], green = p[g], blue = p[b];
        if (const quint32 s = layer[x]) {
            const uint inverse = 255 - (s >> 24);
            red = uchar(((s >> 16) & 0xff) + byteMul<exact>(red, inverse));
            green = uchar(((s >> 8) & 0xff) + byteMul<exact>(green, inverse));
            blue = uchar((s & 0xff) + byteMul<exact>(blue, inverse));
        }
        const uchar grey = scalarGrey(red, green, blue);
        if (bpp == 4)
            q[3] = p[3];
        q[r] = grey;
        q[g] = grey;
        q[b] = grey;
    }
}

inline __m128i overGreyRgb4(const quint32* layer, const uchar* p)
{
    const __m128i lanes
        = overLanes<false>(swapRedBlue(load(reinterpret_cast<const uchar*>(layer))), unpackRgb(load(p)));
    return packRgb(spread(greyLanes<true>(lanes)));
}

int sse2OverGreyRgb888(const uchar* in, uchar* out, const quint32* layer, int x, int width)
{
    for (; x + 18 <= width; x += 16) {
        const quint32* s = layer + x;
        const uchar* p = in + x * 3;
        const __m128i any = _mm_or_si128(_mm_or_si128(load(reinterpret_cast<const uchar*>(s)),
                                             load(reinterpret_cast<const uchar*>(s + 4))),
            _mm_or_si128(
                load(reinterpret_cast<const uchar*>(s + 8)), load(reinterpret_cast<const uchar*>(s + 12))));
        if (transparent(any))
            store48(out + x * 3, greyRgb4(load(p)), greyRgb4(load(p + 12)), greyRgb4(load(p + 24)),
                greyRgb4(load(p + 36)));
        else
            store48(out + x * 3, overGreyRgb4(s, p), overGreyRgb4(s + 4, p + 12), overGreyRgb4(s + 8, p + 24),
                overGreyRgb4(s + 12, p + 36));
    }
    return x;
}

int sse2OverGreyArgb32(const uchar* in, uchar* out, const quint32* layer, int x, int width)
{
    for (; x + 4 <= width; x += 4) {
        const __m128i s = load(reinterpret_cast<const uchar*>(layer + x));
        const __m128i d = load(in + x * 4);
        const __m128i blended = transparent(s) ? d : overLanes<true>(s, d);
        const __m128i alpha = _mm_and_si128(d, _mm_set1_epi32(int(0xff000000u)));
        _mm_storeu_si128(
            reinterpret_cast<__m128i*>(out + x * 4), _mm_or_si128(alpha, spread(greyLanes<false>(blended))));
    }
    return x;
}

// Eight pixels of two groups of four, as overRgb8, greyed before they are packed back.
__attribute__((target("avx2"))) inline __m256i overGreyRgb8(__m256i s, const uchar* p)
{
    const __m256i in = _mm256_inserti128_si256(_mm256_castsi128_si256(load(p)), load(p + 12), 1);
    const __m256i toLanes = _mm256_setr_epi8(0, 1, 2, -1, 3, 4, 5, -1, 6, 7, 8, -1, 9, 10, 11, -1, 0, 1, 2,
        -1, 3, 4, 5, -1, 6, 7, 8, -1, 9, 10, 11, -1);
    const __m256i redFirst = _mm256_setr_epi8(2, 1, 0, 3, 6, 5, 4, 7, 10, 9, 8, 11, 14, 13, 12, 15, 2, 1, 0,
        3, 6, 5, 4, 7, 10, 9, 8, 11, 14, 13, 12, 15);
    const __m256i toBytes = _mm256_setr_epi8(0, 0, 0, 4, 4, 4, 8, 8, 8, 12, 12, 12, -1, -1, -1, -1, 0, 0, 0,
        4, 4, 4, 8, 8, 8, 12, 12, 12, -1, -1, -1, -1);
    const __m256i blended
        = overLanes256<false>(_mm256_shuffle_epi8(s, redFirst), _mm256_shuffle_epi8(in, toLanes));
    return _mm256_shuffle_epi8(greyLanes256<true>(blended), toBytes);
}

__attribute__((target("avx2"))) int avx2OverGreyRgb888(
    const uchar* in, uchar* out, const quint32* layer, int x, int width)
{
    for (; x + 18 <= width; x += 16) {
        const __m256i first = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(layer + x));
        const __m256i second = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(layer + x + 8));
        const uchar* p = in + x * 3;
        const bool clear = transparent256(_mm256_or_si256(first, second));
        const __m256i a = clear ? greyRgb8(p) : overGreyRgb8(first, p);
        const __m256i b = clear ? greyRgb8(p + 24) : overGreyRgb8(second, p + 24);
        store48(out + x * 3, _mm256_castsi256_si128(a), _mm256_extracti128_si256(a, 1),
            _mm256_castsi256_si128(b), _mm256_extracti128_si256(b, 1));
    }
    return x;
}

__attribute__((target("avx2"))) int avx2OverGreyArgb32(
    const uchar* in, uchar* out, const quint32* layer, int x, int width)
{
    for (; x + 8 <= width; x += 8) {
        const __m256i s = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(layer + x));
        const __m256i d = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(in + x * 4));
        const __m256i blended = transparent256(s) ? d : overLanes256<true>(s, d);
        const __m256i alpha = _mm256_and_si256(d, _mm256_set1_epi32(int(0xff000000u)));
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + x * 4),
            _mm256_or_si256(alpha, spread256(greyLanes256<false>(blended))));
    }
    return x;
}

Isa usable(Isa isa)
{
    return supports(isa) ? isa : bestIsa();
}

// Each step function works from pixel x while its loads stay in the row and returns where it
// stopped; the wider set hands its rest to the narrower one, the scalar loop takes the end.
using Steps = int (*)(const uchar* in, uchar* out, int x, int width);
int vectorSteps(const uchar* in, uchar* out, int width, Isa isa, Steps avx2, Steps sse2)
{
    switch (usable(isa)) {
    case Isa::Avx2:
        return sse2(in, out, avx2(in, out, 0, width), width);
    case Isa::Sse2:
        return sse2(in, out, 0, width);
    case Isa::Scalar:
        break;
    }
    return 0;
}

using OverSteps = int (*)(uchar* row, const quint32* layer, int x, int width);
int vectorOverSteps(uchar* row, const quint32* layer, int width, Isa isa, OverSteps avx2, OverSteps sse2)
{
    switch (usable(isa)) {
    case Isa::Avx2:
        return sse2(row, layer, avx2(row, layer, 0, width), width);
    case Isa::Sse2:
        return sse2(row, layer, 0, width);
    case Isa::Scalar:
        break;
    }
    return 0;
}

using OverGreySteps = int (*)(const uchar* in, uchar* out, const quint32* layer, int x, int width);
int vectorOverGreySteps(const uchar* in, uchar* out, const quint32* layer, int width, Isa isa,
    OverGreySteps avx2, OverGreySteps sse2)
{
    switch (usable(isa)) {
    case Isa::Avx2:
        return sse2(in, out, layer, avx2(in, out, layer, 0, width), width);
    case Isa::Sse2:
        return sse2(in, out, layer, 0, width);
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
    greyRgb888(row, row, width, isa);
}

void greyArgb32(uchar* row, int width, Isa isa)
{
    greyArgb32(row, row, width, isa);
}

void greyRgb888(const uchar* from, uchar* to, int width, Isa isa)
{
    scalarRow<0, 1, 2, 3>(from, to, vectorSteps(from, to, width, isa, avx2Rgb888, sse2Rgb888), width);
}

void greyArgb32(const uchar* from, uchar* to, int width, Isa isa)
{
    scalarRow<2, 1, 0, 4>(from, to, vectorSteps(from, to, width, isa, avx2Argb32, sse2Argb32), width);
}

void overRgb888(uchar* row, const quint32* layer, int width, Isa isa)
{
    scalarOver<0, 1, 2, 3, false>(
        row, layer, vectorOverSteps(row, layer, width, isa, avx2OverRgb888, sse2OverRgb888), width);
}

void overArgb32(uchar* row, const quint32* layer, int width, Isa isa)
{
    scalarOver<2, 1, 0, 4, true>(
        row, layer, vectorOverSteps(row, layer, width, isa, avx2OverArgb32, sse2OverArgb32), width);
}

void overGreyRgb888(const uchar* from, uchar* to, const quint32* layer, int width, Isa isa)
{
    scalarOverGrey<0, 1, 2, 3, false>(from, to, layer,
        vectorOverGreySteps(from, to, layer, width, isa, avx2OverGreyRgb888, sse2OverGreyRgb888), width);
}

void overGreyArgb32(const uchar* from, uchar* to, const quint32* layer, int width, Isa isa)
{
    scalarOverGrey<2, 1, 0, 4, true>(from, to, layer,
        vectorOverGreySteps(from, to, layer, width, isa, avx2OverGreyArgb32, sse2OverGreyArgb32), width);
}

} // namespace PixelKernels
