#include "canvas/ImageCanvas.h"
#include "tests/support/TestClock.h"

#include <QApplication>
#include <QCoreApplication>
#include <QMouseEvent>
#include <QMutexLocker>
#include <QPainter>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

namespace {

enum Content { Document, Noise };

// A page under the camera: shaded paper with lines of dark strokes; or, as the worst case for the
// encoder, noise in every pixel.
std::vector<uchar> frameBytes(int width, int height, Content content)
{
    QImage picture(width, height, QImage::Format_RGB888);
    if (content == Noise) {
        quint32 seed = 12345;
        for (int y = 0; y < height; ++y) {
            uchar* row = picture.scanLine(y);
            for (int i = 0; i < width * 3; ++i) {
                seed = seed * 1664525u + 1013904223u;
                row[i] = uchar(seed >> 24);
            }
        }
    } else {
        QPainter painter(&picture);
        QLinearGradient paper(0, 0, width, height);
        paper.setColorAt(0, QColor(236, 232, 220));
        paper.setColorAt(1, QColor(190, 186, 176));
        painter.fillRect(picture.rect(), paper);
        painter.setFont(QFont(QStringLiteral("Liberation Serif"), height / 60));
        painter.setPen(QColor(30, 30, 40));
        for (int line = 1; line * height / 30 < height; ++line)
            painter.drawText(width / 12, line * height / 30,
                QStringLiteral("The quick brown fox jumps over the lazy dog, %1 times.").arg(line));
    }
    std::vector<uchar> bytes(size_t(width) * size_t(height) * 3);
    for (int y = 0; y < height; ++y)
        std::memcpy(
            bytes.data() + size_t(y) * size_t(width) * 3, picture.constScanLine(y), size_t(width) * 3);
    return bytes;
}

// One live frame through the pipeline, with a single snapshot pending when asked for: the
// difference between the two runs is the snapshot's cost on the frame's thread.
void frame(benchmark::State& state)
{
    const int width = int(state.range(0));
    const int height = int(state.range(1));
    const bool withSnapshot = state.range(2) != 0;
    const std::vector<uchar> source = frameBytes(width, height, Content(state.range(3)));
    std::vector<uchar> bytes = source;
    QTemporaryDir folder;
    ImageCanvas canvas;
    canvas.imageCaptured(bytes.data(), width, height, false, false);
    // A new second for every picture, so that each one is written under its plain name.
    TestClock clock;
    QDateTime now(QDate(2026, 1, 1), QTime(0, 0));
    {
        QMutexLocker locker(&canvas.mutex);
        canvas.snapshotPath = folder.path();
    }
    for (auto _ : state) {
        state.PauseTiming();
        bytes = source;
        if (withSnapshot) {
            clock.setWallTime(now = now.addSecs(1));
            canvas.snapshot();
        }
        state.ResumeTiming();
        canvas.imageCaptured(bytes.data(), width, height, false, false);
        benchmark::DoNotOptimize(bytes.data());
    }
}

// One mouse move of a drawing tool on a layer of the frame's size.
void strokeMove(benchmark::State& state)
{
    const int width = int(state.range(0));
    const int height = int(state.range(1));
    const auto mode = ImageCanvas::MouseMode(state.range(2));
    std::vector<uchar> bytes(size_t(width) * size_t(height) * 3, 200);
    ImageCanvas canvas;
    canvas.resize(width, height);
    canvas.imageCaptured(bytes.data(), width, height, false, false);
    canvas.setMouseMode(mode);
    canvas.lineWidth = 4;

    const QPoint start(width / 4, height / 4);
    QMouseEvent press(QEvent::MouseButtonPress, start, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(&canvas, &press);
    int step = 0;
    for (auto _ : state) {
        // Small steps back and forth, as a hand moves between two events.
        const QPoint at(width / 2 + (step % 40) * 3, height / 2 + (step % 25) * 2);
        ++step;
        QMouseEvent move(QEvent::MouseMove, at, Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(&canvas, &move);
    }
    QMouseEvent release(QEvent::MouseButtonRelease, start, Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
    QCoreApplication::sendEvent(&canvas, &release);
}

// The reference: restoring the whole layer from its backup at every move.
void layerCopy(benchmark::State& state)
{
    QImage backup(int(state.range(0)), int(state.range(1)), QImage::Format_ARGB32_Premultiplied);
    backup.fill(Qt::transparent);
    QImage layer = backup.copy();
    for (auto _ : state) {
        std::memcpy(layer.bits(), backup.constBits(), size_t(backup.sizeInBytes()));
        benchmark::ClobberMemory();
    }
}

} // namespace

BENCHMARK(frame)
    ->ArgNames({ "w", "h", "snapshot", "noise" })
    ->Args({ 1920, 1080, 0, Document })
    ->Args({ 1920, 1080, 1, Document })
    ->Args({ 1920, 1080, 0, Noise })
    ->Args({ 1920, 1080, 1, Noise })
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

BENCHMARK(strokeMove)
    ->ArgNames({ "w", "h", "mode" })
    ->Args({ 1920, 1080, ImageCanvas::MOUSE_FREEHAND })
    ->Args({ 1920, 1080, ImageCanvas::MOUSE_LINE })
    ->Args({ 1920, 1080, ImageCanvas::MOUSE_ARROW })
    ->Args({ 1920, 1080, ImageCanvas::MOUSE_CIRCLE })
    ->Args({ 1920, 1080, ImageCanvas::MOUSE_ERASE })
    ->Unit(benchmark::kMicrosecond);

BENCHMARK(layerCopy)->ArgNames({ "w", "h" })->Args({ 1920, 1080 })->Unit(benchmark::kMicrosecond);

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}
