#include "canvas/RowGather.h"

#include <algorithm>
#include <cstring>
#include <immintrin.h>

namespace {

// Groups [first, last) by their shuffles: five pixels in fifteen bytes and a sixteenth written
// over by the next group, so the caller keeps the last group's spill inside the row.
__attribute__((target("ssse3"))) void shuffleGroups(const uchar* row, uchar* out, const qsizetype* starts,
    const std::array<uchar, 16>* shuffles, int first, int last)
{
    for (int g = first; g < last; ++g, out += 15) {
        const __m128i in = _mm_loadu_si128(reinterpret_cast<const __m128i*>(row + starts[g]));
        const __m128i pick = _mm_loadu_si128(reinterpret_cast<const __m128i*>(shuffles[g].data()));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out), _mm_shuffle_epi8(in, pick));
    }
}

// Pixels [x, stop) into `out` one by one, those before `wideUntil` four bytes a move, four to a
// step; returns where the next one goes. A function of its own, so that its arguments stay in
// registers: a closure's are read through memory, again after every store, which might change them.
uchar* pixelByPixel(const uchar* row, uchar* out, const qsizetype* offsets, int x, int stop, int wideUntil)
{
    for (; x + 4 <= wideUntil; x += 4, out += 12) {
        quint32 a, b, c, d;
        std::memcpy(&a, row + offsets[x], 4);
        std::memcpy(&b, row + offsets[x + 1], 4);
        std::memcpy(&c, row + offsets[x + 2], 4);
        std::memcpy(&d, row + offsets[x + 3], 4);
        std::memcpy(out, &a, 4);
        std::memcpy(out + 3, &b, 4);
        std::memcpy(out + 6, &c, 4);
        std::memcpy(out + 9, &d, 4);
    }
    for (; x < wideUntil; ++x, out += 3) {
        quint32 pixel;
        std::memcpy(&pixel, row + offsets[x], 4);
        std::memcpy(out, &pixel, 4);
    }
    for (; x < stop; ++x, out += 3)
        std::memcpy(out, row + offsets[x], 3);
    return out;
}

} // namespace

RowGather::RowGather(std::vector<qsizetype> offsets, PixelKernels::Isa isa)
    : pixelOffsets(std::move(offsets))
    , furthest(pixelOffsets.empty() ? 0 : *std::max_element(pixelOffsets.begin(), pixelOffsets.end()))
{
    if (PixelKernels::usable(isa) != PixelKernels::Isa::Avx2)
        return;
    const int groups = int(pixelOffsets.size()) / group;
    groupStarts.resize(size_t(groups));
    shuffles.resize(size_t(groups));
    shuffledUntil.resize(size_t(groups));
    bool any = false;
    for (int g = groups - 1; g >= 0; --g) {
        const auto first = pixelOffsets.begin() + g * group;
        const auto [low, high] = std::minmax_element(first, first + group);
        const qsizetype start = *low;
        const bool shuffled = *high + 3 - start <= 16;
        shuffledUntil[size_t(g)] = shuffled ? (g + 1 < groups ? shuffledUntil[size_t(g + 1)] : groups) : g;
        if (!shuffled)
            continue;
        groupStarts[size_t(g)] = start;
        std::array<uchar, 16>& pick = shuffles[size_t(g)];
        for (int i = 0; i < group; ++i)
            for (int c = 0; c < 3; ++c)
                pick[size_t(i * 3 + c)] = uchar(first[i] - start + c);
        pick[15] = 0x80; // zero
        lowest = any ? std::min(lowest, start) : start;
        highest = any ? std::max(highest, start) : start;
        any = true;
    }
    if (!any)
        shuffledUntil.clear();
}

void RowGather::gather(
    const uchar* row, uchar* out, int from, int to, const uchar* begin, const uchar* end) const
{
    // Four bytes a move where every read of the row stays in the picture, each store's last byte
    // written over by the next pixel's; three for our last pixel.
    const bool wide = row + furthest + 4 <= end;
    const auto oneByOne = [&](int x, int stop) {
        out = pixelByPixel(row, out, pixelOffsets.data(), x, stop, wide ? std::min(stop, to - 1) : x);
    };
    const bool inBounds = !shuffledUntil.empty() && row + lowest >= begin && row + highest + 16 <= end;
    if (!inBounds) {
        oneByOne(from, to);
        return;
    }
    // A group's sixteenth byte lands on the pixel after it, which must be one of ours: groups
    // below `limit` only.
    const int limit = to > group ? (to - group - 1) / group + 1 : 0;
    int x = from;
    while (x < to) {
        const int g = x / group;
        const int last = x % group == 0 && g < limit ? std::min(shuffledUntil[size_t(g)], limit) : g;
        if (last == g) {
            const int stop = std::min(to, (g + 1) * group);
            oneByOne(x, stop);
            x = stop;
            continue;
        }
        shuffleGroups(row, out, groupStarts.data(), shuffles.data(), g, last);
        out += size_t(last - g) * 15;
        x = last * group;
    }
}
