#pragma once

#include <QImage>
#include <QPoint>
#include <QRect>
#include <QSize>

class LayerTiles;

// The canvas's picture work as plain functions over images, free of any widget. They touch only
// the images they are given and keep no state, so any thread may call them; the caller owns every
// image and keeps it alive for the call. Pictures are Format_RGB888 or opaque Format_ARGB32 (the
// two layouts a frame arrives in); annotation layers are Format_ARGB32_Premultiplied. Sizes and
// positions are in pixels; rotation in quarter turns clockwise.
namespace FrameProcessing {

enum EffectMode { EFFECT_COLOR = 0, EFFECT_BW = 1, EFFECT_NEGATIVE = 2, EFFECT_MOSAIC = 3 };
enum MaskMode { MASK_NONE = 0, MASK_CIRCLE = 1, MASK_RECTANGLE = 2, MASK_LEFT = 3, MASK_TOP = 4 };

// Side of the mosaic's square cells; cells sit on a grid from the picture's top left corner.
constexpr int mosaicCell = 8;

// How a frame is shown: the view over the turned, scaled picture and what is applied to it.
struct FrameState
{
    int rotation = 0;
    // Left-right and upside-down reflections of the turned picture, under the annotations.
    bool mirrored = false;
    bool flipped = false;
    // The whole frame black, annotations and all.
    bool blank = false;
    double scale = 1.0;
    // Top left of the view in the scaled, turned picture.
    QPoint viewport;
    EffectMode effect = EFFECT_COLOR;
    MaskMode mask = MASK_NONE;
    // Annotations over the whole turned picture, or none; any format, premultiplied is fastest.
    const QImage* layer = nullptr;
    // The caller's map of the layer's painted tiles, kept from frame to frame and brought up to
    // date here, so that only painted parts are read; without one the whole layer is.
    LayerTiles* tiles = nullptr;
    // The screen area the view is shown in, in device pixels; empty when not known.
    QSize display;
};

// What the screen shows of a frame: the view alone, fitted into FrameState::display.
struct Shown
{
    // The view at the size it is shown at, or the output itself when the view lies in it at that
    // size or the area is not known.
    QImage picture;
    // The part of `picture` that holds the view: all of it, or where the view lies in the output.
    QRect part;
};

// A caller's packed frame buffer, in the layout the frame came in (as unpack() reads it).
struct PackedFrame
{
    uchar* data = nullptr;
    QSize size;
    bool flipVertical = false;
    bool hasAlpha = false;
    // The caller needs the result only here and on the screen: when the screen shows a view of
    // its own, the result is made in the buffer alone (in its layout, when that is the picture's).
    bool onlyHere = false;
    // The buffer holds the picture given, pixel for pixel (the frame it was unpacked from): where
    // the result keeps the picture's pixels they need no writing there.
    bool holdsPicture = false;
};

// The rectangle of the turned picture of the given unturned size that the view shows; empty
// when nothing of it is in view.
QRect viewCrop(const QSize& size, const FrameState& state);

// Where a view lands when fitted, aspect kept and centred, into a frame: in the output picture.
QRect fitted(const QSize& view, const QSize& frame);
// The size a view is shown at in a screen area: scaled by the smaller of the two ratios, each
// side cut to whole pixels. Screen positions map back through the same ratio.
QSize shownSize(const QSize& view, const QSize& area);

// A packed frame in the caller's buffer as a picture (RGB888, or ARGB32 with alpha). Sets the
// alpha bytes of the buffer itself to opaque, so that a written-back picture stays opaque. The
// picture takes `spare`'s memory when it has that size and layout and nothing else holds it, so
// that frame after frame the same memory, still in the cache, is written.
QImage unpack(uchar* data, int width, int height, bool flipVertical, bool hasAlpha, QImage spare = QImage());

// A picture handed over as an image, as a picture of the pipeline's own: 32-bit RGB becomes
// ARGB32 with its padding byte made opaque (a player may leave anything there), anything else
// RGB888. Always a copy, since the image may wrap memory that its source reuses.
QImage ownedPicture(const QImage& image);

// The whole middle of the pipeline: crop, rotation, reflection, annotations, effect, mask and fit into a
// picture of the frame's size. Only the part in view is worked on; the result may share the
// input's pixels when nothing changed them. A picture in any other format is taken as 24-bit.
// With `shown`, also what the screen shows, scaled once from the view itself. A result of its own
// takes `spare`'s memory when it can, as unpack() does, and is written into `packed` as well when
// it has the packed frame's size, row by row as it is made; the input itself returned is not.
// Made in `packed` alone (PackedFrame::onlyHere), the result is returned as a null picture. A
// letterboxed result leaves its bars alone in a spare that is black outside `spareBlackOutside`
// (where the frame before placed its view) when this frame places its view there too.
QImage process(QImage picture, const FrameState& state, Shown* shown = nullptr, QImage spare = QImage(),
    const PackedFrame& packed = PackedFrame(), const QRect& spareBlackOutside = QRect());

// The stages process() chains; each also works on its own.
QImage rotated(const QImage& picture, int quarterTurns);
// The rectangle of the unturned picture of the given size that a turned rectangle shows.
QRect unturned(const QRect& rect, int quarterTurns, const QSize& size);
// The rectangle of a picture of the given size that a rectangle of its reflection shows.
QRect reflected(const QRect& rect, bool mirrored, bool flipped, const QSize& size);
// Source-over of `layer` from `offset` onward onto the picture, in place; only over the tiles
// the map marks painted when one is given (up to date with the layer).
void composite(QImage& picture, const QImage& layer, const QPoint& offset, const LayerTiles* tiles = nullptr);
void applyEffect(QImage& picture, EffectMode effect);
void applyMask(QImage& picture, MaskMode mask);
// The crop of the picture, masked, scaled to fit `frame` (nearest neighbour) and letterboxed in
// black; RGB888 unless it fills the frame, when it keeps the picture's format.
QImage fit(const QImage& picture, const QRect& crop, MaskMode mask, const QSize& frame);

// Copies a picture of the buffer's size into the caller's packed buffer, in the layout it came in.
void writeBack(const QImage& picture, const PackedFrame& packed);

} // namespace FrameProcessing
