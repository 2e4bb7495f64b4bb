/*
 * Drives a whole MainWindow on a fake camera by clicking its buttons, and checks that buttons,
 * timer and error messages agree with what became of the recording or snapshot series. init()
 * builds a new window for each test, puts its LiveSource under the test hook and collects error
 * messages in a list, where they can be counted. Each test hands its folder to Config before the
 * click that uses it, breaks the folder midway, and then looks at both the window and the files
 * left behind.
 */
#include "FakeCamera.h"
#include "FaultHelpers.h"
#include "tests/support/LiveSourceTestHook.h"

#include "app/Config.h"
#include "canvas/ImageCanvas.h"
#include "canvas/OSDProcessor.h"
#include "media/MovieRewriter.h"
#include "ui/MainWindow.h"
#include "widgets/ImageButton.h"

#include <QDateTime>
#include <QDir>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

// The window's recording state follows a recording that a broken folder ends or outlives.
class tst_WindowFaults : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { av_log_set_level(AV_LOG_FATAL); }
    void init();
    void cleanup();

    void recordFolderFillsUp();
    void recordFolderMovedAway();
    void snapshotFolderLostDuringASeries_data();
    void snapshotFolderLostDuringASeries();

private:
    // Finds a button by its object name. An unknown name gives null, and callers use the result
    // directly, so names must match the window's exactly.
    ImageButton* button(const char* name) const
    {
        return window->findChild<ImageButton*>(QLatin1String(name));
    }
    bool recordingShown() const;
    void openCamera();
    void check() { LiveSourceTestHook::check(*window->liveSource()); }

    // The window is declared last and so destroyed first: its showError callback writes to errors,
    // which must outlive it. Likewise the disk is unmounted before home is removed.
    std::unique_ptr<QTemporaryDir> home;
    SmallFileSystem disk;
    QStringList errors;
    TestClock clock;
    std::unique_ptr<MainWindow> window;
};

void tst_WindowFaults::init()
{
    home = std::make_unique<QTemporaryDir>();
    QVERIFY(home->isValid());
    FakeCamera::reset();
    errors.clear();
    window = std::make_unique<MainWindow>();
    LiveSourceTestHook::takeOver(*window->liveSource());
    // Replaces the window's way of showing errors, so that a test can go on without anyone closing
    // a message.
    window->dialogs.showError = [this](const QString& text) { errors << text; };
    window->show();
}

void tst_WindowFaults::cleanup()
{
    window.reset();
    // Checked last, so that a failure cannot skip the unmount or the removal of home.
    const bool idle = MovieRewriter::instance().waitForIdle();
    disk.unmount();
    home.reset();
    QVERIFY(idle);
}

// True when one of the three signs is on, so its negation is the strict check: both buttons
// unchecked and the timer invalid.
bool tst_WindowFaults::recordingShown() const
{
    return button("ICON_RECORDING")->isChecked() || button("ICON_LIVE_RECORDING")->isChecked()
        || window->osdFor(window->currentCanvas())->recordTimer->isValid();
}

void tst_WindowFaults::openCamera()
{
    FakeCamera::plug();
    LiveSourceTestHook::settle(*window->liveSource(), clock);
    // The source may run before its first picture reaches the canvas, and the tests need both.
    QTRY_VERIFY(window->liveSource()->running() && !window->currentCanvas()->currentImage().isNull());
}

void tst_WindowFaults::recordFolderFillsUp()
{
    const QString records = home->filePath(QStringLiteral("small"));
    if (const QString why = disk.mount(records, 160 * 1024); !why.isEmpty())
        QSKIP(qPrintable(why));
    Config::setRecordPath(records);
    // Small pictures, so that the room holds a fragment or two of the movie.
    const QSize size(320, 240);
    // The camera must offer the live size as well as the small one, since the source changes
    // between them when a recording starts.
    FakeCamera::setSizes({ window->liveSource()->resolution(), size });
    window->liveSource()->setRecordingResolution(size);
    openCamera();
    FakeCamera::setFrames({ FakeCamera::jpeg(noise(size, 1)), FakeCamera::jpeg(noise(size, 2)) });
    button("ICON_RECORDING")->click();
    QVERIFY(window->liveSource()->isRecording());
    QVERIFY(recordingShown());
    // Taken now, because the second recording below brings a path of its own to compare with this
    // one.
    const QString path = window->liveSource()->recordPath();

    // Waits for the message alone: by the time it is shown, source and window must already have
    // left the recording state, so the next checks do not retry.
    QTRY_VERIFY_WITH_TIMEOUT(!errors.isEmpty(), 20000);
    FakeCamera::setFrames({});
    QVERIFY(!window->liveSource()->isRecording());
    QVERIFY(!recordingShown());
    QVERIFY(MovieRewriter::instance().waitForIdle());
    QTest::qWait(100); // room for a second message, which must not come
    QCOMPARE(errors.size(), 1);
    // Both halves matter: the window's own words and the system's reason passed on from the
    // source.
    QVERIFY2(errors[0].startsWith(QLatin1String("The recording could not be saved: "))
            && errors[0].contains(QLatin1String("No space left on device")),
        qPrintable(errors[0]));
    QVERIFY(lastFrameUs(path) >= 0);

    // The next press starts a new recording rather than stopping the one that is gone.
    button("ICON_RECORDING")->click();
    // A different path proves that the click started a recording; a click taken as a stop would
    // have left the old one.
    QVERIFY(window->liveSource()->recordPath() != path);
    QTRY_COMPARE_WITH_TIMEOUT(errors.size(), 2, 20000); // the full disk again, said once more
    QVERIFY(!window->liveSource()->isRecording());
    QVERIFY(!recordingShown());
}

void tst_WindowFaults::recordFolderMovedAway()
{
    const QString records = home->filePath(QStringLiteral("videos"));
    QVERIFY(QDir().mkpath(records));
    Config::setRecordPath(records);
    openCamera();
    button("ICON_RECORDING")->click();
    QVERIFY(window->liveSource()->isRecording());
    // The window chose this name, so it is kept to find the movie in the moved folder.
    const QString name = QFileInfo(window->liveSource()->recordPath()).fileName();
    QTest::qWait(1200);
    const QString away = home->filePath(QStringLiteral("away"));
    QVERIFY(QDir().rename(records, away));
    QTest::qWait(300);
    // Moving the folder does not end the recording, so the next click is still a stop.
    QVERIFY(recordingShown());

    button("ICON_RECORDING")->click();
    QVERIFY(!window->liveSource()->isRecording());
    QVERIFY(!recordingShown());
    QVERIFY(MovieRewriter::instance().waitForIdle());
    QVERIFY(errors.isEmpty());
    const qint64 lastUs = lastFrameUs(QDir(away).filePath(name));
    // About 1.5 s were recorded, 1.2 s before the move and 0.3 s after it, which leaves half a
    // second for a slow start.
    QVERIFY2(lastUs > 1000000, qPrintable(QString::number(lastUs)));

    // With its folder gone, the next recording makes it again.
    button("ICON_RECORDING")->click();
    QVERIFY(errors.isEmpty());
    QVERIFY(recordingShown());
    QVERIFY(QFileInfo(records).isDir());
    // Stops this recording, so that cleanup() does not destroy the window in the middle of it.
    button("ICON_RECORDING")->click();
}

void tst_WindowFaults::snapshotFolderLostDuringASeries_data()
{
    QTest::addColumn<bool>("readOnly"); // made read-only rather than moved away
    QTest::newRow("moved away") << false;
    QTest::newRow("made read-only") << true;
}

// The series waits, silently and still running, while its folder is gone or cannot take files, and
// goes on when it is back.
void tst_WindowFaults::snapshotFolderLostDuringASeries()
{
    QFETCH(bool, readOnly);
    const QString images = home->filePath(QStringLiteral("images"));
    QVERIFY(QDir().mkpath(images));
    Config::setSnapshotPath(images);
    // Mode and interval are set before the click that starts the series. The interval of 1 matches
    // the 1000 ms by which each at() call advances the clock.
    Config::setSnapshotMode(ImageCanvas::SNAPSHOT_CONTINUOUS);
    Config::setSnapshotInterval(1);
    openCamera();
    // The name's second before the series' time, so that no frame between the two gets the old name.
    const auto at = [this](int second) {
        // The wall time gives the file its name and the advance makes a picture due: at(1) leads
        // to 2026-12-18_09-00-01.jpg.
        clock.setWallTime(QDateTime(QDate(2026, 12, 18), QTime(9, 0, second)));
        clock.advance(1000);
    };
    const auto pictures = [](const QString& folder) {
        return QDir(folder).entryList({ QStringLiteral("*.jpg") }, QDir::Files, QDir::Name);
    };
    button("ICON_CAPTURE")->click();
    QVERIFY(button("ICON_CAPTURE")->isChecked());
    at(1);
    QTRY_COMPARE(pictures(images), QStringList { QStringLiteral("2026-12-18_09-00-01.jpg") });

    const QString away = home->filePath(QStringLiteral("away"));
    // Gives the folder its write access back when the test ends, even on an early failure.
    ReadOnlyFolder locked;
    if (readOnly) {
        if (const QString why = locked.apply(images); !why.isEmpty())
            QFAIL(qPrintable(why));
    } else {
        QVERIFY(QDir().rename(images, away));
    }
    at(2);
    // A missing file cannot be waited for, so five more frames are let through first: each is a
    // chance for the series to save a picture for second 2.
    const int shown = FakeCamera::framesDelivered();
    QTRY_VERIFY(FakeCamera::framesDelivered() >= shown + 5);
    QCOMPARE(pictures(readOnly ? images : away), QStringList { QStringLiteral("2026-12-18_09-00-01.jpg") });
    // Hidden files count too, so a partly written picture would be noticed.
    QCOMPARE(QDir(readOnly ? images : away).entryList(QDir::Files | QDir::Hidden).size(), 1);
    QVERIFY(button("ICON_CAPTURE")->isChecked());
    QVERIFY(errors.isEmpty());

    // The moved folder is not brought back; a new, empty one takes its place.
    if (readOnly)
        locked.restore();
    else
        QVERIFY(QDir().mkpath(images));
    at(3);
    // Second 2 is absent in both cases, as a missed picture is not made up for later. The picture
    // of second 1 remains only in the read-only case; otherwise it went away with its folder.
    const QStringList expected = readOnly
        ? QStringList { QStringLiteral("2026-12-18_09-00-01.jpg"), QStringLiteral("2026-12-18_09-00-03.jpg") }
        : QStringList { QStringLiteral("2026-12-18_09-00-03.jpg") };
    QTRY_COMPARE(pictures(images), expected);
    button("ICON_CAPTURE")->click();
    QVERIFY(!button("ICON_CAPTURE")->isChecked());
    QVERIFY(errors.isEmpty());
    // The clock is a member that the next row uses again, so the date set here is cleared.
    clock.setWallTime(QDateTime());
}

// Real widgets are shown, which takes a full QApplication.
QTEST_MAIN(tst_WindowFaults)
#include "tst_windowfaults.moc"
