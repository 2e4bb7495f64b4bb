/*
 * Feeds an ImageCanvas made-up frames under a settable clock and checks which JPEG files its
 * snapshots leave in a temporary folder. A call to snapshot() only arms the canvas; the file is
 * written when a later full-size frame arrives. The clock carries two separate times: the elapsed
 * one decides when a picture of a series is due, and the wall time gives the file its name.
 * Settings shared with the canvas are written under its mutex. init() builds a fresh folder,
 * canvas and display for each test, and cleanup() takes them down even after a failed one.
 */
#include "canvas/ImageCanvas.h"
#include "canvas/OSDProcessor.h"
#include "tests/support/TestClock.h"

#include <QDir>
#include <QFile>
#include <QMutexLocker>
#include <QPainter>
#include <QTemporaryDir>
#include <QtTest>

#include <atomic>
#include <limits>
#include <memory>
#include <thread>
#include <vector>

namespace {

// Large flat areas, so that JPEG loss stays small and comparable.
QImage blockFrame()
{
    QImage frame(1280, 720, QImage::Format_RGB888);
    frame.fill(QColor(40, 120, 200));
    QPainter painter(&frame);
    painter.fillRect(0, 0, 640, 360, QColor(230, 200, 40));
    painter.fillRect(640, 360, 640, 360, QColor(20, 160, 60));
    return frame;
}

// Averages the absolute difference over all pixels and the three colour channels, so the result
// runs from 0 for equal pictures to 255. Pictures of different size count as 255. Two null
// pictures give 0 / 0, a NaN that passes neither a "less than" nor a "greater than" check.
double meanDifference(const QImage& a, const QImage& b)
{
    if (a.size() != b.size())
        return 255;
    qint64 sum = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x) {
            const QRgb p = a.pixel(x, y);
            const QRgb q = b.pixel(x, y);
            sum += qAbs(qRed(p) - qRed(q)) + qAbs(qGreen(p) - qGreen(q)) + qAbs(qBlue(p) - qBlue(q));
        }
    return double(sum) / (a.width() * a.height() * 3.0);
}

} // namespace

class SnapshotTest : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void singleSavesTheProcessedFrame();
    void neverReplacesAFile();
    void seriesTiming_data();
    void seriesTiming();
    void missingFolderStartsNothing_data();
    void missingFolderStartsNothing();
    void folderGoneDuringASeries();
    void folderNotWritable();
    void seriesOnTheProducersThread();
    void waitsForAFrameAtFullSize();

private:
    void frameAt(qint64 elapsed);
    QStringList files() const;

    std::unique_ptr<QTemporaryDir> temp;
    // A subfolder of temp, so a test can rename it or take away its write permission while temp
    // itself stays usable.
    QString folder;
    std::unique_ptr<ImageCanvas> canvas;
    std::unique_ptr<OSDProcessor> display;
    QImage frame;
    TestClock clock;
};

void SnapshotTest::init()
{
    temp = std::make_unique<QTemporaryDir>();
    QVERIFY(temp->isValid());
    folder = temp->filePath(QStringLiteral("images"));
    QVERIFY(QDir().mkpath(folder));
    canvas = std::make_unique<ImageCanvas>();
    display = std::make_unique<OSDProcessor>(nullptr, canvas.get());
    canvas->osd = display.get();
    frame = blockFrame();
    canvas->imageCaptured(frame);
    clock.set(0);
    clock.setWallTime(QDateTime(QDate(2026, 12, 17), QTime(13, 5, 9)));
    QMutexLocker locker(&canvas->mutex);
    canvas->snapshotPath = folder;
}

void SnapshotTest::cleanup()
{
    // The canvas refers to the display through its osd member, so the display has to outlive it.
    canvas.reset();
    display.reset();
    // folderNotWritable() takes the write permission away, and nothing can be deleted from a
    // folder without it. Restoring it lets temp remove the whole tree.
    QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    temp.reset();
}

// Moves the elapsed time first, because the canvas decides while taking the frame whether a
// picture is due. The wall time stays put, so a test that expects another file name moves it
// itself.
void SnapshotTest::frameAt(qint64 elapsed)
{
    clock.set(elapsed);
    canvas->imageCaptured(frame);
}

QStringList SnapshotTest::files() const
{
    return QDir(folder).entryList(QDir::Files, QDir::Name);
}

void SnapshotTest::singleSavesTheProcessedFrame()
{
    {
        QMutexLocker locker(&canvas->mutex);
        QPainter painter(&canvas->paintLayer);
        painter.fillRect(100, 100, 300, 200, Qt::red);
        canvas->hasPainting = true;
        canvas->effectMode = ImageCanvas::EFFECT_NEGATIVE;
        canvas->maskMode = ImageCanvas::MASK_CIRCLE;
    }
    canvas->zoomIn();
    canvas->zoomIn();
    canvas->snapshot();
    QVERIFY(canvas->snapshotActive);
    frameAt(0);
    QVERIFY(!canvas->snapshotActive);
    QVERIFY(display->snapshotFlashTimer->isValid());
    // The request is used up by now: this frame must not add a second file.
    frameAt(100);
    QCOMPARE(files(), QStringList { QStringLiteral("2026-12-17_13-05-09.jpg") });

    const QImage saved(QDir(folder).filePath(files().first()));
    QCOMPARE(saved.size(), QSize(1280, 720));
    const QImage shown = canvas->currentImage();
    // The saved file has to match what the canvas shows, within JPEG loss, and be far from the raw
    // frame. The second check fails if the painting, negative and mask were left out.
    QVERIFY(meanDifference(saved, shown) < 3.0);
    QVERIFY(meanDifference(saved, frame) > 30.0);
}

void SnapshotTest::neverReplacesAFile()
{
    const QString stamp = QStringLiteral("2026-12-17_13-05-09");
    // Occupies the plain name and number 3, leaving a gap at 2. The marker text shows later
    // whether either file was touched.
    for (const QString& name : { stamp + QStringLiteral(".jpg"), stamp + QStringLiteral("_3.jpg") }) {
        QFile foreign(QDir(folder).filePath(name));
        QVERIFY(foreign.open(QIODevice::WriteOnly));
        foreign.write("keep");
    }
    // The wall time does not move, so all three snapshots want the same name and take the free
    // numbers in turn: 2, then 4 past the occupied 3, then 5.
    for (int i = 0; i < 3; ++i) {
        canvas->snapshot();
        frameAt(0);
    }
    QCOMPARE(files(),
        QStringList({ stamp + QStringLiteral(".jpg"), stamp + QStringLiteral("_2.jpg"),
            stamp + QStringLiteral("_3.jpg"), stamp + QStringLiteral("_4.jpg"),
            stamp + QStringLiteral("_5.jpg") }));
    for (const QString& name : { stamp + QStringLiteral(".jpg"), stamp + QStringLiteral("_3.jpg") }) {
        QFile foreign(QDir(folder).filePath(name));
        QVERIFY(foreign.open(QIODevice::ReadOnly));
        QCOMPARE(foreign.readAll(), QByteArray("keep"));
    }
    QCOMPARE(QImage(QDir(folder).filePath(stamp + QStringLiteral("_5.jpg"))).size(), QSize(1280, 720));
}

// Frame times are elapsed milliseconds counted from the start of the series, while interval and
// duration are in seconds. filesAfter holds the running number of files after the frame at the
// same index, so both lists need equal length.
void SnapshotTest::seriesTiming_data()
{
    QTest::addColumn<quint64>("interval");
    QTest::addColumn<quint64>("duration");
    QTest::addColumn<QList<qint64>>("frames");
    QTest::addColumn<QList<int>>("filesAfter");
    QTest::addColumn<bool>("activeAtEnd");

    const quint64 endless = std::numeric_limits<quint64>::max();
    // Nothing is taken at 0 or 4999; the frame at 5000 is the first one due. The one at 15200
    // comes late and still counts once, for three files in all.
    QTest::newRow("every 5 s, first after one interval")
        << quint64(5) << endless << QList<qint64> { 0, 4999, 5000, 5040, 9990, 10000, 15200, 19999 }
        << QList<int> { 0, 0, 1, 1, 1, 2, 3, 3 } << true;
    QTest::newRow("interval 0 takes one a second")
        << quint64(0) << endless << QList<qint64> { 0, 40, 999, 1000, 1040, 1999, 2000, 2040 }
        << QList<int> { 0, 0, 0, 1, 1, 1, 2, 2 } << true;
    // Pictures fall due at 2000 and 4000. The frame at 5000 reaches the duration, so the one at
    // 6000, otherwise due, adds nothing.
    QTest::newRow("ends at its duration")
        << quint64(2) << quint64(5) << QList<qint64> { 2000, 4000, 5000, 6000, 8000 }
        << QList<int> { 1, 2, 2, 2, 2 } << false;
    // At 6000 the third second of the second interval and the end of the series coincide: the
    // picture is still taken, then the series stops.
    QTest::newRow("duration reached on a due frame")
        << quint64(3) << quint64(6) << QList<qint64> { 3000, 6000, 9000 } << QList<int> { 1, 2, 2 } << false;
}

void SnapshotTest::seriesTiming()
{
    QFETCH(quint64, interval);
    QFETCH(quint64, duration);
    QFETCH(QList<qint64>, frames);
    QFETCH(QList<int>, filesAfter);
    QFETCH(bool, activeAtEnd);

    {
        QMutexLocker locker(&canvas->mutex);
        canvas->snapshotMode = ImageCanvas::SNAPSHOT_CONTINUOUS;
        canvas->snapshotInterval = interval;
        canvas->snapshotDuration = duration;
    }
    canvas->snapshot();
    for (int i = 0; i < frames.size(); ++i) {
        clock.setWallTime(QDateTime(QDate(2026, 12, 17), QTime(13, 5, 9)).addMSecs(frames.at(i)));
        frameAt(frames.at(i));
        // Counted straight after the frame is delivered, so the file must be on disk by the time
        // imageCaptured() returns.
        QCOMPARE(files().size(), filesAfter.at(i));
    }
    QCOMPARE(canvas->snapshotActive, activeAtEnd);

    canvas->stopSnapshot();
    // An hour later a picture would be long overdue in the endless rows, so an unchanged count
    // proves that stopSnapshot() ended the series.
    frameAt(frames.last() + 3600 * 1000);
    QCOMPARE(files().size(), filesAfter.last());
}

void SnapshotTest::missingFolderStartsNothing_data()
{
    QTest::addColumn<QString>("path");
    QTest::newRow("deleted folder") << QStringLiteral("gone");
    QTest::newRow("a file") << QStringLiteral("file.jpg");
    QTest::newRow("no folder chosen") << QString();
}

void SnapshotTest::missingFolderStartsNothing()
{
    QFETCH(QString, path);
    QFile file(temp->filePath(QStringLiteral("file.jpg")));
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.close();
    {
        QMutexLocker locker(&canvas->mutex);
        // An empty path is passed on as it is: joined to temp it would name an existing folder,
        // and the row would test nothing.
        canvas->snapshotPath = path.isEmpty() ? path : temp->filePath(path);
    }
    canvas->snapshot();
    QVERIFY(!canvas->snapshotActive);
}

void SnapshotTest::folderGoneDuringASeries()
{
    {
        QMutexLocker locker(&canvas->mutex);
        canvas->snapshotMode = ImageCanvas::SNAPSHOT_CONTINUOUS;
        canvas->snapshotInterval = 1;
    }
    canvas->snapshot();
    frameAt(1000);
    QCOMPARE(files().size(), 1);

    const QString away = temp->filePath(QStringLiteral("away"));
    QVERIFY(QDir().rename(folder, away));
    clock.setWallTime(clock.wallTime().addSecs(1));
    frameAt(2000);
    frameAt(3000);
    // A failed save does not end a series, unlike a single snapshot, nor does the canvas recreate
    // the missing folder.
    QVERIFY(canvas->snapshotActive);
    QVERIFY(!QFileInfo::exists(folder));

    QVERIFY(QDir().mkpath(folder));
    clock.setWallTime(clock.wallTime().addSecs(3));
    frameAt(4000);
    // The wall time has moved by 1 and then 3 seconds, from 13:05:09 to 13:05:13. One file with
    // that name means the pictures missed at 2000 and 3000 are not made up for.
    QCOMPARE(files(), QStringList { QStringLiteral("2026-12-17_13-05-13.jpg") });
}

void SnapshotTest::folderNotWritable()
{
    QVERIFY(QFile::setPermissions(folder, QFile::ReadOwner | QFile::ExeOwner));
    QString target = folder;
    QFile probe(QDir(folder).filePath(QStringLiteral("probe")));
    if (probe.open(QIODevice::WriteOnly)) {
        // Permissions do not bind the superuser; the process file system takes no files from anyone.
        probe.remove();
        target = QStringLiteral("/proc");
    }
    {
        QMutexLocker locker(&canvas->mutex);
        canvas->snapshotPath = target;
    }
    canvas->snapshot();
    frameAt(0);
    QVERIFY(!canvas->snapshotActive);
    QVERIFY(files().isEmpty());
    // Nothing was saved, so nothing is announced.
    QVERIFY(!display->snapshotFlashTimer->isValid());
    QVERIFY(!QFileInfo::exists(QDir(target).filePath(QStringLiteral("2026-12-17_13-05-09.jpg"))));
}

// The pipeline writes the files on the producer's thread while the GUI thread starts and stops.
void SnapshotTest::seriesOnTheProducersThread()
{
    {
        QMutexLocker locker(&canvas->mutex);
        canvas->snapshotMode = ImageCanvas::SNAPSHOT_CONTINUOUS;
        canvas->snapshotInterval = 1;
    }
    std::atomic<bool> running { true };
    std::thread producer([this, &running] {
        std::vector<uchar> bytes(size_t(1280) * 720 * 3, 90);
        while (running)
            canvas->imageCaptured(bytes.data(), 1280, 720, false, false);
    });
    // Each round starts at 0 and jumps to 1000, where one picture is due. The clock then stands
    // still, so the next, at 2000, never comes due however many frames the producer delivers, and
    // five rounds leave exactly five files.
    for (int i = 0; i < 5; ++i) {
        canvas->snapshot();
        clock.set(1000);
        QTRY_VERIFY(files().size() > i);
        canvas->stopSnapshot();
        clock.set(0);
    }
    running = false;
    producer.join();
    QCOMPARE(files().size(), 5);
    // Read only after the join, when no file can still be half written.
    for (const QString& name : files())
        QCOMPARE(QImage(QDir(folder).filePath(name)).size(), QSize(1280, 720));
}

// A frame rendered smaller at the canvas's asking before the snapshot is not the one saved.
void SnapshotTest::waitsForAFrameAtFullSize()
{
    const QImage small = frame.scaled(320, 180);
    canvas->scaledImageCaptured(small, frame.size());
    canvas->snapshot();
    // A small frame may still arrive after the request. It is passed over without using the
    // request up, so the snapshot stays active for the full-size one.
    canvas->scaledImageCaptured(small, frame.size());
    QVERIFY(files().isEmpty());
    QVERIFY(canvas->snapshotActive);
    canvas->imageCaptured(frame);
    QCOMPARE(files().size(), 1);
    const QImage saved(QDir(folder).filePath(files().first()));
    QCOMPARE(saved.size(), frame.size());
    QVERIFY(meanDifference(saved, frame) < 3.0);
}

QTEST_MAIN(SnapshotTest)
#include "tst_snapshot.moc"
