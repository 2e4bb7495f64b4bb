#include "canvas/FrameProcessing.h"

#include "canvas/LayerTiles.h"
#include "canvas/MosaicKernels.h"
#include "canvas/PixelKernels.h"
#include "canvas/RowGather.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <emmintrin.h>
#include <limits>
#include <vector>

// The per-frame picture work below replaces QImage::transformed, QPainter compositing and
// QImage::scaled with row loops that give the same pixels several times faster; the canvas tests
// compare every one of them with the Qt call it stands for.
namespace FrameProcessing {
namespace {

// Byte offsets of the colour components inside one pixel of the two working formats.
struct Rgb888Layout
{
    static constexpr int bpp = 3;
    static constexpr int r = 0;
    static constexpr int g = 1;
    static constexpr int b = 2;
};

struct Argb32Layout
{
    static constexpr int bpp = 4;
#if Q_BYTE_ORDER == Q_LITTLE_ENDIAN
    static constexpr int r = 2;
    static constexpr int g = 1;
    static constexpr int b = 0;
    static constexpr int a = 3;
#else
    static constexpr int r = 1;
    static constexpr int g = 2;
    static constexpr int b = 3;
    static constexpr int a = 0;
#endif
};

bool isArgb(const QImage& image)
{
    return image.format() == QImage::Format_ARGB32;
}

// A band of picture rows [from, to), clipped to the picture; the whole picture by default.
struct Rows
{
    int from = 0;
    int to = std::numeric_limits<int>::max();
};

template<typename Function> void forEachRow(QImage& image, Function function, Rows rows = {})
{
    const int width = image.width();
    for (int y = std::max(0, rows.from); y < std::min(image.height(), rows.to); ++y)
        function(image.scanLine(y), width);
}

template<typename Function> void withLayout(const QImage& image, Function function)
{
    if (isArgb(image))
        function(Argb32Layout());
    else
        function(Rgb888Layout());
}

// Quarter turns clockwise. A quarter turn is a transpose done in square blocks small enough
// that the block's source and target rows stay in the first-level cache and its pages in the
// TLB; turning whole strips at once touched a new page for every target row.
template<typename Layout> void rotateInto(const QImage& source, QImage& target, int quarterTurns)
{
    constexpr int bpp = Layout::bpp;
    constexpr int block = 32;
    const int sw = source.width();
    const int sh = source.height();
    if (quarterTurns == 2) {
        for (int y = 0; y < sh; ++y) {
            const uchar* s = source.constScanLine(sh - 1 - y) + (sw - 1) * bpp;
            uchar* d = target.scanLine(y);
            for (int x = 0; x < sw; ++x, d += bpp, s -= bpp)
                std::memcpy(d, s, bpp);
        }
        return;
    }
    uchar* bits = target.bits();
    const qsizetype tbpl = target.bytesPerLine();
    for (int top = 0; top < sh; top += block) {
        const int rows = std::min(block, sh - top);
        const uchar* s[block];
        // Target pixels run along the block, from its bottom row for a quarter turn.
        for (int k = 0; k < rows; ++k)
            s[k] = source.constScanLine(quarterTurns == 1 ? top + rows - 1 - k : top + k);
        const int column = quarterTurns == 1 ? sh - top - rows : top;
        for (int left = 0; left < sw; left += block) {
            const int right = std::min(sw, left + block);
            for (int x = left; x < right; ++x) {
                // Source column x is target row x for a quarter turn, target row sw - 1 - x for three.
                uchar* d = bits + (quarterTurns == 1 ? x : sw - 1 - x) * tbpl + column * bpp;
                const int offset = x * bpp;
                for (int k = 0; k < rows; ++k, d += bpp)
                    std::memcpy(d, s[k] + offset, bpp);
            }
        }
    }
}

// Source-over of pixels [from, to) of a premultiplied layer row onto an opaque picture row.
template<typename Layout> void blendSpan(const quint32* s, uchar* d, int from, int to)
{
    if (Layout::bpp == 3)
        PixelKernels::overRgb888(d + from * 3, s + from, to - from);
    else
        PixelKernels::overArgb32(d + from * 4, s + from, to - from);
}

// The runs [from, to) of picture row y, `width` pixels long, under which the layer (from
// `offset` onward) may hold paint: the row's painted tiles, or the whole row without a map.
template<typename Function>
void forEachPaintedRun(const QPoint& offset, const LayerTiles* tiles, int y, int width, Function function)
{
    if (!tiles) {
        function(0, width);
        return;
    }
    const int ly = offset.y() + y;
    tiles->forEachRun(ly, offset.x(), offset.x() + width,
        [&](int from, int to) { function(from - offset.x(), to - offset.x()); });
}

// How much of the picture, from its top left, lies under the layer placed at `offset`.
QSize underLayer(const QImage& picture, const QImage& layer, const QPoint& offset)
{
    return QSize(std::min(picture.width(), layer.width() - offset.x()),
        std::min(picture.height(), layer.height() - offset.y()));
}

// The layer row over picture row y, shifted so that index x is the layer pixel over picture pixel x.
const quint32* layerRow(const QImage& layer, const QPoint& offset, int y)
{
    return reinterpret_cast<const quint32*>(layer.constScanLine(offset.y() + y)) + offset.x();
}

// Source-over of a premultiplied layer onto an opaque picture, in place; with a tile map, only
// over the runs of painted tiles.
template<typename Layout>
void compositeLayer(
    QImage& picture, const QImage& layer, const QPoint& offset, const LayerTiles* tiles, Rows rows = {})
{
    const QSize under = underLayer(picture, layer, offset);
    if (under.width() <= 0)
        return;
    for (int y = std::max(0, rows.from); y < std::min(under.height(), rows.to); ++y) {
        const quint32* s = layerRow(layer, offset, y);
        uchar* d = nullptr;
        forEachPaintedRun(offset, tiles, y, under.width(), [&](int from, int to) {
            // The picture is detached from what it shares only once paint lands on it.
            if (!d)
                d = picture.scanLine(y);
            blendSpan<Layout>(s, d, from, to);
        });
    }
}

// The black-and-white effect on `width` pixels from one row into another, or into the same.
template<typename Layout> void greyRow(const uchar* in, uchar* out, int width)
{
    if (Layout::bpp == 3)
        PixelKernels::greyRgb888(in, out, width);
    else
        PixelKernels::greyArgb32(in, out, width);
}

// The negative the same way, sixteen bytes at a time, then eight: the loop does not vectorise
// at the build's optimisation level.
template<typename Layout> void negativeRow(const uchar* in, uchar* out, int width)
{
    constexpr int bpp = Layout::bpp;
    // Every byte of a 24-bit row, or all but each pixel's alpha (the top byte of the
    // little-endian word).
    static_assert(Q_BYTE_ORDER == Q_LITTLE_ENDIAN || bpp == 3);
    constexpr quint64 flip = bpp == 3 ? ~quint64(0) : quint64(0x00ffffff00ffffffULL);
    const size_t bytes = size_t(width) * bpp;
    const __m128i flips = _mm_set1_epi64x(qint64(flip));
    size_t i = 0;
    for (; i + 16 <= bytes; i += 16) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + i));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i), _mm_xor_si128(v, flips));
    }
    for (; i + 8 <= bytes; i += 8) {
        quint64 word;
        std::memcpy(&word, in + i, 8);
        word ^= flip;
        std::memcpy(out + i, &word, 8);
    }
    for (; i < bytes; ++i)
        out[i] = in[i] ^ uchar(flip >> (8 * (i % 8)));
}

// The effects that work on each pixel alone; nothing for the others.
template<typename Layout> void pixelEffect(EffectMode effect, const uchar* in, uchar* out, int width)
{
    if (effect == EFFECT_BW)
        greyRow<Layout>(in, out, width);
    else if (effect == EFFECT_NEGATIVE)
        negativeRow<Layout>(in, out, width);
}

// `band` starts on the cell grid. Read from `from` when given, a picture of the same size and
// format, so that the band need not be copied before it is overwritten.
template<typename Layout> void mosaic(QImage& picture, Rows band, const QImage* from = nullptr)
{
    static_assert(mosaicCell == MosaicKernels::cell);
    const int height = picture.height();
    for (int top = std::max(0, band.from); top < std::min(height, band.to); top += mosaicCell) {
        uchar* to = picture.scanLine(top);
        const MosaicKernels::Band cells { from ? from->constScanLine(top) : to,
            from ? from->bytesPerLine() : picture.bytesPerLine(), to, picture.bytesPerLine(),
            std::min(mosaicCell, height - top), picture.width() };
        if (Layout::bpp == 3)
            MosaicKernels::rgb888(cells);
        else
            MosaicKernels::argb32(cells);
    }
}

// The visible columns [first, last] of view row y under a mask; first > last for a black row.
struct MaskSpan
{
    int first;
    int last;
};

MaskSpan maskSpan(MaskMode mode, int y, int w, int h)
{
    const int cx = w / 2;
    const int cy = h / 2;
    switch (mode) {
    case MASK_CIRCLE: {
        const qint64 r = qint64(std::min(w, h) * 0.48);
        const qint64 dy = cy - y;
        const qint64 rest = r * r - dy * dy;
        if (rest < 0)
            return { 0, -1 };
        qint64 half = qint64(std::sqrt(double(rest)));
        while (half * half > rest)
            --half;
        while ((half + 1) * (half + 1) <= rest)
            ++half;
        return { int(std::max<qint64>(0, cx - half)), int(std::min<qint64>(w - 1, cx + half)) };
    }
    case MASK_RECTANGLE: {
        const int rx = int(w * 0.3);
        const int ry = int(h * 0.3);
        if (std::abs(y - cy) > ry)
            return { 0, -1 };
        return { std::max(0, cx - rx), std::min(w - 1, cx + rx) };
    }
    case MASK_LEFT:
        return { w / 2, w - 1 };
    case MASK_TOP:
        return y < h / 2 ? MaskSpan { 0, -1 } : MaskSpan { 0, w - 1 };
    case MASK_NONE:
        break;
    }
    return { 0, w - 1 };
}

// Blackens R, G and B of pixels [from, to) of a row; 32-bit pixels keep their alpha.
template<typename Layout> void blacken(uchar* row, int from, int to)
{
    if (from >= to)
        return;
    if (Layout::bpp == 3) {
        std::memset(row + from * 3, 0, size_t(to - from) * 3);
        return;
    }
    quint32* p = reinterpret_cast<quint32*>(row);
    for (int x = from; x < to; ++x)
        p[x] &= 0xff000000u;
}

template<typename Layout> void maskInPlace(QImage& picture, MaskMode mode)
{
    const int w = picture.width();
    const int h = picture.height();
    for (int y = 0; y < h; ++y) {
        const MaskSpan span = maskSpan(mode, y, w, h);
        if (span.first == 0 && span.last == w - 1)
            continue;
        uchar* row = picture.scanLine(y);
        if (span.first > span.last) {
            blacken<Layout>(row, 0, w);
        } else {
            blacken<Layout>(row, 0, span.first);
            blacken<Layout>(row, span.last + 1, w);
        }
    }
}

// Source indices of nearest-neighbour scaling from n to sn pixels, as Qt's raster engine
// samples them: pixel centres through the inverse matrix in 16.16 fixed point, with its
// 1/65536 rounding nudge, stepped along a span and restarted every 2048 pixels.
std::vector<int> scaleIndices(int n, int sn, bool stepped)
{
    if (sn <= 0)
        return {}; // a picture too thin to show: no inverse scale to step by
    std::vector<int> indices(static_cast<size_t>(sn));
    const double s = double(sn) / n;
    const double m = 1.0 / s;
    const double d = -((1.0 / 65536) * s) / s;
    const int step = int(m * 65536);
    int f = 0;
    for (int i = 0; i < sn; ++i) {
        if (!stepped || i % 2048 == 0)
            f = int((m * (i + 0.5) + d) * 65536);
        indices[size_t(i)] = std::clamp(f >> 16, 0, n - 1);
        if (stepped)
            f += step;
    }
    return indices;
}

template<typename Layout> void effectRows(QImage& picture, EffectMode effect, Rows rows)
{
    if (effect == EFFECT_MOSAIC) {
        mosaic<Layout>(picture, rows);
        return;
    }
    if (effect == EFFECT_COLOR)
        return;
    forEachRow(
        picture, [effect](uchar* row, int width) { pixelEffect<Layout>(effect, row, row, width); }, rows);
}

// A run [from, to) of a view row's pixels.
struct Run
{
    int from;
    int to;
};

// One view row from its pixels `in` into `out` (or in place, `in` == `out`): the layer's `runs`
// blended over them, then the per-pixel effect. The grey blends the runs on the way; the others
// copy them over to be painted on and changed in place. Runs are stretched into the row to
// lengths the vector loops finish without a scalar tail: whole steps, plus the two pixels the
// 24-bit loop reads ahead. A gap stretched into the run after it is overwritten by the run; a
// run stretched over unpainted pixels (inside the first `covered` ones, where the layer is read)
// gives them what the gap would.
template<typename Layout>
void viewRow(const uchar* in, uchar* out, int width, const quint32* layer, const std::vector<Run>& runs,
    int covered, EffectMode effect)
{
    constexpr int bpp = Layout::bpp;
    constexpr int step = bpp == 3 ? 16 : 8;
    constexpr int ahead = bpp == 3 ? 2 : 0;
    const auto stretched = [](int from, int to, int limit) {
        return to - from <= ahead
            ? to
            : std::min(limit, from + (to - from - ahead + step - 1) / step * step + ahead);
    };
    const auto plain = [&](int from, int to) {
        if (effect != EFFECT_COLOR)
            pixelEffect<Layout>(effect, in + size_t(from) * bpp, out + size_t(from) * bpp, to - from);
        else if (in != out && to > from)
            std::memcpy(out + size_t(from) * bpp, in + size_t(from) * bpp, size_t(to - from) * bpp);
    };
    if (effect == EFFECT_COLOR && in != out && !runs.empty()) {
        // One copy of the whole row, the runs then painted on it in place: far fewer calls than
        // copying gap by gap.
        std::memcpy(out, in, size_t(width) * bpp);
        in = out;
    }
    int done = 0;
    for (Run run : runs) {
        const int from = std::max(run.from, done);
        if (from >= run.to)
            continue;
        // Worked in place, a gap may not run into the pixels the run reads.
        plain(done, effect == EFFECT_COLOR || in == out ? from : stretched(done, from, width));
        const uchar* at = in + size_t(from) * bpp;
        uchar* span = out + size_t(from) * bpp;
        done = stretched(from, run.to, covered);
        if (effect == EFFECT_BW) {
            if (bpp == 3)
                PixelKernels::overGreyRgb888(at, span, layer + from, done - from);
            else
                PixelKernels::overGreyArgb32(at, span, layer + from, done - from);
        } else {
            if (at != span)
                std::memcpy(span, at, size_t(done - from) * bpp);
            blendSpan<Layout>(layer, out, from, done);
            pixelEffect<Layout>(effect, span, span, done - from);
        }
    }
    plain(done, width);
}

// Where pixel (x, y) of the picture lies in the packed frame.
uchar* packedPixel(const PackedFrame& packed, int x, int y)
{
    const size_t bytes = packed.hasAlpha ? 4 : 3;
    const int row = packed.flipVertical ? packed.size.height() - 1 - y : y;
    return packed.data + (size_t(row) * size_t(packed.size.width()) + size_t(x)) * bytes;
}

// Pixels [from, to) of row y of a picture (32-bit when `argb`) into the packed frame, in its
// layout; `s` is the row's start.
void packRow(const uchar* s, bool argb, int from, int to, const PackedFrame& packed, int y)
{
    const int width = to - from;
    s += size_t(from) * (argb ? 4 : 3);
    uchar* d = packedPixel(packed, from, y);
    if (!packed.hasAlpha && !argb) {
        std::memcpy(d, s, size_t(width) * 3);
    } else if (packed.hasAlpha && argb) {
        const quint32* p = reinterpret_cast<const quint32*>(s);
        for (int x = 0; x < width; ++x) {
            const quint32 v = p[x] | 0xff000000u;
            std::memcpy(d + x * 4, &v, 4);
        }
    } else if (packed.hasAlpha) {
        for (int x = 0; x < width; ++x, s += 3, d += 4) {
            d[Argb32Layout::r] = s[0];
            d[Argb32Layout::g] = s[1];
            d[Argb32Layout::b] = s[2];
            d[Argb32Layout::a] = 255;
        }
    } else {
        for (int x = 0; x < width; ++x, s += 4, d += 3) {
            d[0] = s[Argb32Layout::r];
            d[1] = s[Argb32Layout::g];
            d[2] = s[Argb32Layout::b];
        }
    }
}

// Pixels [from, to) of row y of the packed frame black.
void packBlack(int from, int to, const PackedFrame& packed, int y)
{
    if (from >= to)
        return;
    uchar* d = packedPixel(packed, from, y);
    if (!packed.hasAlpha) {
        std::memset(d, 0, size_t(to - from) * 3);
        return;
    }
    const quint32 black = 0xff000000u;
    for (int x = from; x < to; ++x, d += 4)
        std::memcpy(d, &black, 4);
}

// A picture of the given size and format, in `spare`'s memory when nothing else holds it.
QImage reused(QImage spare, const QSize& size, QImage::Format format)
{
    if (spare.size() == size && spare.format() == format && spare.isDetached())
        return spare;
    return QImage(size, format);
}

// Premultiplied, as the blending kernels read it.
QImage premultipliedLayer(const QImage* layer)
{
    if (!layer)
        return QImage();
    return layer->format() == QImage::Format_ARGB32_Premultiplied
        ? *layer
        : layer->convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

// The annotations and the mosaic band by band, each band worked on while it is in the cache. A
// picture that shares its pixels is never copied whole: without annotations the mosaic reads it
// and writes into a picture of its own; with them a band is copied at a time to be painted on.
QImage paintedMosaic(QImage picture, const FrameState& state, const QPoint& layerOffset, QImage spare)
{
    const QImage layer = premultipliedLayer(state.layer);
    // Only a shared picture is read from; one of its own is worked on in place.
    const QImage source = picture.isDetached() ? QImage() : picture;
    const bool shared = !source.isNull();
    QImage target = shared ? reused(std::move(spare), source.size(), source.format()) : std::move(picture);
    const int height = target.height();
    const size_t rowBytes = size_t(target.width()) * (isArgb(target) ? 4 : 3);
    // A whole number of mosaic cells.
    constexpr int band = 2 * mosaicCell;
    withLayout(target, [&](auto layout) {
        using Layout = decltype(layout);
        for (int top = 0; top < height; top += band) {
            const Rows rows { top, std::min(height, top + band) };
            if (shared && layer.isNull()) {
                mosaic<Layout>(target, rows, &source);
                continue;
            }
            if (shared)
                for (int y = rows.from; y < rows.to; ++y)
                    std::memcpy(target.scanLine(y), source.constScanLine(y), rowBytes);
            if (!layer.isNull())
                compositeLayer<Layout>(target, layer, layerOffset, state.tiles, rows);
            mosaic<Layout>(target, rows);
        }
    });
    return target;
}

// Where the pixels of the turned, reflected picture lie in the unturned one: pixel (x, y) at
// byte `start + y * rowStep + x * columnStep`, whatever the turn and the reflections.
struct Addressing
{
    qsizetype start;
    qsizetype rowStep;
    qsizetype columnStep;
};

Addressing addressing(const QImage& picture, int quarterTurns, bool mirrored, bool flipped)
{
    const qsizetype bpp = isArgb(picture) ? 4 : 3;
    const qsizetype line = picture.bytesPerLine();
    const qsizetype lastRow = (picture.height() - 1) * line;
    const qsizetype lastColumn = (picture.width() - 1) * bpp;
    // Turned pixel (x, y) is unturned (y, h - 1 - x) for a quarter turn, (w - 1 - x, h - 1 - y)
    // for a half and (w - 1 - y, x) for three quarters.
    Addressing a {};
    switch (quarterTurns) {
    case 1:
        a = { lastRow, bpp, -line };
        break;
    case 2:
        a = { lastRow + lastColumn, -line, -bpp };
        break;
    case 3:
        a = { lastColumn, -bpp, line };
        break;
    default:
        a = { 0, line, bpp };
    }
    const bool odd = quarterTurns % 2 == 1;
    const int turnedWidth = odd ? picture.height() : picture.width();
    const int turnedHeight = odd ? picture.width() : picture.height();
    if (mirrored) {
        a.start += (turnedWidth - 1) * a.columnStep;
        a.columnStep = -a.columnStep;
    }
    if (flipped) {
        a.start += (turnedHeight - 1) * a.rowStep;
        a.rowStep = -a.rowStep;
    }
    return a;
}

// What the view is made from: the unturned picture, its turn and reflections, the annotations
// over the turned, reflected picture (premultiplied, or none) with their tile map, and an effect
// that works on each pixel alone.
struct ViewSource
{
    QImage picture;
    int rotation = 0;
    bool mirrored = false;
    bool flipped = false;
    QImage layer;
    const LayerTiles* tiles = nullptr;
    EffectMode effect = EFFECT_COLOR;
};

// A picture already turned, painted and coloured, only to be cut, masked and fitted.
ViewSource finished(const QImage& picture)
{
    ViewSource source;
    source.picture = picture;
    return source;
}

// The view crop of the turned, reflected picture, painted, coloured, masked and scaled into
// `placed` of a W x H output (nearest neighbour), black around it, in one pass over the output
// (what QImage::copy, the mask pass, QImage::scaled and the letterbox draw give of a picture that
// is already turned, painted and coloured):
// each output pixel is read from the unturned picture where the turn and the scale put it, so
// nothing outside the view and nothing the scale leaves out is turned, painted or coloured. The
// same pixels as turning, painting and colouring the whole crop and then fitting it (the
// annotations and these effects change each pixel alone, and the scale only picks pixels).
template<typename Layout>
QImage sampledView(const ViewSource& source, const QRect& crop, MaskMode mask, const QSize& frame,
    const QRect& placed, QImage spare = QImage(), const PackedFrame& packed = PackedFrame(),
    const QRect& spareBlackOutside = QRect())
{
    constexpr int bpp = Layout::bpp;
    const QImage& picture = source.picture;
    const QImage& layer = source.layer;
    const int w = crop.width();
    const int h = crop.height();
    const int W = frame.width();
    const int H = frame.height();
    const bool letterbox = placed != QRect(QPoint(), frame);
    // Letterboxing draws onto a fresh RGB888 picture; everything else keeps the working format.
    const bool toArgb = !letterbox && bpp == 4;
    const uchar* spareBits = spare.constBits();
    QImage output = reused(std::move(spare), frame, letterbox ? QImage::Format_RGB888 : picture.format());
    // Bars that the spare holds black from the frame before are left as they are.
    const bool barsKept
        = letterbox && spareBits && output.constBits() == spareBits && spareBlackOutside == placed;
    const int obpp = toArgb ? 4 : 3;
    const int sw = placed.width();
    const int sh = placed.height();
    const int ox = placed.x();
    const int oy = placed.y();
    // The columns of a view row that are written: all of them, or the view's alone when the bars
    // are kept.
    const int writtenFrom = barsKept ? ox : 0;
    const int writtenTo = barsKept ? ox + sw : W;
    const std::vector<int> columns = scaleIndices(w, sw, true);
    const std::vector<int> rows = scaleIndices(h, sh, false);
    const bool identityColumns = sw == w;
    const Addressing a = addressing(picture, source.rotation, source.mirrored, source.flipped);
    const bool contiguous = identityColumns && a.columnStep == bpp;
    const uchar* bits = picture.constBits();
    // Turned columns of the output's columns, and their byte offsets in a turned row.
    std::vector<int> turnedColumns(static_cast<size_t>(sw));
    std::vector<qsizetype> offsets(static_cast<size_t>(sw));
    for (int x = 0; x < sw; ++x) {
        turnedColumns[size_t(x)] = crop.left() + columns[size_t(x)];
        offsets[size_t(x)] = turnedColumns[size_t(x)] * a.columnStep;
    }
    // Output columns under the layer: the turned columns only grow.
    const int layered = layer.isNull()
        ? 0
        : int(std::lower_bound(turnedColumns.begin(), turnedColumns.end(), layer.width())
            - turnedColumns.begin());
    // Rows are finished in groups, their pixels gathered a stretch of columns at a time for the
    // whole group: the lines of the picture that a quarter turn reads across then stay in the
    // first-level cache from one row to the next.
    constexpr int group = 8;
    constexpr int stretch = 64;
    constexpr int layerAhead = 4;
    // An unturned, unscaled, unmasked view without an effect changes only the painted runs: in a
    // packed frame that holds the picture they are painted in place, and the row is copied out from
    // there, where the output would have been copied into the frame whole. An effect writes every
    // pixel anyway, and from one picture into another at that.
    const bool inPacked = packed.holdsPicture && packed.data && packed.size == picture.size()
        && !packed.flipVertical && packed.hasAlpha == (bpp == 4) && obpp == bpp
        && source.effect == EFFECT_COLOR && mask == MASK_NONE && frame == picture.size() && !letterbox
        && crop == picture.rect() && a.start == 0 && a.rowStep == picture.bytesPerLine()
        && a.columnStep == bpp;
    // The output may be the packed frame itself; any other output row goes there too while it is
    // in the cache.
    const bool packedIsOutput = packed.data && packed.data == output.constBits();
    const bool packing = packed.data && packed.size == frame && !packedIsOutput && !inPacked;
    // Painted in the packed frame, the output's rows are copied out of it with streaming stores:
    // nothing here reads the output again, it is written for the screen and the snapshots.
    const bool outputStreamed = inPacked && !packedIsOutput;
    // The bars go into the packed frame as black, not copied from the output, which may not
    // have been written there this frame.
    const auto rowDone = [&](const uchar* row, int y) {
        if (!packing)
            return;
        packBlack(0, ox, packed, y);
        packRow(row, toArgb, ox, ox + sw, packed, y);
        packBlack(ox + sw, W, packed, y);
    };
    struct Pending
    {
        int y;
        uchar* row;
        int from = 0;
        int to = 0;
        int turnedRow = -1; // none for a row that repeats the one above it
        uchar* out = nullptr; // where its pixels are gathered and worked on
    };
    Pending pending[group];
    int waiting = 0;
    // Rows of gathered pixels where the output cannot hold them, and one of layer pixels.
    std::vector<uchar> gathered(obpp != bpp ? size_t(group) * sw * bpp : 0);
    std::vector<quint32> layerPixels(!identityColumns && layered > 0 ? size_t(sw) : 0);
    std::vector<Run> runs;
    const auto finishRow = [&](const Pending& p) {
        const int count = p.to - p.from;
        // The painted runs of the layer row over this one, in the row's own pixels.
        const quint32* layerRow = nullptr;
        const int covered = std::max(0, std::min(p.to, layered) - p.from);
        runs.clear();
        if (covered > 0 && p.turnedRow < layer.height()) {
            const auto* line = reinterpret_cast<const quint32*>(layer.constScanLine(p.turnedRow));
            const int first = turnedColumns[size_t(p.from)];
            const int last = turnedColumns[size_t(p.from + covered - 1)];
            const auto begin = turnedColumns.begin() + p.from;
            const auto end = begin + covered;
            // Painted runs are short and far apart, too short for the processor to fetch ahead on
            // its own: the same runs a few rows down are asked for while this row is worked on.
            const char* below = p.turnedRow + layerAhead < layer.height()
                ? reinterpret_cast<const char*>(line + first) + layerAhead * layer.bytesPerLine()
                : nullptr;
            forEachPaintedRun(
                QPoint(first, p.turnedRow), source.tiles, 0, last - first + 1, [&](int left, int right) {
                    for (int x = left; below && x < right; x += 16)
                        _mm_prefetch(below + size_t(x) * 4, _MM_HINT_T0);
                    if (identityColumns) {
                        runs.push_back({ left, right });
                        return;
                    }
                    const int i = int(std::lower_bound(begin, end, first + left) - begin);
                    const int j = int(std::lower_bound(begin, end, first + right) - begin);
                    if (i < j)
                        runs.push_back({ i, j });
                });
            if (identityColumns) {
                layerRow = line + first;
            } else if (!runs.empty()) {
                for (int i = 0; i < covered; ++i)
                    layerPixels[size_t(i)] = line[begin[i]];
                layerRow = layerPixels.data();
            }
        }
        if (inPacked) {
            uchar* held = packedPixel(packed, 0, p.y);
            viewRow<Layout>(held, held, count, layerRow, runs, covered, source.effect);
            if (outputStreamed)
                PixelKernels::streamingCopy(p.out, held, size_t(count) * bpp);
        } else {
            const uchar* in
                = contiguous ? bits + a.start + p.turnedRow * a.rowStep + offsets[size_t(p.from)] : p.out;
            viewRow<Layout>(in, p.out, count, layerRow, runs, covered, source.effect);
        }
        if (obpp != bpp) {
            // 32-bit pixels letterboxed into the 24-bit output.
            uchar* o = p.row + size_t(ox + p.from) * 3;
            for (int x = 0; x < count; ++x, o += 3) {
                const uchar* q = p.out + size_t(x) * bpp;
                o[0] = q[Layout::r];
                o[1] = q[Layout::g];
                o[2] = q[Layout::b];
            }
        }
    };
    const RowGather gatherer(bpp == 3 && !contiguous ? offsets : std::vector<qsizetype>());
    const uchar* end = bits + picture.sizeInBytes();
    // Only a turned view reads across the picture's rows; any other reads along one.
    const int length = a.columnStep == bpp || a.columnStep == -bpp ? sw : stretch;
    const auto finish = [&] {
        if (!contiguous) {
            for (int left = 0; left < sw; left += length) {
                for (int i = 0; i < waiting; ++i) {
                    const Pending& p = pending[i];
                    if (p.turnedRow < 0)
                        continue;
                    const int from = std::max(p.from, left);
                    const int to = std::min(p.to, left + length);
                    const uchar* rowBits = bits + a.start + p.turnedRow * a.rowStep;
                    uchar* o = p.out + size_t(from - p.from) * bpp;
                    if (bpp == 3) {
                        gatherer.gather(rowBits, o, from, to, bits, end);
                        continue;
                    }
                    for (int x = from; x < to; ++x, o += bpp)
                        std::memcpy(o, rowBits + offsets[size_t(x)], bpp);
                }
            }
        }
        for (int i = 0; i < waiting; ++i) {
            const Pending& p = pending[i];
            if (p.turnedRow < 0) {
                uchar* first = p.row + size_t(writtenFrom) * obpp;
                std::memcpy(first, first - output.bytesPerLine(), size_t(writtenTo - writtenFrom) * obpp);
            } else {
                finishRow(p);
            }
            rowDone(p.row, p.y);
        }
        waiting = 0;
    };
    int previousRow = -1;
    MaskSpan previousSpan { 0, -1 };
    for (int y = 0; y < H; ++y) {
        uchar* d = output.scanLine(y);
        if (y < oy || y >= oy + sh) {
            if (!barsKept)
                std::memset(d, 0, size_t(W) * obpp);
            if (packing)
                packBlack(0, W, packed, y);
            continue;
        }
        const int vy = rows[size_t(y - oy)];
        const MaskSpan span = maskSpan(mask, vy, w, h);
        if (vy == previousRow && y > 0 && span.first == previousSpan.first
            && span.last == previousSpan.last) {
            pending[waiting++] = { y, d };
        } else {
            previousRow = vy;
            previousSpan = span;
            // Output columns whose source lies inside the visible span (the indices only grow).
            const int from = span.first > span.last
                ? sw
                : int(std::lower_bound(columns.begin(), columns.end(), span.first) - columns.begin());
            const int to = span.first > span.last
                ? sw
                : int(std::upper_bound(columns.begin(), columns.end(), span.last) - columns.begin());
            if (toArgb) {
                quint32* o = reinterpret_cast<quint32*>(d);
                std::fill(o, o + ox + from, 0xff000000u);
                std::fill(o + ox + to, o + W, 0xff000000u);
            } else {
                blacken<Rgb888Layout>(d, writtenFrom, ox + from);
                blacken<Rgb888Layout>(d, ox + to, writtenTo);
            }
            if (to > from) {
                uchar* out = obpp == bpp ? d + size_t(ox + from) * bpp
                                         : gathered.data() + size_t(waiting) * sw * bpp;
                pending[waiting++] = { y, d, from, to, crop.top() + vy, out };
            } else {
                rowDone(d, y);
            }
        }
        if (waiting == group)
            finish();
    }
    finish();
    if (outputStreamed)
        PixelKernels::finishStreaming();
    return output;
}

// The view scaled straight into the screen area, not from the output, which may have scaled it
// already; the output itself when the view lies in it at that size, as a frame of the screen's
// size or a turned one of its height.
Shown onScreen(
    const QImage& picture, const QRect& crop, MaskMode mask, const QImage& output, const QSize& area)
{
    const QSize size = shownSize(crop.size(), area);
    const QRect inOutput = fitted(crop.size(), output.size());
    if (size.isEmpty() || size == inOutput.size())
        return { output, inOutput };
    QImage view;
    withLayout(picture, [&](auto layout) {
        view = sampledView<decltype(layout)>(finished(picture), crop, mask, size, QRect(QPoint(), size));
    });
    return { view, view.rect() };
}

} // namespace

QRect viewCrop(const QSize& size, const FrameState& state)
{
    const bool odd = state.rotation % 2 == 1;
    const QRect turned(0, 0, odd ? size.height() : size.width(), odd ? size.width() : size.height());
    return QRect(int(state.viewport.x() / state.scale), int(state.viewport.y() / state.scale),
        std::min(int(size.width() / state.scale), turned.width()),
        std::min(int(size.height() / state.scale), turned.height()))
        .intersected(turned);
}

QRect fitted(const QSize& view, const QSize& frame)
{
    if (view.isEmpty())
        return QRect(frame.width() / 2, frame.height() / 2, 0, 0);
    const int w = view.width();
    const int h = view.height();
    const int W = frame.width();
    const int H = frame.height();
    QSize scaled(w, h);
    if (w != W || h != H) {
        const double f = std::min(double(W) / w, double(H) / h);
        const QSize target(int(w * f), int(h * f));
        if (target.isEmpty()) {
            scaled = QSize(0, 0);
        } else {
            scaled = QSize(w, h).scaled(target, Qt::KeepAspectRatio);
            scaled = QSize(std::max(scaled.width(), 1), std::max(scaled.height(), 1));
        }
    }
    return QRect((W - scaled.width()) / 2, (H - scaled.height()) / 2, scaled.width(), scaled.height());
}

QSize shownSize(const QSize& view, const QSize& area)
{
    if (view.isEmpty() || area.isEmpty())
        return QSize();
    const double f = std::min(double(area.width()) / view.width(), double(area.height()) / view.height());
    return QSize(int(view.width() * f), int(view.height() * f));
}

QImage unpack(uchar* data, int width, int height, bool flipVertical, bool hasAlpha, QImage spare)
{
    const size_t packed = size_t(width) * (hasAlpha ? 4 : 3);
    QImage picture = reused(
        std::move(spare), QSize(width, height), hasAlpha ? QImage::Format_ARGB32 : QImage::Format_RGB888);
    if (!hasAlpha && !flipVertical && size_t(picture.bytesPerLine()) == packed) {
        std::memcpy(picture.bits(), data, packed * size_t(height));
        return picture;
    }
    for (int y = 0; y < height; ++y) {
        uchar* row = data + packed * size_t(y);
        if (hasAlpha) {
            for (size_t i = 3; i < packed; i += 4)
                row[i] = 255;
        }
        std::memcpy(picture.scanLine(flipVertical ? height - 1 - y : y), row, packed);
    }
    return picture;
}

QImage ownedPicture(const QImage& image)
{
    if (image.format() != QImage::Format_RGB32) {
        const QImage rgb = image.convertToFormat(QImage::Format_RGB888);
        return rgb.constBits() == image.constBits() ? rgb.copy() : rgb;
    }
    QImage picture(image.size(), QImage::Format_ARGB32);
    // QImage's accessors are calls into Qt: taken once, the row loop vectorises.
    const int width = image.width();
    const int height = image.height();
    const size_t from = size_t(image.bytesPerLine());
    const size_t to = size_t(picture.bytesPerLine());
    const uchar* source = image.constBits();
    uchar* target = picture.bits();
    for (int y = 0; y < height; ++y) {
        const auto* s = reinterpret_cast<const quint32*>(source + from * size_t(y));
        auto* d = reinterpret_cast<quint32*>(target + to * size_t(y));
        for (int x = 0; x < width; ++x)
            d[x] = s[x] | 0xff000000u;
    }
    return picture;
}

QImage process(QImage picture, const FrameState& state, Shown* shown, QImage spare, const PackedFrame& packed,
    const QRect& spareBlackOutside)
{
    if (shown)
        *shown = Shown();
    if (picture.isNull())
        return picture;
    if (!isArgb(picture) && picture.format() != QImage::Format_RGB888)
        picture = picture.convertToFormat(QImage::Format_RGB888);
    const QSize size = picture.size();
    const bool odd = state.rotation % 2 == 1;
    const QRect turned(0, 0, odd ? size.height() : size.width(), odd ? size.width() : size.height());
    QRect crop = viewCrop(size, state);
    if (state.blank || crop.isEmpty()) {
        // Blanked, or zoomed into a picture only a few pixels high: nothing of it is in view.
        QImage black(size, QImage::Format_RGB888);
        black.fill(Qt::black);
        if (shown)
            *shown = { black, fitted(crop.size(), size) };
        writeBack(black, packed);
        return black;
    }
    if (state.layer && state.tiles)
        state.tiles->update(*state.layer);
    if (state.effect != EFFECT_MOSAIC) {
        const bool untouched = state.rotation == 0 && !state.mirrored && !state.flipped && !state.layer
            && state.effect == EFFECT_COLOR && state.mask == MASK_NONE && crop.size() == size;
        if (untouched) {
            if (shown)
                *shown = onScreen(picture, crop, MASK_NONE, picture, state.display);
            return picture;
        }
        const ViewSource source { picture, state.rotation, state.mirrored, state.flipped,
            premultipliedLayer(state.layer), state.tiles, state.effect };
        const auto sampled = [&](const QSize& frame, const QRect& placed, QImage into,
                                 const PackedFrame& also, const QRect& intoBlackOutside = QRect()) {
            QImage view;
            withLayout(picture, [&](auto layout) {
                view = sampledView<decltype(layout)>(
                    source, crop, state.mask, frame, placed, std::move(into), also, intoBlackOutside);
            });
            return view;
        };
        const QRect inOutput = fitted(crop.size(), size);
        const QSize onScreen = shown ? shownSize(crop.size(), state.display) : QSize();
        const bool viewOfItsOwn = !onScreen.isEmpty() && onScreen != inOutput.size();
        const auto ownView = [&] {
            return Shown { sampled(onScreen, QRect(QPoint(), onScreen), QImage(), PackedFrame()),
                QRect(QPoint(), onScreen) };
        };
        // Shown by a view of its own, the output is one frame-sized picture written for nobody.
        if (viewOfItsOwn && packed.onlyHere && packed.data && packed.size == size && !packed.flipVertical
            && !packed.hasAlpha && !isArgb(picture)) {
            sampled(size, inOutput,
                QImage(packed.data, size.width(), size.height(), size.width() * 3, QImage::Format_RGB888),
                packed);
            *shown = ownView();
            return QImage();
        }
        const QImage output = sampled(size, inOutput, std::move(spare), packed, spareBlackOutside);
        if (shown)
            *shown = viewOfItsOwn ? ownView() : Shown { output, inOutput };
        return output;
    }
    // The mosaic's cells keep their grid: the part in view, widened to whole cells, is turned,
    // painted over and made a mosaic before the view is cut from it.
    const QRect region
        = QRect(QPoint(crop.left() / mosaicCell * mosaicCell, crop.top() / mosaicCell * mosaicCell),
            QPoint(crop.right() / mosaicCell * mosaicCell + mosaicCell - 1,
                crop.bottom() / mosaicCell * mosaicCell + mosaicCell - 1))
              .intersected(turned);
    const QRect source = reflected(region, state.mirrored, state.flipped, turned.size());
    if (source != turned)
        picture = picture.copy(unturned(source, state.rotation, size));
    if (state.rotation != 0)
        picture = rotated(picture, state.rotation);
    if (state.mirrored || state.flipped)
        picture = std::move(picture).mirrored(state.mirrored, state.flipped);
    picture = paintedMosaic(std::move(picture), state, region.topLeft(), std::move(spare));
    crop.translate(-region.topLeft());
    QImage output;
    MaskMode unmasked = state.mask;
    if (crop == picture.rect() && crop.size() == size) {
        applyMask(picture, state.mask);
        unmasked = MASK_NONE;
        output = picture;
    } else {
        output = fit(picture, crop, state.mask, size);
    }
    if (shown)
        *shown = onScreen(picture, crop, unmasked, output, state.display);
    writeBack(output, packed);
    return output;
}

QRect unturned(const QRect& r, int quarterTurns, const QSize& size)
{
    switch (quarterTurns) {
    case 1:
        return QRect(r.top(), size.height() - 1 - r.right(), r.height(), r.width());
    case 2:
        return QRect(size.width() - 1 - r.right(), size.height() - 1 - r.bottom(), r.width(), r.height());
    case 3:
        return QRect(size.width() - 1 - r.bottom(), r.left(), r.height(), r.width());
    }
    return r;
}

QRect reflected(const QRect& r, bool mirrored, bool flipped, const QSize& size)
{
    return QRect(mirrored ? size.width() - r.left() - r.width() : r.left(),
        flipped ? size.height() - r.top() - r.height() : r.top(), r.width(), r.height());
}

QImage rotated(const QImage& source, int quarterTurns)
{
    const bool odd = quarterTurns % 2 == 1;
    QImage target(
        odd ? source.height() : source.width(), odd ? source.width() : source.height(), source.format());
    withLayout(source, [&](auto layout) { rotateInto<decltype(layout)>(source, target, quarterTurns); });
    return target;
}

void composite(QImage& picture, const QImage& layer, const QPoint& offset, const LayerTiles* tiles)
{
    const QImage premultiplied = layer.format() == QImage::Format_ARGB32_Premultiplied
        ? layer
        : layer.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    withLayout(picture,
        [&](auto layout) { compositeLayer<decltype(layout)>(picture, premultiplied, offset, tiles); });
}

void applyEffect(QImage& picture, EffectMode effect)
{
    withLayout(picture, [&](auto layout) { effectRows<decltype(layout)>(picture, effect, Rows()); });
}

void applyMask(QImage& picture, MaskMode mask)
{
    if (mask != MASK_NONE)
        withLayout(picture, [&](auto layout) { maskInPlace<decltype(layout)>(picture, mask); });
}

QImage fit(const QImage& picture, const QRect& crop, MaskMode mask, const QSize& frame)
{
    QImage output;
    const QRect placed = fitted(crop.size(), frame);
    withLayout(picture, [&](auto layout) {
        output = sampledView<decltype(layout)>(finished(picture), crop, mask, frame, placed);
    });
    return output;
}

void writeBack(const QImage& picture, const PackedFrame& packed)
{
    if (!packed.data || picture.size() != packed.size)
        return;
    const bool argb = isArgb(picture);
    for (int y = 0; y < picture.height(); ++y)
        packRow(picture.constScanLine(y), argb, 0, picture.width(), packed, y);
}

} // namespace FrameProcessing
