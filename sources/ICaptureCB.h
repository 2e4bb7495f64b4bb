#pragma once

#include <QSize>

class QImage;

// The frame sink between a producer and its canvas. The deliveries and frameSize() may come from any
// thread; deliveries copy the pixels before returning, and the raw one leaves the processed picture
// in the caller's buffer.
// The auto-refresh switch belongs to the GUI thread. Nobody deletes a sink through this interface.
class ICaptureCB
{
public:
    // A frame as an image object of any format.
    virtual void imageCaptured(const QImage& image) = 0;
    // A packed frame: RGB888 rows, or native ARGB32 rows when hasAlpha; bottom row first when flipVertical.
    virtual void imageCaptured(void* data, int width, int height, bool flipVertical, bool hasAlpha) = 0;
    // A producer that can render its frames at any size asks, before rendering one, for the size to
    // render it at: `full`, or a smaller one of the same shape while the sink shows no finer detail.
    virtual QSize frameSize(const QSize& full) { return full; }
    // A frame rendered at a size frameSize() gave in place of its full size; a sink that never
    // answers a smaller size takes none.
    virtual void scaledImageCaptured(const QImage& image, const QSize& /*fullSize*/) { imageCaptured(image); }
    // Re-present the latest frame periodically while the producer has nothing new (idempotent).
    virtual void startAutoRefresh() = 0;
    // End the periodic re-presentation (idempotent).
    virtual void stopAutoRefresh() = 0;
    // Whether a delivery now would change what the sink shows or saves: the frame it was last
    // given once more (repeat), or a new one. False lets a producer skip decoding and delivering
    // it; the answer holds until the next change over the picture. Any thread; never waits, so a
    // sink that cannot tell at once says true.
    virtual bool wantsFrame(bool repeat)
    {
        (void)repeat;
        return true;
    }

protected:
    ~ICaptureCB() = default;
};
