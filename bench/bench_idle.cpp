// The share of one core the whole main window costs while nothing on screen changes, in each mode,
// with the paints the window received over the same span. The simulated camera stands in for
// libuvc; a streaming live picture, which changes 30 times a second, is the reference. Runs itself
// in a desktop session of its own (tests/desktop_session.sh x11) when no display is set, in a home
// folder of its own. Pin it to the cores the figure is about:
//   taskset -c 10,11 build/bench/bench_idle --benchmark_repetitions=3 --benchmark_report_aggregates_only=true
#include "DocumentFrames.h"
#include "FakeCamera.h"

#include "canvas/ImageCanvas.h"
#include "sources/FilmSource.h"
#include "sources/LiveSource.h"
#include "sources/linux/FilmSourcePrivate.h"
#include "ui/MainWindow.h"
#include "widgets/ImageButton.h"
#include "widgets/Slider.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEvent>
#include <QEventLoop>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <benchmark/benchmark.h>

#include <climits>
#include <cstdlib>
#include <functional>
#include <memory>
#include <vector>

#include <sys/resource.h>
#include <unistd.h>

namespace {

constexpr int measureMs = 5000;
// Long enough for every on-screen symbol and busy pointer to have gone.
constexpr int settleMs = 1500;
constexpr int filmSeconds = 3;
const QSize cameraSize(1920, 1080);

double cpuSeconds()
{
    rusage usage {};
    getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec)
        + double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

// The event loop itself, asleep while nothing is due, as the program's is.
void spin(int ms)
{
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

bool spinUntil(const std::function<bool()>& done, int ms)
{
    return QTest::qWaitFor(done, ms);
}

// Every paint any widget of the program receives, and those of one canvas.
class PaintCounter : public QObject
{
public:
    explicit PaintCounter(QObject* canvas)
        : canvas(canvas)
    {
        qApp->installEventFilter(this);
    }
    ~PaintCounter() override { qApp->removeEventFilter(this); }
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Paint) {
            ++all;
            if (watched == canvas)
                ++onCanvas;
        }
        return false;
    }
    const QObject* canvas;
    int all = 0;
    int onCanvas = 0;
};

// A 1920 x 1080 H.264 film of a few seconds with sound, made on first use next to the program.
QString film()
{
    const QString path = QCoreApplication::applicationDirPath() + QStringLiteral("/bench_idle_1080p30.mp4");
    if (!QFile::exists(path)) {
        QProcess::execute(QStringLiteral("ffmpeg"),
            { QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-y"), QStringLiteral("-f"),
                QStringLiteral("lavfi"), QStringLiteral("-i"),
                QStringLiteral("testsrc2=s=1920x1080:r=30:d=%1").arg(filmSeconds), QStringLiteral("-f"),
                QStringLiteral("lavfi"), QStringLiteral("-i"),
                QStringLiteral("sine=frequency=440:duration=%1").arg(filmSeconds), QStringLiteral("-c:v"),
                QStringLiteral("libx264"), QStringLiteral("-preset"), QStringLiteral("fast"),
                QStringLiteral("-pix_fmt"), QStringLiteral("yuv420p"), QStringLiteral("-c:a"),
                QStringLiteral("aac"), QStringLiteral("-shortest"), path });
    }
    return path;
}

// A folder of four 4000 x 3000 photographs; returns the first.
QString photographs(const QTemporaryDir& folder)
{
    for (int i = 0; i < 4; ++i) {
        QImage photo(4000, 3000, QImage::Format_RGB32);
        photo.fill(QColor::fromHsv(i * 80, 120, 200));
        QPainter painter(&photo);
        painter.setPen(QPen(Qt::black, 12));
        for (int y = 100; y < 3000; y += 150)
            painter.drawLine(100, y, 3900, 3000 - y);
        painter.end();
        photo.save(folder.filePath(QStringLiteral("photo%1.jpg").arg(i)), "jpg", 90);
    }
    return folder.filePath(QStringLiteral("photo0.jpg"));
}

class Scene
{
public:
    Scene()
    {
        FakeCamera::reset();
        FakeCamera::setFrames(documentFrames(cameraSize, 4));
        window = std::make_unique<MainWindow>();
        window->dialogs.showError = [](const QString&) {};
        window->dialogs.chooseFile = [this](const QString&, const QString&) { return pick; };
        window->show();
        exposed = QTest::qWaitForWindowExposed(window.get());
    }
    ~Scene()
    {
        window.reset();
        FakeCamera::reset();
    }

    void click(const char* name)
    {
        auto* button = window->findChild<QAbstractButton*>(QString::fromLatin1(name));
        if (button)
            button->click();
        else
            qWarning("no button %s", name);
    }
    bool openCamera()
    {
        FakeCamera::plug();
        return spinUntil([this] { return window->liveSource()->feed() == LiveSource::Feed::Live; }, 10000);
    }
    FilmSource* filmSource() const { return window->findChild<FilmSource*>(); }
    bool openFilm(const QString& path)
    {
        pick = path;
        click("filmButton");
        click("ICON_FILM_OPEN");
        return spinUntil([this] { return filmSource()->duration() > 0; }, 10000);
    }
    void openPhotographs(const QString& first)
    {
        pick = first;
        click("photographButton");
        click("ICON_PHOTO_OPEN");
    }

    // Measures the span after the settle time; false when the scene could not be set up.
    void measure(benchmark::State& state, bool ready)
    {
        if (!ready || !exposed) {
            state.SkipWithError("the scene could not be set up");
            for (auto _ : state) { }
            return;
        }
        spin(settleMs);
        for (auto _ : state) {
            PaintCounter paints(window->currentCanvas());
            const double cpu = cpuSeconds();
            QElapsedTimer wall;
            wall.start();
            spin(measureMs);
            const double seconds = wall.elapsed() / 1000.0;
            state.SetIterationTime(seconds);
            state.counters["core_percent"] = (cpuSeconds() - cpu) / seconds * 100.0;
            state.counters["canvas_paints_per_s"] = paints.onCanvas / seconds;
            state.counters["paints_per_s"] = paints.all / seconds;
        }
    }

    std::unique_ptr<MainWindow> window;
    QString pick;
    bool exposed = false;
};

void liveStreaming(benchmark::State& state)
{
    Scene scene;
    scene.measure(state, scene.openCamera());
}

void liveNoCamera(benchmark::State& state)
{
    Scene scene;
    scene.measure(state, true);
}

void liveFrozen(benchmark::State& state)
{
    Scene scene;
    const bool open = scene.openCamera();
    scene.click("ICON_FREEZE");
    scene.measure(state, open && scene.window->currentCanvas()->frozen);
}

void filmNone(benchmark::State& state)
{
    Scene scene;
    scene.click("filmButton");
    scene.measure(state, true);
}

void filmStopped(benchmark::State& state)
{
    Scene scene;
    const bool open = scene.openFilm(film());
    spin(500);
    scene.click("ICON_FILM_STOP");
    scene.measure(state, open);
}

void filmPaused(benchmark::State& state)
{
    Scene scene;
    const bool open = scene.openFilm(film());
    spin(1000);
    scene.click("ICON_FILM_PAUSE");
    scene.measure(state, open);
}

void filmAtEnd(benchmark::State& state)
{
    Scene scene;
    const bool open = scene.openFilm(film());
    spin(filmSeconds * 1000 + 500);
    scene.measure(state, open);
}

void photograph(benchmark::State& state)
{
    Scene scene;
    QTemporaryDir folder;
    scene.openPhotographs(photographs(folder));
    scene.measure(state, true);
}

void slideShowStopped(benchmark::State& state)
{
    Scene scene;
    QTemporaryDir folder;
    scene.openPhotographs(photographs(folder));
    scene.click("ICON_PHOTO_SLIDE");
    spin(1500);
    scene.click("ICON_PHOTO_SLIDE");
    scene.measure(state, true);
}

// Between two slides of a show at its longest interval, 30 s.
void slideShowWaiting(benchmark::State& state)
{
    Scene scene;
    QTemporaryDir folder;
    scene.openPhotographs(photographs(folder));
    auto* interval = scene.window->findChild<Slider*>(QStringLiteral("intervalSlider"));
    if (interval)
        interval->setValue(interval->maximum());
    scene.click("ICON_PHOTO_SLIDE");
    scene.measure(state, interval != nullptr);
}

void drawingBoard(benchmark::State& state)
{
    Scene scene;
    scene.click("drawingBoardButton");
    scene.measure(state, true);
}

// The camera streams into the hidden live canvas while another mode is shown.
void drawingBoardCameraOn(benchmark::State& state)
{
    Scene scene;
    const bool open = scene.openCamera();
    scene.click("drawingBoardButton");
    scene.measure(state, open);
}

void idle(benchmark::internal::Benchmark* b)
{
    b->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(1);
}

BENCHMARK(liveStreaming)->Apply(idle);
BENCHMARK(liveNoCamera)->Apply(idle);
BENCHMARK(liveFrozen)->Apply(idle);
BENCHMARK(filmNone)->Apply(idle);
BENCHMARK(filmStopped)->Apply(idle);
BENCHMARK(filmPaused)->Apply(idle);
BENCHMARK(filmAtEnd)->Apply(idle);
BENCHMARK(photograph)->Apply(idle);
BENCHMARK(slideShowStopped)->Apply(idle);
BENCHMARK(slideShowWaiting)->Apply(idle);
BENCHMARK(drawingBoard)->Apply(idle);
BENCHMARK(drawingBoardCameraOn)->Apply(idle);

} // namespace

int main(int argc, char** argv)
{
    if (!std::getenv("DISPLAY") && !std::getenv("QT_QPA_PLATFORM")) {
        std::vector<char*> arguments
            = { const_cast<char*>(REVUZA_DESKTOP_SESSION), const_cast<char*>("x11") };
        char self[PATH_MAX] = {};
        if (!realpath("/proc/self/exe", self))
            return 127;
        arguments.push_back(self);
        for (int i = 1; i < argc; ++i)
            arguments.push_back(argv[i]);
        arguments.push_back(nullptr);
        execv(REVUZA_DESKTOP_SESSION, arguments.data());
        return 127;
    }
    // Settings and default folders of a home of the benchmark's own; the camera at its largest size.
    QTemporaryDir home;
    const QByteArray homePath = QFile::encodeName(home.path());
    setenv("HOME", homePath.constData(), 1);
    setenv("XDG_CONFIG_HOME", (homePath + "/.config").constData(), 1);
    setenv("XDG_RUNTIME_DIR", homePath.constData(), 1);
    setenv("QT_XCB_GL_INTEGRATION", "none", 1);
    QDir(home.path()).mkpath(QStringLiteral(".config/Norwick"));
    QFile settings(home.filePath(QStringLiteral(".config/Norwick/Diduvade Revuza.conf")));
    if (settings.open(QIODevice::WriteOnly))
        settings.write("[General]\nresolution=2\n");
    settings.close();
    FilmSourcePrivate::setAudioOutputs("null");

    QApplication::setAttribute(Qt::AA_EnableHighDpiScaling);
    QApplication::setAttribute(Qt::AA_UseHighDpiPixmaps);
    QApplication application(argc, argv);
    QCoreApplication::setOrganizationName(QStringLiteral("Norwick"));
    QCoreApplication::setApplicationName(QStringLiteral("Diduvade Revuza"));
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
