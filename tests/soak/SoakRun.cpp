/*
 * Runs a simulated camera, a looping film and a slide show side by side for a set time, while the
 * camera is recorded into one movie after another. start() builds each feed as a source, a
 * counting sink and a canvas, and begin() sets the clock and the frame baselines that later
 * figures are measured from. From then on timers drive the run: they read memory, take samples,
 * restart the recording and end the run. Each movie is judged when it stops and again after its
 * rewrite, and its faults stay with it. finish() winds everything down in order, and report()
 * turns the collected samples, feeds and movies into a verdict and an exit code.
 */
#include "SoakRun.h"

#include "DocumentFrames.h"
#include "FakeCamera.h"

#include "canvas/ImageCanvas.h"
#include "media/MovieRewriter.h"
#include "sources/FilmSource.h"
#include "sources/LiveSource.h"
#include "sources/PhotographSource.h"
#include "sources/linux/FilmSourcePrivate.h"
#include "tests/support/CountingSink.h"
#include "tests/support/Pointer.h"
#include "tests/support/SampleStrokes.h"

#include <QCoreApplication>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QLinearGradient>
#include <QLoggingCategory>
#include <QMutexLocker>
#include <QPainter>
#include <QRegularExpression>

#include <sys/resource.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <iterator>
#include <utility>

namespace {

// The rate given to the simulated camera, and also the one from which judge() works out how many
// frames a movie should hold.
constexpr int cameraFps = 30;
// A movie may be this much shorter or longer than the time it was recording.
constexpr double durationToleranceS = 1.5;
// Frames may differ this much from the camera's rate over the recorded time.
constexpr double frameRateTolerance = 0.03;
// Frames shown before the sound fixed the recording clock are not recorded: up to half a second.
constexpr int unclockedFrames = cameraFps / 2;
// A judgement on the memory trend needs at least this much time after the warm-up.
constexpr double trendSpanS = 180;
// The slide show's picture sizes, in turn; one of them larger than the slide show ever shows.
const QSize pictureSizes[]
    = { { 800, 600 }, { 1920, 1080 }, { 1080, 1920 }, { 1600, 1200 }, { 4032, 3024 }, { 640, 480 } };
constexpr int memoryReadIntervalMs = 250;
// A new movie's writer builds its buffers over its first moments; memory is read once it has.
constexpr double recorderSettleS = 5;

// Global because a Qt message handler is a plain function without an object, and atomic because
// messages may come from any thread.
std::atomic<int> droppedFrames { 0 };
QtMessageHandler previousHandler = nullptr;

// The movie writer's line about a movie with gaps is the only place its drops show.
void countDrops(QtMsgType type, const QMessageLogContext& context, const QString& message)
{
    static const QRegularExpression drops(QStringLiteral("^MovieWriter: (\\d+) video frames dropped$"));
    const QRegularExpressionMatch match = drops.match(message);
    // The line "MovieWriter: 12 video frames dropped" adds 12. Every message, matching or not, is
    // still passed on to the handler that was there before.
    if (match.hasMatch())
        droppedFrames.fetch_add(match.captured(1).toInt());
    if (previousHandler)
        previousHandler(type, context, message);
}

double cpuSeconds()
{
    // User and system time of all the process's threads together, so the result can grow faster
    // than the clock on the wall.
    rusage usage {};
    getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec)
        + double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

QString figure(double value, int decimals = 1)
{
    return QString::number(value, 'f', decimals);
}

} // namespace

// A negative warmupSeconds asks for a warm-up as long as the first movie; the restart interval
// stands in until the first restart sets the real end.
SoakRun::SoakRun(const Options& options, QObject* parent)
    : QObject(parent)
    , options(options)
    , warmupEndS(options.warmupSeconds >= 0 ? options.warmupSeconds : options.restartSeconds)
{
    for (QTimer* timer : { &readTimer, &sampleTimer, &restartTimer })
        timer->setTimerType(Qt::PreciseTimer);
    readTimer.setInterval(memoryReadIntervalMs);
    sampleTimer.setInterval(options.sampleSeconds * 1000);
    restartTimer.setInterval(options.restartSeconds * 1000);
    endTimer.setSingleShot(true);
    endTimer.setTimerType(Qt::PreciseTimer);
    // While a new movie settles no readings are made. If that gap covers a whole sample,
    // MemorySampler::take makes one reading itself, so a sample is never empty. A set recording
    // flag means that movies has an entry, because startRecording() appends before it sets the
    // flag.
    connect(&readTimer, &QTimer::timeout, this, [this] {
        if (!recording || now() - movies.back().startS >= recorderSettleS)
            memory.read();
    });
    connect(&sampleTimer, &QTimer::timeout, this, &SoakRun::sample);
    connect(&restartTimer, &QTimer::timeout, this, [this] {
        // A restart just before the end would leave a movie too short to judge.
        if (this->options.seconds - now() < 2)
            return;
        // One movie in the list means this is the first restart, the moment at which the
        // provisional warm-up end is replaced. In these lambdas this->options names the member, as
        // plain options would be the constructor's parameter.
        if (movies.size() == 1 && this->options.warmupSeconds < 0)
            warmupEndS = now();
        stopRecording();
        startRecording();
    });
    connect(&endTimer, &QTimer::timeout, this, &SoakRun::finish);
}

SoakRun::~SoakRun()
{
    // The sources before the sinks and canvases they feed.
    live.reset();
    film.reset();
    photographs.reset();
    // If start() gave up before it installed its handler, previousHandler is still null, and
    // passing null brings back Qt's default handler.
    qInstallMessageHandler(previousHandler);
}

// Seconds since begin() started the clock; the value means nothing before that.
double SoakRun::now() const
{
    return double(clock.nsecsElapsed()) / 1e9;
}

void SoakRun::print(const QString& line)
{
    // Flushing each line keeps the progress visible while the run goes on, even when the output
    // goes to a file or a pipe.
    std::fputs(qPrintable(line + QLatin1Char('\n')), stdout);
    std::fflush(stdout);
}

// Prepares everything the run needs and begins it, or prints the reason and returns false. The
// message handler goes in before any source exists, so that no drop line is missed, and begin()
// comes last because it uses all three sources.
bool SoakRun::start()
{
    if (!scratch.isValid()) {
        print(QStringLiteral("cannot create a temporary folder"));
        return false;
    }
    movieFolder = options.folder.isEmpty() ? scratch.filePath(QStringLiteral("movies")) : options.folder;
    if (!QDir().mkpath(movieFolder) || !writePictures()) {
        print(QStringLiteral("cannot write into %1").arg(scratch.path()));
        return false;
    }
    if (!QFileInfo(options.film).isFile()) {
        print(QStringLiteral("no film at %1").arg(options.film));
        return false;
    }
    // Debug lines may be switched off by the system's logging rules; the drop count needs them.
    QLoggingCategory::defaultCategory()->setEnabled(QtDebugMsg, true);
    previousHandler = qInstallMessageHandler(countDrops);

    // The order of these names fixes the indices used elsewhere: 0 is the live picture, 1 the film
    // and 2 the photographs, in canvases, sinks and feeds alike.
    for (const char* name : { "live", "film", "photograph" }) {
        canvases.push_back(std::make_unique<ImageCanvas>());
        canvases.back()->setObjectName(QString::fromLatin1(name) + QStringLiteral("Canvas"));
        canvases.back()->resize(960, 540);
        canvases.back()->show();
        sinks.push_back(std::make_unique<CountingSink>(canvases.back().get()));
        feeds.append({ QString::fromLatin1(name), sinks.back().get() });
    }

    // Sizes, rate and frames are set before the camera is plugged in, so that the source finds it
    // complete.
    FakeCamera::reset();
    FakeCamera::setSizes({ options.size });
    FakeCamera::setFrameRate(cameraFps);
    FakeCamera::setFrames(documentFrames(options.size, 8));
    FakeCamera::plug();
    live = std::make_unique<LiveSource>(sinks[0].get(), options.size, options.size);
    // The failure is kept with the newest movie, and stopRecording() later adds it to that movie's
    // faults.
    connect(live.get(), &LiveSource::recordingFailed, this, [this](const QString& reason) {
        if (!movies.empty())
            movies.back().failure = reason;
    });
    // A reason that is already there is kept, since it says more than this general one.
    connect(live.get(), &LiveSource::recordingStopped, this, [this] {
        if (!movies.empty() && movies.back().failure.isEmpty())
            movies.back().failure = QStringLiteral("the recording ended by itself");
    });
    // Without a first frame there would be nothing to record, so the run gives up here, before the
    // film and the slide show are built.
    if (!waitForCamera()) {
        print(QStringLiteral("the simulated camera delivered no frame"));
        return false;
    }

    FilmSourcePrivate::setAudioOutputs("null");
    film = std::make_unique<FilmSource>(sinks[1].get());
    connect(film.get(), &FilmSource::tick, this, &SoakRun::followFilm);

    photographs = std::make_unique<PhotographSource>(sinks[2].get(), nullptr);
    // Strokes and effects follow the slide show, so that the memory they hold follows the pictures'
    // sizes in a fixed pattern rather than a drifting one.
    connect(photographs.get(), &PhotographSource::photographChanged, this, [this] {
        // Counted first, because changeEffects() picks its look by this number.
        ++slides;
        stroke();
        changeEffects();
    });
    const QDir pictures(scratch.filePath(QStringLiteral("pictures")));
    // The names are sorted, so the show opens with picture-01.jpg; an empty folder would give an
    // empty name.
    if (!photographs->setDirectory(pictures, pictures.entryList(QDir::Files, QDir::Name).value(0))) {
        print(QStringLiteral("the slide show cannot open its folder"));
        return false;
    }

    begin();
    return true;
}

// Looks every 20 ms, for at most 15 s, whether the source runs and a frame has reached the live
// sink. The nested event loop keeps timers and queued signals going meanwhile. The condition is
// tested again at the end because the loop also ends on the time limit.
bool SoakRun::waitForCamera()
{
    QEventLoop loop;
    QTimer poll;
    QTimer limit;
    connect(&poll, &QTimer::timeout, &loop, [&] {
        if (live->running() && sinks[0]->frames.load() > 0)
            loop.quit();
    });
    connect(&limit, &QTimer::timeout, &loop, &QEventLoop::quit);
    poll.start(20);
    limit.start(15000);
    loop.exec();
    return live->running() && sinks[0]->frames.load() > 0;
}

void SoakRun::begin()
{
    const QString size = QStringLiteral("%1x%2").arg(options.size.width()).arg(options.size.height());
    print(QStringLiteral("soak run: %1 s; camera %2 MJPEG %3 fps recorded, restarted every %4 s; film %5; "
                         "slide show of 12 pictures every second; a sample every %6 s; warm-up %7 s%8")
              .arg(figure(options.seconds, 0), size)
              .arg(cameraFps)
              .arg(options.restartSeconds)
              .arg(QFileInfo(options.film).fileName())
              .arg(options.sampleSeconds)
              .arg(figure(warmupEndS, 0))
              .arg(options.smoke ? QStringLiteral("; smoke: no drop or frame-rate verdicts") : QString()));

    for (const auto& canvas : canvases) {
        {
            // The inner scope lets go of the mutex before paintBase() locks it again for itself.
            QMutexLocker lock(&canvas->mutex);
            canvas->lineWidth = 4;
            if (canvas == canvases[1])
                canvas->effectMode = ImageCanvas::EFFECT_BW;
        }
        paintBase(canvas.get());
    }
    changeEffects();
    film->setFile(options.film);
    photographs->resumeCapture();
    photographs->setPlayInterval(1000);
    photographs->play();

    // The sources are already running here. The clock, the CPU time, the slide count and the frame
    // counts all take their zero point together, so that what happened during setup is left out of
    // the rates.
    clock.start();
    cpuAtStart = cpuSeconds();
    slides = 0;
    for (Feed& feed : feeds)
        feed.framesAtBegin = feed.framesAtSample = feed.sink->frames.load();
    startRecording();
    // The first sample lies at time 0 and makes its own reading. It must exist before the timers
    // start, because sample() measures its interval from the last entry.
    samples.append(memory.take(0));
    for (QTimer* timer : { &readTimer, &sampleTimer, &restartTimer })
        timer->start();
    endTimer.start(int(options.seconds * 1000));
}

void SoakRun::startRecording()
{
    Movie movie;
    // The number is padded to three digits: with two movies in the list the next file is
    // movie-003.mov.
    movie.path
        = QDir(movieFolder)
              .filePath(QStringLiteral("movie-%1.mov").arg(movies.size() + 1, 3, 10, QLatin1Char('0')));
    movie.startS = now();
    movie.framesAtStart = sinks[0]->frames.load();
    // The movie joins the list before recording starts, so that a failure signalled during the
    // start is noted on this movie and not on the one before.
    movies.push_back(movie);
    droppedFrames = 0;
    live->startRecord(movie.path);
    recording = live->isRecording();
    if (!recording)
        movies.back().failure = QStringLiteral("the recording did not start");
    // A fresh layer for each movie: clearing the annotations is part of a presenter's day too.
    for (const auto& canvas : canvases) {
        canvas->clearPainting();
        paintBase(canvas.get());
    }
}

void SoakRun::stopRecording()
{
    if (movies.empty())
        return;
    // Frames and time are taken before the recorder is told to stop, so the time it needs to close
    // the file does not count. The drop count is read after the stop, to include a line logged
    // while closing, and the exchange leaves 0 behind. judge() needs all three values, so it comes
    // after them.
    Movie& movie = movies.back();
    movie.shown = sinks[0]->frames.load() - movie.framesAtStart;
    movie.spanS = now() - movie.startS;
    live->stopRecord();
    recording = false;
    movie.dropped = droppedFrames.exchange(0);
    movie.stopped = MovieProbe::of(movie.path);
    if (!movie.failure.isEmpty())
        movie.faults << movie.failure;
    movie.faults << judge(movie, movie.stopped);
    print(QStringLiteral("movie %1: recorded %2 s, %3 s long, %4 frames (%5 fps), %6 shown, %7 dropped: %8")
              .arg(movies.size())
              .arg(figure(movie.spanS), figure(movie.stopped.durationS))
              .arg(movie.stopped.videoFrames)
              .arg(figure(movie.spanS > 0 ? movie.stopped.videoFrames / movie.spanS : 0, 2))
              .arg(movie.shown)
              .arg(movie.dropped)
              .arg(movie.faults.isEmpty() ? QStringLiteral("ok") : movie.faults.join(QStringLiteral("; "))));
}

// Each movie is checked again once its rewrite into an ordinary movie has run; a temporary one
// then goes, so that an hour's movies never fill the disk.
void SoakRun::checkRewrites(bool all)
{
    for (size_t i = 0; i < movies.size(); ++i) {
        Movie& movie = movies[i];
        // With three movies and a recording under way, the first two count as stopped and the
        // third does not; once recording has ended, all three do.
        const bool stopped = i + 1 < movies.size() || !recording;
        if (movie.rewriteChecked || !stopped || (!all && MovieRewriter::instance().isPending(movie.path)))
            continue;
        // Marks the movie so that later samples neither probe nor judge it again, which matters
        // because its file may be removed below.
        movie.rewriteChecked = true;
        movie.rewritten = MovieProbe::of(movie.path);
        const QStringList faults = judge(movie, movie.rewritten);
        // The prefix tells these faults from those found when the recording stopped; both end up
        // in the same list, and either kind fails the movie.
        for (const QString& fault : faults)
            movie.faults.append(QStringLiteral("rewritten: ") + fault);
        print(QStringLiteral("movie %1 rewritten: %2 s long, %3 frames: %4")
                  .arg(i + 1)
                  .arg(figure(movie.rewritten.durationS))
                  .arg(movie.rewritten.videoFrames)
                  .arg(faults.isEmpty() ? QStringLiteral("ok") : faults.join(QStringLiteral("; "))));
        // Only movies in the run's own temporary folder are removed. Those in a folder named in
        // the options stay.
        if (options.folder.isEmpty())
            QFile::remove(movie.path);
    }
}

// Lists what is wrong with one probe of a movie; an empty list means it passed. It serves both the
// movie as stopped and the rewritten one, and it reads the span, shown and dropped values that
// stopRecording() has filled in.
QStringList SoakRun::judge(const Movie& movie, const MovieProbe& seen) const
{
    QStringList faults;
    // The other fields of an unopened probe are only defaults, and comparing them would add a
    // string of meaningless faults.
    if (!seen.opened)
        return faults << QStringLiteral("does not open");
    if (seen.brand != QLatin1String("qt"))
        faults << QStringLiteral("not a QuickTime movie (brand \"%1\")").arg(seen.brand);
    if (seen.videoCodec != QLatin1String("h264") || seen.videoSize != options.size)
        faults << QStringLiteral("video is %1 at %2x%3")
                      .arg(seen.videoCodec)
                      .arg(seen.videoSize.width())
                      .arg(seen.videoSize.height());
    if (seen.audioCodec != QLatin1String("aac") || seen.sampleRate != 44100 || seen.channels != 1)
        faults << QStringLiteral("sound is \"%1\" at %2 Hz, %3 channels")
                      .arg(seen.audioCodec)
                      .arg(seen.sampleRate)
                      .arg(seen.channels);
    // A recording of 60 s may last from 58.5 s to 61.5 s.
    if (std::abs(seen.durationS - movie.spanS) > durationToleranceS)
        faults
            << QStringLiteral("lasts %1 s of %2 s recorded").arg(figure(seen.durationS), figure(movie.spanS));
    if (!seen.endDecodes)
        faults << QStringLiteral("its last second does not decode");
    // A smoke run still checks the container, the tracks, the length and the ending, but none of
    // the frame counts below.
    if (options.smoke)
        return faults;
    const double expected = movie.spanS * cameraFps;
    // At 30 fps a recording of 60 s should hold 1800 frames; 3 % of that is 54, so 1746 to 1854
    // pass.
    if (std::abs(seen.videoFrames - expected) > expected * frameRateTolerance)
        faults << QStringLiteral("%1 frames where %2 fps gives %3")
                      .arg(seen.videoFrames)
                      .arg(cameraFps)
                      .arg(qRound(expected));
    if (movie.dropped > 0)
        faults << QStringLiteral("%1 frames dropped").arg(movie.dropped);
    // With 1800 frames shown and none dropped, 1785 in the movie leave 15 missing, which just
    // passes; 1784 would not. Frames already reported as dropped widen the limit, so they are not
    // held against the movie twice.
    const int missing = movie.shown - seen.videoFrames;
    // The frame in flight as the recording stopped may be in the movie without being counted.
    if (missing < -1 || missing > movie.dropped + unclockedFrames)
        faults << QStringLiteral("%1 frames recorded of %2 shown").arg(seen.videoFrames).arg(movie.shown);
    return faults;
}

// Closes the readings since the last sample into a new one, checks that each feed has moved on,
// and prints a line of progress. It also gives finished rewrites their turn to be checked.
void SoakRun::sample()
{
    const MemorySampler::Sample taken = memory.take(now());
    const double interval = taken.seconds - samples.last().seconds;
    samples.append(taken);
    // Samples every 5 s give a limit of 30 s, samples every 20 s one of 60 s, so a single quiet
    // interval is never enough to call a feed stalled.
    const double stallS = std::max(30, 3 * options.sampleSeconds);
    QString counts;
    for (Feed& feed : feeds) {
        const int frames = feed.sink->frames.load();
        // One new frame is enough to count as progress. The stalled mark is not taken back when
        // frames return, so report() also fails a feed that recovered.
        if (frames > feed.framesAtSample)
            feed.lastProgressS = taken.seconds;
        else if (taken.seconds - feed.lastProgressS >= stallS)
            feed.stalled = true;
        counts += QStringLiteral("  %1 %2 (%3/s)")
                      .arg(feed.name)
                      .arg(frames - feed.framesAtBegin)
                      .arg(figure(interval > 0 ? (frames - feed.framesAtSample) / interval : 0));
        feed.framesAtSample = frames;
    }
    // The dropped figure belongs to the movie being recorded, because startRecording() sets the
    // counter to 0.
    print(QStringLiteral("[%1 s] rss %2-%3 MB  heap %4-%5 MB%6  slides %7  movie %8  dropped %9")
              .arg(taken.seconds, 6, 'f', 0)
              .arg(figure(taken.rssMb), figure(taken.rssPeakMb), figure(taken.heapMb),
                  figure(taken.heapPeakMb), counts)
              .arg(slides)
              .arg(movies.size())
              .arg(droppedFrames.load()));
    checkRewrites(false);
}

// A stroke through the canvas's own mouse handling, with the next tool in turn.
void SoakRun::stroke()
{
    static const ImageCanvas::MouseMode tools[] = { ImageCanvas::MOUSE_FREEHAND, ImageCanvas::MOUSE_LINE,
        ImageCanvas::MOUSE_ARROW, ImageCanvas::MOUSE_RECTANGLE, ImageCanvas::MOUSE_CIRCLE,
        ImageCanvas::MOUSE_TRIANGLE, ImageCanvas::MOUSE_FREEHAND, ImageCanvas::MOUSE_ERASE };
    static const QColor colours[] = { Qt::red, Qt::blue, Qt::darkGreen, Qt::magenta };
    // Taken once, before the loop, so that all canvases get the same stroke. Turn 9, for example,
    // draws a line (9 % 8 = 1) in blue (9 % 4 = 1).
    const int turn = strokes++;
    for (const auto& canvas : canvases) {
        {
            QMutexLocker lock(&canvas->mutex);
            canvas->lineColor = colours[turn % 4];
        }
        canvas->setMouseMode(tools[turn % 8]);
        // The start stays within x 100 to 699 and y 80 to 379. The stroke reaches at most 180 to
        // the right and 75 down, so it ends inside the 960 x 540 canvas.
        const int x = 100 + (turn * 37) % 600;
        const int y = 80 + (turn * 53) % 300;
        Pointer::left(canvas.get(), QEvent::MouseButtonPress, QPoint(x, y));
        // Odd steps swing 20 down and even ones 20 up around a gentle slope, which gives a zigzag
        // of twelve moves before the release.
        for (int step = 1; step <= 12; ++step)
            Pointer::left(
                canvas.get(), QEvent::MouseMove, QPoint(x + step * 15, y + (step % 2 ? 20 : -20) + step * 5));
        Pointer::left(canvas.get(), QEvent::MouseButtonRelease, QPoint(x + 180, y + 60));
    }
}

// The live picture goes through effects and masks with each slide, in a cycle as long as the
// cycle of picture sizes: memory then repeats every few slides, and each sample sees all of it.
// The film stays black and white; the photographs stay as they are.
void SoakRun::changeEffects()
{
    static const std::pair<ImageCanvas::EffectMode, ImageCanvas::MaskMode> looks[] = {
        { ImageCanvas::EFFECT_BW, ImageCanvas::MASK_NONE },
        { ImageCanvas::EFFECT_NEGATIVE, ImageCanvas::MASK_CIRCLE },
        { ImageCanvas::EFFECT_BW, ImageCanvas::MASK_RECTANGLE },
        { ImageCanvas::EFFECT_MOSAIC, ImageCanvas::MASK_LEFT },
        { ImageCanvas::EFFECT_BW, ImageCanvas::MASK_TOP },
        { ImageCanvas::EFFECT_COLOR, ImageCanvas::MASK_NONE },
    };
    // Adding a picture size or a look without its counterpart would let the two cycles drift
    // apart, so it stops the build.
    static_assert(std::size(looks) == std::size(pictureSizes));
    ImageCanvas* liveCanvas = canvases[0].get();
    // The effect and the mask change under one lock, so that no other holder of the mutex sees the
    // new effect with the old mask.
    QMutexLocker lock(&liveCanvas->mutex);
    // Slide 8 gives 8 % 6 = 2, black and white under a rectangular mask.
    liveCanvas->effectMode = looks[slides % std::size(looks)].first;
    liveCanvas->maskMode = looks[slides % std::size(looks)].second;
}

// At the end of the film it starts again, by turns from the start and opened anew.
void SoakRun::followFilm()
{
    const int position = film->currentPosition();
    // Counts the ticks in a row that found the position unchanged; any movement sets it back to 0.
    filmStillTicks = position == filmLastPosition ? filmStillTicks + 1 : 0;
    filmLastPosition = position;
    // The film counts as ended only when it is playing, has a known length, stands at 95 or beyond
    // and has not moved for ten ticks. A short hitch or a halt earlier in the film does not
    // restart it.
    if (!film->isPlaying() || film->duration() <= 0 || position < 95 || filmStillTicks < 10)
        return;
    ++filmLoops;
    filmStillTicks = 0;
    // Odd loops stop and play the open film, even ones open the file again, so the run goes
    // through both paths.
    if (filmLoops % 2) {
        film->stop();
        film->play();
    } else {
        film->setFile(options.film);
    }
}

// Locks the canvas itself, so callers must not hold its mutex. A canvas without a paint layer is
// left alone.
void SoakRun::paintBase(ImageCanvas* canvas)
{
    QMutexLocker lock(&canvas->mutex);
    if (canvas->paintLayer.isNull())
        return;
    paintSampleStrokes(canvas->paintLayer);
    // The strokes go straight into the layer, past the canvas's mouse handling, so the flag has to
    // be set by hand.
    canvas->hasPainting = true;
}

// A dozen pictures of a few sizes.
bool SoakRun::writePictures()
{
    QDir folder(scratch.path());
    if (!folder.mkpath(QStringLiteral("pictures")) || !folder.cd(QStringLiteral("pictures")))
        return false;
    for (int i = 0; i < 12; ++i) {
        // The six sizes go round twice in twelve pictures: pictures 1 and 7 are both 800 x 600.
        const QSize size = pictureSizes[i % std::size(pictureSizes)];
        QImage picture(size, QImage::Format_RGB888);
        QPainter painter(&picture);
        QLinearGradient gradient(0, 0, size.width(), size.height());
        gradient.setColorAt(0, QColor::fromHsv(i * 30, 160, 220));
        // The second hue lies a third of the circle further on and wraps round: picture 10 runs
        // from hue 270 to (270 + 120) % 360 = 30.
        gradient.setColorAt(1, QColor::fromHsv((i * 30 + 120) % 360, 200, 90));
        painter.fillRect(picture.rect(), gradient);
        painter.setPen(Qt::white);
        QFont font(QStringLiteral("Liberation Sans"));
        font.setPixelSize(size.height() / 4);
        painter.setFont(font);
        painter.drawText(picture.rect(), Qt::AlignCenter, QString::number(i + 1));
        // The painter must let go of the image before it is saved.
        painter.end();
        if (!picture.save(
                folder.filePath(QStringLiteral("picture-%1.jpg").arg(i + 1, 2, 10, QLatin1Char('0'))), "JPEG",
                85))
            return false;
    }
    return true;
}

// Stopping the timers first keeps a restart from opening a new movie while the run winds down. The
// rewrites can only be waited for once the last recording has stopped, and the report needs their
// results.
void SoakRun::finish()
{
    for (QTimer* timer : { &readTimer, &sampleTimer, &restartTimer })
        timer->stop();
    // The last sample still sees the recording, as every other sample does.
    if (now() - samples.last().seconds >= 1)
        sample();
    stopRecording();
    photographs->stop();
    film->pause();
    if (!MovieRewriter::instance().waitForIdle(std::chrono::minutes(5)))
        setupFaults << QStringLiteral("the movie rewrites did not finish within five minutes");
    // Passing true checks the remaining movies even if the wait above ran out and a rewrite is
    // still pending.
    checkRewrites(true);
    emit finished(report());
}

// Prints the summary and returns 0 if nothing failed and 1 otherwise. It starts from the faults
// noted while winding down and adds those of memory, feeds and movies.
int SoakRun::report()
{
    QStringList failures = setupFaults;
    const double endS = samples.last().seconds;
    print(QString());
    print(QStringLiteral("== summary =="));

    QVector<MemorySampler::Sample> after;
    for (const MemorySampler::Sample& taken : samples) {
        if (taken.seconds >= warmupEndS)
            after.append(taken);
    }
    print(QStringLiteral("samples: %1 over %2 s, %3 after the warm-up of %4 s; CPU %5 % of one core")
              .arg(samples.size())
              .arg(figure(endS, 0))
              .arg(after.size())
              .arg(figure(warmupEndS, 0))
              .arg(figure(endS > 0 ? (cpuSeconds() - cpuAtStart) / endS * 100 : 0, 0)));
    // The slopes below use the same samples as this list, those at or after the end of the
    // warm-up. Fewer than two of them give a span of 0 and so no verdict.
    const double spanS = after.size() > 1 ? after.last().seconds - after.first().seconds : 0;
    const double rssSlope = MemorySampler::slopePerHour(samples, warmupEndS, &MemorySampler::Sample::rssMb);
    const double heapSlope = MemorySampler::slopePerHour(samples, warmupEndS, &MemorySampler::Sample::heapMb);
    if (!after.isEmpty()) {
        double rssPeak = 0, heapPeak = 0;
        for (const MemorySampler::Sample& taken : after) {
            rssPeak = std::max(rssPeak, taken.rssPeakMb);
            heapPeak = std::max(heapPeak, taken.heapPeakMb);
        }
        print(QStringLiteral(
            "memory: each sample is the third-lowest of readings every %1 s, RSS after malloc_trim")
                  .arg(figure(memoryReadIntervalMs / 1000.0, 2)));
        print(QStringLiteral(
            "rss: %1 MB at the end of the warm-up, %2 MB at the end, slope %3 MB/h, peak %4 MB")
                  .arg(figure(after.first().rssMb), figure(after.last().rssMb), figure(rssSlope),
                      figure(rssPeak)));
        print(QStringLiteral(
            "heap in use: %1 MB at the end of the warm-up, %2 MB at the end, slope %3 MB/h, peak %4 MB")
                  .arg(figure(after.first().heapMb), figure(after.last().heapMb), figure(heapSlope),
                      figure(heapPeak)));
    }
    // Too short a span is reported but does not fail the run, so short runs can still pass.
    if (spanS < trendSpanS) {
        print(QStringLiteral("memory: no verdict (%1 s after the warm-up; a verdict needs %2 s)")
                  .arg(figure(spanS, 0), figure(trendSpanS, 0)));
    } else {
        // Both slopes must stay below their limits. Shrinking memory has a negative slope and
        // counts as flat.
        const bool flat = heapSlope < options.heapLimitMbPerHour && rssSlope < options.rssLimitMbPerHour;
        print(QStringLiteral("memory: %1 (thresholds: heap slope below %2 MB/h, rss slope below %3 MB/h)")
                  .arg(flat ? QStringLiteral("flat") : QStringLiteral("GROWING"),
                      figure(options.heapLimitMbPerHour), figure(options.rssLimitMbPerHour)));
        if (!flat)
            failures << QStringLiteral("memory grows");
    }

    for (const Feed& feed : feeds) {
        const int frames = feed.sink->frames.load() - feed.framesAtBegin;
        print(QStringLiteral("%1: %2 frames, %3/s%4")
                  .arg(feed.name)
                  .arg(frames)
                  .arg(figure(endS > 0 ? frames / endS : 0))
                  .arg(feed.stalled || frames == 0 ? QStringLiteral(", STALLED") : QString()));
        // A feed without a single frame fails even in a run too short to reach the stall limit.
        if (feed.stalled || frames == 0)
            failures << feed.name + QStringLiteral(" stalled");
    }
    print(QStringLiteral("slide show: %1 pictures shown (%2/min); film: %3 loops; strokes: %4 per canvas")
              .arg(slides)
              .arg(figure(endS > 0 ? slides * 60 / endS : 0))
              .arg(filmLoops)
              .arg(strokes));

    int dropped = 0;
    int complete = 0;
    for (const Movie& movie : movies) {
        dropped += movie.dropped;
        complete += movie.faults.isEmpty();
    }
    print(QStringLiteral("movies: %1 recorded, %2 passed every check, %3 frames dropped in all")
              .arg(movies.size())
              .arg(complete)
              .arg(dropped));
    for (size_t i = 0; i < movies.size(); ++i) {
        const Movie& movie = movies[i];
        // Length and frame count come from the rewritten movie, while the faults cover both
        // checks.
        print(QStringLiteral("  %1  %2 s recorded, %3 s long, %4 frames, %5 shown, %6 dropped: %7")
                  .arg(i + 1, 3)
                  .arg(figure(movie.spanS), figure(movie.rewritten.durationS))
                  .arg(movie.rewritten.videoFrames)
                  .arg(movie.shown)
                  .arg(movie.dropped)
                  .arg(movie.faults.isEmpty() ? QStringLiteral("ok")
                                              : movie.faults.join(QStringLiteral("; "))));
        if (!movie.faults.isEmpty())
            failures << QStringLiteral("movie %1").arg(i + 1);
    }
    // The loop above finds no fault in an empty list, so a run without movies has to be failed
    // here.
    if (movies.empty())
        failures << QStringLiteral("no movie");
    print(failures.isEmpty() ? QStringLiteral("result: PASS")
                             : QStringLiteral("result: FAIL (%1)").arg(failures.join(QStringLiteral(", "))));
    return failures.isEmpty() ? 0 : 1;
}
