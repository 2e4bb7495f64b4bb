#pragma once

class ImageCanvas;

// Holds a canvas's lock for a direct write of its members from the GUI thread. Qt is not built
// with ThreadSanitizer, so its contended lock path is announced to it here, as the canvas does for
// its own pipeline.
class CanvasLocker
{
public:
    explicit CanvasLocker(ImageCanvas* canvas);
    ~CanvasLocker();
    CanvasLocker(const CanvasLocker&) = delete;
    CanvasLocker& operator=(const CanvasLocker&) = delete;

private:
    ImageCanvas* canvas;
};
