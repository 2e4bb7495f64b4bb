// The live path end to end: the simulated camera's MJPEG frames decoded, run through the canvas
// with annotations and an effect, and recorded, in real time. Run it pinned to two cores:
//   taskset -c 0,1 build/bench/bench_live
// ffmpegChain is the reference for livePipeline: the same job in FFmpeg's command-line tool.
// liveLatency is the time from a frame entering the camera callback to its pixels painted by the
// canvas widget, everything on; run it pinned to one core:
//   taskset -c 0 build/bench/bench_live --benchmark_filter=liveLatency
#include "DocumentFrames.h"
#include "FakeCamera.h"

#include "canvas/ImageCanvas.h"
#include "media/MovieRewriter.h"
#include "media/MovieWriter.h"
#include "sources/LiveSource.h"
#include "tests/support/CountingSink.h"
#include "tests/support/SampleStrokes.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>

#include <benchmark/benchmark.h>
#include <libuvc/libuvc.h>

#include <algorithm>
#include <chrono>
#include <map>
#include <mutex>
#include <utility>
#include <vector>

#include <dlfcn.h>
#include <sys/resource.h>

extern "C" {
#include <libavformat/avformat.h>
}

namespace {

void annotate(ImageCanvas& canvas, QSize size)
{
    std::vector<uchar> first(size_t(size.width()) * size_t(size.height()) * 3, 128);
    canvas.imageCaptured(first.data(), size.width(), size.height(), false, false);
    QMutexLocker lock(&canvas.mutex);
    paintSampleStrokes(canvas.paintLayer);
    canvas.hasPainting = true;
    canvas.effectMode = ImageCanvas::EFFECT_BW;
}

double cpuSeconds()
{
    rusage usage {};
    getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec)
        + double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

// Runs the event loop, idle rather than spinning, for ms or until `until` holds.
void runEvents(int ms, const std::function<bool()>& until = {})
{
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    QTimer poll;
    if (until) {
        QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
            if (until())
                loop.quit();
        });
        poll.start(10);
    }
    loop.exec();
}

int videoFrames(const QString& path, double* durationS)
{
    AVFormatContext* format = nullptr;
    if (avformat_open_input(&format, path.toLocal8Bit().constData(), nullptr, nullptr) < 0)
        return 0;
    avformat_find_stream_info(format, nullptr);
    *durationS = double(format->duration) / AV_TIME_BASE;
    int frames = 0;
    AVPacket* packet = av_packet_alloc();
    while (av_read_frame(format, packet) >= 0) {
        if (format->streams[packet->stream_index]->codecpar->codec_type == AVMEDIA_TYPE_VIDEO)
            ++frames;
        av_packet_unref(packet);
    }
    av_packet_free(&packet);
    avformat_close_input(&format);
    return frames;
}

// Camera at w x h delivering fps frames a second into the annotated black-and-white canvas, and
// recorded at the same size for the given seconds.
void livePipeline(benchmark::State& state)
{
    const QSize size(int(state.range(0)), int(state.range(1)));
    const int fps = int(state.range(2));
    const int seconds = int(state.range(3));
    FakeCamera::reset();
    FakeCamera::setSizes({ size });
    FakeCamera::setFrameRate(fps);
    FakeCamera::setFrames(documentFrames(size, 8));
    FakeCamera::plug();
    ImageCanvas canvas;
    annotate(canvas, size);
    CountingSink sink(&canvas);
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("bench.mov"));

    for (auto _ : state) {
        LiveSource live(&sink, size, size);
        runEvents(5000, [&] { return live.running() && sink.frames.load() > 0; });
        live.startRecord(path);
        const int recordStart = sink.frames.load();
        runEvents(1000); // the recorder settles
        const int shownBefore = sink.frames.load();
        const double cpuBefore = cpuSeconds();
        QElapsedTimer timer;
        timer.start();
        runEvents(seconds * 1000);
        const double elapsed = double(timer.nsecsElapsed()) / 1e9;
        const int shown = sink.frames.load() - shownBefore;
        const double cpu = cpuSeconds() - cpuBefore;
        const int shownWhileRecording = sink.frames.load() - recordStart;
        live.stopRecord();
        state.SetIterationTime(elapsed);

        double durationS = 0;
        const int recorded = videoFrames(path, &durationS);
        // The stop's rewrite runs in the background; keep it out of the next measurement.
        MovieRewriter::instance().waitForIdle();
        state.counters["shown_fps"] = shown / elapsed;
        state.counters["recorded_fps"] = durationS > 0 ? recorded / durationS : 0;
        state.counters["recorded_of_shown"]
            = shownWhileRecording > 0 ? double(recorded) / shownWhileRecording : 0;
        state.counters["cpu_ms_per_frame"] = shown > 0 ? cpu * 1000 / shown : 0;
    }
}

double childCpuSeconds()
{
    rusage usage {};
    getrusage(RUSAGE_CHILDREN, &usage);
    return double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec)
        + double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

// The reference: the same job done by FFmpeg's own chain, in its command-line tool. The camera's
// MJPEG frames read at 30 a second, the same annotations laid over them, grey, encoded by the same
// x264 preset into a QuickTime movie; its CPU per frame, on the cores this program was given.
void ffmpegChain(benchmark::State& state)
{
    const QSize size(int(state.range(0)), int(state.range(1)));
    const int seconds = int(state.range(2));
    QTemporaryDir folder;
    QFile frames(folder.filePath(QStringLiteral("frames.mjpeg")));
    if (!frames.open(QIODevice::WriteOnly)) {
        state.SkipWithError("cannot write the frames");
        return;
    }
    for (const QByteArray& frame : documentFrames(size, 8))
        frames.write(frame);
    frames.close();
    QImage layer(size, QImage::Format_ARGB32_Premultiplied);
    layer.fill(Qt::transparent);
    paintSampleStrokes(layer);
    layer.convertToFormat(QImage::Format_ARGB32).save(folder.filePath(QStringLiteral("layer.png")));
    for (auto _ : state) {
        const double cpuBefore = childCpuSeconds();
        QElapsedTimer timer;
        timer.start();
        const int status = QProcess::execute(QStringLiteral("ffmpeg"),
            { QStringLiteral("-loglevel"), QStringLiteral("error"), QStringLiteral("-re"),
                QStringLiteral("-stream_loop"), QStringLiteral("-1"), QStringLiteral("-f"),
                QStringLiteral("mjpeg"), QStringLiteral("-framerate"), QStringLiteral("30"),
                QStringLiteral("-i"), frames.fileName(), QStringLiteral("-i"),
                folder.filePath(QStringLiteral("layer.png")), QStringLiteral("-filter_complex"),
                QStringLiteral("[0][1]overlay,hue=s=0,format=yuv420p"), QStringLiteral("-c:v"),
                QStringLiteral("libx264"), QStringLiteral("-preset"),
                QString::fromLatin1(MovieWriter::defaultVideoPreset), QStringLiteral("-t"),
                QString::number(seconds), QStringLiteral("-y"),
                folder.filePath(QStringLiteral("chain.mov")) });
        const double elapsed = double(timer.nsecsElapsed()) / 1e9;
        if (status != 0) {
            state.SkipWithError("ffmpeg failed");
            return;
        }
        state.SetIterationTime(elapsed);
        state.counters["cpu_ms_per_frame"] = (childCpuSeconds() - cpuBefore) * 1000 / (30.0 * seconds);
    }
}

qint64 nowNs()
{
    return std::chrono::duration_cast<std::chrono::nanoseconds>(
        std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// The canvas noting when each processed picture is first painted. Pictures are told apart by
// their cache key: every frame leaves a new one in displayImage. The GUI thread may paint a
// picture before its producer has noted it, so either side may come first.
class TimedCanvas : public ImageCanvas
{
public:
    void noteProcessed(qint64 arrivalNs)
    {
        QMutexLocker lock(&mutex);
        std::lock_guard<std::mutex> guard(timesMutex);
        const qint64 key = displayImage.cacheKey();
        if (key == paintedKey) {
            latenciesMs.push_back(double(paintedNs - arrivalNs) / 1e6);
            paintedKey = 0;
            return;
        }
        arrivals[key] = arrivalNs;
    }
    // Takes the latencies gathered so far.
    std::vector<double> takeLatencies()
    {
        std::lock_guard<std::mutex> guard(timesMutex);
        return std::exchange(latenciesMs, {});
    }

protected:
    void paintEvent(QPaintEvent* event) override
    {
        qint64 key = 0;
        {
            QMutexLocker lock(&mutex);
            key = displayImage.cacheKey();
        }
        ImageCanvas::paintEvent(event);
        const qint64 now = nowNs();
        std::lock_guard<std::mutex> guard(timesMutex);
        const auto found = arrivals.find(key);
        if (found == arrivals.end()) {
            paintedKey = key;
            paintedNs = now;
            return;
        }
        latenciesMs.push_back(double(now - found->second) / 1e6);
        arrivals.clear(); // anything older is never painted now
    }

private:
    std::mutex timesMutex;
    std::map<qint64, qint64> arrivals;
    qint64 paintedKey = 0; // painted before it was noted
    qint64 paintedNs = 0;
    std::vector<double> latenciesMs;
};

class TimingSink final : public ICaptureCB
{
public:
    explicit TimingSink(TimedCanvas* canvas)
        : canvas(canvas)
    {
    }
    void imageCaptured(const QImage& image) override { canvas->imageCaptured(image); }
    void imageCaptured(void* data, int width, int height, bool flipVertical, bool hasAlpha) override
    {
        const qint64 arrival = FakeCamera::deliveryStartedNs();
        canvas->imageCaptured(data, width, height, flipVertical, hasAlpha);
        if (arrival > 0)
            canvas->noteProcessed(arrival);
        frames.fetch_add(1);
    }
    void startAutoRefresh() override { canvas->startAutoRefresh(); }
    void stopAutoRefresh() override { canvas->stopAutoRefresh(); }

    TimedCanvas* const canvas;
    std::atomic<int> frames { 0 };
};

double percentile(std::vector<double> values, double p)
{
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    return values[std::min(values.size() - 1, size_t(p * double(values.size())))];
}

// Camera at w x h, 30 frames a second, into a shown canvas with annotations, black and white and
// the circle mask, recorded: latency percentiles over the given seconds, and the camera frames
// that were never painted (a later one was, instead of a queue building up).
void liveLatency(benchmark::State& state)
{
    const QSize size(int(state.range(0)), int(state.range(1)));
    const int seconds = int(state.range(2));
    FakeCamera::reset();
    FakeCamera::setSizes({ size });
    FakeCamera::setFrameRate(30);
    FakeCamera::setFrames(documentFrames(size, 8));
    FakeCamera::plug();
    TimedCanvas canvas;
    canvas.resize(1280, 720);
    canvas.show();
    annotate(canvas, size);
    canvas.maskMode = ImageCanvas::MASK_CIRCLE;
    TimingSink sink(&canvas);
    QTemporaryDir folder;

    for (auto _ : state) {
        LiveSource live(&sink, size, size);
        runEvents(5000, [&] { return live.running() && sink.frames.load() > 0; });
        live.startRecord(folder.filePath(QStringLiteral("latency.mov")));
        runEvents(1000);
        canvas.takeLatencies();
        const int deliveredBefore = FakeCamera::framesDelivered();
        QElapsedTimer timer;
        timer.start();
        runEvents(seconds * 1000);
        const double elapsed = double(timer.nsecsElapsed()) / 1e9;
        const int delivered = FakeCamera::framesDelivered() - deliveredBefore;
        const std::vector<double> latencies = canvas.takeLatencies();
        live.stopRecord();
        MovieRewriter::instance().waitForIdle();
        state.SetIterationTime(elapsed);
        state.counters["p50_ms"] = percentile(latencies, 0.50);
        state.counters["p99_ms"] = percentile(latencies, 0.99);
        state.counters["max_ms"] = percentile(latencies, 1.0);
        state.counters["camera_fps"] = delivered / elapsed;
        state.counters["painted_fps"] = double(latencies.size()) / elapsed;
    }
}

// One 1920 x 1080 camera frame through uvc_mjpeg2rgb: libuvc's own (loaded at run time, since the
// simulated camera stands in for it here) and the simulated camera's libturbojpeg decoder.
void mjpegDecode(benchmark::State& state)
{
    using Allocate = uvc_frame_t* (*)(size_t);
    using Free = void (*)(uvc_frame_t*);
    using Decode = uvc_error_t (*)(uvc_frame_t*, uvc_frame_t*);
    const bool real = state.range(0) == 1;
    void* library = real ? dlopen("libuvc.so.0", RTLD_NOW | RTLD_LOCAL) : nullptr;
    if (real && !library) {
        state.SkipWithError("libuvc.so.0 not found");
        return;
    }
    const auto allocate
        = real ? reinterpret_cast<Allocate>(dlsym(library, "uvc_allocate_frame")) : uvc_allocate_frame;
    const auto release = real ? reinterpret_cast<Free>(dlsym(library, "uvc_free_frame")) : uvc_free_frame;
    const auto decode = real ? reinterpret_cast<Decode>(dlsym(library, "uvc_mjpeg2rgb")) : uvc_mjpeg2rgb;

    QByteArray jpeg = documentFrames(QSize(1920, 1080), 1).first();
    uvc_frame_t in {};
    in.data = jpeg.data();
    in.data_bytes = size_t(jpeg.size());
    in.width = 1920;
    in.height = 1080;
    in.frame_format = UVC_FRAME_FORMAT_MJPEG;
    uvc_frame_t* out = allocate(1920 * 1080 * 3);
    for (auto _ : state) {
        if (decode(&in, out) != UVC_SUCCESS) {
            state.SkipWithError("decoding failed");
            break;
        }
        benchmark::DoNotOptimize(out->data);
    }
    release(out);
    state.counters["jpeg_kB"] = jpeg.size() / 1024.0;
    if (library)
        dlclose(library);
}

// From a replugged camera going onto the bus to its first picture in the canvas, on the program's
// own timers: the first check that sees it (every 500 ms) plus the settle time, then opening and
// the first frame. Each repetition first unplugs and waits until the loss is noticed.
void replugToPicture(benchmark::State& state)
{
    FakeCamera::reset();
    FakeCamera::plug();
    ImageCanvas canvas;
    CountingSink sink(&canvas);
    LiveSource live(&sink, QSize(1280, 720), QSize(1280, 720));
    runEvents(5000, [&] { return sink.frames.load() > 0; });
    if (sink.frames.load() == 0) {
        state.SkipWithError("the camera did not open");
        return;
    }
    std::vector<double> seconds;
    for (auto _ : state) {
        FakeCamera::unplug();
        runEvents(5000, [&] { return !live.running(); });
        // The replug lands anywhere between two checks.
        runEvents(int(seconds.size() * 137 % 500));
        const int before = sink.frames.load();
        QElapsedTimer timer;
        timer.start();
        FakeCamera::plug();
        runEvents(10000, [&] { return sink.frames.load() > before; });
        const double elapsed = double(timer.nsecsElapsed()) / 1e9;
        seconds.push_back(elapsed);
        state.SetIterationTime(elapsed);
    }
    state.counters["max_ms"] = *std::max_element(seconds.begin(), seconds.end()) * 1000;
    state.counters["min_ms"] = *std::min_element(seconds.begin(), seconds.end()) * 1000;
}

} // namespace

BENCHMARK(replugToPicture)->Iterations(8)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(mjpegDecode)->ArgName("libuvc")->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond);
BENCHMARK(liveLatency)
    ->ArgNames({ "w", "h", "s" })
    ->Args({ 1920, 1080, 20 })
    ->Iterations(1)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK(ffmpegChain)
    ->ArgNames({ "w", "h", "s" })
    ->Args({ 1920, 1080, 60 })
    ->Iterations(1)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK(livePipeline)
    ->ArgNames({ "w", "h", "fps", "s" })
    ->Args({ 1920, 1080, 30, 60 })
    ->Args({ 1280, 720, 60, 10 })
    ->Iterations(1)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}
