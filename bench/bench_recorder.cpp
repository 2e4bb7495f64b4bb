// The recorder's encoder by x264 preset: appending RGB frames as fast as the writer takes them
// (throughput), and at a fixed frame rate as the camera does (drops and CPU load). Run pinned to
// two cores: taskset -c 0,1 bench_recorder --benchmark_repetitions=3
// BM_ColourConversion sets the recorder's RGB to I420 step (libyuv) beside swscale, which it
// replaced, and one frame copy, each on one thread.
#include "media/MovieRewriter.h"
#include "media/MovieWriter.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>
#include <libyuv/convert.h>

extern "C" {
#include <libavutil/frame.h>
#include <libswscale/swscale.h>
}

#include <chrono>
#include <cstring>
#include <ctime>
#include <random>
#include <thread>
#include <vector>

namespace {

// Indexed by the first benchmark argument; the loops in sizes and rates run over these three
// entries and must change with them.
const char* const presets[] = { "ultrafast", "superfast", "veryfast" };

// Adds up the time of all threads in the process, so it can outrun the wall clock: two threads
// busy for one second count as 2.
double processCpuSeconds()
{
    timespec now {};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return double(now.tv_sec) + now.tv_nsec * 1e-9;
}

// A page of "text" that drifts across the picture, with sensor noise: roughly what a document
// camera sends.
std::vector<std::vector<uchar>> makeFrames(int width, int height, int count)
{
    // The fixed seed gives the same pictures in every run, so results stay comparable.
    std::mt19937 random(1);
    std::vector<uchar> page(size_t(width) * height * 3);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            // Ink falls in the first 12 rows of every 36. There, columns 0 to 6 of every 28 are
            // solid, and the other pixels are dark with a chance of one in five.
            const bool ink = (y / 12) % 3 == 0 && (random() % 5 == 0 || (x / 7) % 4 == 0);
            uchar* pixel = page.data() + (size_t(y) * width + x) * 3;
            pixel[0] = ink ? 30 : 235;
            pixel[1] = ink ? 30 : 230;
            pixel[2] = ink ? 40 : 220;
        }
    }
    std::vector<std::vector<uchar>> frames(count, std::vector<uchar>(page.size()));
    for (int f = 0; f < count; ++f) {
        for (int y = 0; y < height; ++y) {
            for (int x = 0; x < width; ++x) {
                // Each frame shifts the page two pixels to the left and wraps at the edge: in
                // frame 3 at width 1920, column 0 reads column 6 and column 1919 reads column 5.
                const uchar* from = page.data() + (size_t(y) * width + (x + f * 2) % width) * 3;
                uchar* to = frames[f].data() + (size_t(y) * width + x) * 3;
                // Each channel gets its own noise from -4 to 4; with page values of 30 to 235 the
                // results lie between 26 and 239.
                for (int c = 0; c < 3; ++c)
                    to[c] = uchar(std::clamp(int(from[c]) + int(random() % 9) - 4, 0, 255));
            }
        }
    }
    return frames;
}

struct Recording
{
    // Wall time from just before the first frame until finishWriting returns.
    double seconds = 0;
    double cpuSeconds = 0;
    int appended = 0;
    int dropped = 0;
    qint64 bytes = 0;
};

// fps 0: as fast as the writer accepts; otherwise frames are offered at that rate.
Recording record(const char* preset, int width, int height, int frameCount, int fps,
    const std::vector<std::vector<uchar>>& frames)
{
    // The folder and the movie in it are deleted when this goes out of scope.
    QTemporaryDir dir;
    const QString path = QDir(dir.path()).filePath(QStringLiteral("bench.mov"));
    MovieWriter writer(path, QSize(width, height));
    writer.setVideoPreset(QString::fromLatin1(preset));
    writer.startWriting();
    writer.startSession(0);
    // Silence, appended once per frame: 1470 values at 30 stamps a second make 44100 values per
    // second of movie.
    std::vector<qint16> sound(1470);
    const auto start = std::chrono::steady_clock::now();
    const double cpuStart = processCpuSeconds();
    Recording result;
    for (int i = 0; i < frameCount; ++i) {
        // Stamps are 1/30 s apart whatever the pace of offering: frame 1 gets 33333, frame 30 gets
        // 1000000. The bit rate in BM_Throughput relies on this spacing.
        const qint64 ptsUs = qint64(i) * 1000000 / 30;
        const uchar* rgb = frames[i % frames.size()].data();
        if (fps > 0) {
            // The deadline is counted from the start, not from the previous frame, so delays do
            // not add up: at 30 fps frame 90 is due at 3 s, and a late frame is offered at once.
            std::this_thread::sleep_until(start + std::chrono::microseconds(qint64(i) * 1000000 / fps));
            // The result counts as 0 or 1; a refused frame is not offered again.
            result.appended += writer.appendVideoFrame(rgb, width, height, width * 3, ptsUs);
        } else {
            // Here a refusal only means waiting: the same frame is retried until it is taken,
            // which is why dropped is reported as 0 in this mode.
            while (!writer.appendVideoFrame(rgb, width, height, width * 3, ptsUs))
                std::this_thread::sleep_for(std::chrono::microseconds(200));
            ++result.appended;
        }
        writer.appendAudio(sound.data(), int(sound.size()), ptsUs);
    }
    // Finishing lies inside the measured span, so work put off until the end still counts.
    writer.finishWriting();
    result.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    result.cpuSeconds = processCpuSeconds() - cpuStart;
    result.dropped = fps > 0 ? writer.droppedFrames() : 0;
    result.bytes = QFileInfo(path).size();
    // The rewrite that follows a stop runs in the background; it must not run into the next
    // measurement or outlive the folder.
    MovieRewriter::instance().waitForIdle();
    return result;
}

void BM_Throughput(benchmark::State& state)
{
    const char* preset = presets[state.range(0)];
    const int width = int(state.range(1));
    const int height = int(state.range(2));
    const int frameCount = 120;
    // Made once, outside the measured span. The eight pictures are reused in turn, so the drift
    // runs from 0 to 14 pixels and jumps back at every eighth frame.
    const auto frames = makeFrames(width, height, 8);
    double seconds = 0;
    double cpu = 0;
    double bytes = 0;
    for (auto _ : state) {
        const Recording r = record(preset, width, height, frameCount, 0, frames);
        state.SetIterationTime(r.seconds);
        seconds += r.seconds;
        cpu += r.cpuSeconds;
        // A file of 6,000,000 bytes for 120 frames, or four seconds of movie, is reported as 12
        // Mbit/s.
        bytes += double(r.bytes);
    }
    state.SetLabel(preset);
    state.counters["frames_per_s"] = frameCount * state.iterations() / seconds;
    state.counters["cpu_ms_per_frame"] = 1000 * cpu / (frameCount * state.iterations());
    // Movie bit rate at 30 frames a second.
    state.counters["mbit_per_s"] = bytes * 8 / 1e6 / (frameCount * state.iterations() / 30.0);
}

void BM_RealTime(benchmark::State& state)
{
    const char* preset = presets[state.range(0)];
    const int width = int(state.range(1));
    const int height = int(state.range(2));
    const int fps = int(state.range(3));
    // Four seconds of offering at either rate: 120 frames at 30 fps, 240 at 60.
    const int frameCount = fps * 4;
    const auto frames = makeFrames(width, height, 8);
    double seconds = 0;
    double cpu = 0;
    int dropped = 0;
    for (auto _ : state) {
        const Recording r = record(preset, width, height, frameCount, fps, frames);
        state.SetIterationTime(r.seconds);
        seconds += r.seconds;
        cpu += r.cpuSeconds;
        dropped += r.dropped;
    }
    state.SetLabel(preset);
    state.counters["dropped"] = double(dropped) / state.iterations();
    state.counters["cpu_load"] = cpu / seconds; // cores busy on average
    // Divides by the frames offered, dropped ones included, so drops lower this figure.
    state.counters["cpu_ms_per_frame"] = 1000 * cpu / (frameCount * state.iterations());
}

// The order preset, width, height is the one BM_Throughput reads by position.
void sizes(benchmark::internal::Benchmark* b)
{
    for (int preset = 0; preset < 3; ++preset) {
        b->Args({ preset, 1920, 1080 });
        b->Args({ preset, 1280, 720 });
    }
}

// As in sizes, with the frame rate as the fourth argument for BM_RealTime.
void rates(benchmark::internal::Benchmark* b)
{
    for (int preset = 0; preset < 3; ++preset) {
        b->Args({ preset, 1920, 1080, 30 });
        b->Args({ preset, 1280, 720, 60 });
    }
}

// The order ties together the DenseRange argument, the cast in BM_ColourConversion and its labels
// table; change all of them together.
enum class Conversion { FrameCopy, Swscale, Libyuv };

void BM_ColourConversion(benchmark::State& state)
{
    const auto kind = Conversion(state.range(0));
    const int width = 1920;
    const int height = 1080;
    const auto frames = makeFrames(width, height, 1);
    const uint8_t* rgb = frames[0].data();
    // Format and size must be set before av_frame_get_buffer, which works out the planes from
    // them. Rows may be padded, so the conversions take linesize and not the width.
    AVFrame* picture = av_frame_alloc();
    picture->format = AV_PIX_FMT_YUV420P;
    picture->width = width;
    picture->height = height;
    av_frame_get_buffer(picture, 0);
    std::vector<uint8_t> copy(frames[0].size());
    // The same flags as the recorder used.
    SwsContext* scaler = sws_getContext(width, height, AV_PIX_FMT_RGB24, width, height, AV_PIX_FMT_YUV420P,
        SWS_BILINEAR, nullptr, nullptr, nullptr);
    // Packed RGB is a single plane without row padding: 5760 bytes a row at width 1920.
    const uint8_t* planes[] = { rgb };
    const int strides[] = { width * 3 };
    for (auto _ : state) {
        switch (kind) {
        case Conversion::FrameCopy:
            std::memcpy(copy.data(), rgb, copy.size());
            break;
        case Conversion::Swscale:
            sws_scale(scaler, planes, strides, 0, height, picture->data, picture->linesize);
            break;
        case Conversion::Libyuv:
            // libyuv calls the byte order R, G, B "RAW"; its RGB24 is B, G, R in memory and would
            // swap red and blue here.
            libyuv::RAWToI420(rgb, width * 3, picture->data[0], picture->linesize[0], picture->data[1],
                picture->linesize[1], picture->data[2], picture->linesize[2], width, height);
            break;
        }
        // Marks both outputs as used, so the compiler cannot drop the work being timed.
        benchmark::DoNotOptimize(picture->data[0][0]);
        benchmark::DoNotOptimize(copy.data());
    }
    static const char* const labels[] = { "frame copy (RGB888)", "swscale", "libyuv RAWToI420" };
    state.SetLabel(labels[state.range(0)]);
    sws_freeContext(scaler);
    av_frame_free(&picture);
}

} // namespace

BENCHMARK(BM_ColourConversion)->DenseRange(0, 2)->Unit(benchmark::kMillisecond);
// Manual time takes the seconds handed to SetIterationTime, leaving out the wait for the rewrite.
// One iteration is one whole recording; more samples come from the repetitions flag.
BENCHMARK(BM_Throughput)->Apply(sizes)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RealTime)->Apply(rates)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
