#include "canvas/ImageCanvas.h"

#include "canvas/OSDProcessor.h"

#include <QFont>
#include <QPainter>
#include <QPen>
#include <QTextEdit>
#include <QTransform>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

// The per-frame picture work below replaces QImage::transformed, QPainter compositing and
// QImage::scaled with row loops that give the same pixels several times faster; the canvas tests
// compare every one of them with the Qt call it stands for.
namespace {

const int refreshIntervalMs = 40;
const int maximumZoom = 6;
const int boardWidth = 1280;
const int boardHeight = 720;

// Byte offsets of the colour components inside one pixel of the two working formats.
// QPainter blends onto 32-bit ARGB at a higher precision, which rounds x * a / 255 exactly, and
// onto 24-bit RGB with the 8-bit shortcut.
struct Rgb888Layout
{
    static constexpr bool exactBlend = false;
    static constexpr int bpp = 3;
    static constexpr int r = 0;
    static constexpr int g = 1;
    static constexpr int b = 2;
};

struct Argb32Layout
{
    static constexpr bool exactBlend = true;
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

template<typename Function> void forEachRow(QImage& image, Function function)
{
    const int width = image.width();
    for (int y = 0; y < image.height(); ++y)
        function(image.scanLine(y), width);
}

template<typename Function> void withLayout(const QImage& image, Function function)
{
    if (isArgb(image))
        function(Argb32Layout());
    else
        function(Rgb888Layout());
}

// Quarter turns clockwise. A quarter turn reads a strip of eight source rows front to back,
// so every read streams and each target row gets eight neighbouring pixels at a time.
template<typename Layout> void rotateInto(const QImage& source, QImage& target, int quarterTurns)
{
    constexpr int bpp = Layout::bpp;
    constexpr int strip = 8;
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
    for (int top = 0; top < sh; top += strip) {
        const int rows = std::min(strip, sh - top);
        const uchar* s[strip];
        // Target pixels run along the strip, from its bottom row for a quarter turn.
        for (int k = 0; k < rows; ++k)
            s[k] = source.constScanLine(quarterTurns == 1 ? top + rows - 1 - k : top + k);
        const int column = quarterTurns == 1 ? sh - top - rows : top;
        for (int x = 0; x < sw; ++x) {
            // Source column x is target row x for a quarter turn, target row sw - 1 - x for three.
            uchar* d = bits + (quarterTurns == 1 ? x : sw - 1 - x) * tbpl + column * bpp;
            for (int k = 0; k < rows; ++k, d += bpp)
                std::memcpy(d, s[k] + x * bpp, bpp);
        }
    }
}

// The rectangle of an unturned picture of the given size that a quarter-turned rectangle shows.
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

QImage rotated(const QImage& source, int quarterTurns)
{
    const bool odd = quarterTurns % 2 == 1;
    QImage target(
        odd ? source.height() : source.width(), odd ? source.width() : source.height(), source.format());
    withLayout(source, [&](auto layout) { rotateInto<decltype(layout)>(source, target, quarterTurns); });
    return target;
}

// x * a / 255, rounded as the raster engine does for the layout.
template<typename Layout> inline uint byteMul(uint x, uint a)
{
    const uint t = x * a;
    if (Layout::exactBlend)
        return (t + 0x80 + ((t + 0x80) >> 8)) >> 8;
    return (t + (t >> 8) + 0x80) >> 8;
}

// Source-over of a premultiplied layer onto an opaque picture, in place.
template<typename Layout> void compositeLayer(QImage& picture, const QImage& layer, const QPoint& offset)
{
    constexpr int bpp = Layout::bpp;
    const int width = std::min(picture.width(), layer.width() - offset.x());
    const int height = std::min(picture.height(), layer.height() - offset.y());
    for (int y = 0; y < height; ++y) {
        const quint32* s = reinterpret_cast<const quint32*>(layer.constScanLine(offset.y() + y)) + offset.x();
        uchar* d = picture.scanLine(y);
        int x = 0;
        while (x < width) {
            // Most of a layer is untouched: step over transparent pixels two at a time.
            if (x + 1 < width && (s[x] | s[x + 1]) == 0) {
                x += 2;
                continue;
            }
            const quint32 p = s[x];
            if (p != 0) {
                uchar* q = d + x * bpp;
                const uint alpha = p >> 24;
                const uint red = (p >> 16) & 0xff;
                const uint green = (p >> 8) & 0xff;
                const uint blue = p & 0xff;
                if (alpha == 255) {
                    q[Layout::r] = uchar(red);
                    q[Layout::g] = uchar(green);
                    q[Layout::b] = uchar(blue);
                } else {
                    const uint inverse = 255 - alpha;
                    q[Layout::r] = uchar(red + byteMul<Layout>(q[Layout::r], inverse));
                    q[Layout::g] = uchar(green + byteMul<Layout>(q[Layout::g], inverse));
                    q[Layout::b] = uchar(blue + byteMul<Layout>(q[Layout::b], inverse));
                }
            }
            ++x;
        }
    }
}

// The grey of the black-and-white effect: trunc(0.114 B + (0.587 G + 0.2989 R)). The scaled
// integer sum gives the same value except where it is a whole multiple, where the double
// rounding decides, so only those take the double formula.
inline uchar grey(uint red, uint green, uint blue)
{
    const uint sum = 2989 * red + 5870 * green + 1140 * blue;
    const uint quotient = sum / 10000;
    if (quotient * 10000 != sum)
        return uchar(quotient);
    return uchar(int(0.114 * blue + (0.587 * green + 0.2989 * red)));
}

template<typename Layout> void blackAndWhite(QImage& picture)
{
    constexpr int bpp = Layout::bpp;
    forEachRow(picture, [](uchar* row, int width) {
        for (int x = 0; x < width; ++x, row += bpp) {
            const uchar g = grey(row[Layout::r], row[Layout::g], row[Layout::b]);
            row[Layout::r] = g;
            row[Layout::g] = g;
            row[Layout::b] = g;
        }
    });
}

template<typename Layout> void negative(QImage& picture)
{
    constexpr int bpp = Layout::bpp;
    forEachRow(picture, [](uchar* row, int width) {
        if (bpp == 3) {
            for (int i = 0; i < width * 3; ++i)
                row[i] = uchar(~row[i]);
            return;
        }
        quint32* p = reinterpret_cast<quint32*>(row);
        for (int x = 0; x < width; ++x)
            p[x] ^= 0x00ffffffu;
    });
}

template<typename Layout> void mosaic(QImage& picture)
{
    constexpr int bpp = Layout::bpp;
    constexpr int cell = 8;
    const int width = picture.width();
    const int height = picture.height();
    for (int top = 0; top < height; top += cell) {
        const int rows = std::min(cell, height - top);
        uchar* lines[cell];
        for (int y = 0; y < rows; ++y)
            lines[y] = picture.scanLine(top + y);
        for (int left = 0; left < width; left += cell) {
            const int columns = std::min(cell, width - left);
            uint red = 0, green = 0, blue = 0;
            for (int y = 0; y < rows; ++y) {
                const uchar* p = lines[y] + left * bpp;
                for (int x = 0; x < columns; ++x, p += bpp) {
                    red += p[Layout::r];
                    green += p[Layout::g];
                    blue += p[Layout::b];
                }
            }
            const uint count = uint(columns * rows);
            red /= count;
            green /= count;
            blue /= count;
            for (int y = 0; y < rows; ++y) {
                uchar* p = lines[y] + left * bpp;
                for (int x = 0; x < columns; ++x, p += bpp) {
                    p[Layout::r] = uchar(red);
                    p[Layout::g] = uchar(green);
                    p[Layout::b] = uchar(blue);
                }
            }
        }
    }
}

// The visible columns [first, last] of view row y under a mask; first > last for a black row.
struct MaskSpan
{
    int first;
    int last;
};

MaskSpan maskSpan(ImageCanvas::MaskMode mode, int y, int w, int h)
{
    const int cx = w / 2;
    const int cy = h / 2;
    switch (mode) {
    case ImageCanvas::MASK_CIRCLE: {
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
    case ImageCanvas::MASK_RECTANGLE: {
        const int rx = int(w * 0.3);
        const int ry = int(h * 0.3);
        if (std::abs(y - cy) > ry)
            return { 0, -1 };
        return { std::max(0, cx - rx), std::min(w - 1, cx + rx) };
    }
    case ImageCanvas::MASK_LEFT:
        return { w / 2, w - 1 };
    case ImageCanvas::MASK_TOP:
        return y < h / 2 ? MaskSpan { 0, -1 } : MaskSpan { 0, w - 1 };
    case ImageCanvas::MASK_NONE:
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

template<typename Layout> void maskInPlace(QImage& picture, ImageCanvas::MaskMode mode)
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

// The view crop, masked, fitted into W x H: what QImage::copy, the mask pass, QImage::scaled
// (nearest neighbour) and the letterbox draw give, in one pass over the output.
template<typename Layout>
QImage fitView(const QImage& picture, const QRect& crop, ImageCanvas::MaskMode mask, const QSize& frame)
{
    constexpr int bpp = Layout::bpp;
    const int w = crop.width();
    const int h = crop.height();
    const int W = frame.width();
    const int H = frame.height();
    QSize scaled(w, h);
    if (w != W || h != H) {
        const double f = std::min(double(W) / w, double(H) / h);
        const QSize target(int(w * f), int(h * f));
        if (target.isEmpty()) {
            scaled = QSize();
        } else {
            scaled = QSize(w, h).scaled(target, Qt::KeepAspectRatio);
            scaled = QSize(std::max(scaled.width(), 1), std::max(scaled.height(), 1));
        }
    }
    const bool letterbox = scaled.width() < W || scaled.height() < H;
    // Letterboxing draws onto a fresh RGB888 picture; everything else keeps the working format.
    const bool toArgb = !letterbox && bpp == 4;
    QImage output(W, H, letterbox ? QImage::Format_RGB888 : picture.format());
    const int obpp = toArgb ? 4 : 3;
    const int sw = std::max(scaled.width(), 0);
    const int sh = std::max(scaled.height(), 0);
    const int ox = (W - sw) / 2;
    const int oy = (H - sh) / 2;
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

// Copies the processed picture into the caller's packed buffer, in the layout it came in.
void writeBack(const QImage& output, uchar* data, bool flipVertical, bool hasAlpha)
{
    const int width = output.width();
    const int height = output.height();
    const size_t packed = size_t(width) * (hasAlpha ? 4 : 3);
    const bool argb = isArgb(output);
    for (int y = 0; y < height; ++y) {
        const uchar* s = output.constScanLine(y);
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

} // namespace

ImageCanvas::ImageCanvas(QWidget* parent)
    : QWidget(parent)
{
    textEdit = new QTextEdit(this);
    textEdit->hide();
    textEdit->setContextMenuPolicy(Qt::NoContextMenu);
    textEdit->setStyleSheet(QStringLiteral("border: none;"));
    setFont(QFont(QStringLiteral("Arial"), 18));
    fontFace = font().family();
    fontSize = font().pointSize();
    imageCaptured(QImage(QStringLiteral(":/icons/Background/MAIN_WINDOWS.png")));
    refreshTimer.setInterval(refreshIntervalMs);
    connect(&refreshTimer, &QTimer::timeout, this, &ImageCanvas::autoRefresh);
}

ImageCanvas::~ImageCanvas() = default;

void ImageCanvas::imageCaptured(const QImage& image)
{
    std::vector<uchar> buffer;
    int width = 0;
    int height = 0;
    {
        QMutexLocker locker(&mutex);
        const QImage rgb = image.convertToFormat(QImage::Format_RGB888);
        width = rgb.width();
        height = rgb.height();
        const size_t packed = size_t(width) * 3;
        buffer.resize(packed * size_t(height));
        for (int y = 0; y < height; ++y)
            std::memcpy(buffer.data() + packed * size_t(y), rgb.constScanLine(y), packed);
    }
    imageCaptured(buffer.data(), width, height, false, false);
}

void ImageCanvas::imageCaptured(void* data, int width, int height, bool flipVertical, bool hasAlpha)
{
    uchar* bytes = static_cast<uchar*>(data);
    const bool empty = bytes == nullptr || width <= 0 || height <= 0;
    {
        QMutexLocker locker(&mutex);

        QImage incoming;
        if (!empty) {
            const size_t packed = size_t(width) * (hasAlpha ? 4 : 3);
            incoming = QImage(width, height, hasAlpha ? QImage::Format_ARGB32 : QImage::Format_RGB888);
            for (int y = 0; y < height; ++y) {
                uchar* row = bytes + packed * size_t(y);
                if (hasAlpha) {
                    for (size_t i = 3; i < packed; i += 4)
                        row[i] = 255;
                }
                std::memcpy(incoming.scanLine(flipVertical ? height - 1 - y : y), row, packed);
            }
        }

        QImage working;
        if (frozen && !sourceImage.isNull()) {
            working = sourceImage;
        } else {
            sourceImage = incoming;
            working = incoming;
        }

        if (working.size() != imageSize) {
            const bool wasEmpty = imageSize.isEmpty();
            imageSize = working.size();
            paintLayer = QImage(
                rotation % 2 == 1 ? imageSize.transposed() : imageSize, QImage::Format_ARGB32_Premultiplied);
            paintLayer.fill(Qt::transparent);
            // After an empty frame (or before the first) there is no view to keep: best fit, top left.
            if (wasEmpty)
                zoom(QPointF(0, 0), 0);
            else
                zoom(centerPoint(), int(scale));
        }

        QImage output;
        if (!working.isNull()) {
            if (!isArgb(working) && working.format() != QImage::Format_RGB888)
                working = working.convertToFormat(QImage::Format_RGB888);
            const bool odd = rotation % 2 == 1;
            const QRect turned(
                0, 0, odd ? working.height() : working.width(), odd ? working.width() : working.height());
            QRect crop = QRect(int(viewportX / scale), int(viewportY / scale),
                std::min(int(imageSize.width() / scale), actualWidth()),
                std::min(int(imageSize.height() / scale), actualHeight()))
                             .intersected(turned);
            // Only the part in view is turned, painted over and coloured; mosaic cells keep their grid.
            QRect region = crop;
            if (effectMode == EFFECT_MOSAIC && !region.isEmpty())
                region = QRect(QPoint(region.left() / 8 * 8, region.top() / 8 * 8),
                    QPoint(region.right() / 8 * 8 + 7, region.bottom() / 8 * 8 + 7))
                             .intersected(turned);
            if (crop.isEmpty()) {
                // Zoomed into a picture only a few pixels high: nothing of it is in view.
                output = QImage(imageSize, QImage::Format_RGB888);
                output.fill(Qt::black);
            } else {
                if (region != turned)
                    working = working.copy(unturned(region, rotation, working.size()));
                if (rotation != 0)
                    working = rotated(working, rotation);
                if (hasPainting) {
                    const QImage layer = paintLayer.format() == QImage::Format_ARGB32_Premultiplied
                        ? paintLayer
                        : paintLayer.convertToFormat(QImage::Format_ARGB32_Premultiplied);
                    withLayout(working, [&](auto layout) {
                        compositeLayer<decltype(layout)>(working, layer, region.topLeft());
                    });
                }
                withLayout(working, [&](auto layout) {
                    using Layout = decltype(layout);
                    switch (effectMode) {
                    case EFFECT_BW:
                        blackAndWhite<Layout>(working);
                        break;
                    case EFFECT_NEGATIVE:
                        negative<Layout>(working);
                        break;
                    case EFFECT_MOSAIC:
                        mosaic<Layout>(working);
                        break;
                    case EFFECT_COLOR:
                        break;
                    }
                });
                crop.translate(-region.topLeft());
                if (crop == working.rect() && crop.size() == imageSize) {
                    if (maskMode != MASK_NONE)
                        withLayout(
                            working, [&](auto layout) { maskInPlace<decltype(layout)>(working, maskMode); });
                    output = working;
                } else {
                    withLayout(working, [&](auto layout) {
                        output = fitView<decltype(layout)>(working, crop, maskMode, imageSize);
                    });
                }
            }
        }

        if (snapshotActive)
            takeSnapshot(output);
        outputImage = output;
        displayImage = output;

        // An untouched incoming picture is already what the buffer holds.
        const bool untouched = !output.isNull() && output.constBits() == incoming.constBits();
        if (!empty && !untouched && output.width() == width && output.height() == height)
            writeBack(output, bytes, flipVertical, hasAlpha);
    }
    QMetaObject::invokeMethod(
        this, [this] { update(); }, Qt::QueuedConnection);
}

void ImageCanvas::startAutoRefresh()
{
    refreshTimer.start();
}

void ImageCanvas::stopAutoRefresh()
{
    refreshTimer.stop();
}

void ImageCanvas::autoRefresh()
{
    imageCaptured(sourceImage);
}

void ImageCanvas::setDrawingBoardMode(bool on)
{
    drawingBoardMode = on;
}

void ImageCanvas::fillCanvas(const QColor& colour)
{
    QImage board(boardWidth, boardHeight, QImage::Format_RGB888);
    board.fill(colour);
    imageCaptured(board);
}

QImage ImageCanvas::currentImage()
{
    QMutexLocker locker(&mutex);
    return outputImage.copy();
}

void ImageCanvas::zoom(const QPointF& centre, int level)
{
    const double s = std::max(double(level), minimumScale());
    scale = s;
    const double m = std::min(s, 1.0);
    const int maxX = std::max(0, transformedWidth() - imageSize.width() - 1);
    const int maxY = std::max(0, transformedHeight() - imageSize.height() - 1);
    viewportX = std::max(0, std::min(int(centre.x() * s - imageSize.width() * m * 0.5), maxX));
    viewportY = std::max(0, std::min(int(centre.y() * s - m * imageSize.height() * 0.5), maxY));
}

QPointF ImageCanvas::centerPoint() const
{
    const double m = std::min(scale, 1.0);
    const int a = std::min(int(actualWidth() * scale), imageSize.width());
    const int b = std::min(int(actualHeight() * scale), imageSize.height());
    return QPointF((a * m * 0.5 + viewportX) / scale, (b * m * 0.5 + viewportY) / scale);
}

void ImageCanvas::zoomIn()
{
    {
        QMutexLocker locker(&mutex);
        if (scale + 1.0 > maximumZoom)
            return;
        zoom(centerPoint(), int(scale + 1.0));
    }
    update();
}

void ImageCanvas::zoomOut()
{
    {
        QMutexLocker locker(&mutex);
        zoom(centerPoint(), int(scale / 1.1));
    }
    update();
}

void ImageCanvas::zoomReset()
{
    QMutexLocker locker(&mutex);
    zoom(centerPoint(), 0);
}

double ImageCanvas::zoomScale() const
{
    return scale;
}

double ImageCanvas::minimumScale() const
{
    if (rotation % 2 == 0 || imageSize.isEmpty())
        return 1.0;
    return std::min(double(imageSize.width()) / actualWidth(), double(imageSize.height()) / actualHeight());
}

void ImageCanvas::rotate()
{
    {
        QMutexLocker locker(&mutex);
        const double s = scale;
        const int tw = actualWidth();
        const int th = actualHeight();
        const int a = std::min(int(tw * s), imageSize.width());
        const int b = std::min(int(th * s), imageSize.height());
        const double m = std::min(s, 1.0);
        const double cx = (a * m * 0.5 + viewportX) / s;
        const double cy = (b * m * 0.5 + viewportY) / s;
        rotation = (rotation + 1) % 4;
        paintLayer = paintLayer.transformed(QTransform().rotate(90), Qt::FastTransformation);
        const double d = (int(th * s) - cy * s - 1) / s;
        const int level = qFuzzyCompare(s, 1.0) ? int(minimumScale()) : int(s);
        zoom(QPointF(d, cx), level);
    }
    update();
}

int ImageCanvas::transformedWidth() const
{
    return int(actualWidth() * scale);
}

int ImageCanvas::transformedHeight() const
{
    return int(actualHeight() * scale);
}

int ImageCanvas::actualWidth() const
{
    return rotation % 2 == 1 ? imageSize.height() : imageSize.width();
}

int ImageCanvas::actualHeight() const
{
    return rotation % 2 == 1 ? imageSize.width() : imageSize.height();
}

void ImageCanvas::setViewport(int x, int y)
{
    const int maxX = std::max(0, transformedWidth() - imageSize.width() - 1);
    const int maxY = std::max(0, transformedHeight() - imageSize.height() - 1);
    viewportX = std::max(0, std::min(x, maxX));
    viewportY = std::max(0, std::min(y, maxY));
}

QPoint ImageCanvas::transformMousePoint(QPoint p)
{
    const int iw = displayImage.width();
    const int ih = displayImage.height();
    if (iw <= 0 || ih <= 0)
        return QPoint();
    const double f = std::min(double(width()) / iw, double(height()) / ih);
    if (f <= 0)
        return QPoint();
    const int ox = (width() - int(iw * f)) / 2;
    const int oy = (height() - int(ih * f)) / 2;
    return QPoint(int((p.x() - ox) / f), int((p.y() - oy) / f));
}

QRectF ImageCanvas::clippingRect()
{
    const int iw = displayImage.width();
    const int ih = displayImage.height();
    if (iw <= 0 || ih <= 0)
        return QRectF();
    const double f = std::min(double(width()) / iw, double(height()) / ih);
    const int ox = (width() - int(iw * f)) / 2;
    const int oy = (height() - int(ih * f)) / 2;
    return QRectF(clipRect.left() * f + ox, clipRect.top() * f + oy,
        (clipRect.right() - clipRect.left() + 1) * f, (clipRect.bottom() - clipRect.top() + 1) * f);
}

void ImageCanvas::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    QMutexLocker locker(&mutex);
    const int ww = width();
    const int wh = height();
    if (!drawingBoardMode)
        painter.fillRect(2, 2, ww - 4, wh - 4, Qt::black);
    const int iw = displayImage.width();
    const int ih = displayImage.height();
    if (iw > 0 && ih > 0) {
        const double f = std::min(double(ww) / iw, double(wh) / ih);
        const int pw = int(iw * f);
        const int ph = int(ih * f);
        painter.drawImage(QRect((ww - pw) / 2, (wh - ph) / 2, pw, ph), displayImage);
    }
    if (osd)
        osd->postPaint(&painter);
    painter.setPen(
        QPen(QBrush(QColor(QStringLiteral("#484848"))), 2.0, Qt::SolidLine, Qt::SquareCap, Qt::MiterJoin));
    painter.setBrush(Qt::NoBrush);
    painter.drawRect(1, 1, ww - 2, wh - 2);
}

void ImageCanvas::resizeEvent(QResizeEvent*)
{
    QMutexLocker locker(&mutex);
    zoom(centerPoint(), int(scale));
}

// Annotation tools, text and snapshots

#include <QBrush>
#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImageWriter>
#include <QMouseEvent>
#include <QPixmap>
#include <QPolygon>
#include <QPolygonF>
#include <QTextCharFormat>
#include <QTextCursor>
#include <QTextDocument>

namespace {

// Larger sizes overflow the text layout's fixed-point arithmetic; smaller ones have no glyphs.
constexpr int minimumFontSize = 1;
constexpr int maximumFontSize = 1000;

bool isFolder(const QString& path)
{
    return !path.isEmpty() && QFileInfo(path).isDir();
}

} // namespace

void ImageCanvas::setMouseMode(ImageCanvas::MouseMode mode)
{
    mouseMode = mode;
    if (mode != MOUSE_TEXT)
        endTextEditing();
}

void ImageCanvas::clearPainting()
{
    QMutexLocker locker(&mutex);
    paintLayer.fill(Qt::transparent);
    // A shape being dragged restores from the backup, which must not bring the annotations back.
    if (paintBackup.size() == paintLayer.size())
        paintBackup.fill(Qt::transparent);
    hasPainting = false;
}

void ImageCanvas::mousePressEvent(QMouseEvent* event)
{
    QMutexLocker locker(&mutex);
    pressPoint = transformMousePoint(event->pos());
    paintBackup = paintLayer;
    shapeArea = QRect();
    if (mouseMode == MOUSE_CLIP)
        clipRect = QRect();
    if (mouseMode >= MOUSE_FREEHAND && mouseMode <= MOUSE_TRIANGLE)
        hasPainting = true;
}

void ImageCanvas::mouseMoveEvent(QMouseEvent* event)
{
    QMutexLocker locker(&mutex);
    const QPoint d = transformMousePoint(event->pos());
    switch (mouseMode) {
    case MOUSE_HAND:
        setViewport(viewportX - (d.x() - pressPoint.x()), viewportY - (d.y() - pressPoint.y()));
        pressPoint = d;
        break;
    case MOUSE_FREEHAND:
        drawShape(layerPoint(pressPoint), layerPoint(d));
        pressPoint = d;
        break;
    case MOUSE_LINE:
    case MOUSE_ARROW:
    case MOUSE_RECTANGLE:
    case MOUSE_CIRCLE:
    case MOUSE_TRIANGLE:
        if (paintBackup.size() != paintLayer.size()) {
            // The layer was replaced during the drag: carry on over the new one.
            paintBackup = paintLayer;
            shapeArea = QRect();
        }
        restoreBackup(shapeArea);
        shapeArea = drawShape(layerPoint(pressPoint), layerPoint(d)) & paintLayer.rect();
        break;
    case MOUSE_ERASE:
        eraseAround(layerPoint(d));
        break;
    case MOUSE_CLIP: {
        // Kept inside the picture, so a selection never copies pixels from beyond its edge.
        const QPoint topLeft(qMax(0, qMin(pressPoint.x(), d.x())), qMax(0, qMin(pressPoint.y(), d.y())));
        const QPoint bottomRight(qMin(imageSize.width() - 1, qMax(pressPoint.x(), d.x())),
            qMin(imageSize.height() - 1, qMax(pressPoint.y(), d.y())));
        clipRect = QRect(topLeft, bottomRight);
        break;
    }
    case MOUSE_TEXT:
        break;
    }
}

void ImageCanvas::mouseReleaseEvent(QMouseEvent* event)
{
    if (mouseMode == MOUSE_CLIP) {
        copyClip();
    } else if (mouseMode == MOUSE_TEXT) {
        if (textEdit->isHidden())
            openTextBox(event->pos());
        else
            endTextEditing();
    }
}

QPoint ImageCanvas::layerPoint(QPoint display) const
{
    const int mx = int((displayImage.width() - paintLayer.width() * scale) * 0.5);
    const int my = int((displayImage.height() - paintLayer.height() * scale) * 0.5);
    const int kx = mx > 0 ? -mx : 0;
    const int ky = my > 0 ? -my : 0;
    return QPoint(int((display.x() + kx + viewportX) / scale), int((display.y() + ky + viewportY) / scale));
}

// Draws the current tool's shape between two layer points and returns the layer area it may touch.
QRect ImageCanvas::drawShape(QPoint p0, QPoint p1)
{
    if (paintLayer.isNull())
        return QRect();
    QPainter painter(&paintLayer);
    QPen pen(lineColor);
    if (lineWidth > 0)
        pen.setWidth(lineWidth);
    painter.setPen(pen);
    if (fillEnabled)
        painter.setBrush(QBrush(fillColor, Qt::SolidPattern));

    QRectF bounds;
    switch (mouseMode) {
    case MOUSE_ARROW: {
        const QPointF base(p0);
        const QPointF length(p1 - p0);
        const QPointF n(-0.05 * length.y(), 0.05 * length.x());
        const QPointF neck = base + 0.8 * length;
        QPolygonF arrow;
        arrow << base + n << neck + n << neck + 2 * n << QPointF(p1) << neck - 2 * n << neck - n << base - n;
        painter.drawPolygon(arrow, Qt::OddEvenFill);
        bounds = arrow.boundingRect();
        break;
    }
    case MOUSE_RECTANGLE:
    case MOUSE_CIRCLE: {
        const QRect box(p0, QPoint(p1.x() - 1, p1.y() - 1));
        if (mouseMode == MOUSE_RECTANGLE)
            painter.drawRect(box);
        else
            painter.drawEllipse(box);
        bounds = QRectF(QPointF(p0), QPointF(p1)).normalized();
        break;
    }
    case MOUSE_TRIANGLE: {
        const QPoint length = p1 - p0;
        const double root3 = std::sqrt(3.0);
        QPolygon triangle;
        triangle << p0 << QPoint(p1.x() + qRound(-length.y() / root3), p1.y() + qRound(length.x() / root3))
                 << QPoint(p1.x() + qRound(length.y() / root3), p1.y() + qRound(-length.x() / root3));
        painter.drawPolygon(triangle, Qt::OddEvenFill);
        bounds = QRectF(triangle.boundingRect());
        break;
    }
    default:
        painter.drawLine(p0, p1);
        bounds = QRectF(QPointF(p0), QPointF(p1)).normalized();
        break;
    }
    // Half the pen on each side, and a little for the rounding of aliased outlines.
    const int margin = qBound(1, lineWidth, 1 << 20) / 2 + 3;
    return bounds.toAlignedRect().adjusted(-margin, -margin, margin, margin);
}

void ImageCanvas::restoreBackup(const QRect& area)
{
    const QRect rows = area & paintLayer.rect();
    if (rows.isEmpty())
        return;
    const int bytes = rows.width() * 4;
    for (int y = rows.top(); y <= rows.bottom(); ++y)
        std::memcpy(paintLayer.scanLine(y) + rows.left() * 4, paintBackup.constScanLine(y) + rows.left() * 4,
            size_t(bytes));
}

void ImageCanvas::eraseAround(QPoint centre)
{
    const qint64 r = 2 * qint64(lineWidth) + 1;
    const qint64 left = qMax<qint64>(0, centre.x() - r);
    const qint64 right = qMin<qint64>(paintLayer.width() - 1, centre.x() + r);
    const qint64 top = qMax<qint64>(0, centre.y() - r);
    const qint64 bottom = qMin<qint64>(paintLayer.height() - 1, centre.y() + r);
    if (left > right || top > bottom)
        return;
    for (qint64 y = top; y <= bottom; ++y)
        std::memset(paintLayer.scanLine(int(y)) + left * 4, 0, size_t(right - left + 1) * 4);
}

void ImageCanvas::copyClip()
{
    QMutexLocker locker(&mutex);
    const QRect selection = clipRect;
    clipRect = QRect();
    // A click, or a drag that never left its pixel, selects nothing.
    if (!selection.isValid() || selection.width() * selection.height() < 2)
        return;
    QGuiApplication::clipboard()->setPixmap(QPixmap::fromImage(displayImage.copy(selection)));
    emit clipDone();
}

void ImageCanvas::openTextBox(QPoint at)
{
    textEdit->move(at);
    textEdit->resize(qMax(0, qMin(300, width() - 5 - at.x())), qMax(0, qMin(300, height() - 5 - at.y())));
    textEdit->clear();
    textEdit->show();
    textEdit->setFocus(Qt::OtherFocusReason);
    setTextFormat();
    QMutexLocker locker(&mutex);
    textPosition = layerPoint(transformMousePoint(at));
}

void ImageCanvas::endTextEditing()
{
    if (textEdit->isHidden())
        return;
    textEdit->hide();
    QTextCursor cursor = textEdit->textCursor();
    cursor.setPosition(0);
    textEdit->setTextCursor(cursor);

    QMutexLocker locker(&mutex);
    hasPainting = true;
    if (paintLayer.isNull())
        return;
    // Layer pixels per widget pixel, so the text lands at the size it was typed at.
    const double ww = qMax(1, width());
    const double wh = qMax(1, height());
    const double k
        = qMax(int(actualWidth() * scale) / ww, int(actualHeight() * scale) / wh) / (scale * scale);
    QPainter painter(&paintLayer);
    painter.translate(textPosition);
    painter.scale(k, k);
    textEdit->document()->drawContents(&painter, QRectF());
}

void ImageCanvas::setTextFormat()
{
    QTextCursor cursor = textEdit->textCursor();
    QTextCharFormat format = cursor.charFormat();
    format.setFont(QFont(fontFace, qBound(minimumFontSize, fontSize, maximumFontSize)));
    format.setForeground(QBrush(textColor, Qt::SolidPattern));
    cursor.setCharFormat(format);
    textEdit->setTextCursor(cursor);
}

void ImageCanvas::setTextColor(const QColor& colour)
{
    textColor = colour;
    setTextFormat();
}

void ImageCanvas::setFontFace(const QString& family)
{
    fontFace = family;
    setTextFormat();
}

void ImageCanvas::setFontSize(int size)
{
    fontSize = size;
    setTextFormat();
}

void ImageCanvas::snapshot()
{
    QMutexLocker locker(&mutex);
    if (!isFolder(snapshotPath))
        return;
    snapshotActive = true;
    snapshotTimer.start();
    lastSnapshotTime = 0;
}

void ImageCanvas::stopSnapshot()
{
    QMutexLocker locker(&mutex);
    snapshotActive = false;
}

void ImageCanvas::takeSnapshot(const QImage& output)
{
    // A missing folder keeps the request waiting for it to come back.
    if (!isFolder(snapshotPath))
        return;
    bool due = true;
    if (snapshotMode == SNAPSHOT_SINGLE) {
        snapshotActive = false;
    } else {
        const qint64 t = snapshotElapsed() / 1000;
        // At most one picture a second, so that a series never outruns its file names.
        const quint64 interval = qMax<quint64>(snapshotInterval, 1);
        due = quint64(t - lastSnapshotTime) >= interval;
        if (due)
            lastSnapshotTime = t;
        if (quint64(t) >= snapshotDuration)
            snapshotActive = false;
    }
    if (due && writeSnapshot(output) && osd)
        osd->osdSnapshot();
}

// Writes the picture under the first free name of the current second; false when nothing was written.
bool ImageCanvas::writeSnapshot(const QImage& output)
{
    if (output.isNull())
        return false;
    const QDir folder(snapshotPath);
    const QString stamp = snapshotNow().toString(QStringLiteral("yyyy-MM-dd_hh-mm-ss"));
    QFile file;
    for (int n = 1;; ++n) {
        file.setFileName(folder.filePath(
            n == 1 ? stamp + QStringLiteral(".jpg") : QStringLiteral("%1_%2.jpg").arg(stamp).arg(n)));
        // Exclusive creation: another canvas may be saving into the same folder in the same second.
        if (file.open(QIODevice::WriteOnly | QIODevice::NewOnly))
            break;
        if (!file.exists())
            return false;
    }
    QImageWriter writer(&file, "jpg");
    if (writer.write(output))
        return true;
    file.remove();
    return false;
}
