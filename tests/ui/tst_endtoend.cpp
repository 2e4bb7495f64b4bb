/*
 * Drives one whole session through the real main window: a line is drawn on live video, a snapshot
 * is taken, a movie is recorded and the modes are visited in turn. Setup runs once; it plugs the
 * simulated camera in and points the configuration at a temporary folder before it builds the
 * window. The single long test depends on the order of its steps, since the line drawn first must
 * show in the live picture and again in the saved snapshot. Results are read back from the canvas,
 * from the disk and from ffprobe's output.
 */
#include "FakeCamera.h"

#include "app/Config.h"
#include "canvas/ImageCanvas.h"
#include "ui/MainWindow.h"
#include "widgets/ImageButton.h"

#include <QDir>
#include <QImage>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

// The window as a user meets it: a real X server, the simulated camera plugged in, and every
// action a real pointer event from xdotool.
class tst_EndToEnd : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void drawSnapshotRecordAndSwitchModes();

private:
    void xdotool(const QStringList& arguments)
    {
        QCOMPARE(QProcess::execute(QStringLiteral("xdotool"), arguments), 0);
    }
    void moveTo(QWidget* widget, QPoint at)
    {
        const QPoint global = widget->mapToGlobal(at);
        xdotool({ "mousemove", "--sync", QString::number(global.x()), QString::number(global.y()) });
        QTest::qWait(50);
    }
    void clickOn(const char* name)
    {
        auto* button = window->findChild<QWidget*>(QLatin1String(name));
        // A missing or hidden button ends the helper here, before the pointer is used, and the
        // message is the button's name.
        QVERIFY2(button && button->isVisible(), name);
        moveTo(button, button->rect().center());
        xdotool({ "click", "1" });
        QTest::qWait(100);
    }
    // Dark pixels along the middle row between 35 and 65 per cent of the width: the drawn line.
    static int lineDots(const QImage& image)
    {
        // Counts columns, not pixels: the break leaves a column after its first dark pixel within
        // three rows of the middle. A 640-pixel image is searched from x = 224 to 415, so the
        // result is at most 192, and the tests ask for more than 160. A null image gives 0.
        int dots = 0;
        const int y = image.height() / 2;
        for (int x = image.width() * 35 / 100; x < image.width() * 65 / 100; ++x) {
            for (int dy = -3; dy <= 3; ++dy) {
                if (image.pixelColor(x, y + dy).value() < 60) {
                    ++dots;
                    break;
                }
            }
        }
        return dots;
    }

    // Declared before the window, so it is destroyed after it and the folders outlast everything
    // that writes to them.
    QTemporaryDir home;
    std::unique_ptr<MainWindow> window;
};

void tst_EndToEnd::initTestCase()
{
    // A skip in initTestCase skips the test functions too.
    if (QStandardPaths::findExecutable(QStringLiteral("xdotool")).isEmpty())
        QSKIP("xdotool is missing");
    FakeCamera::reset();
    FakeCamera::setColor(QColor(200, 200, 200));
    FakeCamera::plug();
    QDir(home.path()).mkpath(QStringLiteral("images"));
    QDir(home.path()).mkpath(QStringLiteral("videos"));
    Config::setSnapshotPath(home.filePath(QStringLiteral("images")));
    Config::setRecordPath(home.filePath(QStringLiteral("videos")));
    Config::setSnapshotMode(ImageCanvas::SNAPSHOT_SINGLE);
    window = std::make_unique<MainWindow>();
    // An error message becomes a test failure that carries its text.
    window->dialogs.showError = [](const QString& text) { QFAIL(qPrintable(text)); };
    window->move(0, 0);
    window->show();
    QVERIFY(QTest::qWaitForWindowExposed(window.get()));
}

void tst_EndToEnd::drawSnapshotRecordAndSwitchModes()
{
    ImageCanvas* live = window->currentCanvas();
    // The camera settles for two seconds; until its first frame the canvas shows the waiting picture.
    QTRY_VERIFY_WITH_TIMEOUT(FakeCamera::framesDelivered() > 0, 10000);
    QTRY_COMPARE(live->currentImage().size(), Config::resolution());

    clickOn("ICON_LINE");
    QCOMPARE(live->mouseMode, ImageCanvas::MOUSE_LINE);
    // The drag runs from 30 to 70 per cent of the width, wider than the 35 to 65 per cent that
    // lineDots searches, so the line's ends don't affect the count. The pointer must be in place
    // before the button goes down.
    moveTo(live, QPoint(live->width() * 30 / 100, live->height() / 2));
    xdotool({ "mousedown", "1" });
    moveTo(live, QPoint(live->width() / 2, live->height() / 2));
    moveTo(live, QPoint(live->width() * 70 / 100, live->height() / 2));
    xdotool({ "mouseup", "1" });
    // The next frame from the camera carries the line.
    QTRY_VERIFY(lineDots(live->currentImage()) > 0);
    QVERIFY(lineDots(live->currentImage()) > live->currentImage().width() / 4);

    clickOn("ICON_CAPTURE");
    QDir images(Config::snapshotPath());
    // The click returns before the file is sure to exist, hence the retry.
    QTRY_COMPARE(images.entryList({ "*.jpg" }).size(), 1);
    const QImage snapshot(images.filePath(images.entryList({ "*.jpg" }).first()));
    QVERIFY(lineDots(snapshot) > snapshot.width() / 4);

    clickOn("ICON_LIVE_RECORDING");
    QVERIFY(window->liveSource()->isRecording());
    QTest::qWait(2000);
    // A different button from the one that started the recording: both act on the same recording.
    clickOn("ICON_RECORDING");
    QVERIFY(!window->liveSource()->isRecording());
    QProcess probe;
    probe.start(QStringLiteral("ffprobe"),
        { "-v", "error", "-show_entries", "stream=codec_name", "-of", "csv=p=0",
            window->liveSource()->recordPath() });
    QVERIFY(probe.waitForFinished(20000));
    const QString streams = QString::fromLatin1(probe.readAllStandardOutput());
    QVERIFY2(streams.contains("h264") && streams.contains("aac"), qPrintable(streams));

    const QList<QPair<const char*, const char*>> modes { { "filmButton", "filmCanvas" },
        { "photographButton", "photographCanvas" }, { "drawingBoardButton", "drawingBoardCanvas" },
        { "liveButton", "liveCanvas" } };
    // The live mode comes last because the window is already in it; this way each click has to
    // change the canvas, and the tour ends where it began.
    for (const auto& mode : modes) {
        clickOn(mode.first);
        QTRY_COMPARE(window->currentCanvas()->objectName(), QString::fromLatin1(mode.second));
    }
    QCOMPARE(live->mouseMode, ImageCanvas::MOUSE_LINE);
}

QTEST_MAIN(tst_EndToEnd)
#include "tst_endtoend.moc"
