/*
 * Drives LiveSource through a camera's life without recording: found, left to settle, opened, sent
 * control transfers, streamed, unplugged and closed. A test calls makeSource() first and
 * openCamera() after it, then moves the TestClock and runs checks by hand, so limits can be tested
 * to the millisecond. Pictures end up in the shared sink, and the source's messages are caught by
 * collect(), whose lines the tests count. init() puts camera, log, clock and sink back to a known
 * state, and cleanup() demands that handles and device references have been given back.
 */
#include "FakeCamera.h"
#include "tests/support/LastFrameSink.h"
#include "tests/support/LiveSourceTestHook.h"

#include "sources/LiveSource.h"

#include <QMutex>
#include <QSignalSpy>
#include <QtTest>

#include <algorithm>
#include <atomic>
#include <memory>

// Lets a list of units travel through a QTest data column, which stores its values in a QVariant.
Q_DECLARE_METATYPE(QList<FakeCamera::Unit>)

namespace {

// Qt calls the message handler on whichever thread logs, so the lines are written and counted
// under this lock.
QMutex logMutex;
QStringList logLines;

// Keeps each message for the tests to count but prints just those above debug level, so expected
// debug lines do not clutter the output.
void collect(QtMsgType type, const QMessageLogContext&, const QString& message)
{
    if (type != QtDebugMsg)
        fprintf(stderr, "%s\n", qPrintable(message));
    QMutexLocker lock(&logMutex);
    logLines << message;
}

// Counts lines equal to the whole text. A line feed that is part of the message has to be given
// too, as in unsupportedResolution().
int logged(const QString& line)
{
    QMutexLocker lock(&logMutex);
    return int(logLines.count(line));
}

// For messages whose end varies, such as those with a count in brackets.
int loggedStarting(const QString& start)
{
    QMutexLocker lock(&logMutex);
    return int(std::count_if(
        logLines.begin(), logLines.end(), [&](const QString& l) { return l.startsWith(start); }));
}

void clearLog()
{
    QMutexLocker lock(&logMutex);
    logLines.clear();
}

// Takes the bytes as they lie in memory, which is the wanted order on a little-endian host: 1000
// (0x3E8) becomes E8 03 and six zero bytes. QByteArray copies them, so the result outlives the
// parameter.
QByteArray le64(quint64 value)
{
    return QByteArray(reinterpret_cast<const char*>(&value), 8);
}

} // namespace

class tst_LiveSource : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void firstCheckRunsAtConstruction();
    void settleTime_data();
    void settleTime();
    void openFailureIsRetried();
    void extensionUnitLookup_data();
    void extensionUnitLookup();
    void transportTransfers();
    void framesReachSinkAtStreamSize_data();
    void framesReachSinkAtStreamSize();
    void resolutionChanges();
    void unsupportedResolution();
    void badFramesAreDropped_data();
    void badFramesAreDropped();
    void onlyBrokenFrames();
    void heldPictureTakesNoFrames();
    void unplugAndReplug();
    void transferOnVanishedCameraStopsTransfers();
    void destructionClosesCamera();

private:
    // A source that starts with the camera unplugged and then runs on the test's clock.
    LiveSource* makeSource(QSize resolution = QSize(1280, 720), QSize recording = QSize(1280, 720));
    // Plugs the camera in and checks until it is open.
    void openCamera();
    void check() { LiveSourceTestHook::check(*source); }
    // Control transfers run on a worker, so a test has to wait here before it looks at
    // FakeCamera::transfers().
    void waitForControls() { LiveSourceTestHook::waitForControls(*source); }

    LastFrameSink sink;
    TestClock clock;
    // Declared after the sink and so destroyed before it, as the source holds a pointer to the
    // sink.
    std::unique_ptr<LiveSource> source;
};

void tst_LiveSource::initTestCase()
{
    qInstallMessageHandler(collect);
    // QSignalSpy keeps signal arguments by their metatype; onlyBrokenFrames() reads a Feed back
    // out of one.
    qRegisterMetaType<LiveSource::Feed>();
}

void tst_LiveSource::init()
{
    FakeCamera::reset();
    clearLog();
    // The rows of settleTime() give absolute times from 0.
    clock.set(0);
    // The sink's counters and last picture are cleared under its own mutex. Left as they were, a
    // wait such as frames() > 0 would be met by a picture from the test before.
    std::lock_guard<std::mutex> lock(sink.mutex);
    sink.count = 0;
    sink.redFrames = 0;
    sink.last = QImage();
    sink.held = false;
}

void tst_LiveSource::cleanup()
{
    // Does nothing when a test has already destroyed its source, so the counts below hold for that
    // case too.
    source.reset();
    QCOMPARE(FakeCamera::openHandles(), 0);
    QCOMPARE(FakeCamera::liveDevices(), 0);
}

LiveSource* tst_LiveSource::makeSource(QSize resolution, QSize recording)
{
    // The new source is built before the assignment destroys an old one, so a test that wants a
    // second source calls source.reset() first to keep the two from overlapping.
    source = std::make_unique<LiveSource>(&sink, resolution, recording);
    LiveSourceTestHook::takeOver(*source);
    return source.get();
}

void tst_LiveSource::openCamera()
{
    FakeCamera::plug();
    LiveSourceTestHook::settle(*source, clock);
    QVERIFY(source->running());
}

void tst_LiveSource::firstCheckRunsAtConstruction()
{
    FakeCamera::plug();
    // Built without makeSource(), so what is seen comes from the constructor alone. The camera is
    // found but not opened, because it has not been there long enough.
    LiveSource live(&sink, QSize(1280, 720), QSize(1280, 720));
    QCOMPARE(logged("DEVICE FOUND"), 1);
    QVERIFY(!live.running());
    QCOMPARE(FakeCamera::openCount(), 0);
}

void tst_LiveSource::settleTime_data()
{
    // Check times in milliseconds; a negative time is a check that misses the camera.
    QTest::addColumn<QList<int>>("checks");
    QTest::addColumn<int>("opensAt"); // index of the check that opens, -1 for none

    // Found at 0, the camera has been there for exactly 2000 ms at index 4, which is not enough;
    // the check at 2500 opens it.
    QTest::newRow("every 500 ms") << QList<int> { 0, 500, 1000, 1500, 2000, 2500 } << 5;
    QTest::newRow("2000 ms is not enough") << QList<int> { 0, 2000 } << -1;
    QTest::newRow("2001 ms is") << QList<int> { 0, 2001 } << 1;
    // The miss at 1500 throws away the first wait. Found again at 2000, the camera reaches 2000 ms
    // at index 8 and is opened by the check at 4500, index 9.
    QTest::newRow("a miss restarts the wait")
        << QList<int> { 0, 500, 1000, -1500, 2000, 2500, 3000, 3500, 4000, 4500 } << 9;
}

void tst_LiveSource::settleTime()
{
    QFETCH(QList<int>, checks);
    QFETCH(int, opensAt);
    makeSource();
    int found = 0;
    for (int i = 0; i < checks.size(); ++i) {
        // The sign just marks a miss: -1500 is a check at 1500 ms with the camera unplugged.
        clock.set(qAbs(checks[i]));
        if (checks[i] < 0)
            FakeCamera::unplug();
        else
            FakeCamera::plug();
        // The source logs its find at each check that sees the camera, so the last row expects
        // nine lines for its ten checks.
        found += FakeCamera::plugged();
        check();
        // Compared after each check and not just at the end, so opening too early fails as well.
        QCOMPARE(source->running(), opensAt >= 0 && i >= opensAt);
    }
    QCOMPARE(logged("DEVICE FOUND"), found);
    QCOMPARE(FakeCamera::openCount(), opensAt >= 0 ? 1 : 0);
}

void tst_LiveSource::openFailureIsRetried()
{
    makeSource();
    FakeCamera::setOpenFails(true);
    FakeCamera::plug();
    LiveSourceTestHook::settle(*source, clock);
    clock.advance(500);
    check();
    QVERIFY(!source->running());
    // One failure when the settle time is over and one 500 ms later: a failed open is tried again
    // at the next check, without a new settle time.
    QCOMPARE(logged("uvc_open() failed."), 2);
    QVERIFY(!FakeCamera::streaming());

    FakeCamera::setOpenFails(false);
    clock.advance(500);
    check();
    QVERIFY(source->running());
    QCOMPARE(FakeCamera::openCount(), 1);
    QTRY_VERIFY(sink.frames() > 0);
}

void tst_LiveSource::extensionUnitLookup_data()
{
    QTest::addColumn<QList<FakeCamera::Unit>>("units");
    QTest::addColumn<int>("unit"); // -1: nothing may be sent

    const QByteArray foreign(16, '\x11');
    // Writing to the copy detaches it, so FakeCamera::ispGuid stays as it was. It differs in the
    // last byte at most, so the lookup has to compare the GUID to its end.
    QByteArray almost = FakeCamera::ispGuid;
    almost[15] = 0x1C;
    QTest::newRow("after a foreign unit")
        << QList<FakeCamera::Unit> { { 3, foreign }, { 6, FakeCamera::ispGuid } } << 6;
    QTest::newRow("the first of two")
        << QList<FakeCamera::Unit> { { 9, FakeCamera::ispGuid }, { 6, FakeCamera::ispGuid } } << 9;
    QTest::newRow("none matches") << QList<FakeCamera::Unit> { { 3, foreign }, { 4, almost } } << -1;
    QTest::newRow("no units at all") << QList<FakeCamera::Unit> {} << -1;
}

void tst_LiveSource::extensionUnitLookup()
{
    QFETCH(QList<FakeCamera::Unit>, units);
    QFETCH(int, unit);
    FakeCamera::setUnits(units);
    makeSource();
    openCamera();

    source->autoFocus();
    source->brightness();
    LiveSourceTestHook::waitForControls(*source);
    if (unit < 0) {
        QVERIFY(FakeCamera::transfers().isEmpty());
        // With no matching unit nothing could be read, and the reading stays 0.
        QCOMPARE(source->brightness(), 0);
        return;
    }
    // Drops what the calls above sent, so that the count below belongs to one autoFocus().
    FakeCamera::clearTransfers();
    source->autoFocus();
    waitForControls();
    const QList<FakeCamera::Transfer> sent = FakeCamera::transfers();
    QCOMPARE(sent.size(), 4);
    for (const FakeCamera::Transfer& t : sent) {
        QCOMPARE(int(t.unit), unit);
        // A transfer's result is the number of bytes moved, and each payload here is 8 bytes long.
        QCOMPARE(t.result, 8);
    }
}

void tst_LiveSource::transportTransfers()
{
    makeSource();
    source->zoomReset();
    QVERIFY(FakeCamera::transfers().isEmpty()); // no camera open yet

    openCamera();
    source->zoomReset();
    waitForControls();
    QList<FakeCamera::Transfer> sent = FakeCamera::transfers();
    // Four and not eight: the reset asked for before the camera was open was dropped, not kept for
    // later.
    QCOMPARE(sent.size(), 4);
    // Each pair is a selector and its payload. A write to 19 names the property and the write to
    // 20 that follows gives its value, so the last two set 0x7000001C to 1000. The order matters
    // for that reason.
    const QList<QPair<int, quint64>> expected { { 19, 0x7000001A }, { 20, 0 }, { 19, 0x7000001C },
        { 20, 1000 } };
    for (int i = 0; i < 4; ++i) {
        QVERIFY(sent[i].set);
        QCOMPARE(int(sent[i].unit), 6);
        QCOMPARE(int(sent[i].selector), expected[i].first);
        QCOMPARE(sent[i].data, le64(expected[i].second));
    }
    QCOMPARE(FakeCamera::property(0x7000001C), quint64(1000));

    // Readings come from the control worker: one asks, a later one returns what it read.
    FakeCamera::clearTransfers();
    // The reading is the low 32 bits: 0x500000007 comes back as 7, without the 5 above them.
    FakeCamera::setProperty(0x7000001D, 0x500000007);
    source->brightness();
    waitForControls();
    QCOMPARE(source->brightness(), 7);
    // The second brightness() call asks for a new reading, which may already have added transfers,
    // so just the first two are looked at.
    sent = FakeCamera::transfers().mid(0, 2);
    QCOMPARE(sent.size(), 2);
    QVERIFY(sent[0].set);
    QCOMPARE(sent[0].data, le64(0x7000001D));
    // Reading also takes two steps: 19 is written with the property, then 20 is read for its
    // value.
    QVERIFY(!sent[1].set);
    QCOMPARE(sent[1].request, int(UVC_GET_CUR));
    QCOMPARE(int(sent[1].selector), 20);
    QCOMPARE(sent[1].data, le64(0x500000007));

    FakeCamera::setProperty(0x7000001C, 2000);
    FakeCamera::setProperty(0x7000001E, 1500);
    source->digitalZoomPercent();
    waitForControls();
    // The two properties count in thousandths and multiply: 2.0 times 1.5 gives 3.0.
    QCOMPARE(source->digitalZoomPercent(), 3.0);
}

void tst_LiveSource::framesReachSinkAtStreamSize_data()
{
    QTest::addColumn<QSize>("size");
    QTest::newRow("1024x768") << QSize(1024, 768);
    QTest::newRow("1280x720") << QSize(1280, 720);
    QTest::newRow("1920x1080") << QSize(1920, 1080);
}

void tst_LiveSource::framesReachSinkAtStreamSize()
{
    QFETCH(QSize, size);
    FakeCamera::setColor(QColor(0, 0, 255));
    makeSource(size);
    openCamera();
    // Comparing the whole list also shows that opening the camera negotiates just once.
    QCOMPARE(FakeCamera::negotiations(), QList<QSize> { size });
    QTRY_VERIFY(sink.frames() >= 3);
    const QImage frame = sink.lastFrame();
    QCOMPARE(frame.size(), size);
    // JPEG does not keep colours exactly, so the middle has to be nearly pure blue, not equal to
    // it.
    const QColor middle = frame.pixelColor(size.width() / 2, size.height() / 2);
    QVERIFY2(middle.blue() > 230 && middle.red() < 25, qPrintable(middle.name()));
    QVERIFY(frame.pixelColor(2, 2).red() > 230); // the mark: top left, so the picture is upright
}

void tst_LiveSource::resolutionChanges()
{
    makeSource();
    openCamera();
    QTRY_VERIFY(sink.frames() > 0);

    // This is the size already in use, so the stream is left running and nothing is negotiated.
    source->setResolution(QSize(1280, 720));
    QCOMPARE(FakeCamera::streamStarts(), 1);
    QCOMPARE(FakeCamera::negotiations().size(), 1);

    source->setResolution(QSize(1024, 768));
    QCOMPARE(FakeCamera::streamStarts(), 2);
    QCOMPARE(FakeCamera::negotiations().last(), QSize(1024, 768));
    QTRY_COMPARE(sink.lastFrame().size(), QSize(1024, 768));

    // Stored while waiting, used when the camera opens.
    source.reset();
    makeSource();
    source->setResolution(QSize(1920, 1080));
    // The fake camera's counts go on across the two sources: one negotiation from opening, one
    // from the change to 1024x768 and none from this call.
    QCOMPARE(FakeCamera::negotiations().size(), 2);
    openCamera();
    QCOMPARE(FakeCamera::negotiations().last(), QSize(1920, 1080));
}

void tst_LiveSource::unsupportedResolution()
{
    FakeCamera::setColor(QColor(0, 0, 255));
    makeSource();
    openCamera();
    QTRY_VERIFY(sink.frames() > 0);

    source->setResolution(QSize(800, 600));
    QCOMPARE(logged("uvc_get_stream_ctrl_format_size() failed.\n"), 1);
    // running() speaks of the open camera, not of its stream: after a refused size the camera
    // stays open without streaming, and the next size it supports starts the stream again.
    QVERIFY(source->running());
    QVERIFY(!FakeCamera::streaming());
    QCOMPARE(sink.lastFrame().size(), QSize(1280, 720)); // the canvas keeps its last picture

    source->setResolution(QSize(1024, 768));
    QTRY_COMPARE(sink.lastFrame().size(), QSize(1024, 768));
}

void tst_LiveSource::badFramesAreDropped_data()
{
    QTest::addColumn<QByteArray>("frame");
    QTest::addColumn<QString>("line"); // our debug line, or empty for the decoder's reason

    // The test's good frames are blue, so a bad red frame that got through would show up in
    // sink.reds().
    const QByteArray red = FakeCamera::pattern(QSize(1280, 720), QColor(255, 0, 0));
    // A fixed formula gives the same bytes on each run; at index 1, 7919 >> 3 is 989, which is
    // stored as 0xDD.
    QByteArray garbage(20000, '\0');
    for (int i = 0; i < garbage.size(); ++i)
        garbage[i] = char((i * 7919) >> 3);
    QTest::newRow("garbage") << garbage << QString();
    // The JPEG start and end markers around the garbage get it past the check for a cut-off frame,
    // so that it fails at the header instead.
    QTest::newRow("garbage between the markers")
        << QByteArray("\xff\xd8") + garbage + QByteArray("\xff\xd9") << "ERROR: corrupt MJPEG frame header";
    QTest::newRow("truncated") << red.left(red.size() / 2)
                               << "ERROR: truncated MJPEG frame (no end-of-image marker)";
    QTest::newRow("empty") << QByteArray("") << QString();
    QTest::newRow("larger than the stream") << FakeCamera::pattern(QSize(1920, 1080), QColor(255, 0, 0))
                                            << "ERROR: MJPEG frame size differs from the stream's";
    QTest::newRow("smaller than the stream") << FakeCamera::pattern(QSize(640, 480), QColor(255, 0, 0))
                                             << "ERROR: MJPEG frame size differs from the stream's";
}

void tst_LiveSource::badFramesAreDropped()
{
    QFETCH(QByteArray, frame);
    QFETCH(QString, line);
    FakeCamera::setColor(QColor(0, 0, 255));
    makeSource();
    openCamera();
    QTRY_VERIFY(sink.frames() > 0);

    FakeCamera::queueFrames({ frame, frame, frame });
    const int before = FakeCamera::framesDelivered();
    // Six more deliveries are enough to take in the three bad frames and at least three good ones
    // after them.
    QTRY_VERIFY(FakeCamera::framesDelivered() >= before + 6); // the stream goes on past them
    QTRY_VERIFY(sink.frames() >= 6);
    QCOMPARE(sink.reds(), 0);
    // Three bad frames within a second make one line.
    if (line.isEmpty())
        QCOMPARE(loggedStarting("ERROR: "), 1);
    else
        QCOMPARE(logged(line), 1);
    QVERIFY(FakeCamera::streaming());
    QCOMPARE(source->feed(), LiveSource::Feed::Live);
}

// Only broken frames: the source says so after two seconds without a picture, and logs a line a
// second with the count of those it did not log; a good frame brings the picture back at once.
void tst_LiveSource::onlyBrokenFrames()
{
    FakeCamera::setColor(QColor(0, 0, 255));
    makeSource();
    QCOMPARE(source->feed(), LiveSource::Feed::Waiting);
    QSignalSpy feeds(source.get(), &LiveSource::feedChanged);
    openCamera();
    QTRY_COMPARE(source->feed(), LiveSource::Feed::Live);

    const QByteArray red = FakeCamera::pattern(QSize(1280, 720), QColor(255, 0, 0));
    // The first half of a JPEG lacks the end-of-image marker, so these frames count as truncated.
    FakeCamera::setFrames({ red.left(red.size() / 2) });
    // A good frame may still be in the callback: three deliveries on, only broken ones follow.
    const int before = FakeCamera::framesDelivered();
    QTRY_VERIFY(FakeCamera::framesDelivered() >= before + 3);
    check(); // takes the good frames up to now
    const int afterGood = FakeCamera::framesDelivered();
    QTRY_VERIFY(FakeCamera::framesDelivered() >= afterGood + 3);
    // One millisecond short of the limit the feed is still live; the single step that follows
    // reaches it exactly.
    clock.advance(LiveSource::unshowableMs - 1);
    check();
    QCOMPARE(source->feed(), LiveSource::Feed::Live);
    clock.advance(1);
    check();
    QCOMPARE(source->feed(), LiveSource::Feed::Unshowable);
    // Broken frames still come from a camera that is there, so it is not closed as lost.
    QVERIFY(source->running());

    const int delivered = FakeCamera::framesDelivered();
    QTRY_VERIFY_WITH_TIMEOUT(FakeCamera::framesDelivered() >= delivered + 75, 5000); // 2.5 s at 30 a second
    const QString truncated = QStringLiteral("ERROR: truncated MJPEG frame (no end-of-image marker)");
    // About 75 broken frames at a line a second make a few lines, not one per frame.
    QVERIFY(loggedStarting(truncated) >= 2);
    QVERIFY(loggedStarting(truncated) <= 4);
    QVERIFY(loggedStarting(truncated + " (") >= 1); // with the count of the frames not logged

    FakeCamera::setFrames({});
    QTRY_COMPARE(source->feed(), LiveSource::Feed::Live);
    // The spy started while the feed was waiting, so it saw Live, Unshowable and Live again; index
    // 1 is the middle one.
    QCOMPARE(feeds.size(), 3);
    QCOMPARE(feeds[1][0].value<LiveSource::Feed>(), LiveSource::Feed::Unshowable);
}

// A sink that wants no frame (a frozen canvas) gets none, and the camera's frames are not even
// decoded for it; the feed is judged as before, and frames flow again as soon as it wants them.
void tst_LiveSource::heldPictureTakesNoFrames()
{
    FakeCamera::setColor(QColor(0, 0, 255));
    makeSource();
    openCamera();
    QTRY_VERIFY(sink.frames() >= 3);
    sink.held = true;
    // A frame already past the question may still arrive.
    const int delivered = FakeCamera::framesDelivered();
    QTRY_VERIFY(FakeCamera::framesDelivered() >= delivered + 2);
    const int frames = sink.frames();
    // The colour changes while the picture is held, so red in the sink later on proves that it
    // gets new frames and not one kept from before.
    FakeCamera::setColor(QColor(255, 0, 0));
    QTRY_VERIFY(FakeCamera::framesDelivered() >= delivered + 12);
    QCOMPARE(sink.frames(), frames);
    // A whole limit passes without a picture in the sink, yet the feed stays live: it is judged by
    // what the camera delivers, not by what is shown.
    clock.advance(LiveSource::unshowableMs);
    check();
    QCOMPARE(source->feed(), LiveSource::Feed::Live);

    sink.held = false;
    QTRY_VERIFY(sink.frames() > frames);
    QTRY_VERIFY(sink.reds() > 0);
}

void tst_LiveSource::unplugAndReplug()
{
    FakeCamera::setColor(QColor(0, 0, 255));
    makeSource();
    openCamera();
    QTRY_VERIFY(sink.frames() > 0);

    FakeCamera::unplug();
    const int shown = sink.frames();
    check(); // frames seen since the last check
    QVERIFY(source->running());
    check();
    QVERIFY(!source->running());
    QCOMPARE(source->feed(), LiveSource::Feed::Lost);
    QCOMPARE(logged("DEVICE LOST"), 1);
    source->zoomReset();
    QVERIFY(FakeCamera::transfers().isEmpty());
    // The camera may be closed some time after it is declared lost, so each poll runs another
    // check and then looks at the handles.
    QTRY_VERIFY((check(), FakeCamera::openHandles() == 0));
    QCOMPARE(sink.frames(), shown);
    QCOMPARE(sink.lastFrame().size(), QSize(1280, 720)); // nothing replaces the last picture

    source->setResolution(QSize(1024, 768));
    FakeCamera::plug();
    // Coming back counts as a new find: this check starts the settle time over, and the camera
    // opens once settleMs has passed.
    check();
    QVERIFY(!source->running());
    clock.advance(LiveSource::settleMs);
    check();
    QVERIFY(source->running());
    QCOMPARE(FakeCamera::openCount(), 2);
    QCOMPARE(FakeCamera::negotiations().last(), QSize(1024, 768));
    QTRY_COMPARE(sink.lastFrame().size(), QSize(1024, 768));
    QTRY_COMPARE(source->feed(), LiveSource::Feed::Live);
    source->autoFocus();
    waitForControls();
    // These are the four of autoFocus(); the reset sent while the camera was lost has not been
    // caught up.
    QCOMPARE(FakeCamera::transfers().size(), 4);
}

void tst_LiveSource::transferOnVanishedCameraStopsTransfers()
{
    makeSource();
    openCamera();
    FakeCamera::unplug();
    source->zoomReset(); // the first transfer finds the camera gone, the rest are not sent
    waitForControls();
    const QList<FakeCamera::Transfer> sent = FakeCamera::transfers();
    QCOMPARE(sent.size(), 1);
    QCOMPARE(sent[0].result, int(UVC_ERROR_NO_DEVICE));

    source->stopRecord(); // does not reach libuvc's stream calls on the GUI thread
    // No check has run since the camera was unplugged, so it is not a check that ended running()
    // here.
    QVERIFY(!source->running());
    QTRY_VERIFY((check(), FakeCamera::openHandles() == 0));
}

void tst_LiveSource::destructionClosesCamera()
{
    makeSource();
    openCamera();
    QTRY_VERIFY(sink.frames() > 0);
    source.reset();
    // Looked at straight after the destructor, which therefore has to stop the stream before it
    // returns.
    QVERIFY(!FakeCamera::streaming());
    // cleanup() checks that the handle and every device reference are released.
}

QTEST_GUILESS_MAIN(tst_LiveSource)
#include "tst_livesource.moc"
