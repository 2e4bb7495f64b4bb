/*
 * Times the making of thumbnails and the opening of a large photograph, with plain full decodes
 * and a libjpeg-turbo decode as references. The benchmarks share one tree of generated pictures
 * through folder() and only read from it. Those of a single picture decode it directly, while
 * those of the loader and of the refresh build a Strip, point its source at one of the directories
 * and drive the widget or its loader. These also wait for or stop the loader and then process
 * events, so that pending events are handled while the Strip still exists.
 */
#include "sources/PhotographSource.h"
#include "tests/fakes/ExifJpeg.h"
#include "tests/support/KeepingSink.h"
#include "ui/ThumbnailLoader.h"
#include "ui/ThumbnailWidget.h"
#include "widgets/HorizontalSlider.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QImageReader>
#include <QTemporaryDir>
#include <QThread>

#include <benchmark/benchmark.h>
#include <turbojpeg.h>

#include <chrono>
#include <cstdint>
#include <memory>
#include <vector>

namespace {

// Also the item count of the loader benchmark, so its items per second stay right when this
// changes.
constexpr int photographCount = 200;

// A photograph-like picture: gradients, edges and a little sensor noise; at quality 90 a 4000 x 3000
// one comes to about 2.8 MB, like a camera's.
QImage photograph(QSize size, uint32_t seed)
{
    QImage image(size, QImage::Format_RGB888);
    // The same seed gives the same picture, so that runs can be compared. The added 1 keeps seed 0
    // from starting at state 0.
    uint32_t state = seed * 2654435761u + 1;
    for (int y = 0; y < size.height(); ++y) {
        uchar* line = image.scanLine(y);
        for (int x = 0; x < size.width(); ++x) {
            state = state * 1664525u + 1013904223u;
            // The top three bits give 0 to 7, so the noise runs from -4 to 3. The low bits of such
            // a generator repeat after short periods.
            const int noise = int(state >> 29) - 4;
            // The seed shifts the red ramp, which makes the eight pictures distinct: seed 7 adds
            // 280, which wraps to 24 at the left edge. Without the clamp a noise of -4 on a value
            // of 0 would become 252 in the cast.
            line[3 * x] = uchar(qBound(0, (x * 255 / size.width() + int(seed) * 40) % 256 + noise, 255));
            line[3 * x + 1] = uchar(qBound(0, y * 255 / size.height() + noise, 255));
            // Diagonal stripes: x + y from 0 to 15 gives 60, from 16 to 31 gives 150, and so on,
            // before the noise.
            line[3 * x + 2] = uchar(qBound(0, ((x + y) / 16) % 2 * 90 + 60 + noise, 255));
        }
    }
    return image;
}

// 200 JPEGs of 4000 x 3000 (eight distinct pictures, repeated) carrying a 160 x 120 Exif thumbnail
// like a camera's, the same 200 without one, and one 8000 x 6000 photograph.
struct Folder
{
    Folder()
    {
        // Only the distinct pictures are drawn and encoded. Their bytes are kept here and each is
        // written to 25 files of either folder, 200 / 8.
        QByteArray pictures[8];
        QByteArray thumbnails[8];
        for (int i = 0; i < 8; ++i) {
            const QImage picture = photograph(QSize(4000, 3000), i);
            pictures[i] = ExifJpeg::encode(picture, 90);
            thumbnails[i] = ExifJpeg::encode(
                picture.scaled(160, 120, Qt::KeepAspectRatio, Qt::SmoothTransformation), 85);
        }
        // QFile::open does not create missing directories, so each subfolder is made before the
        // files in it.
        QDir(dir.path()).mkdir(QStringLiteral("photos"));
        QDir(dir.path()).mkdir(QStringLiteral("plain"));
        for (int i = 0; i < photographCount; ++i) {
            // Padded to four digits: i = 7 gives IMG_0007.jpg. The benchmarks open IMG_0000.jpg by
            // name.
            const QString name = QStringLiteral("IMG_%1.jpg").arg(i, 4, 10, QLatin1Char('0'));
            QFile withThumbnail(photos().filePath(name));
            withThumbnail.open(QIODevice::WriteOnly);
            withThumbnail.write(ExifJpeg::withThumbnail(pictures[i % 8], thumbnails[i % 8]));
            QFile plainFile(plain().filePath(name));
            plainFile.open(QIODevice::WriteOnly);
            plainFile.write(pictures[i % 8]);
        }
        QDir(dir.path()).mkdir(QStringLiteral("large"));
        photograph(QSize(8000, 6000), 3).save(large().filePath(QStringLiteral("phone.jpg")), "JPEG", 90);
        QDir(dir.path()).mkdir(QStringLiteral("many"));
        // Opening for writing creates the file, and the temporary QFile closes it at once, so
        // these files are empty. The first, 00000.png, is the one the refresh benchmark starts
        // from.
        for (int i = 0; i < 3000; ++i)
            QFile(many().filePath(QStringLiteral("%1.png").arg(i, 5, 10, QLatin1Char('0'))))
                .open(QIODevice::WriteOnly);
    }
    QDir photos() const { return QDir(dir.filePath(QStringLiteral("photos"))); }
    QDir plain() const { return QDir(dir.filePath(QStringLiteral("plain"))); }
    // The folder of photographs with Exif thumbnails (1) or without (0).
    QDir photographs(int withThumbnails) const { return withThumbnails ? photos() : plain(); }
    QDir large() const { return QDir(dir.filePath(QStringLiteral("large"))); }
    QDir many() const { return QDir(dir.filePath(QStringLiteral("many"))); }

    // Removes the whole tree when the static Folder is destroyed at normal program exit.
    QTemporaryDir dir;
};

// The tree is built on the first call and kept for the whole run.
Folder& folder()
{
    static Folder instance;
    return instance;
}

// The member order matters: the sink is built before the source that takes its address, the canvas
// before the slider and the widget, and the widget before the loader pointer that is looked up in
// it. Destruction runs the other way, so the slider goes before the canvas, and both go before the
// source and the sink.
struct Strip
{
    Strip()
        : source(&sink, nullptr)
        , slider(QImage(), &canvas)
        , strip(new ThumbnailWidget(&source, &slider, &canvas))
        , loader(strip->findChild<ThumbnailLoader*>())
    {
        strip->setFixedSize(800, 60);
    }

    KeepingSink sink;
    PhotographSource source;
    QWidget canvas;
    HorizontalSlider slider;
    ThumbnailWidget* strip;
    // Found through the QObject tree, so the loader has to be a direct or nested child of the
    // widget; findChild gives null otherwise.
    ThumbnailLoader* loader;
};

// The loader's work per picture: the Exif thumbnail when there is one (argument 1), else reduced-size
// decoding, then the smooth scale.
void BM_ThumbnailOfOnePhotograph(benchmark::State& state)
{
    const QString path = folder().photographs(int(state.range(0))).filePath(QStringLiteral("IMG_0000.jpg"));
    for (auto _ : state) {
        QImage thumbnail = PhotographSource::loadPicture(path, QSize(56, 50));
        // Keeping the aspect ratio, a 4000 x 3000 picture comes out as 56 x 42, as the width is
        // the tighter limit.
        thumbnail = thumbnail.scaled(56, 50, Qt::KeepAspectRatio, Qt::SmoothTransformation);
        benchmark::DoNotOptimize(thumbnail.constBits());
    }
    state.SetItemsProcessed(state.iterations());
}

// The reference: decoding the whole picture, then the smooth scale.
void BM_ThumbnailOfOnePhotographFullDecode(benchmark::State& state)
{
    const QString path = folder().plain().filePath(QStringLiteral("IMG_0000.jpg"));
    for (auto _ : state) {
        const QImage thumbnail = QImage(path).scaled(56, 50, Qt::KeepAspectRatio, Qt::SmoothTransformation);
        benchmark::DoNotOptimize(thumbnail.constBits());
    }
    state.SetItemsProcessed(state.iterations());
}

// The outside reference: libjpeg-turbo's own decode at one eighth of the size, on one thread.
void BM_TurboJpegScaledDecode(benchmark::State& state)
{
    QFile file(folder().plain().filePath(QStringLiteral("IMG_0000.jpg")));
    file.open(QIODevice::ReadOnly);
    // Read once before the loop, so that only decoding is timed, whereas the QImage reference
    // opens its path in every iteration.
    const QByteArray jpeg = file.readAll();
    tjhandle decoder = tjInitDecompress();
    int width = 0;
    int height = 0;
    int subsampling = 0;
    int colourspace = 0;
    tjDecompressHeader3(decoder, reinterpret_cast<const uchar*>(jpeg.constData()), jpeg.size(), &width,
        &height, &subsampling, &colourspace);
    // TJSCALED rounds up; 4000 x 3000 becomes 500 x 375, a buffer of 562500 bytes. The parentheses
    // keep the macro from splitting the initialiser at its comma.
    const int scaledWidth = TJSCALED(width, (tjscalingfactor { 1, 8 }));
    const int scaledHeight = TJSCALED(height, (tjscalingfactor { 1, 8 }));
    std::vector<uchar> pixels(size_t(scaledWidth) * scaledHeight * 3);
    for (auto _ : state) {
        // The pitch of 0 means rows without padding, which is how `pixels` was sized.
        tjDecompress2(decoder, reinterpret_cast<const uchar*>(jpeg.constData()), jpeg.size(), pixels.data(),
            scaledWidth, 0, scaledHeight, TJPF_RGB, 0);
        benchmark::DoNotOptimize(pixels.data());
    }
    tjDestroy(decoder);
    state.SetItemsProcessed(state.iterations());
}

// The loader over the whole folder, from opening it to the last thumbnail handed over.
void BM_LoaderOverTheFolder(benchmark::State& state)
{
    Strip strip;
    const QDir photos = folder().photographs(int(state.range(0)));
    for (auto _ : state) {
        strip.source.setDirectory(photos, QStringLiteral("IMG_0000.jpg"));
        // This thread is blocked during the wait, so events queued for it meanwhile are handled
        // only by processEvents; both belong to the measured time.
        strip.loader->wait();
        QCoreApplication::processEvents();
    }
    state.SetItemsProcessed(state.iterations() * photographCount);
}

// A refresh while a load runs: stops the load (at most one picture) and rebuilds the buttons.
void BM_RefreshDuringALoad(benchmark::State& state)
{
    Strip strip;
    strip.source.setDirectory(folder().photos(), QStringLiteral("IMG_0000.jpg"));
    for (auto _ : state) {
        // Gives the loader time to be at work when refresh is called. The pause is not reported,
        // because with manual time only what SetIterationTime receives counts.
        QThread::msleep(15);
        const auto start = std::chrono::steady_clock::now();
        strip.strip->refresh();
        state.SetIterationTime(
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    }
    // The last refresh may leave a load running.
    strip.loader->stop();
    QCoreApplication::processEvents();
}

// A refresh over 3000 files: the buttons the GUI thread builds at once.
void BM_RefreshThousandsOfFiles(benchmark::State& state)
{
    Strip strip;
    strip.source.setDirectory(folder().many(), QStringLiteral("00000.png"));
    for (auto _ : state)
        strip.strip->refresh();
    strip.loader->stop();
    QCoreApplication::processEvents();
}

// Showing a 48-megapixel photograph: what the canvas is handed, reduced to fit 3840 x 2160.
void BM_ShowLargePhotograph(benchmark::State& state)
{
    const QString path = folder().large().filePath(QStringLiteral("phone.jpg"));
    for (auto _ : state) {
        const QImage shown = PhotographSource::loadPicture(path, PhotographSource::largestPicture);
        benchmark::DoNotOptimize(shown.constBits());
    }
}

// The reference for the benchmark above: all 8000 x 6000 pixels are decoded, with no reduction.
void BM_ShowLargePhotographFullDecode(benchmark::State& state)
{
    const QString path = folder().large().filePath(QStringLiteral("phone.jpg"));
    for (auto _ : state) {
        const QImage shown(path);
        benchmark::DoNotOptimize(shown.constBits());
    }
}

} // namespace

BENCHMARK(BM_ThumbnailOfOnePhotograph)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ThumbnailOfOnePhotographFullDecode)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TurboJpegScaledDecode)->Unit(benchmark::kMillisecond);
// Real time, because the work runs on the loader's thread and this thread's CPU time would miss
// it. Two fixed iterations make 400 pictures for each argument.
BENCHMARK(BM_LoaderOverTheFolder)
    ->Arg(1)
    ->Arg(0)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(2)
    ->UseRealTime();
// The fixed count bounds the run: left to itself the library would repeat until the short manual
// times added up, sleeping 15 ms each time.
BENCHMARK(BM_RefreshDuringALoad)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(20);
BENCHMARK(BM_RefreshThousandsOfFiles)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ShowLargePhotograph)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ShowLargePhotographFullDecode)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
    // Has to be set before QApplication is constructed, which picks the platform plugin. A value
    // from the environment wins.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    // Builds the pictures now, so that their cost falls into no benchmark.
    folder();
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}
