/*
 * Measures film playback from file to canvas: steady play, trick play and the wait for a first
 * picture, with libmpv on its own as the reference. CountingCanvas stands between FilmSource and a
 * real ImageCanvas, passing pictures on and counting them. A typical run opens a film, waits for a
 * first sign of life, lets it settle, then compares the counters and the process's CPU time at
 * both ends of a stretch of wall time. The waits run the Qt event loop, so that events are handled
 * meanwhile. Times are handed to the library by hand, so each registration needs UseManualTime().
 */
#include "canvas/ImageCanvas.h"
#include "sources/FilmSource.h"
#include "sources/linux/FilmSourcePrivate.h"
#include "tests/support/PrivateSoundServer.h"
#include "tests/support/TestClock.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTimer>

#include <benchmark/benchmark.h>
#include <mpv/client.h>
#include <mpv/render.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <condition_variable>
#include <cstdlib>
#include <ctime>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace {
// About 120 frames at 30 a second. With the wait and the settling time before it, this has to fit
// into the 12-second film that film() makes.
constexpr qint64 playMs = 4000;

// A 16:9 H.264 film of the given height at 30 frames a second, made on first use next to the program.
QString film(int gop, int height = 1080)
{
    // Height and key-frame interval are both in the name, so each combination has a file of its
    // own: film(30, 2160) gives bench_film_2160p30_gop30.mp4, 3840 x 2160 pixels.
    const QString path = QCoreApplication::applicationDirPath()
        + (height == 1080 ? QStringLiteral("/bench_film_1080p30_gop%1.mp4").arg(gop)
                          : QStringLiteral("/bench_film_%1p30_gop%2.mp4").arg(height).arg(gop));
    // Only existence is checked, so after a change to the encoder options the old files must be
    // deleted for it to take effect.
    if (!QFile::exists(path)) {
        QProcess::execute(QStringLiteral("ffmpeg"),
            { QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-y"), QStringLiteral("-f"),
                QStringLiteral("lavfi"), QStringLiteral("-i"),
                QStringLiteral("testsrc2=s=%1x%2:r=30:d=12").arg(height * 16 / 9).arg(height),
                QStringLiteral("-c:v"), QStringLiteral("libx264"), QStringLiteral("-preset"),
                QStringLiteral("fast"), QStringLiteral("-crf"), QStringLiteral("23"), QStringLiteral("-g"),
                QString::number(gop), QStringLiteral("-pix_fmt"), QStringLiteral("yuv420p"), path });
    }
    return path;
}

// A film of the given height at 25 frames a second with the encoder's usual 250-frame key-frame
// interval, made on first use next to the program.
QString wideGopFilm(int height)
{
    const QString path
        = QCoreApplication::applicationDirPath() + QStringLiteral("/bench_film_%1p25_gop250.mp4").arg(height);
    if (!QFile::exists(path)) {
        // With scene-cut detection off, no extra key frames slip in: the 750 frames have key
        // frames at 0, 250 and 500, ten seconds apart. Trick play thus has to reach targets far
        // from a key frame.
        QProcess::execute(QStringLiteral("ffmpeg"),
            { QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-y"), QStringLiteral("-f"),
                QStringLiteral("lavfi"), QStringLiteral("-i"),
                QStringLiteral("testsrc2=s=%1x%2:r=25:d=30").arg(height * 16 / 9).arg(height),
                QStringLiteral("-c:v"), QStringLiteral("libx264"), QStringLiteral("-preset"),
                QStringLiteral("veryfast"), QStringLiteral("-g"), QStringLiteral("250"),
                QStringLiteral("-sc_threshold"), QStringLiteral("0"), QStringLiteral("-pix_fmt"),
                QStringLiteral("yuv420p"), path });
    }
    return path;
}

double cpuSeconds()
{
    // Takes in all threads of the process, so decoding and rendering on the player's threads are
    // counted too.
    timespec t {};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return double(t.tv_sec) + t.tv_nsec / 1e9;
}

// Runs the event loop without spinning, so that the measured CPU time is the film's.
void spin(qint64 ms)
{
    QEventLoop loop;
    QTimer::singleShot(int(ms), &loop, &QEventLoop::quit);
    loop.exec();
}

// Returns at once when the condition already holds. After the time limit it tests once more and
// returns that result. The condition is looked at about once a millisecond, which is also how
// finely the latencies below can be told apart.
template<typename Condition> bool waitFor(Condition condition, qint64 ms = 5000)
{
    QElapsedTimer timer;
    timer.start();
    while (!condition() && timer.elapsed() < ms)
        spin(1);
    return condition();
}

// The film canvas with counters: every delivery runs the canvas's whole pipeline.
class CountingCanvas : public ICaptureCB
{
public:
    void imageCaptured(const QImage& image) override
    {
        canvas.imageCaptured(image);
        count(image);
    }
    void scaledImageCaptured(const QImage& image, const QSize& fullSize) override
    {
        canvas.scaledImageCaptured(image, fullSize);
        count(image);
    }
    // The source gets the canvas's own answer, so the size it is asked for is the one a bare
    // canvas would ask for.
    QSize frameSize(const QSize& full) override { return canvas.frameSize(full); }
    void count(const QImage& image)
    {
        uint key = 0;
        // Takes one pixel from each 16 x 16 block, so 80 * 45 = 3600 pixels for a 1280 x 720
        // picture, which keeps the counting cheap next to the pipeline. Rows are read as 32-bit
        // pixels, so the picture must have such a format.
        for (int y = 8; y < image.height(); y += 16) {
            const auto* row = reinterpret_cast<const QRgb*>(image.constScanLine(y));
            for (int x = 8; x < image.width(); x += 16)
                key = key * 31 + row[x];
        }
        // exchange() stores the new key and returns the previous one in a single step. A picture
        // delivered twice in a row raises delivered twice but distinct once.
        if (key != lastKey.exchange(key))
            ++distinct;
        // Raised last, so whoever sees the new delivery also finds distinct up to date.
        ++delivered;
    }
    void imageCaptured(void* data, int width, int height, bool flip, bool alpha) override
    {
        // Raw buffers reach the canvas but are not counted; the counters cover QImage deliveries.
        canvas.imageCaptured(data, width, height, flip, alpha);
    }
    void startAutoRefresh() override { canvas.startAutoRefresh(); }
    void stopAutoRefresh() override { canvas.stopAutoRefresh(); }

    ImageCanvas canvas;
    std::atomic<int> delivered { 0 };
    // Changes from one delivery to the next, not different pictures overall: A, B, A counts three.
    std::atomic<int> distinct { 0 };
    std::atomic<uint> lastKey { 0 };
};

// Normal play into a 1280 x 720 canvas on screen, painted as in the program, at the display's
// pace: (film height, 1 with the pen taken, which needs the film's every pixel). Frames the film
// had in the time but the canvas never received count as dropped.
void filmIntoCanvas(benchmark::State& state)
{
    const int height = int(state.range(0));
    const QString path = film(30, height);
    for (auto _ : state) {
        // Declared before the source and so destroyed after it: the source never outlives the
        // canvas it delivers to.
        CountingCanvas sink;
        sink.canvas.resize(1280, 720);
        sink.canvas.show();
        // Set before the film is opened, so that the first picture is already made under this
        // mode.
        if (state.range(1))
            sink.canvas.setMouseMode(ImageCanvas::MOUSE_FREEHAND);
        FilmSource source(&sink);
        source.setFile(path);
        waitFor([&] { return sink.delivered > 0; });
        // Leaves the burst of work at opening out of the measurement.
        spin(300);
        const int delivered = sink.delivered;
        const int distinct = sink.distinct;
        const double cpu = cpuSeconds();
        QElapsedTimer wall;
        wall.start();
        spin(playMs);
        const double seconds = wall.elapsed() / 1000.0;
        const int frames = sink.distinct - distinct;
        state.SetIterationTime(seconds);
        state.counters["film_fps"] = frames / seconds;
        // 114 new pictures in 4 s are 28.5 a second, so 1.5 dropped. The stretch can also catch
        // one picture too many, 121 giving 30.25, and the lower limit keeps that from showing as a
        // negative loss.
        state.counters["dropped_per_s"] = std::max(0.0, 30.0 - frames / seconds);
        state.counters["deliveries_per_s"] = (sink.delivered - delivered) / seconds;
        // The minimum of one avoids dividing by zero when no picture arrived.
        state.counters["cpu_ms_per_frame"] = (cpuSeconds() - cpu) * 1000.0 / qMax(frames, 1);
    }
}

// libmpv's software rendering on its own, the reference for the film into the canvas: the same
// player options and render target, each new frame rendered as soon as the player offers it, and
// nothing done with it: (film height, target width, 0 for the film's own).
void mpvRendering(benchmark::State& state)
{
    const int height = int(state.range(0));
    const int filmWidth = height * 16 / 9;
    const int width = state.range(1) > 0 ? int(state.range(1)) : filmWidth;
    // Keeps the film's shape: a width of 1280 for a 1920 x 1080 film gives 720 rows.
    const int targetHeight = int(std::lround(double(width) * height / filmWidth));
    const QByteArray path = QFile::encodeName(film(30, height));
    for (auto _ : state) {
        mpv_handle* mpv = mpv_create();
        const char* const options[][2] = { { "config", "no" }, { "vo", "libmpv" }, { "ao", "null" },
            { "hwdec", "no" }, { "keep-open", "yes" }, { "video-timing-offset", "0" } };
        for (const auto& option : options)
            mpv_set_option_string(mpv, option[0], option[1]);
        // The options above are set first, because some of them take effect only when the player
        // is initialised.
        mpv_initialize(mpv);
        char apiType[] = MPV_RENDER_API_TYPE_SW;
        mpv_render_param create[]
            = { { MPV_RENDER_PARAM_API_TYPE, apiType }, { MPV_RENDER_PARAM_INVALID, nullptr } };
        mpv_render_context* render = nullptr;
        // Created before the film is loaded, so that the libmpv video output finds its render
        // context when it starts.
        mpv_render_context_create(&render, mpv, create);

        // Shared by the player's callback, the render thread and this thread; both flags are read
        // and written under the mutex.
        struct Wake
        {
            std::mutex mutex;
            std::condition_variable cv;
            bool pending = false;
            bool quit = false;
        } wake;
        // libmpv forbids calling its API from this callback, so it only leaves a note and wakes
        // the render thread. The flag also keeps a wake-up that comes while that thread is busy.
        mpv_render_context_set_update_callback(
            render,
            [](void* context) {
                auto* w = static_cast<Wake*>(context);
                {
                    std::lock_guard<std::mutex> lock(w->mutex);
                    w->pending = true;
                }
                w->cv.notify_one();
            },
            &wake);
        std::atomic<int> rendered { 0 };
        std::thread renderer([&] {
            // Rounds the row up to a multiple of 64 bytes: 1270 pixels are 5080 bytes and become
            // 5120. This also makes the buffer size a multiple of the alignment, as aligned_alloc
            // expects.
            size_t stride = (size_t(width) * 4 + 63) / 64 * 64;
            auto* pixels = static_cast<uchar*>(std::aligned_alloc(64, stride * size_t(targetHeight)));
            std::unique_lock<std::mutex> lock(wake.mutex);
            while (true) {
                wake.cv.wait(lock, [&] { return wake.pending || wake.quit; });
                if (wake.quit)
                    break;
                // Cleared before the lock is released, so that an update arriving during rendering
                // sets it again and is not lost.
                wake.pending = false;
                // Rendering runs unlocked; otherwise the player's callback would have to wait for
                // a whole frame.
                lock.unlock();
                if (mpv_render_context_update(render) & MPV_RENDER_UPDATE_FRAME) {
                    mpv_render_frame_info info { 0, 0 };
                    // Asked before rendering, since it describes the frame about to be drawn.
                    mpv_render_context_get_info(render, { MPV_RENDER_PARAM_NEXT_FRAME_INFO, &info });
                    int size[2] = { width, targetHeight };
                    char format[] = "bgr0";
                    // Zero makes the render call return without waiting for the frame's display
                    // time.
                    int block = 0;
                    mpv_render_param params[] = { { MPV_RENDER_PARAM_SW_SIZE, size },
                        { MPV_RENDER_PARAM_SW_FORMAT, format }, { MPV_RENDER_PARAM_SW_STRIDE, &stride },
                        { MPV_RENDER_PARAM_SW_POINTER, pixels },
                        { MPV_RENDER_PARAM_BLOCK_FOR_TARGET_TIME, &block },
                        { MPV_RENDER_PARAM_INVALID, nullptr } };
                    // Redraws of an old frame and frames not meant for display are left out, so
                    // the count is of new film frames.
                    if (mpv_render_context_render(render, params) >= 0
                        && (info.flags & MPV_RENDER_FRAME_INFO_PRESENT)
                        && !(info.flags & MPV_RENDER_FRAME_INFO_REDRAW))
                        ++rendered;
                }
                lock.lock();
            }
            std::free(pixels);
        });

        const char* command[] = { "loadfile", path.constData(), nullptr };
        mpv_command(mpv, command);
        waitFor([&] { return rendered > 0; });
        spin(300);
        const int first = rendered;
        const double cpu = cpuSeconds();
        QElapsedTimer wall;
        wall.start();
        spin(playMs);
        const double seconds = wall.elapsed() / 1000.0;
        const int frames = rendered - first;
        state.SetIterationTime(seconds);
        state.counters["film_fps"] = frames / seconds;
        state.counters["dropped_per_s"] = std::max(0.0, 30.0 - frames / seconds);
        state.counters["cpu_ms_per_frame"] = (cpuSeconds() - cpu) * 1000.0 / qMax(frames, 1);
        {
            // Set under the mutex, so the render thread cannot miss it between testing the flags
            // and going to sleep.
            std::lock_guard<std::mutex> lock(wake.mutex);
            wake.quit = true;
        }
        wake.cv.notify_one();
        // The order matters: the thread uses the render context, so it ends first, and libmpv
        // wants the context freed before the player is destroyed.
        renderer.join();
        mpv_render_context_free(render);
        mpv_terminate_destroy(mpv);
    }
}

// The same file decoded by mpv on its own, in real time and flat out, with no picture output.
void mpvAlone(benchmark::State& state)
{
    const bool untimed = state.range(0);
    const QByteArray path = QFile::encodeName(film(30));
    for (auto _ : state) {
        mpv_handle* mpv = mpv_create();
        mpv_set_option_string(mpv, "config", "no");
        mpv_set_option_string(mpv, "vo", "null");
        mpv_set_option_string(mpv, "ao", "null");
        mpv_set_option_string(mpv, "hwdec", "no");
        mpv_set_option_string(mpv, "untimed", untimed ? "yes" : "no");
        mpv_set_option_string(mpv, "keep-open", "yes");
        mpv_initialize(mpv);
        const char* command[] = { "loadfile", path.constData(), nullptr };
        mpv_command(mpv, command);
        int64_t frame = 0;
        // A failed read counts as not started yet; a frame number above zero shows that playback
        // is moving.
        waitFor([&] {
            return mpv_get_property(mpv, "estimated-frame-number", MPV_FORMAT_INT64, &frame) >= 0
                && frame > 0;
        });
        spin(300);
        mpv_get_property(mpv, "estimated-frame-number", MPV_FORMAT_INT64, &frame);
        const int64_t first = frame;
        const double cpu = cpuSeconds();
        QElapsedTimer wall;
        wall.start();
        // Flat out, the 360-frame film passes much sooner than in real time, so the stretch is
        // shorter.
        spin(untimed ? 1000 : playMs);
        mpv_get_property(mpv, "estimated-frame-number", MPV_FORMAT_INT64, &frame);
        const double seconds = wall.elapsed() / 1000.0;
        const int64_t frames = frame - first;
        state.SetIterationTime(seconds);
        state.counters["film_fps"] = frames / seconds;
        state.counters["cpu_ms_per_frame"] = (cpuSeconds() - cpu) * 1000.0 / qMax<int64_t>(frames, 1);
        mpv_terminate_destroy(mpv);
    }
}

// From a trick-play step (its seek issued) to its frame in the canvas.
void trickPlayStepToFrame(benchmark::State& state)
{
    const int gop = int(state.range(0));
    CountingCanvas sink;
    sink.canvas.resize(1280, 720);
    TestClock clock;
    FilmSource source(&sink);
    source.setFile(film(gop));
    waitFor([&] { return sink.delivered > 0 && source.duration() > 0; });
    source.stop();
    spin(300);
    source.forward(); // twice real time: 0.2 s a step, most targets between key frames
    std::vector<double> steps;
    for (auto _ : state) {
        // When trick play is over, it is started again between measurements; the latency timer
        // below is not yet running.
        if (!source.isPlaying()) {
            state.PauseTiming();
            source.play();
            source.stop();
            spin(200);
            source.forward();
            state.ResumeTiming();
        }
        // Read before the step, so that a picture delivered during tickEvent() itself is counted.
        const int before = sink.delivered;
        // The step is driven by hand: 100 ms on the test clock at double speed is 0.2 s of film,
        // or 6 frames. With a key frame each 30 frames one target in five can fall on one, with
        // 250 hardly any.
        clock.advance(100);
        QElapsedTimer latency;
        latency.start();
        source.tickEvent();
        // A step that brings no picture enters the list as about two seconds instead of holding up
        // the run.
        waitFor([&] { return sink.delivered > before; }, 2000);
        const double seconds = latency.nsecsElapsed() / 1e9;
        state.SetIterationTime(seconds);
        steps.push_back(seconds * 1000.0);
    }
    // The goal is per step, so the spread counts, not only the mean.
    std::sort(steps.begin(), steps.end());
    // For the 40 registered steps these are entries 20 and 36 of the sorted list. A fixed number
    // of iterations also makes sure that the list is not empty.
    state.counters["median_ms"] = steps[steps.size() / 2];
    state.counters["p90_ms"] = steps[steps.size() * 9 / 10];
    state.counters["max_ms"] = steps.back();
}
// New pictures a second in trick play on the real step clock: (height, speed index).
void trickPlayPictures(benchmark::State& state)
{
    const int height = int(state.range(0));
    const int speedIndex = int(state.range(1));
    const QString path = wideGopFilm(height);
    for (auto _ : state) {
        CountingCanvas sink;
        sink.canvas.resize(1280, 720);
        FilmSource source(&sink);
        source.setFile(path);
        waitFor([&] { return sink.delivered > 0 && source.duration() > 0; });
        // Reverse from near the end, forward from near the start.
        source.setPosition(speedIndex == 0 ? 80 : 10);
        // Lets the jump finish, so that its pictures are not counted as trick play.
        spin(1500);
        // The speed is changed step by step until the index matches, and at most one of the two
        // loops has work to do. Index 0 is the reverse speed.
        while (source.speedIndex() > speedIndex)
            source.backward();
        while (source.speedIndex() < speedIndex)
            source.forward();
        spin(200);
        const int distinct = sink.distinct;
        QElapsedTimer wall;
        wall.start();
        // Only while trick play lasts: at high speeds the film runs off its end within seconds.
        while (wall.elapsed() < 4000 && source.isPlaying())
            spin(20);
        // The rate uses the time really spent, since the loop may end early: 30 pictures in 1.5 s
        // are 20 a second.
        const double seconds = wall.elapsed() / 1000.0;
        state.SetIterationTime(seconds);
        state.counters["pictures_per_s"] = (sink.distinct - distinct) / seconds;
    }
}

// From opening a film with sound to its first picture, and to its second (the film runs), with
// the audio outputs the program tries: without a sound server (0) and with one of the bench's own (1).
void firstPicture(benchmark::State& state)
{
    const QString path = QStringLiteral(REVUZA_TEST_DATA "/film_h264_tone.mp4");
    // Without a server of its own, the bench must not find the session's either.
    qputenv("PULSE_SERVER", "unix:/nonexistent");
    // Held until the function returns and declared before the source, so the server is still there
    // when the source is destroyed.
    const auto server = state.range(0) ? std::make_unique<PrivateSoundServer>() : nullptr;
    if (server && !server->isRunning()) {
        state.SkipWithError("no PulseAudio server could be started");
        return;
    }
    // This setting is shared by the whole process. It names the real outputs just while the source
    // is constructed, then goes back to null for the benchmarks that follow.
    FilmSourcePrivate::setAudioOutputs("pulse,alsa,null");
    CountingCanvas sink;
    sink.canvas.resize(1280, 720);
    FilmSource source(&sink);
    FilmSourcePrivate::setAudioOutputs("null");
    std::vector<double> first;
    std::vector<double> running;
    for (auto _ : state) {
        // Another film is opened first, so each pass measures the change from a loaded film to a
        // new one and not the same file opened twice.
        source.setFile(QStringLiteral(REVUZA_TEST_DATA "/film_mjpeg.avi"));
        waitFor([&] { return source.duration() > 0; });
        spin(200);
        const int delivered = sink.delivered;
        const int distinct = sink.distinct;
        QElapsedTimer wall;
        wall.start();
        source.setFile(path);
        waitFor([&] { return sink.delivered > delivered; }, 5000);
        first.push_back(wall.nsecsElapsed() / 1e6);
        // Two changes of picture are needed, which a film stuck on its first frame would not
        // bring. The clock is not restarted, so this figure includes the wait for the first
        // picture.
        waitFor([&] { return sink.distinct > distinct + 1; }, 5000);
        running.push_back(wall.nsecsElapsed() / 1e6);
        // The library's own time column shows the first picture only; the running time appears as
        // a counter.
        state.SetIterationTime(first.back() / 1000.0);
    }
    std::sort(first.begin(), first.end());
    std::sort(running.begin(), running.end());
    state.counters["first_picture_ms"] = first[first.size() / 2];
    state.counters["running_ms"] = running[running.size() / 2];
    qunsetenv("PULSE_SERVER");
}
} // namespace

// Every speed the film bar offers but normal play.
BENCHMARK(trickPlayPictures)
    ->ArgsProduct({ { 1080, 2160 }, { 0, 2, 3, 4, 5, 6, 7 } })
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(1)
    ->Repetitions(3);
BENCHMARK(firstPicture)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(10);
BENCHMARK(filmIntoCanvas)
    ->ArgsProduct({ { 1080, 2160 }, { 0, 1 } })
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(1)
    ->Repetitions(3);
// Each film is rendered once at its own size and once 1280 wide, the width of the canvas in
// filmIntoCanvas, so the two results can be set side by side.
BENCHMARK(mpvRendering)
    ->Args({ 1080, 0 })
    ->Args({ 1080, 1280 })
    ->Args({ 2160, 0 })
    ->Args({ 2160, 1280 })
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(1)
    ->Repetitions(3);
BENCHMARK(mpvAlone)
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(1)
    ->Repetitions(3);
// The same steps with key frames at most one second and about 8.3 seconds apart, to show what the
// distance costs.
BENCHMARK(trickPlayStepToFrame)
    ->Arg(30)
    ->Arg(250)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(40)
    ->Repetitions(3);

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    // Set before any source exists, so that playback does not depend on a sound device;
    // firstPicture changes it for its own source.
    FilmSourcePrivate::setAudioOutputs("null");
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}
