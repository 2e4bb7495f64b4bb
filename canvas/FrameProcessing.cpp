#include "canvas/FrameProcessing.h"

#include "canvas/LayerTiles.h"
#include "canvas/MosaicKernels.h"
#include "canvas/PixelKernels.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <immintrin.h>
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
    constexpr int side = LayerTiles::side;
    const int ly = offset.y() + y;
    const int last = (offset.x() + width - 1) / side;
    for (int tx = offset.x() / side; tx <= last; ++tx) {
        if (!tiles->painted(tx, ly / side))
            continue;
        const int from = std::max(tx * side, offset.x()) - offset.x();
        while (tx < last && tiles->painted(tx + 1, ly / side))
            ++tx;
        function(from, std::min((tx + 1) * side, offset.x() + width) - offset.x());
    }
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

// The negative the same way, eight bytes at a time: the loop does not vectorise at the build's
// optimisation level.
template<typename Layout> void negativeRow(const uchar* in, uchar* out, int width)
{
    constexpr int bpp = Layout::bpp;
    // Every byte of a 24-bit row, or all but each pixel's alpha (the top byte of the
    // little-endian word).
    static_assert(Q_BYTE_ORDER == Q_LITTLE_ENDIAN || bpp == 3);
    constexpr quint64 flip = bpp == 3 ? ~quint64(0) : quint64(0x00ffffff00ffffffULL);
    const size_t bytes = size_t(width) * bpp;
    size_t i = 0;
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

// The view crop, masked and scaled into `placed` of a W x H output (nearest neighbour), black
// around it: what QImage::copy, the mask pass, QImage::scaled and the letterbox draw give, in one
// pass over the output.
template<typename Layout>
QImage fitView(
    const QImage& picture, const QRect& crop, MaskMode mask, const QSize& frame, const QRect& placed)
{
    constexpr int bpp = Layout::bpp;
    const int w = crop.width();
    const int h = crop.height();
    const int W = frame.width();
    const int H = frame.height();
    const bool letterbox = placed != QRect(QPoint(), frame);
    // Letterboxing draws onto a fresh RGB888 picture; everything else keeps the working format.
    const bool toArgb = !letterbox && bpp == 4;
    QImage output(W, H, letterbox ? QImage::Format_RGB888 : picture.format());
    const int obpp = toArgb ? 4 : 3;
    const int sw = placed.width();
    const int sh = placed.height();
    const int ox = placed.x();
    const int oy = placed.y();
    const std::vector<int> columns = scaleIndices(w, sw, true);
    const std::vector<int> rows = scaleIndices(h, sh, false);
    const bool identityColumns = sw == w;
    int previousRow = -1;
    MaskSpan previousSpan { 0, -1 };
    for (int y = 0; y < H; ++y) {
        uchar* d = output.scanLine(y);
        if (y < oy || y >= oy + sh) {
            std::memset(d, 0, size_t(W) * obpp);
            continue;
        }
        const int vy = rows[size_t(y - oy)];
        const MaskSpan span = maskSpan(mask, vy, w, h);
        if (vy == previousRow && y > 0 && span.first == previousSpan.first
            && span.last == previousSpan.last) {
            std::memcpy(d, output.constScanLine(y - 1), size_t(W) * obpp);
            continue;
        }
        previousRow = vy;
        previousSpan = span;
        // Output columns whose source lies inside the visible span (the indices only grow).
        const int from = span.first > span.last
            ? sw
            : int(std::lower_bound(columns.begin(), columns.end(), span.first) - columns.begin());
        const int to = span.first > span.last
            ? sw
            : int(std::upper_bound(columns.begin(), columns.end(), span.last) - columns.begin());
        const uchar* s = picture.constScanLine(crop.top() + vy) + crop.left() * bpp;
        if (toArgb) {
            quint32* o = reinterpret_cast<quint32*>(d);
            std::fill(o, o + ox + from, 0xff000000u);
            if (identityColumns) {
                std::memcpy(o + ox + from, s + from * 4, size_t(to - from) * 4);
            } else {
                const quint32* p = reinterpret_cast<const quint32*>(s);
                for (int x = from; x < to; ++x)
                    o[ox + x] = p[columns[size_t(x)]];
            }
            std::fill(o + ox + to, o + W, 0xff000000u);
            continue;
        }
        std::memset(d, 0, size_t(ox + from) * 3);
        uchar* o = d + (ox + from) * 3;
        if (bpp == 3 && identityColumns) {
            std::memcpy(o, s + from * 3, size_t(to - from) * 3);
        } else {
            for (int x = from; x < to; ++x, o += 3) {
                const uchar* p = s + columns[size_t(x)] * bpp;
                o[0] = p[Layout::r];
                o[1] = p[Layout::g];
                o[2] = p[Layout::b];
            }
        }
        std::memset(d + (ox + to) * 3, 0, size_t(W - ox - to) * 3);
    }
    return output;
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

// A per-pixel effect from the rows of a shared picture into the target's, annotations
// included: the effect reads the shared rows directly; the grey blends the painted runs on the
// way, the negative copies them over to be painted on and inverted in place.
template<typename Layout>
void paintedPixelEffect(QImage& target, const QImage& source, const QImage& layer, const QPoint& offset,
    const LayerTiles* tiles, EffectMode effect, Rows rows)
{
    constexpr int bpp = Layout::bpp;
    // Runs are stretched into the row to lengths the vector loops finish without a scalar tail:
    // whole steps, plus the two pixels the 24-bit loop reads ahead. A gap stretched into the run
    // after it is overwritten by the run; a grey run stretched over unpainted pixels gives them
    // what the gap's grey would.
    constexpr int step = bpp == 3 ? 16 : 8;
    constexpr int ahead = bpp == 3 ? 2 : 0;
    const auto stretched = [](int from, int to, int limit) {
        return to - from <= ahead
            ? to
            : std::min(limit, from + (to - from - ahead + step - 1) / step * step + ahead);
    };
    const QSize under = layer.isNull() ? QSize() : underLayer(target, layer, offset);
    const int width = target.width();
    for (int y = rows.from; y < rows.to; ++y) {
        const uchar* in = source.constScanLine(y);
        uchar* out = target.scanLine(y);
        int done = 0;
        if (y < under.height() && under.width() > 0) {
            const quint32* s = layerRow(layer, offset, y);
            forEachPaintedRun(offset, tiles, y, under.width(), [&](int from, int to) {
                from = std::max(from, done);
                if (from >= to)
                    return;
                pixelEffect<Layout>(effect, in + size_t(done) * bpp, out + size_t(done) * bpp,
                    stretched(done, from, width) - done);
                const uchar* at = in + size_t(from) * bpp;
                uchar* span = out + size_t(from) * bpp;
                done = to;
                if (effect == EFFECT_BW) {
                    done = stretched(from, to, under.width());
                    if (bpp == 3)
                        PixelKernels::overGreyRgb888(at, span, s + from, done - from);
                    else
                        PixelKernels::overGreyArgb32(at, span, s + from, done - from);
                } else {
                    std::memcpy(span, at, size_t(to - from) * bpp);
                    blendSpan<Layout>(s, out, from, to);
                    pixelEffect<Layout>(effect, span, span, to - from);
                }
            });
        }
        pixelEffect<Layout>(effect, in + size_t(done) * bpp, out + size_t(done) * bpp, width - done);
    }
}

// The annotations and the effect band by band, each band worked on while it is in the cache. A
// picture that shares its pixels is never copied whole: the effects read it and write their
// result into a picture of its own (the mosaic with annotations alone copies a band at a time).
QImage paintedAndColoured(QImage picture, const FrameState& state, const QPoint& layerOffset)
{
    const QImage layer = !state.layer || state.layer->format() == QImage::Format_ARGB32_Premultiplied
        ? (state.layer ? *state.layer : QImage())
        : state.layer->convertToFormat(QImage::Format_ARGB32_Premultiplied);
    // Only a shared picture is read from; one of its own is worked on in place.
    const QImage source = picture.isDetached() ? QImage() : picture;
    const bool shared = !source.isNull();
    QImage target = shared ? QImage(source.size(), source.format()) : std::move(picture);
    const int height = target.height();
    const size_t rowBytes = size_t(target.width()) * (isArgb(target) ? 4 : 3);
    // A whole number of mosaic cells.
    constexpr int band = 2 * mosaicCell;
    withLayout(target, [&](auto layout) {
        using Layout = decltype(layout);
        for (int top = 0; top < height; top += band) {
            const Rows rows { top, std::min(height, top + band) };
            // The mosaic overwrites every pixel of the band: it reads the shared picture itself.
            if (shared && layer.isNull() && state.effect == EFFECT_MOSAIC) {
                mosaic<Layout>(target, rows, &source);
                continue;
            }
            if (shared && state.effect != EFFECT_MOSAIC) {
                paintedPixelEffect<Layout>(
                    target, source, layer, layerOffset, state.tiles, state.effect, rows);
                continue;
            }
            if (shared)
                for (int y = rows.from; y < rows.to; ++y)
                    std::memcpy(target.scanLine(y), source.constScanLine(y), rowBytes);
            if (!layer.isNull())
                compositeLayer<Layout>(target, layer, layerOffset, state.tiles, rows);
            effectRows<Layout>(target, state.effect, rows);
        }
    });
    return target;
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
        view = fitView<decltype(layout)>(picture, crop, mask, size, QRect(QPoint(), size));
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

QImage unpack(uchar* data, int width, int height, bool flipVertical, bool hasAlpha)
{
    const size_t packed = size_t(width) * (hasAlpha ? 4 : 3);
    QImage picture(width, height, hasAlpha ? QImage::Format_ARGB32 : QImage::Format_RGB888);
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

QImage process(QImage picture, const FrameState& state, Shown* shown)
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
        return black;
    }
    // Only the part in view is turned, painted over and coloured; mosaic cells keep their grid.
    QRect region = crop;
    if (state.effect == EFFECT_MOSAIC)
        region
            = QRect(QPoint(region.left() / mosaicCell * mosaicCell, region.top() / mosaicCell * mosaicCell),
                QPoint(region.right() / mosaicCell * mosaicCell + mosaicCell - 1,
                    region.bottom() / mosaicCell * mosaicCell + mosaicCell - 1))
                  .intersected(turned);
    const QRect source = reflected(region, state.mirrored, state.flipped, turned.size());
    if (source != turned)
        picture = picture.copy(unturned(source, state.rotation, size));
    if (state.rotation != 0)
        picture = rotated(picture, state.rotation);
    if (state.mirrored || state.flipped)
        picture = std::move(picture).mirrored(state.mirrored, state.flipped);
    if (state.layer && state.tiles)
        state.tiles->update(*state.layer);
    if (state.effect == EFFECT_COLOR) {
        if (state.layer)
            composite(picture, *state.layer, region.topLeft(), state.tiles);
    } else {
        picture = paintedAndColoured(std::move(picture), state, region.topLeft());
    }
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
    withLayout(picture,
        [&](auto layout) { output = fitView<decltype(layout)>(picture, crop, mask, frame, placed); });
    return output;
}

void writeBack(const QImage& picture, uchar* data, bool flipVertical, bool hasAlpha)
{
    const int width = picture.width();
    const int height = picture.height();
    const size_t packed = size_t(width) * (hasAlpha ? 4 : 3);
    const bool argb = isArgb(picture);
    for (int y = 0; y < height; ++y) {
        const uchar* s = picture.constScanLine(y);
        uchar* d = data + size_t(flipVertical ? height - 1 - y : y) * packed;
        if (!hasAlpha && !argb) {
            std::memcpy(d, s, packed);
        } else if (hasAlpha && argb) {
            const quint32* p = reinterpret_cast<const quint32*>(s);
            for (int x = 0; x < width; ++x) {
                const quint32 v = p[x] | 0xff000000u;
                std::memcpy(d + x * 4, &v, 4);
            }
        } else if (hasAlpha) {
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
}

} // namespace FrameProcessing
