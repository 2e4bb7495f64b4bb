#include "sources/FilmSource.h"
#include "sources/NoticePicture.h"
#include "sources/linux/FilmSourcePrivate.h"
#include "tests/support/FilmMarkSink.h"
#include "tests/support/PrivateSoundServer.h"
#include "tests/support/TestClock.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QRegularExpression>
#include <QSet>
#include <QSignalSpy>
#include <QStringList>
#include <QTemporaryDir>
#include <QtTest>

namespace {
const QString data = QStringLiteral(REVUZA_TEST_DATA "/");

// Asks for its frames at a size of the test's choosing, invalid for the film's own, and reads
// those rendered smaller back at their full size.
class AskingSink : public FilmMarkSink
{
public:
    QSize frameSize(const QSize& full) override
    {
        std::lock_guard<std::mutex> lock(mutex);
        return asked.isValid() ? asked : full;
    }
    void scaledImageCaptured(const QImage& image, const QSize& fullSize) override
    {
        const int mark = frameMark(image.scaled(fullSize));
        std::lock_guard<std::mutex> lock(mutex);
        ++frameCount;
        ++scaledCount;
        lastMark = mark;
        lastImage = image.copy();
    }
    void ask(const QSize& size)
    {
        std::lock_guard<std::mutex> lock(mutex);
        asked = size;
    }
    int scaled()
    {
        std::lock_guard<std::mutex> lock(mutex);
        return scaledCount;
    }

private:
    QSize asked;
    int scaledCount = 0;
};
} // namespace

class FilmSourceTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void speedIndexStaysInTheTable();
    void playsEveryContainer_data();
    void playsEveryContainer();
    void seeksToWholeSeconds_data();
    void seeksToWholeSeconds();
    void trickPlayStepsFromTheStepClock_data();
    void trickPlayStepsFromTheStepClock();
    void runningOffEitherEndRestsOnTheFirstFrame_data();
    void runningOffEitherEndRestsOnTheFirstFrame();
    void leavingTrickPlayShowsTheExactPosition_data();
    void leavingTrickPlayShowsTheExactPosition();
    void trickPlayFollowsThePosition_data();
    void trickPlayFollowsThePosition();
    void trickPlayMovesWhileSeeksOutlastAStep();
    void trickPlaySeeksInAFilmItsDecoderDoesNotTake();
    void playAtTheEndStartsAgain();
    void atTheEndThePictureIsHandedOverAgainOnlyWhenWanted();
    void volumeOnlyWhileLoaded();
    void stopRewindsThePosition();
    void redrawFollowsTheStateTable();
    void badFilesAreSaid_data();
    void badFilesAreSaid();
    void noticeFitsItsText();
    void fileRemovedWhilePlaying();
    void awkwardNamesOpenAsFiles_data();
    void awkwardNamesOpenAsFiles();
    void playsWithoutASoundDevice();
    void firstPictureIsTheFilmsFirstFrame_data();
    void firstPictureIsTheFilmsFirstFrame();
    void playsThroughASoundServer();
    void playRendersAtTheSizeAskedFor_data();
    void playRendersAtTheSizeAskedFor();

private:
    // Opens a fixture and waits until it plays and its duration is known.
    void openAndWait(FilmSource& source, FilmMarkSink& sink, const QString& path);
    void waitForMark(FilmMarkSink& sink, int mark);
    // Stops and waits for the first frame, so that the first trick-play step finds no seek running.
    void stopAndWait(FilmSource& source, FilmMarkSink& sink);
};

void FilmSourceTest::initTestCase()
{
    FilmSourcePrivate::setAudioOutputs("null");
}

void FilmSourceTest::openAndWait(FilmSource& source, FilmMarkSink& sink, const QString& path)
{
    const int before = sink.frames();
    QVERIFY(source.setFile(path));
    QTRY_VERIFY(sink.frames() > before);
    QTRY_VERIFY(source.duration() > 0);
}

void FilmSourceTest::waitForMark(FilmMarkSink& sink, int mark)
{
    QTRY_COMPARE(sink.mark(), mark);
}

void FilmSourceTest::stopAndWait(FilmSource& source, FilmMarkSink& sink)
{
    const int before = sink.frames();
    source.stop();
    QTRY_VERIFY(sink.frames() > before);
    waitForMark(sink, 0);
}

void FilmSourceTest::speedIndexStaysInTheTable()
{
    QCOMPARE(FilmSource::speeds[7], 100);
    FilmMarkSink sink;
    FilmSource source(&sink);
    QCOMPARE(source.speedIndex(), 1);
    for (int i = 0; i < 7; ++i)
        source.forward();
    QCOMPARE(source.speedIndex(), 7);
    source.forward();
    QCOMPARE(source.speedIndex(), 7);

    FilmSource reverse(&sink);
    reverse.backward();
    QCOMPARE(reverse.speedIndex(), 0);
    QCOMPARE(FilmSource::speeds[reverse.speedIndex()], -2);
    reverse.backward();
    QCOMPARE(reverse.speedIndex(), 0);
}

void FilmSourceTest::playsEveryContainer_data()
{
    QTest::addColumn<QString>("file");
    QTest::newRow("H.264 with a tone in .mp4") << QStringLiteral("film_h264_tone.mp4");
    QTest::newRow("H.264 in .mov") << QStringLiteral("film_h264.mov");
    QTest::newRow("MJPEG in .avi") << QStringLiteral("film_mjpeg.avi");
}

void FilmSourceTest::playsEveryContainer()
{
    QFETCH(QString, file);
    FilmMarkSink sink;
    FilmSource source(&sink);
    openAndWait(source, sink, data + file);
    QCOMPARE(source.duration(), 10.0);
    QVERIFY(source.isLoaded() && source.isPlaying() && !source.isStopped());
    // The film runs: later frames arrive in order.
    const int first = sink.mark();
    QVERIFY(first >= 0);
    QTRY_VERIFY(sink.mark() > first + 3);
    QTRY_VERIFY(source.currentPosition() > 0);
    QVERIFY(!sink.deliveredOnGuiThread);
    QVERIFY(!sink.rawCalls);
    // Opening a file starts playback without touching the canvas's redraw.
    QVERIFY(sink.takeRedraw().isEmpty());
}

void FilmSourceTest::seeksToWholeSeconds_data()
{
    QTest::addColumn<int>("percent");
    QTest::addColumn<int>("frame");
    QTest::newRow("half") << 50 << 50;
    QTest::newRow("1.2 s to 1 s") << 12 << 10;
    QTest::newRow("1.6 s to 2 s") << 16 << 20;
    QTest::newRow("0.1 s to 0 s") << 1 << 0;
    QTest::newRow("end") << 100 << 99;
}

void FilmSourceTest::seeksToWholeSeconds()
{
    QFETCH(int, percent);
    QFETCH(int, frame);
    FilmMarkSink sink;
    FilmSource source(&sink);
    openAndWait(source, sink, data + QStringLiteral("film_h264.mov"));
    source.pause();
    source.setPosition(percent == 50 ? 30 : 50); // somewhere else first
    waitForMark(sink, percent == 50 ? 30 : 50);
    source.setPosition(percent);
    waitForMark(sink, frame);
    QCOMPARE(source.currentPosition(), frame);
}

void FilmSourceTest::trickPlayStepsFromTheStepClock_data()
{
    QTest::addColumn<int>("forwards");
    QTest::addColumn<QList<int>>("advances"); // milliseconds the clock moves before each tick
    QTest::addColumn<QList<int>>("frames");
    QTest::newRow("speed 8, 100 ms: 0.8 s") << 3 << QList<int> { 100 } << QList<int> { 8 };
    QTest::newRow("speed 2, two steps") << 1 << QList<int> { 100, 100 } << QList<int> { 2, 4 };
    QTest::newRow("speed 4, a late tick") << 2 << QList<int> { 250 } << QList<int> { 10 };
    QTest::newRow("early tick does not step") << 3 << QList<int> { 99, 1 } << QList<int> { 0, 8 };
}

void FilmSourceTest::trickPlayStepsFromTheStepClock()
{
    QFETCH(int, forwards);
    QFETCH(QList<int>, advances);
    QFETCH(QList<int>, frames);
    FilmMarkSink sink;
    TestClock clock; // trick play steps only when the test moves it
    FilmSource source(&sink);
    openAndWait(source, sink, data + QStringLiteral("film_h264_tone.mp4"));
    stopAndWait(source, sink);
    for (int i = 0; i < forwards; ++i)
        source.forward();
    QVERIFY(source.isStopped() && source.isPlaying());
    sink.takeRedraw();
    for (int i = 0; i < advances.size(); ++i) {
        clock.advance(advances[i]);
        const int before = sink.frames();
        source.tickEvent();
        if (frames[i] > 0)
            waitForMark(sink, frames[i]);
        else
            QCOMPARE(sink.frames(), before);
        QCOMPARE(source.currentPosition(), frames[i]);
    }
    // Trick play leaves the canvas's redraw as it was.
    QVERIFY(sink.takeRedraw().isEmpty());
}

void FilmSourceTest::runningOffEitherEndRestsOnTheFirstFrame_data()
{
    QTest::addColumn<bool>("reverse");
    QTest::newRow("reverse past 0 s") << true;
    QTest::newRow("forward past the end") << false;
}

void FilmSourceTest::runningOffEitherEndRestsOnTheFirstFrame()
{
    QFETCH(bool, reverse);
    FilmMarkSink sink;
    TestClock clock; // trick play steps only when the test moves it
    FilmSource source(&sink);
    openAndWait(source, sink, data + QStringLiteral("film_mjpeg.avi"));
    stopAndWait(source, sink);
    if (reverse) {
        source.backward();
    } else {
        for (int i = 0; i < 5; ++i)
            source.forward();
        clock.advance(100); // 3.2 s at speed 32
        source.tickEvent();
        waitForMark(sink, 32);
        for (int i = 0; i < 2; ++i)
            source.tickEvent(); // no time passed: no step
        source.forward(); // 100 times real time
    }
    sink.takeRedraw();
    const int index = source.speedIndex();
    clock.advance(100);
    const int before = sink.frames();
    source.tickEvent();
    QVERIFY(!source.isPlaying());
    QVERIFY(source.isStopped());
    QCOMPARE(source.speedIndex(), index);
    QCOMPARE(sink.takeRedraw(), QStringList { QStringLiteral("start") });
    QTRY_VERIFY(sink.frames() > before);
    waitForMark(sink, 0);
    QCOMPARE(source.currentPosition(), 0);
    // Further ticks rest where they are.
    clock.advance(100);
    source.tickEvent();
    QCOMPARE(source.currentPosition(), 0);

    source.play();
    QCOMPARE(source.speedIndex(), 1);
    QCOMPARE(sink.takeRedraw(), QStringList { QStringLiteral("stop") });
    QTRY_VERIFY(sink.mark() > 3);
    QVERIFY(source.currentPosition() < 50);
}

void FilmSourceTest::leavingTrickPlayShowsTheExactPosition_data()
{
    QTest::addColumn<bool>("pause");
    QTest::newRow("pause") << true;
    QTest::newRow("back to normal play") << false;
}

void FilmSourceTest::leavingTrickPlayShowsTheExactPosition()
{
    QFETCH(bool, pause);
    FilmMarkSink sink;
    TestClock clock; // trick play steps only when the test moves it
    FilmSource source(&sink);
    // Key frames every 1.6 s: at 32 times real time a step passes one.
    openAndWait(source, sink, data + QStringLiteral("film_h264.mov"));
    stopAndWait(source, sink);
    for (int i = 0; i < 5; ++i)
        source.forward();
    clock.advance(125); // 4 s
    const int before = sink.frames();
    source.tickEvent();
    // The step's picture may rest short of its position, never beyond.
    QTRY_VERIFY(sink.frames() > before);
    QVERIFY(sink.mark() <= 40);
    QCOMPARE(source.currentPosition(), 40);
    if (pause) {
        source.pause();
        waitForMark(sink, 40);
        QCOMPARE(source.currentPosition(), 40);
    } else {
        for (int i = 0; i < 5; ++i)
            source.backward();
        QCOMPARE(source.speedIndex(), 1);
        QTRY_VERIFY(sink.mark() >= 40);
        QTRY_VERIFY(sink.mark() > 41);
    }
}

void FilmSourceTest::trickPlayFollowsThePosition_data()
{
    QTest::addColumn<int>("speedIndex");
    QTest::addColumn<int>("steps"); // of 100 ms
    QTest::newRow("reverse, a few steps") << 0 << 3;
    QTest::newRow("reverse, into the stretch below") << 0 << 36;
    QTest::newRow("forward at 8 times") << 3 << 5;
    QTest::newRow("forward at 2 times, step by step") << 2 << 1;
}

void FilmSourceTest::trickPlayFollowsThePosition()
{
    QFETCH(int, speedIndex);
    QFETCH(int, steps);
    const bool reverse = speedIndex == 0;
    FilmMarkSink sink;
    TestClock clock; // trick play steps only when the test moves it
    FilmSource source(&sink);
    // One key frame, at the start: every seek would decode from there.
    openAndWait(source, sink, data + QStringLiteral("film_h264_gop100.mp4"));
    if (reverse) {
        source.setPosition(80);
        QTRY_VERIFY(sink.mark() >= 80);
        source.backward();
    } else {
        stopAndWait(source, sink);
        while (source.speedIndex() < speedIndex)
            source.forward();
    }
    QCOMPARE(source.speedIndex(), speedIndex);
    const int start = source.currentPosition();
    for (int i = 0; i < steps; ++i) {
        clock.advance(100);
        source.tickEvent();
        // A step of 100 ms moves as many frames as the speed's multiple.
        const int position = source.currentPosition();
        QVERIFY(qAbs(position - (start + (i + 1) * FilmSource::speeds[speedIndex])) <= 1);
        if (!reverse)
            waitForMark(sink, position);
    }
    const int position = source.currentPosition();
    // Reverse shows the picture it kept last at or before the position, a few frames apart.
    QTRY_VERIFY(sink.mark() <= position + 1 && sink.mark() >= position - 3);
    source.pause();
    waitForMark(sink, position);
}

void FilmSourceTest::trickPlayMovesWhileSeeksOutlastAStep()
{
    // A film whose exact seeks take longer than a step: key frames 250 frames apart, full HD.
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("gop250.mp4"));
    QCOMPARE(QProcess::execute(QStringLiteral("ffmpeg"),
                 { QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-nostdin"),
                     QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i"),
                     QStringLiteral("testsrc2=s=1920x1080:r=25:d=12"), QStringLiteral("-c:v"),
                     QStringLiteral("libx264"), QStringLiteral("-preset"), QStringLiteral("ultrafast"),
                     QStringLiteral("-g"), QStringLiteral("250"), QStringLiteral("-sc_threshold"),
                     QStringLiteral("0"), QStringLiteral("-pix_fmt"), QStringLiteral("yuv420p"), path }),
        0);
    FilmMarkSink sink;
    FilmSource source(&sink);
    QVERIFY(source.setFile(path));
    QTRY_VERIFY(source.duration() > 0);
    source.setPosition(90);
    QTRY_VERIFY(source.currentPosition() >= 90);
    source.backward(); // reverse: every step decodes from the key frame at 0 s
    QTRY_VERIFY(sink.frames() > 0);
    // Steps every 100 ms that overtook each other would never let a seek finish.
    QSet<QByteArray> pictures;
    QTRY_VERIFY_WITH_TIMEOUT(
        [&] {
            const QImage image = sink.image();
            pictures.insert(
                QByteArray(reinterpret_cast<const char*>(image.constBits()), int(image.sizeInBytes()))
                    .left(1920 * 4 * 100));
            return pictures.size() > 4;
        }(),
        8000);
}

void FilmSourceTest::trickPlaySeeksInAFilmItsDecoderDoesNotTake()
{
    // Raw pictures in a stream format the player reads and trick play's own decoder does not.
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("film.y4m"));
    QCOMPARE(QProcess::execute(QStringLiteral("ffmpeg"),
                 { QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-nostdin"),
                     QStringLiteral("-i"), data + QStringLiteral("film_h264.mov"), QStringLiteral("-f"),
                     QStringLiteral("yuv4mpegpipe"), path }),
        0);
    FilmMarkSink sink;
    TestClock clock; // trick play steps only when the test moves it
    FilmSource source(&sink);
    openAndWait(source, sink, path);
    stopAndWait(source, sink);
    source.forward();
    source.forward();
    // The first steps may go to the decoder before it finds it cannot read the file.
    for (int i = 0; i < 5; ++i) {
        clock.advance(100);
        source.tickEvent();
        QTest::qWait(100);
        if (sink.mark() == source.currentPosition())
            break;
    }
    QVERIFY(source.currentPosition() > 0);
    QTRY_COMPARE(sink.mark(), source.currentPosition());
}

void FilmSourceTest::playAtTheEndStartsAgain()
{
    FilmMarkSink sink;
    FilmSource source(&sink);
    openAndWait(source, sink, data + QStringLiteral("film_mjpeg.avi"));
    source.setPosition(90);
    QTRY_VERIFY(sink.mark() >= 99);
    QTRY_COMPARE(source.currentPosition(), 99);
    source.play();
    QTRY_VERIFY(sink.mark() < 20);
    const int first = sink.mark();
    QTRY_VERIFY(sink.mark() > first + 3);
}

// Resting on its last frame, a film still playing gives its canvas that frame again only when
// something over it changed.
void FilmSourceTest::atTheEndThePictureIsHandedOverAgainOnlyWhenWanted()
{
    FilmMarkSink sink;
    sink.repeats = false;
    FilmSource source(&sink);
    openAndWait(source, sink, data + QStringLiteral("film_mjpeg.avi"));
    source.setPosition(90);
    QTRY_COMPARE(source.currentPosition(), 99);
    QTRY_VERIFY(sink.mark() >= 99);
    QVERIFY(source.isPlaying());
    int frames = sink.frames();
    // The last frames may still be on their way; then none comes.
    QTRY_VERIFY_WITH_TIMEOUT(
        [&] {
            const int before = frames;
            QTest::qWait(300);
            frames = sink.frames();
            return frames == before;
        }(),
        10000);
    sink.repeats = true;
    QTRY_VERIFY(sink.frames() > frames + 2);
    QCOMPARE(sink.mark(), frameMark(sink.image()));
    QVERIFY(sink.mark() >= 99);
}

void FilmSourceTest::volumeOnlyWhileLoaded()
{
    FilmMarkSink sink;
    FilmSource source(&sink);
    const int initial = source.volume();
    source.setVolume(30);
    QCOMPARE(source.volume(), initial);
    openAndWait(source, sink, data + QStringLiteral("film_h264_tone.mp4"));
    QCOMPARE(source.volume(), initial);
    source.setVolume(40);
    QCOMPARE(source.volume(), 40);
    openAndWait(source, sink, data + QStringLiteral("film_h264.mov"));
    QCOMPARE(source.volume(), 40);
}

void FilmSourceTest::stopRewindsThePosition()
{
    FilmMarkSink sink;
    FilmSource source(&sink);
    QCOMPARE(source.currentPosition(), 0);
    openAndWait(source, sink, data + QStringLiteral("film_h264.mov"));
    source.setPosition(50);
    QTRY_VERIFY(source.currentPosition() >= 50);
    source.stop();
    QCOMPARE(source.currentPosition(), 0);
    waitForMark(sink, 0);
    QCOMPARE(source.currentPosition(), 0);
}

void FilmSourceTest::redrawFollowsTheStateTable()
{
    FilmMarkSink sink;
    TestClock clock; // trick play steps only when the test moves it
    FilmSource source(&sink);
    const auto state = [&source] {
        return QList<bool> { source.isLoaded(), source.isPlaying(), source.isStopped() };
    };
    const QStringList none;
    const QStringList start { QStringLiteral("start") };
    const QStringList stop { QStringLiteral("stop") };

    // Empty: the commands do nothing, the mode switch still reaches the canvas.
    source.play();
    source.pause();
    source.stop();
    QCOMPARE(sink.takeRedraw(), none);
    QCOMPARE(state(), (QList<bool> { false, false, false }));
    source.pauseCapture();
    QCOMPARE(sink.takeRedraw(), stop);
    source.resumeCapture();
    QCOMPARE(sink.takeRedraw(), start);

    openAndWait(source, sink, data + QStringLiteral("film_h264.mov"));
    QCOMPARE(sink.takeRedraw(), none);
    QCOMPARE(state(), (QList<bool> { true, true, false }));

    source.pause();
    QCOMPARE(sink.takeRedraw(), start);
    QCOMPARE(state(), (QList<bool> { true, false, false }));
    // Paused, the picture stays still: no frames from the refresh thread.
    const int frames = sink.frames();
    QTest::qWait(100);
    QCOMPARE(sink.frames(), frames);

    source.play();
    QCOMPARE(sink.takeRedraw(), stop);
    QCOMPARE(state(), (QList<bool> { true, true, false }));
    QTRY_VERIFY(sink.frames() > frames);

    source.stop();
    QCOMPARE(sink.takeRedraw(), start);
    QCOMPARE(state(), (QList<bool> { true, true, true }));

    source.play();
    QCOMPARE(sink.takeRedraw(), stop);
    source.forward();
    QCOMPARE(sink.takeRedraw(), none);
    QCOMPARE(state(), (QList<bool> { true, true, true }));
    source.backward(); // back to normal play
    QCOMPARE(sink.takeRedraw(), none);
    QCOMPARE(state(), (QList<bool> { true, true, false }));

    source.pauseCapture();
    QCOMPARE(sink.takeRedraw(), (QStringList { QStringLiteral("start"), QStringLiteral("stop") }));
    QCOMPARE(state(), (QList<bool> { true, false, false }));
    source.resumeCapture();
    QCOMPARE(sink.takeRedraw(), start);
}

namespace {
enum Outcome { PLAYS, FAILS, SOUND_ONLY };

// Rows of the picture with anything on them but its ground.
int inkedRows(const QImage& image)
{
    int rows = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            if (image.pixel(x, y) != image.pixel(0, 0)) {
                ++rows;
                break;
            }
        }
    }
    return rows;
}

bool isNotice(const QImage& image)
{
    return image.size() == NoticePicture::size && inkedRows(image) > 20;
}
} // namespace

void FilmSourceTest::badFilesAreSaid_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<int>("outcome");
    QTest::newRow("text file named .mp4") << QStringLiteral("not_a_film.mp4") << int(FAILS);
    QTest::newRow("zero-length file") << QStringLiteral("zero_length.mp4") << int(FAILS);
    QTest::newRow("no frames, zero duration") << QStringLiteral("zero_duration.avi") << int(FAILS);
    QTest::newRow("unknown codec") << QStringLiteral("unknown_codec.avi") << int(FAILS);
    QTest::newRow("playlist disguised as a film") << QStringLiteral("playlist.mp4") << int(FAILS);
    QTest::newRow("missing") << QStringLiteral("no such film.mp4") << int(FAILS);
    QTest::newRow("a folder") << QString() << int(FAILS);
    QTest::newRow("sound only") << QStringLiteral("tone_only.mp4") << int(SOUND_ONLY);
    QTest::newRow("truncated") << QStringLiteral("truncated.mp4") << int(PLAYS);
}

void FilmSourceTest::badFilesAreSaid()
{
    QFETCH(QString, file);
    QFETCH(int, outcome);
    QTemporaryDir dir;
    QString path = data + file;
    if (file == QStringLiteral("playlist.mp4")) {
        // A playlist naming a real film next to it: it must not be followed.
        path = dir.filePath(file);
        QFile playlist(path);
        QVERIFY(playlist.open(QIODevice::WriteOnly));
        playlist.write("#EXTM3U\n" + QFile::encodeName(data) + "film_h264.mov\n");
    } else if (file.isEmpty()) {
        QVERIFY(QFile::copy(data + QStringLiteral("film_h264.mov"), dir.filePath(QStringLiteral("a.mov"))));
        path = dir.path();
    }

    FilmMarkSink sink;
    TestClock clock; // trick play steps only when the test moves it
    FilmSource source(&sink);
    QSignalSpy ticks(&source, &FilmSource::tick);
    openAndWait(source, sink, data + QStringLiteral("film_mjpeg.avi"));
    source.pause();
    source.setPosition(50);
    waitForMark(sink, 50);
    sink.takeRedraw();

    if (outcome == FAILS)
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("cannot be played")));
    QVERIFY(source.setFile(path));
    QVERIFY(source.isLoaded());
    if (outcome == PLAYS) {
        QTRY_VERIFY(sink.mark() >= 0 && sink.mark() != 50);
        QVERIFY(!source.hasFailed());
    } else {
        // The previous film's picture gives way to a notice, never left frozen as if paused.
        QTRY_VERIFY(isNotice(sink.image()));
        QVERIFY(sink.takeRedraw().contains(QStringLiteral("start")));
    }
    if (outcome == FAILS) {
        QVERIFY(source.hasFailed());
        // The film bar comes to rest stopped, its slider at the start.
        QVERIFY(source.isStopped() && !source.isPlaying());
        ticks.clear();
        QTRY_VERIFY(!ticks.isEmpty() || source.currentPosition() == 0);
        QCOMPARE(source.currentPosition(), 0);
    }
    if (outcome == SOUND_ONLY) {
        QVERIFY(!source.hasFailed());
        QVERIFY(source.isPlaying());
        QTRY_VERIFY(source.currentPosition() > 0);
    }
    const int frames = sink.frames();

    // Every command still works and nothing divides by an unknown duration.
    const int position = source.currentPosition();
    QVERIFY(position >= 0 && position <= 100);
    source.setPosition(50);
    source.setVolume(20);
    source.pause();
    source.play();
    source.stop();
    source.forward();
    clock.advance(100);
    source.tickEvent();
    source.backward();
    source.backward();
    clock.advance(100);
    source.tickEvent();
    if (source.duration() == 0)
        QCOMPARE(source.currentPosition(), 0);
    source.play();
    QTest::qWait(50);
    if (outcome != PLAYS) {
        QCOMPARE(sink.frames(), frames);
        QVERIFY(isNotice(sink.image()));
    }
    if (outcome == FAILS)
        QVERIFY(source.isStopped() && !source.isPlaying());

    // Another film opens as usual afterwards.
    openAndWait(source, sink, data + QStringLiteral("film_h264.mov"));
    QCOMPARE(source.duration(), 10.0);
    QVERIFY(!source.hasFailed());
    QTRY_VERIFY(sink.mark() >= 0);
}

void FilmSourceTest::noticeFitsItsText()
{
    // A reason or a file name too long for the picture is made smaller, never cut at the edges.
    const QString longName = QString(QStringLiteral("a very long film name ")).repeated(12);
    const QImage picture = NoticePicture::draw(QStringLiteral("Sound only"), longName);
    const QRgb ground = picture.pixel(0, 0);
    for (int y = 0; y < picture.height(); ++y) {
        QCOMPARE(picture.pixel(0, y), ground);
        QCOMPARE(picture.pixel(picture.width() - 1, y), ground);
    }
    QVERIFY(inkedRows(picture) > inkedRows(NoticePicture::draw(QStringLiteral("Sound only"))));
}

void FilmSourceTest::fileRemovedWhilePlaying()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("film.mp4"));
    QVERIFY(QFile::copy(data + QStringLiteral("film_h264_tone.mp4"), path));
    FilmMarkSink sink;
    FilmSource source(&sink);
    openAndWait(source, sink, path);
    QVERIFY(QFile::remove(path));
    source.setPosition(80);
    source.pause();
    source.setPosition(30);
    waitForMark(sink, 30);
    source.play();
    QTRY_VERIFY(sink.mark() > 31);
    openAndWait(source, sink, data + QStringLiteral("film_mjpeg.avi"));
}

void FilmSourceTest::awkwardNamesOpenAsFiles_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("relative");
    QTest::newRow("dash, relative") << QStringLiteral("--film.mp4") << true;
    QTest::newRow("dash, absolute") << QStringLiteral("-film.mp4") << false;
    QTest::newRow("URL-like, relative") << QStringLiteral("av://film.mp4") << true;
    QTest::newRow("URL-like with options") << QStringLiteral("lavf://film.mp4,x") << true;
    QTest::newRow("protocol-like, absolute") << QStringLiteral("memory:film.mp4") << false;
}

void FilmSourceTest::awkwardNamesOpenAsFiles()
{
    QFETCH(QString, name);
    QFETCH(bool, relative);
    QTemporaryDir dir;
    const QString onDisk = QDir::cleanPath(dir.filePath(name));
    QVERIFY(QDir().mkpath(QFileInfo(onDisk).path()));
    QVERIFY(QFile::copy(data + QStringLiteral("film_h264_tone.mp4"), onDisk));
    const QString previous = QDir::currentPath();
    QVERIFY(QDir::setCurrent(dir.path()));
    FilmMarkSink sink;
    FilmSource source(&sink);
    const bool opened = source.setFile(relative ? name : dir.filePath(name));
    QDir::setCurrent(previous);
    QVERIFY(opened);
    QTRY_VERIFY(sink.frames() > 2);
    QVERIFY(sink.mark() >= 0);
    QTRY_COMPARE(source.duration(), 10.0);
}

void FilmSourceTest::playsWithoutASoundDevice()
{
    // The program's own chain of outputs, in a test home with no sound server.
    FilmSourcePrivate::setAudioOutputs("pulse,alsa,null");
    FilmMarkSink sink;
    FilmSource source(&sink);
    FilmSourcePrivate::setAudioOutputs("null");
    openAndWait(source, sink, data + QStringLiteral("film_h264_tone.mp4"));
    const int first = sink.mark();
    QTRY_VERIFY(sink.mark() > first + 3);
}

void FilmSourceTest::firstPictureIsTheFilmsFirstFrame_data()
{
    QTest::addColumn<QString>("before"); // a film paused on its frame 50 first, if any
    QTest::addColumn<QString>("file");
    QTest::newRow("a new source, with sound") << QString() << QStringLiteral("film_h264_tone.mp4");
    QTest::newRow("after a film, with sound")
        << QStringLiteral("film_mjpeg.avi") << QStringLiteral("film_h264_tone.mp4");
    QTest::newRow("after a film, no sound")
        << QStringLiteral("film_h264_tone.mp4") << QStringLiteral("film_h264.mov");
}

void FilmSourceTest::firstPictureIsTheFilmsFirstFrame()
{
    QFETCH(QString, before);
    QFETCH(QString, file);
    FilmMarkSink sink;
    FilmSource source(&sink);
    if (!before.isEmpty()) {
        openAndWait(source, sink, data + before);
        source.pause();
        source.setPosition(50);
        waitForMark(sink, 50);
    }
    const int frames = sink.frames();
    QVERIFY(source.setFile(data + file));
    QTRY_VERIFY(sink.frames() > frames);
    // The player tells a film's size only after its first frame: that frame is still the first shown.
    QCOMPARE(sink.marksAfter(frames).first(), 0);
    QTRY_VERIFY(sink.mark() > 3);
}

void FilmSourceTest::playsThroughASoundServer()
{
    const PrivateSoundServer server;
    if (!server.isRunning())
        QSKIP("No PulseAudio server could be started");
    FilmSourcePrivate::setAudioOutputs("pulse");
    FilmMarkSink sink;
    FilmSource source(&sink);
    FilmSourcePrivate::setAudioOutputs("null");
    QVERIFY(source.setFile(data + QStringLiteral("film_h264_tone.mp4")));
    QTRY_VERIFY(sink.frames() > 0);
    QCOMPARE(sink.marksAfter(0).first(), 0);
    // The film runs on from its first picture, its sound going to the server.
    QTRY_VERIFY(sink.mark() > 3);
    QProcess clients;
    clients.start(QStringLiteral("pactl"), { QStringLiteral("list"), QStringLiteral("sink-inputs") });
    QVERIFY(clients.waitForFinished());
    QVERIFY(clients.readAllStandardOutput().contains("Diduvade Revuza"));
}

void FilmSourceTest::playRendersAtTheSizeAskedFor_data()
{
    QTest::addColumn<QSize>("asked");
    QTest::addColumn<QSize>("rendered");
    QTest::newRow("smaller") << QSize(80, 60) << QSize(80, 60);
    QTest::newRow("larger") << QSize(320, 240) << QSize(160, 120);
    QTest::newRow("wider") << QSize(200, 60) << QSize(160, 120);
    QTest::newRow("empty") << QSize(0, 0) << QSize(160, 120);
}

// Normal play renders at the size the sink asks for, up to the film's own; paused, and for what a
// seek shows, at the film's own.
void FilmSourceTest::playRendersAtTheSizeAskedFor()
{
    QFETCH(QSize, asked);
    QFETCH(QSize, rendered);
    const QSize full(160, 120);
    AskingSink sink;
    sink.ask(asked);
    FilmSource source(&sink);
    openAndWait(source, sink, data + QStringLiteral("film_h264.mov"));
    const int first = sink.frames();
    QTRY_VERIFY(sink.frames() > first + 3);
    QCOMPARE(sink.image().size(), rendered);
    QCOMPARE(sink.scaled() > 0, rendered != full);
    const int mark = sink.mark();
    QVERIFY(mark >= 0);
    QTRY_VERIFY(sink.mark() > mark + 2);

    source.pause();
    QTRY_COMPARE(sink.image().size(), full);
    QVERIFY(sink.mark() >= mark + 2);
    const int scaled = sink.scaled();
    source.setPosition(50);
    waitForMark(sink, 50);
    QCOMPARE(sink.image().size(), full);
    QCOMPARE(sink.scaled(), scaled);

    // Playing again, the frames follow a change of mind.
    source.play();
    sink.ask(QSize(40, 30));
    QTRY_COMPARE(sink.image().size(), QSize(40, 30));
    QTRY_VERIFY(sink.mark() > 52);
}

QTEST_MAIN(FilmSourceTest)
#include "tst_filmsource.moc"
