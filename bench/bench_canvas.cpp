#include "canvas/ImageCanvas.h"
#include "canvas/MosaicKernels.h"
#include "canvas/PixelKernels.h"
#include "tests/support/SampleStrokes.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstring>
#include <ctime>
#include <initializer_list>
#include <vector>

namespace {

// The pipeline's configurations: plain, one stage alone, or stages together; the numbers are
// the benchmark's "config" argument.
enum Configuration {
    Plain,
    Rotated,
    AnnotatedBw,
    Mosaic,
    ZoomCircle,
    Everything,
    Annotated,
    Bw,
    Negative,
    Zoomed,
    Circle,
    Mirrored,
    Last = Mirrored
};

std::vector<uchar> frameBytes(int width, int height)
{
    std::vector<uchar> bytes(size_t(width) * size_t(height) * 3);
    // The first term repeats after 256 bytes; the second adds one more for each 4099 bytes, which
    // breaks up the repetition. Byte 4099 is 28693 + 1, stored as 22 instead of 21. With no random
    // part, runs can be compared.
    for (size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = uchar(i * 7 + i / 4099);
    return bytes;
}

void setUp(ImageCanvas& canvas, Configuration configuration)
{
    const auto any = [configuration](std::initializer_list<Configuration> these) {
        return std::find(these.begin(), these.end(), configuration) != these.end();
    };
    if (any({ Rotated, Everything }))
        canvas.rotate();
    if (any({ Annotated, AnnotatedBw, Everything })) {
        paintSampleStrokes(canvas.paintLayer);
        canvas.hasPainting = true;
    }
    if (any({ Bw, AnnotatedBw, Everything }))
        canvas.effectMode = ImageCanvas::EFFECT_BW;
    if (configuration == Negative)
        canvas.effectMode = ImageCanvas::EFFECT_NEGATIVE;
    if (configuration == Mosaic)
        canvas.effectMode = ImageCanvas::EFFECT_MOSAIC;
    if (any({ Zoomed, ZoomCircle, Everything })) {
        canvas.mutex.lock();
        canvas.zoom(canvas.centerPoint(), configuration == Everything ? 3 : 2);
        canvas.mutex.unlock();
    }
    if (any({ Circle, ZoomCircle, Everything }))
        canvas.maskMode = ImageCanvas::MASK_CIRCLE;
    if (configuration == Mirrored)
        canvas.mirror();
}

// Reads far more memory than the processor's caches hold, so that a frame's pictures are read
// from memory afterwards, as on a laptop whose cache is smaller than one frame. Only read, so that
// nothing of it is left to be written back in the time measured.
void evictCaches()
{
    static const std::vector<quint64> elsewhere((size_t(96) << 20) / sizeof(quint64), 1);
    quint64 sum = 0;
    for (size_t i = 0; i < elsewhere.size(); i += 8)
        sum += elsewhere[i];
    benchmark::DoNotOptimize(sum);
}

// Outside the time measured: the caller's buffer holds the frame again, as a camera's next frame
// would, and from memory nothing is left in the caches.
void newFrame(
    benchmark::State& state, std::vector<uchar>& bytes, const std::vector<uchar>& frame, bool fromMemory)
{
    state.PauseTiming();
    bytes = frame;
    if (fromMemory)
        evictCaches();
    state.ResumeTiming();
}

void pipeline(benchmark::State& state, bool fromMemory)
{
    const int width = int(state.range(0));
    const int height = int(state.range(1));
    ImageCanvas canvas;
    std::vector<uchar> frame = frameBytes(width, height);
    std::vector<uchar> bytes = frame;
    canvas.imageCaptured(bytes.data(), width, height, false, false);
    setUp(canvas, Configuration(state.range(2)));
    for (auto _ : state) {
        newFrame(state, bytes, frame, fromMemory);
        canvas.imageCaptured(bytes.data(), width, height, false, false);
        benchmark::DoNotOptimize(bytes.data());
    }
}

// A camera frame through the pipeline, then painted into a canvas of the given size, as the
// screen shows it; the view is plain (0), annotated and mirrored (1) or turned a quarter (2).
void present(benchmark::State& state, QSize area, QSize camera, int view, bool framed)
{
    ImageCanvas canvas;
    canvas.framed = framed;
    canvas.resize(area);
    std::vector<uchar> frame = frameBytes(camera.width(), camera.height());
    std::vector<uchar> bytes = frame;
    canvas.imageCaptured(bytes.data(), camera.width(), camera.height(), false, false);
    // AnnotatedBw is used here for its strokes alone: the effect goes back to colour straight
    // after, so this view times the annotation and the mirroring without the grey stage.
    if (view == 1) {
        setUp(canvas, AnnotatedBw);
        canvas.effectMode = ImageCanvas::EFFECT_COLOR;
        canvas.mirror();
    } else if (view == 2) {
        canvas.rotate();
    }
    QImage screen(area, QImage::Format_RGB32);
    // One untimed paint, so that the work of a first paint does not fall into the loop.
    canvas.render(&screen);
    for (auto _ : state) {
        state.PauseTiming();
        bytes = frame;
        state.ResumeTiming();
        canvas.imageCaptured(bytes.data(), camera.width(), camera.height(), false, false);
        // render() paints at once into the image, which puts painting inside the measured time
        // instead of leaving it to the event loop.
        canvas.render(&screen);
        benchmark::DoNotOptimize(screen.bits());
    }
}

// Full screen, edge to edge: the camera is the screen's size, or 1280 x 720 when asked.
void fullScreen(benchmark::State& state)
{
    const QSize screen(int(state.range(0)), int(state.range(1)));
    present(state, screen, state.range(2) != 0 ? QSize(1280, 720) : screen, int(state.range(3)), false);
}

// The main window's canvas, framed.
void window(benchmark::State& state)
{
    present(
        state, QSize(744, 668), QSize(int(state.range(0)), int(state.range(1))), int(state.range(2)), true);
}

// The reference: one plain copy of a frame.
void frameCopy(benchmark::State& state, bool fromMemory)
{
    const std::vector<uchar> frame = frameBytes(int(state.range(0)), int(state.range(1)));
    std::vector<uchar> copy(frame.size());
    for (auto _ : state) {
        if (fromMemory) {
            state.PauseTiming();
            evictCaches();
            state.ResumeTiming();
        }
        std::memcpy(copy.data(), frame.data(), frame.size());
        benchmark::DoNotOptimize(copy.data());
        benchmark::ClobberMemory();
    }
}

// The three frame-sized pictures the pipeline writes for a frame that changes (its own copy of
// the frame, the output for the screen, the output written back into the caller's buffer) as plain
// copies, the last two row by row as the pipeline makes them: what a stage that did no work of its
// own would cost.
void threePictures(benchmark::State& state, bool fromMemory)
{
    const std::vector<uchar> frame = frameBytes(int(state.range(0)), int(state.range(1)));
    const size_t row = size_t(state.range(0)) * 3;
    std::vector<uchar> bytes = frame;
    std::vector<uchar> kept(frame.size());
    std::vector<uchar> output(frame.size());
    for (auto _ : state) {
        newFrame(state, bytes, frame, fromMemory);
        std::memcpy(kept.data(), bytes.data(), bytes.size());
        for (size_t at = 0; at < bytes.size(); at += row) {
            std::memcpy(output.data() + at, kept.data() + at, row);
            std::memcpy(bytes.data() + at, output.data() + at, row);
        }
        benchmark::DoNotOptimize(bytes.data());
        benchmark::ClobberMemory();
    }
}

// The instruction set a stage benchmark's first argument picks (0 scalar, as the stage was
// before it was vectorised; 1 SSE2; 2 AVX2), or none when this processor lacks it.
bool stageIsa(benchmark::State& state, PixelKernels::Isa& isa)
{
    isa = PixelKernels::Isa(state.range(0));
    if (!PixelKernels::supports(isa))
        state.SkipWithError("not supported by this processor");
    return PixelKernels::supports(isa);
}

// One row kernel over a 1080p frame, by instruction set; the second argument picks 32-bit pixels.
template<typename Kernel> void rowStage(benchmark::State& state, Kernel kernel)
{
    PixelKernels::Isa isa;
    if (!stageIsa(state, isa))
        return;
    const bool argb = state.range(1) != 0;
    const int width = 1920;
    const int height = 1080;
    const int bpp = argb ? 4 : 3;
    const std::vector<uchar> frame = frameBytes(width * bpp / 3, height);
    std::vector<uchar> bytes(frame.size());
    for (auto _ : state) {
        std::memcpy(bytes.data(), frame.data(), frame.size());
        for (int y = 0; y < height; ++y)
            kernel(bytes.data() + size_t(y) * width * bpp, y, width, argb, isa);
        benchmark::DoNotOptimize(bytes.data());
    }
    state.SetLabel("includes one frame copy");
}

// The black-and-white stage alone.
void greyStage(benchmark::State& state)
{
    rowStage(state, [](uchar* row, int, int width, bool argb, PixelKernels::Isa isa) {
        if (argb)
            PixelKernels::greyArgb32(row, width, isa);
        else
            PixelKernels::greyRgb888(row, width, isa);
    });
}

// The annotation composite alone under the pipeline benchmark's painting, every row blended
// (no tile map).
void compositeStage(benchmark::State& state)
{
    QImage layer(1920, 1080, QImage::Format_ARGB32_Premultiplied);
    // A new QImage has undefined contents, and the strokes cover only part of it.
    layer.fill(Qt::transparent);
    paintSampleStrokes(layer);
    // The layer has 32-bit pixels whichever format the frame has; only the destination kernel
    // changes.
    rowStage(state, [&layer](uchar* row, int y, int width, bool argb, PixelKernels::Isa isa) {
        const auto* s = reinterpret_cast<const quint32*>(layer.constScanLine(y));
        if (argb)
            PixelKernels::overArgb32(row, s, width, isa);
        else
            PixelKernels::overRgb888(row, s, width, isa);
    });
}

// The mosaic alone over a 1080p frame, band by band from one frame into another, as the pipeline
// reads a shared picture into one of its own; by instruction set and layout as above.
void mosaicStage(benchmark::State& state)
{
    PixelKernels::Isa isa;
    if (!stageIsa(state, isa))
        return;
    const bool argb = state.range(1) != 0;
    const int width = 1920;
    const int height = 1080;
    const qsizetype stride = width * (argb ? 4 : 3);
    // 32-bit frames opaque, as cameras and players deliver them.
    std::vector<uchar> frame = frameBytes(width * (argb ? 4 : 3) / 3, height);
    for (size_t i = 3; argb && i < frame.size(); i += 4)
        frame[i] = 255;
    std::vector<uchar> target(frame.size());
    for (auto _ : state) {
        for (int top = 0; top < height; top += MosaicKernels::cell) {
            const MosaicKernels::Band band { frame.data() + top * stride, stride,
                target.data() + top * stride, stride, std::min(MosaicKernels::cell, height - top), width };
            if (argb)
                MosaicKernels::argb32(band, isa);
            else
                MosaicKernels::rgb888(band, isa);
        }
        benchmark::DoNotOptimize(target.data());
        benchmark::ClobberMemory();
    }
}

void sizes(benchmark::internal::Benchmark* benchmark)
{
    benchmark->ArgNames({ "w", "h" });
    for (auto size : { std::pair(1280, 720), std::pair(1920, 1080), std::pair(3840, 2160) })
        benchmark->Args({ size.first, size.second });
}

// Five runs for each screen size: three views with a camera of the screen's size and two with the
// small one, where the annotated view is left out.
void screens(benchmark::internal::Benchmark* benchmark)
{
    benchmark->ArgNames({ "w", "h", "small_camera", "view" });
    for (auto size : { std::pair(1920, 1080), std::pair(3840, 2160) }) {
        for (int view : { 0, 1, 2 })
            benchmark->Args({ size.first, size.second, 0, view });
        for (int view : { 0, 2 })
            benchmark->Args({ size.first, size.second, 1, view });
    }
}

void cameras(benchmark::internal::Benchmark* benchmark)
{
    benchmark->ArgNames({ "w", "h", "view" });
    for (auto size : { std::pair(1280, 720), std::pair(1920, 1080) })
        for (int view : { 0, 2 })
            benchmark->Args({ size.first, size.second, view });
}

void configurations(benchmark::internal::Benchmark* benchmark)
{
    benchmark->ArgNames({ "w", "h", "config" });
    for (auto size : { std::pair(1280, 720), std::pair(1920, 1080) })
        for (int configuration = Plain; configuration <= Last; ++configuration)
            benchmark->Args({ size.first, size.second, configuration });
}

} // namespace

namespace {
double processCpuSeconds()
{
    // Counts the processor time of all the process's threads, so a share worked out from it can
    // exceed 100 percent of one core.
    timespec t {};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return double(t.tv_sec) + t.tv_nsec / 1e9;
}
} // namespace

// Share of one core a shown canvas with a still 1920 x 1080 picture costs while nothing changes:
// its own re-presentation on change (0), against presenting it again every 40 ms as a timer would (1).
void idleStillPicture(benchmark::State& state)
{
    const bool everyTick = state.range(0);
    ImageCanvas canvas;
    canvas.resize(1280, 720);
    canvas.show();
    QImage picture(1920, 1080, QImage::Format_RGB888);
    picture.fill(Qt::darkCyan);
    canvas.imageCaptured(picture);
    canvas.startAutoRefresh();
    QTimer forced;
    QObject::connect(&forced, &QTimer::timeout, &canvas, [&] { canvas.imageCaptured(canvas.sourceImage); });
    if (everyTick)
        forced.start(40);
    for (auto _ : state) {
        const double cpu = processCpuSeconds();
        QElapsedTimer wall;
        wall.start();
        QEventLoop loop;
        // The loop sleeps between events for two seconds, so what is measured is the canvas's own
        // activity. 0.1 s of processor time in that span gives 5 percent.
        QTimer::singleShot(2000, &loop, &QEventLoop::quit);
        loop.exec();
        const double seconds = wall.elapsed() / 1000.0;
        state.SetIterationTime(seconds);
        state.counters["core_percent"] = (processCpuSeconds() - cpu) / seconds * 100.0;
    }
}
// One iteration is already a two-second average; the three repetitions show how far it varies.
BENCHMARK(idleStillPicture)
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(1)
    ->Repetitions(3);

BENCHMARK_CAPTURE(frameCopy, inCache, false)->Apply(sizes)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(threePictures, inCache, false)->Apply(sizes)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(pipeline, inCache, false)->Apply(configurations)->Unit(benchmark::kMicrosecond);
// Each round's frame, pictures and layer read from memory, the copy's too.
BENCHMARK_CAPTURE(frameCopy, fromMemory, true)->Apply(sizes)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(threePictures, fromMemory, true)->Apply(sizes)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(pipeline, fromMemory, true)->Apply(configurations)->Unit(benchmark::kMicrosecond);
BENCHMARK(fullScreen)->Apply(screens)->Unit(benchmark::kMicrosecond);
BENCHMARK(window)->Apply(cameras)->Unit(benchmark::kMicrosecond);
BENCHMARK(greyStage)
    ->ArgNames({ "isa", "argb" })
    ->ArgsProduct({ { 0, 1, 2 }, { 0, 1 } })
    ->Unit(benchmark::kMicrosecond);
BENCHMARK(compositeStage)
    ->ArgNames({ "isa", "argb" })
    ->ArgsProduct({ { 0, 1, 2 }, { 0, 1 } })
    ->Unit(benchmark::kMicrosecond);
BENCHMARK(mosaicStage)
    ->ArgNames({ "isa", "argb" })
    ->ArgsProduct({ { 0, 1, 2 }, { 0, 1 } })
    ->Unit(benchmark::kMicrosecond);

int main(int argc, char** argv)
{
    // Must come before the QApplication, which picks its platform when constructed; offscreen
    // needs no display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}
