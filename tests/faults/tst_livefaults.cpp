/*
 * Breaks the folder, the disk or the camera under a LiveSource while it streams or records, then
 * checks the state it reaches. init() builds a new source, sink and temporary folder; openCamera()
 * plugs the fake camera in and waits for a picture, and record() starts a movie on top of that.
 * Tests judge by the source's state, its recordingFailed and recordingStopped signals and the
 * movie left on disk. MovieRewriter is one instance for the process, so tests wait for it to go
 * idle before they first decode a movie.
 */
#include "FakeCamera.h"
#include "FaultHelpers.h"
#include "tests/support/LastFrameSink.h"
#include "tests/support/LiveSourceTestHook.h"
#include "tests/support/MovieReader.h"

#include "media/MovieRewriter.h"
#include "sources/LiveSource.h"

#include <QDir>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

#include <atomic>
#include <memory>

class tst_LiveFaults : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { av_log_set_level(AV_LOG_FATAL); }
    void init();
    void cleanup();

    void recordFolderChangedMidRecording_data();
    void recordFolderChangedMidRecording();
    void cameraUnpluggedInsideAStreamCall_data();
    void cameraUnpluggedInsideAStreamCall();
    void recordFolderFillsUp();

private:
    void openCamera();
    // Used inside QTRY conditions as (check(), value), so that the check runs again at each poll.
    // The extra parentheses keep the macro from taking the comma as an argument separator.
    void check() { LiveSourceTestHook::check(*source); }
    void record(const QString& path, int ms);

    // Destruction runs from the bottom up: the source goes before the sink it was given a pointer
    // to, and the disk is unmounted before the folder that holds its mount point is removed.
    std::unique_ptr<QTemporaryDir> folder;
    SmallFileSystem disk;
    std::unique_ptr<LastFrameSink> sink;
    TestClock clock;
    std::unique_ptr<LiveSource> source;
};

void tst_LiveFaults::init()
{
    folder = std::make_unique<QTemporaryDir>();
    QVERIFY(folder->isValid());
    FakeCamera::reset();
    // Two distinct sizes let a test tell the streams apart: a last picture of 640x360 in the sink
    // means that the live picture is back after a recording.
    FakeCamera::setSizes({ QSize(640, 360), QSize(320, 240) });
    sink = std::make_unique<LastFrameSink>();
    source = std::make_unique<LiveSource>(sink.get(), QSize(640, 360), QSize(320, 240));
    LiveSourceTestHook::takeOver(*source);
}

void tst_LiveFaults::cleanup()
{
    source.reset();
    // Kept and checked further down: a failed QVERIFY returns at once, which here would leave the
    // tmpfs mounted.
    const bool idle = MovieRewriter::instance().waitForIdle();
    disk.unmount();
    // The source is gone by now, so a handle still open is one it never closed.
    QCOMPARE(FakeCamera::openHandles(), 0);
    QVERIFY(idle);
    folder.reset();
}

void tst_LiveFaults::openCamera()
{
    FakeCamera::plug();
    LiveSourceTestHook::settle(*source, clock);
    QVERIFY(source->running());
    // A running source may not have delivered yet, so wait for a picture too.
    QTRY_VERIFY(sink->frames() > 0);
}

void tst_LiveFaults::record(const QString& path, int ms)
{
    source->startRecord(path);
    QVERIFY(source->isRecording());
    // qWait() keeps the event loop turning, so timers and signals go on while the movie grows.
    QTest::qWait(ms);
}

namespace {

enum class FolderChange { MovedAway, Replaced, MadeReadOnly };

} // namespace

void tst_LiveFaults::recordFolderChangedMidRecording_data()
{
    QTest::addColumn<int>("change"); // a FolderChange
    QTest::newRow("moved away") << int(FolderChange::MovedAway);
    QTest::newRow("replaced by an empty folder") << int(FolderChange::Replaced);
    QTest::newRow("made read-only") << int(FolderChange::MadeReadOnly);
}

// The open movie follows its folder and keeps being written: the recording goes on to its stop and
// keeps every frame; only the rewrite of a movie moved away or in a read-only folder is given up.
void tst_LiveFaults::recordFolderChangedMidRecording()
{
    QFETCH(int, change);
    openCamera();
    QSignalSpy failed(source.get(), &LiveSource::recordingFailed);
    QSignalSpy stopped(source.get(), &LiveSource::recordingStopped);
    const QString records = folder->filePath(QStringLiteral("records"));
    QVERIFY(QDir().mkpath(records));
    const QString name = QStringLiteral("movie.mov");
    record(QDir(records).filePath(name), 700);

    QString moviePath = QDir(records).filePath(name);
    // Its destructor gives the folder back on every way out of the test, before cleanup() removes
    // the temporary folder.
    ReadOnlyFolder readOnly;
    if (FolderChange(change) == FolderChange::MadeReadOnly) {
        if (const QString why = readOnly.apply(records); !why.isEmpty())
            QFAIL(qPrintable(why));
    } else {
        // A rename within one file system leaves open files open, so the movie is looked for under
        // its new path from here on.
        moviePath = folder->filePath(QStringLiteral("away/") + name);
        QVERIFY(QDir().rename(records, folder->filePath(QStringLiteral("away"))));
        // An empty folder at the old path would show up a recorder that opens its movie again by
        // name.
        if (FolderChange(change) == FolderChange::Replaced)
            QVERIFY(QDir().mkpath(records));
    }
    QTest::qWait(700);
    QVERIFY(source->isRecording());
    source->stopRecord();
    QVERIFY(!source->isRecording());
    QVERIFY(source->running());
    QTRY_COMPARE(sink->lastFrame().size(), QSize(640, 360));
    QVERIFY(MovieRewriter::instance().waitForIdle());
    QCOMPARE(failed.count(), 0);

    const qint64 lastUs = lastFrameUs(moviePath);
    // 700 ms before the change and 700 ms after it make about 1.4 s; a last picture past 1 s
    // therefore comes from after the change.
    QVERIFY2(lastUs > 1000000, qPrintable(QString::number(lastUs)));
    if (FolderChange(change) != FolderChange::MadeReadOnly) {
        // Nothing was written under the old path. A folder that does not exist counts as empty
        // too, which covers the moved away row.
        QVERIFY(QDir(records).isEmpty());
        return;
    }
    // Hidden files are listed as well, so a temporary file left by the rewrite would fail this.
    QCOMPARE(QDir(records).entryList(QDir::Files | QDir::Hidden), QStringList { name });

    // The next recording cannot be made there, and says why.
    source->startRecord(QDir(records).filePath(QStringLiteral("next.mov")));
    QTRY_COMPARE(stopped.count(), 1);
    QCOMPARE(failed.count(), 1);
    const QString reason = failed.first().first().toString();
    // Root meets the read-only bind mount and gets the first text; other users have lost the write
    // permission and get the second.
    QVERIFY2(reason.contains(QLatin1String("Read-only file system"))
            || reason.contains(QLatin1String("Permission denied")),
        qPrintable(reason));
    QVERIFY(!source->isRecording());
    QTRY_COMPARE(sink->lastFrame().size(), QSize(640, 360));
    // The failed attempt left the earlier movie as it was.
    QCOMPARE(lastFrameUs(moviePath), lastUs);
}

void tst_LiveFaults::cameraUnpluggedInsideAStreamCall_data()
{
    QTest::addColumn<int>("pointIndex"); // a FakeCamera::UnplugPoint
    QTest::addColumn<int>("action"); // 0 open the camera, 1 start a recording, 2 stop one
    QTest::newRow("negotiation on opening") << int(FakeCamera::UnplugPoint::Negotiation) << 0;
    QTest::newRow("stream start on opening") << int(FakeCamera::UnplugPoint::StreamStart) << 0;
    QTest::newRow("negotiation for a recording") << int(FakeCamera::UnplugPoint::Negotiation) << 1;
    QTest::newRow("stream start for a recording") << int(FakeCamera::UnplugPoint::StreamStart) << 1;
    QTest::newRow("teardown of a recording") << int(FakeCamera::UnplugPoint::StreamStop) << 2;
    // Starting a recording first stops the live stream, so the same StreamStop point is reached by
    // action 1 here and by action 2 in the row above.
    QTest::newRow("teardown of the live stream") << int(FakeCamera::UnplugPoint::StreamStop) << 1;
}

// Wherever the camera goes, the source ends up closed and not recording, keeps what it recorded,
// and takes the camera up again when it comes back. A recording it cuts short ends as any unplug
// ends one: stopped, with no failure to report.
void tst_LiveFaults::cameraUnpluggedInsideAStreamCall()
{
    QFETCH(int, pointIndex);
    const auto point = FakeCamera::UnplugPoint(pointIndex);
    QFETCH(int, action);
    const QString path = folder->filePath(QStringLiteral("movie.mov"));
    QSignalSpy failed(source.get(), &LiveSource::recordingFailed);
    QSignalSpy stopped(source.get(), &LiveSource::recordingStopped);
    if (action == 0) {
        // Set before plugging in, because opening the camera makes the call that is to fail. The
        // other actions set it after openCamera() and record(), which must get through
        // undisturbed.
        FakeCamera::unplugAt(point);
        FakeCamera::plug();
        LiveSourceTestHook::settle(*source, clock);
    } else {
        openCamera();
        if (action == 2)
            record(path, 1200);
        FakeCamera::unplugAt(point);
        if (action == 1)
            source->startRecord(path);
        else
            source->stopRecord();
    }
    // Shows that the chosen point was really reached; without this, a row whose call never
    // happened could pass.
    QVERIFY(!FakeCamera::plugged());
    QTRY_VERIFY((check(), !source->running()));
    QTRY_VERIFY((check(), !source->isRecording()));
    QTRY_COMPARE(FakeCamera::openHandles(), 0);
    // Only a recording the source ends by itself is announced: one signal for the start cut short,
    // none for a stop the test asked for or for opening.
    QTRY_COMPARE((check(), stopped.count()), action == 1 ? 1 : 0);
    QCOMPARE(failed.count(), 0);
    if (action == 2) {
        QVERIFY(MovieRewriter::instance().waitForIdle());
        const qint64 lastUs = lastFrameUs(path);
        // Of the 1.2 s recorded, 0.4 s is allowed for a slow start and a lost tail.
        QVERIFY2(lastUs > 800000, qPrintable(QString::number(lastUs)));
    }

    FakeCamera::plug();
    LiveSourceTestHook::settle(*source, clock);
    QVERIFY(source->running());
    // Coming back restores the live picture only; the recording is not taken up again.
    QVERIFY(!source->isRecording());
    QTRY_COMPARE(sink->lastFrame().size(), QSize(640, 360));
}

// A disk that fills up mid-recording: one message, the recording over, the live picture back, and
// the movie up to the full point readable.
void tst_LiveFaults::recordFolderFillsUp()
{
    // The file system holds 2 MiB, or 2097152 bytes. Asking for 163840 bytes of room makes the
    // filler 1933312 bytes long.
    const QString records = folder->filePath(QStringLiteral("small"));
    // Room for a few seconds of movie only.
    if (const QString why = disk.mount(records, 160 * 1024); !why.isEmpty())
        QSKIP(qPrintable(why));

    openCamera();
    // Set once the camera is open, in the recording's size; the two seeds make successive pictures
    // differ.
    FakeCamera::setFrames(
        { FakeCamera::jpeg(noise(QSize(320, 240), 1)), FakeCamera::jpeg(noise(QSize(320, 240), 2)) });
    QSignalSpy failed(source.get(), &LiveSource::recordingFailed);
    QSignalSpy stopped(source.get(), &LiveSource::recordingStopped);
    const QString path = QDir(records).filePath(QStringLiteral("movie.mov"));
    source->startRecord(path);
    // Filling the disk takes real time, more than the default timeout of five seconds may allow.
    QTRY_VERIFY_WITH_TIMEOUT(stopped.count() == 1, 20000);
    FakeCamera::setFrames({});
    QCOMPARE(failed.count(), 1);
    QVERIFY2(failed.first().first().toString().contains(QLatin1String("No space left on device")),
        qPrintable(failed.first().first().toString()));
    QVERIFY(!source->isRecording());
    QVERIFY(source->running());
    QTRY_COMPARE(sink->lastFrame().size(), QSize(640, 360));
    QVERIFY(MovieRewriter::instance().waitForIdle());
    // Counted again once the rewriter is idle: its work on the full disk must not add a second
    // message.
    QCOMPARE(failed.count(), 1);
    // How far the movie got depends on when the disk filled, so one picture that decodes is
    // enough.
    QVERIFY(lastFrameUs(path) >= 0);
    // What was written before the disk filled keeps sound and pictures together, to a fragment.
    const MovieTiming timing = movieTiming(path);
    QVERIFY2(timing.videoEndS > 0 && qAbs(timing.audioEndS - timing.videoEndS) <= 1.0,
        qPrintable(QStringLiteral("sound ends at %1 s, pictures at %2 s")
                       .arg(timing.audioEndS)
                       .arg(timing.videoEndS)));
    QVERIFY(timing.increasing);
}

// These tests show no window, so a core application without a GUI will do.
QTEST_GUILESS_MAIN(tst_LiveFaults)
#include "tst_livefaults.moc"
