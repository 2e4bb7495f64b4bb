#include "canvas/AnnotationHistory.h"

#include <QPainter>

#include <benchmark/benchmark.h>

namespace {

const QSize layerSize(1920, 1080);
const QSize strokeBox(400, 300);

QImage emptyLayer()
{
    QImage layer(layerSize, QImage::Format_ARGB32_Premultiplied);
    layer.fill(Qt::transparent);
    return layer;
}

// A zig-zag stroke that spans its box, the box placed by `index` across the layer.
void drawStroke(QImage& layer, int index)
{
    const QPoint origin((index * 137) % (layerSize.width() - strokeBox.width()),
        (index * 89) % (layerSize.height() - strokeBox.height()));
    QPainter painter(&layer);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(QColor(220, 30, 30), 6, Qt::SolidLine, Qt::RoundCap));
    QPolygon path;
    for (int i = 0; i <= 10; ++i)
        path << origin + QPoint(4 + i * 39, i % 2 ? 4 : strokeBox.height() - 4);
    painter.drawPolyline(path);
}

// Recording a stroke on release: finding its rectangle and keeping its pixels.
void recordStroke(benchmark::State& state)
{
    AnnotationHistory history;
    QImage layer = emptyLayer();
    const QImage before = layer.copy();
    drawStroke(layer, 3);
    for (auto _ : state) {
        history.recordLayer(before, layer);
        benchmark::ClobberMemory();
    }
}

// The worst single step: erase-all of a layer drawn over everywhere.
struct FullStep
{
    AnnotationHistory history;
    QImage layer = emptyLayer();

    FullStep()
    {
        const QImage before = layer.copy();
        layer.fill(QColor(0, 0, 200, 120));
        history.recordLayer(before, layer);
    }
};

void undoFullLayer(benchmark::State& state)
{
    FullStep step;
    for (auto _ : state) {
        step.history.undo(step.layer, QColor());
        state.PauseTiming();
        step.history.redo(step.layer, QColor());
        state.ResumeTiming();
    }
}

void redoFullLayer(benchmark::State& state)
{
    FullStep step;
    for (auto _ : state) {
        state.PauseTiming();
        step.history.undo(step.layer, QColor());
        state.ResumeTiming();
        step.history.redo(step.layer, QColor());
    }
}

// The reference: one plain copy of the whole layer.
void copyLayer(benchmark::State& state)
{
    const QImage layer = emptyLayer();
    for (auto _ : state)
        benchmark::DoNotOptimize(layer.copy());
}

// Memory held by the history of 100 strokes, each inside a 400 x 300 box.
void hundredStrokes(benchmark::State& state)
{
    qint64 bytes = 0;
    for (auto _ : state) {
        AnnotationHistory history;
        QImage layer = emptyLayer();
        for (int i = 0; i < 100; ++i) {
            const QImage before = layer.copy();
            drawStroke(layer, i);
            history.recordLayer(before, layer);
        }
        bytes = history.bytes();
    }
    state.counters["MB"] = double(bytes) / (1 << 20);
}

} // namespace

BENCHMARK(recordStroke)->Unit(benchmark::kMillisecond);
BENCHMARK(undoFullLayer)->Unit(benchmark::kMillisecond);
BENCHMARK(redoFullLayer)->Unit(benchmark::kMillisecond);
BENCHMARK(copyLayer)->Unit(benchmark::kMillisecond);
BENCHMARK(hundredStrokes)->Unit(benchmark::kMillisecond)->Iterations(3);

BENCHMARK_MAIN();
