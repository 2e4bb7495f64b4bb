/*
 * Times postPaint of the on-screen display, drawing into a 1920 x 1080 image in memory, once with
 * its elements triggered and once with none. The busy run gives the display a camera that answers
 * at once, triggers the elements, replaces their icons with flat symbols and then restarts the
 * element timers in each timed pass. Both runs create widgets, so main has a QApplication in place
 * before it starts the benchmarks.
 */
#include "canvas/ImageCanvas.h"
#include "canvas/OSDProcessor.h"
#include "sources/LiveSourceBase.h"

#include <QApplication>
#include <QPainter>
#include <benchmark/benchmark.h>

#include <cstdint>

namespace {

// A camera whose transfers cost nothing, so the figures are the display's own painting.
class MemoryCamera : public LiveSourceBase
{
public:
    bool running() const override { return true; }
    void ksPropSet(unsigned long, void*, unsigned long) override { }
    // Writes eight bytes whatever length is passed, so data must point to room for a
    // std::uint64_t.
    void ksPropGet(unsigned long, void* data, unsigned long) override
    {
        *static_cast<std::uint64_t*>(data) = 0;
    }
};

class BenchOSD : public OSDProcessor
{
public:
    BenchOSD(ImageCanvas* canvas, LiveSourceBase* source)
        : OSDProcessor(nullptr, canvas)
    {
        setCamera(source);
    }
};

QImage symbol(int width, int height)
{
    QImage image(width, height, QImage::Format_ARGB32_Premultiplied);
    // Alpha 200 makes painting blend instead of copy; premultiplied, each colour channel is stored
    // as 80 * 200 / 255, about 63.
    image.fill(QColor(80, 80, 80, 200));
    return image;
}

// Every element showing at once over a 1920 x 1080 canvas: the heaviest paint the display makes.
void BM_PostPaintAllElements(benchmark::State& state)
{
    ImageCanvas canvas;
    canvas.resize(1920, 1080);
    MemoryCamera camera;
    // Declared after the canvas and the camera, whose addresses it takes, so it is destroyed
    // before them.
    BenchOSD osd(&canvas, &camera);
    canvas.frozen = true;
    osd.osdMask();
    osd.osdEffect();
    osd.osdBrightness();
    osd.osdZoomIn();
    osd.osdOpticalZoomOn();
    osd.osdRotate();
    osd.osdAutoFocus();
    osd.osdFreeze();
    osd.osdRecord();
    osd.osdSnapshot();
    osd.maskIcon = osd.autoFocusIcon = osd.freezeIcon = osd.snapshotIcon = symbol(34, 34);
    osd.effectIcon = osd.recordIcon = symbol(109, 34);
    osd.zoomIcon = osd.rotateIcon = symbol(68, 34);
    osd.brightnessMinImage = osd.brightnessMaxImage = symbol(43, 34);
    osd.brightnessShortImage = symbol(13, 34);
    osd.brightnessLongImage = symbol(12, 34);
    osd.brightnessBarImage = symbol(3, 9);
    osd.brightnessCenterImage = symbol(4, 14);

    QImage target(1920, 1080, QImage::Format_RGB32);
    target.fill(Qt::black);
    for (auto _ : state) {
        // The timed elements would run out during a long run; keep them showing.
        osd.maskTimer->start();
        osd.effectTimer->start();
        osd.brightnessTimer->start();
        osd.zoomTimer->start();
        osd.rotateTimer->start();
        osd.autoFocusTimer->start();
        osd.snapshotFlashTimer->start();
        // Starting and ending the painter is timed too. The target is not cleared, so each pass
        // blends over the previous one.
        QPainter painter(&target);
        osd.postPaint(&painter);
    }
}
BENCHMARK(BM_PostPaintAllElements)->Unit(benchmark::kMicrosecond);

// Nothing showing: the cost every repaint pays for the display.
void BM_PostPaintIdle(benchmark::State& state)
{
    ImageCanvas canvas;
    canvas.resize(1920, 1080);
    BenchOSD osd(&canvas, nullptr);
    QImage target(1920, 1080, QImage::Format_RGB32);
    for (auto _ : state) {
        QPainter painter(&target);
        osd.postPaint(&painter);
    }
}
BENCHMARK(BM_PostPaintIdle)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv)
{
    // Must precede the QApplication, which loads its platform plugin on construction; a value
    // already in the environment is overwritten.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}
