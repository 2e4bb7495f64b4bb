#include "canvas/PixelKernels.h"

#include <immintrin.h>

#include <algorithm>
#include <cstring>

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

// The SSE2 variants work on 32-bit lanes holding one pixel each in their low three bytes, green
// in the middle. The exact sum, shifted down by 8 bits, fits a lane's low half; its 16-bit product
// with 1682 / 65536 (just above 256 / 10000) gives the quotient or one more, and the quotient
// itself where the sum divides exactly, as a sweep of every sum up to 255 * 10000 shows. The
// remainder's sign corrects it. The lanes that divide exactly (remainder 0, which black alone
// leaves with a quotient of 0) take the reference's double formula, term by term.

// The lanes' greys; `redFirst` when red is the lane's lowest byte.
template<bool redFirst> inline __m128i greyLanes(__m128i v)
{
    const __m128i outer = _mm_and_si128(v, _mm_set1_epi32(0x00ff00ff));
    const __m128i weights = _mm_set1_epi32(redFirst ? (1140 << 16) | 2989 : (2989 << 16) | 1140);
    // The lane's top byte meets a weight of 0.
    const __m128i sum = _mm_add_epi32(
        _mm_madd_epi16(outer, weights), _mm_madd_epi16(_mm_srli_epi16(v, 8), _mm_set1_epi32(5870)));
    const __m128i estimate = _mm_mulhi_epu16(_mm_srli_epi32(sum, 8), _mm_set1_epi32(1682));
    const __m128i remainder = _mm_sub_epi32(sum, _mm_madd_epi16(estimate, _mm_set1_epi32(10000)));
    const __m128i quotient = _mm_add_epi32(estimate, _mm_srai_epi32(remainder, 31));
    const __m128i zero = _mm_setzero_si128();
    const __m128i exact = _mm_cmpeq_epi32(remainder, zero);
    if (_mm_movemask_epi8(exact) == 0)
        return quotient;
    const __m128i mask = _mm_andnot_si128(_mm_cmpeq_epi32(sum, zero), exact);
    if (_mm_movemask_epi8(mask) == 0)
        return quotient;
    const __m128i green = _mm_and_si128(_mm_srli_epi32(v, 8), _mm_set1_epi32(0xff));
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
    return _mm_or_si128(_mm_and_si128(mask, precise), _mm_andnot_si128(mask, quotient));
}

inline __m128i spread(__m128i grey)
{
    return _mm_or_si128(_mm_mullo_epi16(grey, _mm_set1_epi32(0x0101)), _mm_slli_epi32(grey, 16));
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

// Four packed RGB888 pixels into one lane each, a pixel's four bytes at a time, which costs
// loads rather than shuffles; each lane's top byte is the next pixel's, which the grey ignores.
inline __m128i loadRgb4(const uchar* p)
{
    const auto pixel = [p](int i) {
        int bytes;
        std::memcpy(&bytes, p + 3 * i, sizeof bytes);
        return _mm_cvtsi32_si128(bytes);
    };
    return _mm_unpacklo_epi64(_mm_unpacklo_epi32(pixel(0), pixel(1)), _mm_unpacklo_epi32(pixel(2), pixel(3)));
}

// Four greys, one in each lane's low byte, as four RGB888 pixels in the low 12 bytes (the top
// four clear): each pair of lanes' six bytes from two multiplications by 0x010101.
inline __m128i packGreys(__m128i grey)
{
    const __m128i triple = _mm_set_epi32(0, 0x010101, 0, 0x010101);
    const __m128i even = _mm_mul_epu32(grey, triple);
    const __m128i odd = _mm_mul_epu32(_mm_srli_epi64(grey, 32), triple);
    const __m128i pairs = _mm_or_si128(even, _mm_slli_epi64(odd, 24));
    return _mm_or_si128(_mm_and_si128(pairs, _mm_set_epi64x(0, 0x0000ffffffffffffLL)),
        _mm_and_si128(_mm_srli_si128(pairs, 2), _mm_set_epi64x(0x00000000ffffffffLL, ~0x0000ffffffffffffLL)));
}

inline __m128i greyRgb4(const uchar* p)
{
    return packGreys(greyLanes<true>(loadRgb4(p)));
}

// Steps of sixteen pixels while the last 16-byte load stays inside the row; returns the first
// pixel left.
int sse2Rgb888(const uchar* in, uchar* out, int x, int width)
{
    for (; x + 18 <= width; x += 16) {
        const uchar* p = in + x * 3;
        store48(out + x * 3, greyRgb4(p), greyRgb4(p + 12), greyRgb4(p + 24), greyRgb4(p + 36));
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

// The AVX2 variants work on sixteen pixels at a time in 16-bit lanes, one register of red and
// blue (red the low byte) and one of green. The sum no longer fits a lane: the quotient is
// estimated as the top byte of t = 76 R + 150 G + 29 B, which lies up to 249 below 256 / 10000
// of the sum, so gives the quotient or one less. 39 t + 25 R + 20 G + 9 B is the sum, and 39 t
// less the estimate's multiple of 10000 is 39 (t mod 256) - 16 (t / 256), so the remainder
// comes exactly from bytes and small multiples: below 10000 the estimate stands, from there it
// is one short. Where the sum divides exactly, t falls short of it (black alone excepted) and
// the remainder is 10000. Those lanes' reference differs from the quotient by no simpler rule
// than its own double rounding (296 of the 1704 colours that divide exactly come out one less),
// so they take the reference itself; they are rare, and black, the common one, is 0 either way.
__attribute__((target("avx2"), noinline, cold)) __m256i exactGreys(
    __m256i redBlue, __m256i green, __m256i grey, __m256i exact)
{
    alignas(32) quint16 rb[16], g[16], q[16], e[16];
    _mm256_store_si256(reinterpret_cast<__m256i*>(rb), redBlue);
    _mm256_store_si256(reinterpret_cast<__m256i*>(g), green);
    _mm256_store_si256(reinterpret_cast<__m256i*>(q), grey);
    _mm256_store_si256(reinterpret_cast<__m256i*>(e), exact);
    for (int i = 0; i < 16; ++i) {
        if (e[i] != 0)
            q[i] = referenceGrey(rb[i] & 0xffu, g[i], uint(rb[i]) >> 8);
    }
    return _mm256_load_si256(reinterpret_cast<const __m256i*>(q));
}

// A constant the compiler cannot see through, so that multiplying or comparing with it stays one
// instruction rather than a longer chain of shifts, additions or comparisons.
__attribute__((target("avx2"))) inline __m256i opaque16(short value)
{
    __m256i v = _mm256_set1_epi16(value);
    __asm__("" : "+x"(v));
    return v;
}

__attribute__((target("avx2"))) inline __m256i greyWords(__m256i redBlue, __m256i green)
{
    const __m256i estimateSum
        = _mm256_add_epi16(_mm256_maddubs_epi16(redBlue, _mm256_set1_epi16(29 << 8 | 76)),
            _mm256_mullo_epi16(green, opaque16(150)));
    const __m256i estimate = _mm256_srli_epi16(estimateSum, 8);
    const __m256i scaledRest = _mm256_maddubs_epi16(estimateSum, _mm256_set1_epi16(short(0xf000 | 39)));
    const __m256i remainder = _mm256_add_epi16(
        _mm256_add_epi16(scaledRest, _mm256_maddubs_epi16(redBlue, _mm256_set1_epi16(9 << 8 | 25))),
        _mm256_mullo_epi16(green, opaque16(20)));
    const __m256i grey = _mm256_sub_epi16(estimate, _mm256_cmpgt_epi16(remainder, opaque16(9999)));
    const __m256i exact = _mm256_cmpeq_epi16(remainder, opaque16(10000));
    if (_mm256_movemask_epi8(exact) == 0)
        return grey;
    return exactGreys(redBlue, green, grey, exact);
}

// The greys of two registers whose 128-bit halves hold four pixels each, their channels where
// `toWords` finds red, blue and green; they come in the halves' order: the first's low half,
// the second's low, then the high halves.
__attribute__((target("avx2"))) inline __m256i greyHalves(__m256i first, __m256i second, __m256i toWords)
{
    const __m256i a = _mm256_shuffle_epi8(first, toWords);
    const __m256i b = _mm256_shuffle_epi8(second, toWords);
    return greyWords(_mm256_unpacklo_epi64(a, b), _mm256_unpackhi_epi64(a, b));
}

__attribute__((target("avx2"))) inline __m256i packedToWords()
{
    return _mm256_setr_epi8(0, 2, 3, 5, 6, 8, 9, 11, 1, -1, 4, -1, 7, -1, 10, -1, 0, 2, 3, 5, 6, 8, 9, 11, 1,
        -1, 4, -1, 7, -1, 10, -1);
}

__attribute__((target("avx2"))) inline __m256i lanesToWords()
{
    return _mm256_setr_epi8(0, 2, 4, 6, 8, 10, 12, 14, 1, -1, 5, -1, 9, -1, 13, -1, 0, 2, 4, 6, 8, 10, 12, 14,
        1, -1, 5, -1, 9, -1, 13, -1);
}

__attribute__((target("avx2"))) inline __m256i argbToWords()
{
    return _mm256_setr_epi8(2, 0, 6, 4, 10, 8, 14, 12, 1, -1, 5, -1, 9, -1, 13, -1, 2, 0, 6, 4, 10, 8, 14, 12,
        1, -1, 5, -1, 9, -1, 13, -1);
}

// Eight packed RGB888 pixels, four in each half.
__attribute__((target("avx2"))) inline __m256i loadRgb8(const uchar* p)
{
    return _mm256_inserti128_si256(_mm256_castsi128_si256(load(p)), load(p + 12), 1);
}

// Sixteen greys in 48 bytes: as bytes in both halves (0-3, 8-11, 4-7, 12-15), where one shuffle
// finds the first 32 bytes and another the last 16.
__attribute__((target("avx2"))) inline void storeRgb16(uchar* p, __m256i grey)
{
    const __m256i bytes = _mm256_permute4x64_epi64(_mm256_packus_epi16(grey, grey), _MM_SHUFFLE(2, 0, 2, 0));
    const __m256i head = _mm256_setr_epi8(
        0, 0, 0, 1, 1, 1, 2, 2, 2, 3, 3, 3, 8, 8, 8, 9, 9, 9, 10, 10, 10, 11, 11, 11, 4, 4, 4, 5, 5, 5, 6, 6);
    const __m128i tail = _mm_setr_epi8(6, 7, 7, 7, 12, 12, 12, 13, 13, 13, 14, 14, 14, 15, 15, 15);
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(p), _mm256_shuffle_epi8(bytes, head));
    _mm_storeu_si128(
        reinterpret_cast<__m128i*>(p + 32), _mm_shuffle_epi8(_mm256_castsi256_si128(bytes), tail));
}

// Sixteen greys as ARGB32 pixels with the alphas of `first` and `second`, eight each.
__attribute__((target("avx2"))) inline void storeArgb16(uchar* p, __m256i grey, __m256i first, __m256i second)
{
    const __m256i low = _mm256_setr_epi8(0, 0, 0, -1, 2, 2, 2, -1, 4, 4, 4, -1, 6, 6, 6, -1, 0, 0, 0, -1, 2,
        2, 2, -1, 4, 4, 4, -1, 6, 6, 6, -1);
    const __m256i high = _mm256_setr_epi8(8, 8, 8, -1, 10, 10, 10, -1, 12, 12, 12, -1, 14, 14, 14, -1, 8, 8,
        8, -1, 10, 10, 10, -1, 12, 12, 12, -1, 14, 14, 14, -1);
    const __m256i alpha = _mm256_set1_epi32(int(0xff000000u));
    auto* out = reinterpret_cast<__m256i*>(p);
    _mm256_storeu_si256(out, _mm256_blendv_epi8(_mm256_shuffle_epi8(grey, low), first, alpha));
    _mm256_storeu_si256(out + 1, _mm256_blendv_epi8(_mm256_shuffle_epi8(grey, high), second, alpha));
}

__attribute__((target("avx2"))) int avx2Rgb888(const uchar* in, uchar* out, int x, int width)
{
    for (; x + 18 <= width; x += 16) {
        const uchar* p = in + x * 3;
        storeRgb16(out + x * 3, greyHalves(loadRgb8(p), loadRgb8(p + 24), packedToWords()));
    }
    return x;
}

__attribute__((target("avx2"))) int avx2Argb32(const uchar* in, uchar* out, int x, int width)
{
    for (; x + 16 <= width; x += 16) {
        const auto* p = reinterpret_cast<const __m256i*>(in + x * 4);
        const __m256i first = _mm256_loadu_si256(p);
        const __m256i second = _mm256_loadu_si256(p + 1);
        storeArgb16(out + x * 4, greyHalves(first, second, argbToWords()), first, second);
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
    // Each lane's halves exchanged bring red and blue into each other's byte.
    const __m128i rotated = _mm_shufflehi_epi16(_mm_shufflelo_epi16(s, 0xb1), 0xb1);
    const __m128i outer = _mm_set1_epi32(0x00ff00ff);
    return _mm_or_si128(_mm_andnot_si128(outer, s), _mm_and_si128(rotated, outer));
}

// Strokes are thin: most groups of four that a group of sixteen touches are still transparent,
// and keep their bytes without the unpacking and packing.
inline __m128i overRgb4(const quint32* layer, const uchar* p)
{
    const __m128i s = load(reinterpret_cast<const uchar*>(layer));
    const __m128i d = load(p);
    if (transparent(s))
        return _mm_and_si128(d, _mm_set_epi32(0, -1, -1, -1));
    const __m128i lanes = overLanes<false>(swapRedBlue(s), unpackRgb(d));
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

// Two groups of four RGB888 pixels, one per half, blended into lanes as the SSE2 blend's; the
// layer's red and blue exchanged by the same shuffle that spreads the row's pixels.
__attribute__((target("avx2"))) inline __m256i blendRgb8(__m256i s, const uchar* p)
{
    const __m256i toLanes = _mm256_setr_epi8(0, 1, 2, -1, 3, 4, 5, -1, 6, 7, 8, -1, 9, 10, 11, -1, 0, 1, 2,
        -1, 3, 4, 5, -1, 6, 7, 8, -1, 9, 10, 11, -1);
    const __m256i redFirst = _mm256_setr_epi8(2, 1, 0, 3, 6, 5, 4, 7, 10, 9, 8, 11, 14, 13, 12, 15, 2, 1, 0,
        3, 6, 5, 4, 7, 10, 9, 8, 11, 14, 13, 12, 15);
    return overLanes256<false>(_mm256_shuffle_epi8(s, redFirst), _mm256_shuffle_epi8(loadRgb8(p), toLanes));
}

// The blended lanes packed back into each half's low 12 bytes.
__attribute__((target("avx2"))) inline __m256i overRgb8(__m256i s, const uchar* p)
{
    const __m256i toBytes = _mm256_setr_epi8(0, 1, 2, 4, 5, 6, 8, 9, 10, 12, 13, 14, -1, -1, -1, -1, 0, 1, 2,
        4, 5, 6, 8, 9, 10, 12, 13, 14, -1, -1, -1, -1);
    return _mm256_shuffle_epi8(blendRgb8(s, p), toBytes);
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
        = overLanes<false>(swapRedBlue(load(reinterpret_cast<const uchar*>(layer))), loadRgb4(p));
    return packGreys(greyLanes<true>(lanes));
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
            store48(out + x * 3, greyRgb4(p), greyRgb4(p + 12), greyRgb4(p + 24), greyRgb4(p + 36));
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

__attribute__((target("avx2"))) int avx2OverGreyRgb888(
    const uchar* in, uchar* out, const quint32* layer, int x, int width)
{
    for (; x + 18 <= width; x += 16) {
        const __m256i first = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(layer + x));
        const __m256i second = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(layer + x + 8));
        const uchar* p = in + x * 3;
        if (transparent256(_mm256_or_si256(first, second)))
            storeRgb16(out + x * 3, greyHalves(loadRgb8(p), loadRgb8(p + 24), packedToWords()));
        else
            storeRgb16(
                out + x * 3, greyHalves(blendRgb8(first, p), blendRgb8(second, p + 24), lanesToWords()));
    }
    return x;
}

__attribute__((target("avx2"))) int avx2OverGreyArgb32(
    const uchar* in, uchar* out, const quint32* layer, int x, int width)
{
    for (; x + 16 <= width; x += 16) {
        const auto* s = reinterpret_cast<const __m256i*>(layer + x);
        const auto* p = reinterpret_cast<const __m256i*>(in + x * 4);
        const __m256i firstLayer = _mm256_loadu_si256(s);
        const __m256i secondLayer = _mm256_loadu_si256(s + 1);
        const __m256i first = _mm256_loadu_si256(p);
        const __m256i second = _mm256_loadu_si256(p + 1);
        const __m256i grey = transparent256(_mm256_or_si256(firstLayer, secondLayer))
            ? greyHalves(first, second, argbToWords())
            : greyHalves(overLanes256<true>(firstLayer, first), overLanes256<true>(secondLayer, second),
                argbToWords());
        storeArgb16(out + x * 4, grey, first, second);
    }
    return x;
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

Isa usable(Isa isa)
{
    return supports(isa) ? isa : bestIsa();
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

void streamingCopy(uchar* to, const uchar* from, size_t bytes)
{
    // Streaming stores are whole aligned 16-byte words: the bytes up to the first word boundary,
    // and the tail after the last, are copied as usual.
    const size_t head = std::min(bytes, size_t(-quintptr(to) & 15));
    std::memcpy(to, from, head);
    size_t i = head;
    for (; i + 16 <= bytes; i += 16)
        _mm_stream_si128(
            reinterpret_cast<__m128i*>(to + i), _mm_loadu_si128(reinterpret_cast<const __m128i*>(from + i)));
    std::memcpy(to + i, from + i, bytes - i);
}

void finishStreaming()
{
    _mm_sfence();
}

} // namespace PixelKernels
