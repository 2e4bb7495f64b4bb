// The canvas frame pipeline: a frame of any size, layout and content, under any effect, mask,
// rotation, reflection, zoom, viewport and widget size, with annotation strokes drawn over it.
#include "FuzzInput.h"

#include "canvas/ImageCanvas.h"
#include "tests/support/Pointer.h"

#include <QApplication>

#include <memory>
#include <vector>

namespace {

// Draws one annotation: a press, up to six moves and a release. Points range from -50 to 1100
// while the widget is at most 900 x 700, so a stroke can start, run or end outside it.
void stroke(ImageCanvas& canvas, FuzzInput& in)
{
    // MOUSE_ERASE is the highest mode tried; a mode numbered above it needs a new limit here.
    canvas.setMouseMode(ImageCanvas::MouseMode(in.number(0, ImageCanvas::MOUSE_ERASE)));
    const auto point = [&] { return QPointF(in.number(-50, 1100), in.number(-50, 1100)); };
    Pointer::left(&canvas, QEvent::MouseButtonPress, point());
    for (int moves = in.number(0, 6); moves > 0; --moves)
        Pointer::left(&canvas, QEvent::MouseMove, point());
    Pointer::left(&canvas, QEvent::MouseButtonRelease, point());
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static int argc = 1;
    static char name[] = "fuzz_canvas";
    static char* argv[] = { name, nullptr };
    static QApplication app(argc, argv);

    FuzzInput in(data, size);
    ImageCanvas canvas;
    canvas.resize(in.number(1, 900), in.number(1, 700));
    const int width = in.number(0, 1000);
    const int height = in.number(0, 1000);
    const bool flip = in.flag();
    const bool alpha = in.flag();
    canvas.effectMode = ImageCanvas::EffectMode(in.number(0, ImageCanvas::EFFECT_MOSAIC));
    canvas.maskMode = ImageCanvas::MaskMode(in.number(0, ImageCanvas::MASK_TOP));
    canvas.lineWidth = in.number(0, 40);
    canvas.fillEnabled = in.flag();
    canvas.setDrawingBoardMode(in.flag());
    for (int turns = in.number(0, 3); turns > 0; --turns)
        canvas.rotate();
    for (int steps = in.number(0, 8); steps > 0; --steps)
        canvas.zoomIn();
    canvas.setViewport(in.number(-2000, 2000), in.number(-2000, 2000));
    for (int strokes = in.number(0, 3); strokes > 0; --strokes)
        stroke(canvas, in);
    if (in.flag())
        canvas.mirror();
    if (in.flag())
        canvas.flip();

    // Content: what is left of the input, repeated over the whole frame.
    const size_t bytes = size_t(width) * size_t(height) * (alpha ? 4 : 3);
    std::vector<uchar> frame(bytes);
    const size_t remaining = in.remaining();
    for (size_t i = 0; i < bytes && remaining > 0; ++i)
        frame[i] = in.rest()[i % remaining];
    canvas.imageCaptured(frame.empty() ? nullptr : frame.data(), width, height, flip, alpha);
    // Painted, the canvas knows its screen area, and the next frame is fitted to it.
    canvas.grab();
    canvas.zoomOut();
    canvas.imageCaptured(frame.empty() ? nullptr : frame.data(), width, height, flip, alpha);
    canvas.currentImage();
    canvas.autoRefresh();
    canvas.grab();
    return 0;
}
