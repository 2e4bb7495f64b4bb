/*
 * Times single image operations on a synthetic RGB frame with Google Benchmark. Each registration
 * at the end binds one enumerator to a shared function, which builds its inputs once, then gives
 * every iteration a fresh copy of the frame and dispatches on the enumerator inside the timed
 * part. The frame size comes from the benchmark's two arguments, so the copy used as reference
 * moves the same number of bytes.
 */
#include "canvas/FrameProcessing.h"
#include "canvas/LayerTiles.h"
#include "tests/support/SampleStrokes.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

// Each stage of the canvas pipeline on its own, without a widget, against a plain copy of the
// frame as the reference; "whole" is every stage at once on a turned, zoomed, annotated view.
namespace {

using namespace FrameProcessing;

// Bound at registration, not passed as a numeric argument, so the order is free. A new entry needs
// a case in the switch and a registration of its own.
enum Stage {
    Rotate,
    Composite,
    CompositeTiled,
    BlackAndWhite,
    Negative,
    Mosaic,
    MaskCircle,
    FitZoomed,
    WriteBack,
    Whole
};

// The pattern wraps modulo 256 and shifts by 13 per row: byte 0 of row 20 is 260, stored as 4.
QImage frame(int width, int height)
{
    QImage picture(width, height, QImage::Format_RGB888);
    for (int y = 0; y < height; ++y) {
        uchar* row = picture.scanLine(y);
        for (int i = 0; i < width * 3; ++i)
            row[i] = uchar(i * 7 + y * 13);
    }
    return picture;
}

QImage annotations(const QSize& size)
{
    QImage layer(size, QImage::Format_ARGB32_Premultiplied);
    // A new QImage's pixels are uninitialised, so the layer is cleared before the strokes are
    // painted.
    layer.fill(Qt::transparent);
    paintSampleStrokes(layer);
    return layer;
}

void stage(benchmark::State& state, Stage which)
{
    const QImage source = frame(int(state.range(0)), int(state.range(1)));
    const QImage layer = annotations(source.size());
    std::vector<uchar> buffer(size_t(source.sizeInBytes()));
    // As the canvas keeps it: built once, then only consulted while the layer stays as it is.
    LayerTiles tiles;
    tiles.update(layer);
    FrameState everything;
    everything.rotation = 1;
    everything.scale = 2.0;
    everything.viewport = QPoint(300, 200);
    everything.effect = EFFECT_BW;
    everything.mask = MASK_CIRCLE;
    // Only pointers are kept, so the layer and tiles must outlive every iteration.
    everything.layer = &layer;
    everything.tiles = &tiles;
    // The middle half each way: for 1920 x 1080 this is 960 x 540 at (480, 270), which the fit
    // then enlarges twofold.
    const QRect zoomed(source.width() / 4, source.height() / 4, source.width() / 2, source.height() / 2);
    for (auto _ : state) {
        state.PauseTiming();
        // A deep copy, made off the clock. Plain assignment would share the pixels, and the first
        // in-place write would then detach and add a frame copy to the time.
        QImage picture = source.copy();
        state.ResumeTiming();
        switch (which) {
        case Rotate:
            picture = rotated(picture, 1);
            break;
        case Composite:
            composite(picture, layer, QPoint(0, 0));
            break;
        case CompositeTiled:
            // Timed on purpose: the layer is unchanged here, so this adds what checking the tiles
            // costs per frame.
            tiles.update(layer);
            composite(picture, layer, QPoint(0, 0), &tiles);
            break;
        case BlackAndWhite:
            applyEffect(picture, EFFECT_BW);
            break;
        case Negative:
            applyEffect(picture, EFFECT_NEGATIVE);
            break;
        case Mosaic:
            applyEffect(picture, EFFECT_MOSAIC);
            break;
        case MaskCircle:
            applyMask(picture, MASK_CIRCLE);
            break;
        case FitZoomed:
            picture = fit(picture, zoomed, MASK_NONE, source.size());
            break;
        case WriteBack:
            writeBack(picture, PackedFrame { buffer.data(), picture.size(), false, false });
            break;
        case Whole:
            picture = process(picture, everything);
            break;
        }
        // Read through the const accessor, since bits() could detach a shared image.
        benchmark::DoNotOptimize(picture.constBits());
        benchmark::DoNotOptimize(buffer.data());
    }
}

void frameCopy(benchmark::State& state)
{
    const QImage source = frame(int(state.range(0)), int(state.range(1)));
    std::vector<uchar> copy(size_t(source.sizeInBytes()));
    for (auto _ : state) {
        std::memcpy(copy.data(), source.constBits(), copy.size());
        benchmark::DoNotOptimize(copy.data());
        // Makes the compiler treat the copied bytes as observed, so the memcpy cannot be dropped.
        benchmark::ClobberMemory();
    }
}

void sizes(benchmark::internal::Benchmark* benchmark)
{
    benchmark->ArgNames({ "w", "h" });
    benchmark->Args({ 1920, 1080 });
}

} // namespace

BENCHMARK(frameCopy)->Apply(sizes)->Unit(benchmark::kMicrosecond);
// The middle argument only names the case, giving stage/rotate for filters.
BENCHMARK_CAPTURE(stage, rotate, Rotate)->Apply(sizes)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(stage, composite, Composite)->Apply(sizes)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(stage, compositeTiled, CompositeTiled)->Apply(sizes)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(stage, blackAndWhite, BlackAndWhite)->Apply(sizes)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(stage, negative, Negative)->Apply(sizes)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(stage, mosaic, Mosaic)->Apply(sizes)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(stage, maskCircle, MaskCircle)->Apply(sizes)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(stage, fitZoomed, FitZoomed)->Apply(sizes)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(stage, writeBack, WriteBack)->Apply(sizes)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(stage, whole, Whole)->Apply(sizes)->Unit(benchmark::kMicrosecond);

BENCHMARK_MAIN();
