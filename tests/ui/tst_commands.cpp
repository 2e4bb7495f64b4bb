/*
 * Clicks and holds the main window's buttons and checks what becomes of the canvases, tool popups,
 * recordings, snapshots, prints, films and photographs. For each test init() resets the fake
 * camera and the configured folders, builds a new MainWindow and replaces its dialogs with
 * functions that log each question in a Dialogs struct and answer from it. Tests that need the
 * camera call openCamera() and move the live source on through LiveSourceTestHook; others feed a
 * quarters() picture straight into a canvas. Effects that arrive later, such as frames, camera
 * controls and closed movies, are awaited with the QTRY macros.
 */
#include "FakeCamera.h"
#include "tests/support/LiveSourceTestHook.h"

#include "app/Config.h"
#include "canvas/ImageCanvas.h"
#include "canvas/OSDProcessor.h"
#include "media/MovieRewriter.h"
#include "sources/FilmSource.h"
#include "tools/ColorToolWindow.h"
#include "tools/FillBackgroundToolWindow.h"
#include "tools/MaskToolWindow.h"
#include "tools/TextToolWindow.h"
#include "tools/ToolWindow.h"
#include "ui/MainWindow.h"
#include "widgets/HorizontalSlider.h"
#include "widgets/ImageButton.h"
#include "widgets/Slider.h"

#include <QDir>
#include <QLabel>
#include <QPainter>
#include <QPrinter>
#include <QProcess>
#include <QRegularExpression>
#include <QSet>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

#include <atomic>
#include <memory>

namespace {

// What the window's dialogs were asked, and how the test answers them.
struct Dialogs
{
    // One entry for each error box, so a test can count the boxes as well as read them.
    QStringList errors;
    // Grows together with filters, by one entry for each open-file dialog.
    QStringList folders;
    QStringList filters;
    QString pick; // the open-file dialog's answer; empty is a cancel
    bool printers = true;
    // Counts cancelled dialogs too, as it is raised before the answer is chosen.
    int printDialogs = 0;
    QString pdf; // print into this PDF on an A4 page at 72 dpi; empty cancels the print dialog
};

// A picture with a differently coloured quarter in each corner, so turns and offsets show.
QImage quarters(QSize size)
{
    QImage image(size, QImage::Format_RGB888);
    QPainter painter(&image);
    // Halves round down, so an odd width or height would leave the last column or row unpainted;
    // the sizes used in these tests are even.
    const int w = size.width() / 2;
    const int h = size.height() / 2;
    painter.fillRect(0, 0, w, h, Qt::red);
    painter.fillRect(w, 0, w, h, Qt::green);
    painter.fillRect(0, h, w, h, Qt::blue);
    painter.fillRect(w, h, w, h, Qt::yellow);
    return image;
}

// Less than 40 apart in each channel leaves room for small shifts from rendering a page, while the
// quarters stay distinct: red and yellow differ by 255 in green.
bool near(const QColor& a, const QColor& b)
{
    return qAbs(a.red() - b.red()) < 40 && qAbs(a.green() - b.green()) < 40 && qAbs(a.blue() - b.blue()) < 40;
}

} // namespace

class tst_Commands : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void sameModeClickChangesNothing();
    void buttonsPerMode_data();
    void buttonsPerMode();
    void toolStateSurvivesModeSwitch();
    void maskToggleAcrossCanvases();
    void toolWindowRules();
    void everyToolSelectsAndOpensItsOwn_data();
    void everyToolSelectsAndOpensItsOwn();
    void zoomInLiveDrivesTheCamera();
    void zoomInLiveWithoutCameraZoomStepsTheView();
    void zoomInPhotographStepsTheView();
    void snapshotButtonStates();
    void missingFoldersShowTheFolderMessage_data();
    void missingFoldersShowTheFolderMessage();
    void recordingUnfreezesAndKeepsButtonsInStep();
    void liveCanvasIdlesWhileFrozenOrHidden();
    void secondMovieInTheSameSecondGetsFreeName();
    void recordWithoutCameraShowsError();
    void recordingFailureEndsRecording();
    void recordingEndsWithoutRecordCommand_data();
    void recordingEndsWithoutRecordCommand();
    void replugResumesRecording_data();
    void replugResumesRecording();
    void printsPortraitPageFittedAndTurned();
    void printWithoutPrinterOrCancelled();
    void photographFolderAndCounter();
    void filmControls();
    void barButtonsSayWhatTheyDo();
    void photographPopups();

private:
    template<typename T = ImageButton> T* child(const char* name) const
    {
        // The type has to match as well as the name, so a wrong T counts as missing. qFatal() then
        // ends the whole run, which is why callers use the result without a null check.
        T* widget = window->findChild<T*>(QLatin1String(name));
        if (!widget)
            qFatal("no child %s", name);
        return widget;
    }
    // Follows the mode: after a switch this is another canvas, so a test that still needs the old
    // one keeps its pointer from before.
    ImageCanvas* canvas() const { return window->currentCanvas(); }
    void openCamera();
    // Moves the live source on by hand. After an unplug the tests call it twice before they expect
    // the camera to be lost.
    void check() { LiveSourceTestHook::check(*window->liveSource()); }
    // isHidden() tells a widget's own state, so one that was not hidden itself counts as shown
    // even when its parent is hidden.
    bool shown(const char* name) const { return !child<QWidget>(name)->isHidden(); }
    // The tool window on show; a deleted one is hidden first.
    ToolWindow* popup() const
    {
        // Null when none is visible. As qobject_cast passes null through, a QVERIFY on the cast
        // result checks in one step that a popup is open and that it has the right class.
        for (ToolWindow* tool : window->findChildren<ToolWindow*>()) {
            if (tool->isVisible())
                return tool;
        }
        return nullptr;
    }

    // Lasts as long as the test object, so files written by one test are still there in the next.
    // Tests that count files must allow for that.
    QTemporaryDir home;
    QString recordFolder;
    QString snapshotFolder;
    Dialogs dialogs;
    TestClock clock;
    // Declared last and so destroyed before dialogs, which the functions handed to the window in
    // init() write to.
    std::unique_ptr<MainWindow> window;
};

void tst_Commands::init()
{
    // Camera, folders and configuration are put in order before the window exists, so whatever it
    // reads while it is being built already belongs to this test.
    FakeCamera::reset();
    recordFolder = home.filePath(QStringLiteral("videos"));
    snapshotFolder = home.filePath(QStringLiteral("images"));
    QDir().mkpath(recordFolder);
    QDir().mkpath(snapshotFolder);
    Config::setRecordPath(recordFolder);
    Config::setSnapshotPath(snapshotFolder);
    Config::setSnapshotMode(ImageCanvas::SNAPSHOT_SINGLE);
    dialogs = Dialogs();
    // Drops the wall time an earlier test may have set; tests that depend on file names or elapsed
    // time set their own.
    clock.setWallTime(QDateTime());

    window = std::make_unique<MainWindow>();
    LiveSourceTestHook::takeOver(*window->liveSource());
    // These functions look at dialogs when they are called, not now, so a test can change pick,
    // printers or pdf between two clicks.
    window->dialogs.showError = [this](const QString& text) { dialogs.errors << text; };
    window->dialogs.chooseFile = [this](const QString& folder, const QString& filter) {
        dialogs.folders << folder;
        dialogs.filters << filter;
        return dialogs.pick;
    };
    window->dialogs.hasPrinters = [this] { return dialogs.printers; };
    window->dialogs.runPrintDialog = [this](QPrinter* printer) {
        ++dialogs.printDialogs;
        // An empty path means cancel, and the dialog has already been counted by then.
        if (dialogs.pdf.isEmpty())
            return false;
        printer->setOutputFormat(QPrinter::PdfFormat);
        printer->setOutputFileName(dialogs.pdf);
        // At 72 dpi one printer pixel is one PDF point, so an A4 page measures 595 x 842; full
        // page mode keeps margins from shifting the picture.
        printer->setResolution(72);
        printer->setPageSize(QPageSize(QPageSize::A4));
        printer->setFullPage(true);
        return true;
    };
    window->show();
}

void tst_Commands::cleanup()
{
    // The window has to be gone before the next init() resets the camera that its live source
    // uses.
    window.reset();
}

// Plugs the fake camera in and lets the hook settle the live source with the test clock. A running
// source may not have delivered a picture yet, so both are awaited. The picture is looked for on
// the current canvas, which means that Live mode must be the one on show.
void tst_Commands::openCamera()
{
    FakeCamera::plug();
    LiveSourceTestHook::settle(*window->liveSource(), clock);
    QTRY_VERIFY(window->liveSource()->running() && !canvas()->currentImage().isNull());
}

void tst_Commands::sameModeClickChangesNothing()
{
    QSignalSpy changed(window.get(), &MainWindow::modeChanged);
    // A new window is in Live mode, so this click asks for the mode that is already there.
    child("liveButton")->click();
    QCOMPARE(changed.count(), 0);
    QVERIFY(shown("liveRecordBar"));

    child("filmButton")->click();
    child("filmButton")->click();
    // Two clicks on the film button, but only the first one changes the mode.
    QCOMPARE(changed.count(), 1);
    QCOMPARE(canvas(), child<ImageCanvas>("filmCanvas"));
}

void tst_Commands::buttonsPerMode_data()
{
    QTest::addColumn<QString>("modeButton");
    QTest::addColumn<QStringList>("shownButtons");
    QTest::addColumn<QStringList>("hiddenButtons");
    QTest::addColumn<QString>("bar");
    // These work on the camera and belong to Live mode; the other three modes hide them.
    const QStringList camera { "ICON_AUTOFOCUS", "ICON_BRIGHTNESS_REDUCE", "ICON_BRIGHTNESS_INCREASE",
        "ICON_FREEZE", "ICON_RECORDING", "ICON_SETTING" };
    QTest::newRow("film") << "filmButton" << QStringList { "ICON_HAND", "ICON_CAPTURE" }
                          << camera + QStringList { "ICON_FILL" } << "filmControlBar";
    QTest::newRow("photograph") << "photographButton" << QStringList { "ICON_HAND", "ICON_CAPTURE" }
                                << camera + QStringList { "ICON_FILL" } << "photographControlBar";
    // The board has no bar of its own: the empty name equals none of the three bar names, so all
    // of them must be hidden.
    QTest::newRow("drawing board") << "drawingBoardButton"
                                   << QStringList { "ICON_HAND", "ICON_FILL", "ICON_CAPTURE" } << camera
                                   << QString();
    QTest::newRow("back to live") << "liveButton" << camera + QStringList { "ICON_CAPTURE" }
                                  << QStringList { "ICON_HAND", "ICON_FILL" } << "liveRecordBar";
}

void tst_Commands::buttonsPerMode()
{
    QFETCH(QString, modeButton);
    QFETCH(QStringList, shownButtons);
    QFETCH(QStringList, hiddenButtons);
    QFETCH(QString, bar);
    // Goes through the board first, so that the "back to live" row makes a real switch; from the
    // starting mode a click on the live button would change nothing.
    child("drawingBoardButton")->click();
    child(modeButton.toLatin1())->click();
    for (const QString& name : shownButtons) {
        auto* button = child(name.toLatin1());
        QVERIFY2(button->isEnabled() && !button->isHidden(), qPrintable(name));
    }
    for (const QString& name : hiddenButtons) {
        auto* button = child(name.toLatin1());
        // A hidden button has to be disabled too, and a shown one enabled: the two states must not
        // drift apart.
        QVERIFY2(!button->isEnabled() && button->isHidden(), qPrintable(name));
    }
    for (const char* name : { "liveRecordBar", "filmControlBar", "photographControlBar" })
        QCOMPARE(shown(name), bar == QLatin1String(name));
    // The position slider and the counter are checked on their own, because a bar's state says
    // nothing about whether they were hidden themselves.
    QCOMPARE(shown("filmPositionSlider"), bar == "filmControlBar");
    QCOMPARE(shown("photographCounterLabel"), bar == "photographControlBar");
}

void tst_Commands::toolStateSurvivesModeSwitch()
{
    auto* live = canvas();
    // Puts a picture on the canvas without a camera, so there is something to paint on.
    live->imageCaptured(quarters(QSize(640, 480)));
    child("ICON_LINE")->click();
    QVERIFY(child("ICON_LINE")->isChecked());
    // A drag from (40, 40) to (200, 150) with the line tool leaves a painting, which has to
    // outlast the round trip through the board.
    QTest::mousePress(live, Qt::LeftButton, {}, QPoint(40, 40));
    QTest::mouseMove(live, QPoint(200, 150));
    QTest::mouseRelease(live, Qt::LeftButton, {}, QPoint(200, 150));
    QVERIFY(live->hasPainting);

    child("drawingBoardButton")->click();
    QVERIFY(child("ICON_HAND")->isChecked()); // the board's own tool
    child("ICON_RETANGLE")->click();
    // The board receives a picture and a tool of its own while Live mode is away; neither may
    // reach the live canvas.
    live->imageCaptured(quarters(QSize(640, 480)));
    child("liveButton")->click();

    QVERIFY(child("ICON_LINE")->isChecked());
    QCOMPARE(live->mouseMode, ImageCanvas::MOUSE_LINE);
    QCOMPARE(child<ImageCanvas>("drawingBoardCanvas")->mouseMode, ImageCanvas::MOUSE_RECTANGLE);
    QVERIFY(live->hasPainting);
}

void tst_Commands::maskToggleAcrossCanvases()
{
    auto* mask = child("ICON_MASK_CIRCLE");
    auto* live = canvas();
    // As the mask popup leaves it after choosing the rectangle.
    live->maskMode = ImageCanvas::MASK_RECTANGLE;
    // setChecked() does not emit clicked(), so this sets the button's state without running its
    // command.
    mask->setChecked(true);

    mask->click();
    // Switching the mask off clears the canvas's mode, but the chosen shape is remembered: the
    // next click brings back the rectangle and not the circle of the button's name.
    QCOMPARE(live->maskMode, ImageCanvas::MASK_NONE);
    mask->click();
    QCOMPARE(live->maskMode, ImageCanvas::MASK_RECTANGLE);
    // Leaves the live mask off, so that the two canvases differ once the photograph's mask is
    // switched on.
    mask->click();

    child("photographButton")->click();
    QVERIFY(!mask->isChecked());
    mask->click();
    // The chosen shape is shared by the canvases, while on and off is kept for each of them.
    QCOMPARE(canvas()->maskMode, ImageCanvas::MASK_RECTANGLE);
    QCOMPARE(live->maskMode, ImageCanvas::MASK_NONE);

    child("liveButton")->click();
    QVERIFY(!mask->isChecked());
    // With the mask off the button shows the circle again, even though the rectangle is still the
    // remembered shape.
    QCOMPARE(mask->imageName(), QStringLiteral("ICON_MASK_CIRCLE"));
    child("photographButton")->click();
    QVERIFY(mask->isChecked());
    QCOMPARE(mask->imageName(), QStringLiteral("ICON_MASK_RECTANGLE"));
}

void tst_Commands::toolWindowRules()
{
    auto* line = child("ICON_LINE");
    // A real press, held until the popup comes up; QTRY_VERIFY keeps the event loop running in the
    // meantime.
    QTest::mousePress(line, Qt::LeftButton);
    QTRY_VERIFY(qobject_cast<ColorToolWindow*>(popup()));
    QTest::mouseRelease(line, Qt::LeftButton); // the click after the hold keeps it
    // The hold has selected the tool as well as opened its popup.
    QCOMPARE(canvas()->mouseMode, ImageCanvas::MOUSE_LINE);
    ToolWindow* lineWindow = popup();
    QVERIFY(lineWindow);
    child("ICON_RETANGLE")->click(); // close foreign
    QVERIFY(!popup());
    QCOMPARE(canvas()->mouseMode, ImageCanvas::MOUSE_RECTANGLE);

    // Hand, clip and the other commands close any tool window; a hold replaces it.
    child("filmButton")->click();
    // Runs in Film mode because the hand is disabled in Live mode, and a click on a disabled
    // button would close nothing.
    for (const char* command : { "ICON_HAND", "ICON_COPY", "ICON_ROTATE", "ICON_CAPTURE" }) {
        // Calls hold directly, which saves the wait for a real long press in each round.
        QMetaObject::invokeMethod(child("ICON_MASK_CIRCLE"), "hold");
        QVERIFY(qobject_cast<MaskToolWindow*>(popup()));
        QMetaObject::invokeMethod(child("ICON_RETANGLE"), "hold");
        QVERIFY(qobject_cast<ColorToolWindow*>(popup()));
        child(command)->click();
        QVERIFY2(!popup(), command);
    }

    // A mode switch closes it before the tool windows hear of the new mode.
    QMetaObject::invokeMethod(child("ICON_LINE"), "hold");
    QVERIFY(popup());
    // Starts as true, so the test also fails if modeChanged is not emitted at all.
    bool openAtChange = true;
    // Looks for the popup at the moment of the signal. A check after the click could not tell
    // whether the popup closed before or after the tool windows heard of the new mode.
    connect(window.get(), &MainWindow::modeChanged, this, [&] { openAtChange = popup() != nullptr; });
    child("photographButton")->click();
    QVERIFY(!openAtChange);
}

void tst_Commands::everyToolSelectsAndOpensItsOwn_data()
{
    QTest::addColumn<QString>("icon");
    QTest::addColumn<int>("mouseMode"); // -1: the tool leaves the canvas's mode alone
    QTest::addColumn<QString>("popupClass"); // empty: a hold opens nothing
    QTest::addColumn<QStringList>("labels");

    const QString colour = QStringLiteral("ColorToolWindow");
    const QStringList stroke { "Line Width", "Line Color" };
    // Tools with an inside to fill have a third colour popup row; the arrow is one of them, the
    // line and the freehand tool are not.
    const QStringList shape = stroke + QStringList { "Fill Color" };
    QTest::newRow("line") << "ICON_LINE" << int(ImageCanvas::MOUSE_LINE) << colour
                          << QStringList { "Line" } + stroke;
    QTest::newRow("rectangle") << "ICON_RETANGLE" << int(ImageCanvas::MOUSE_RECTANGLE) << colour
                               << QStringList { "Rectangle" } + shape;
    QTest::newRow("freehand") << "ICON_FREEHAND" << int(ImageCanvas::MOUSE_FREEHAND) << colour
                              << QStringList { "Freehand" } + stroke;
    QTest::newRow("circle") << "ICON_CIRCLE" << int(ImageCanvas::MOUSE_CIRCLE) << colour
                            << QStringList { "Circle" } + shape;
    QTest::newRow("arrow") << "ICON_ARROW" << int(ImageCanvas::MOUSE_ARROW) << colour
                           << QStringList { "Arrow" } + shape;
    QTest::newRow("triangle") << "ICON_TRIANGLE" << int(ImageCanvas::MOUSE_TRIANGLE) << colour
                              << QStringList { "Triangle" } + shape;
    // The eraser shares the colour popup's class but offers a width only, with no colour rows.
    QTest::newRow("eraser") << "ICON_ERASE" << int(ImageCanvas::MOUSE_ERASE) << colour
                            << QStringList { "Eraser", "Width" };
    // The empty label list means that for text only the class of the popup is checked.
    QTest::newRow("text") << "ICON_TEXT" << int(ImageCanvas::MOUSE_TEXT) << "TextToolWindow" << QStringList();
    QTest::newRow("clip") << "ICON_COPY" << int(ImageCanvas::MOUSE_CLIP) << QString() << QStringList();
    QTest::newRow("hand") << "ICON_HAND" << int(ImageCanvas::MOUSE_HAND) << QString() << QStringList();
    QTest::newRow("fill background") << "ICON_FILL" << -1 << "FillBackgroundToolWindow"
                                     << QStringList { "Background Color", "Fill Color" };
}

// On the board, where every tool applies: a click selects the tool's mode and closes another
// tool's popup; a hold selects it too and opens the tool's own popup with its rows.
void tst_Commands::everyToolSelectsAndOpensItsOwn()
{
    QFETCH(QString, icon);
    QFETCH(int, mouseMode);
    QFETCH(QString, popupClass);
    QFETCH(QStringList, labels);

    child("drawingBoardButton")->click();
    auto* button = child(qPrintable(icon));
    QVERIFY(button->isEnabled());
    // Opens another tool's popup, so that the click below has something to close.
    QMetaObject::invokeMethod(child("ICON_MASK_CIRCLE"), "hold");
    QVERIFY(qobject_cast<MaskToolWindow*>(popup()));
    // Starts from a mode other than the expected one, so the click has to change it: the line tool
    // starts from the arrow, the others from the line.
    canvas()->setMouseMode(
        mouseMode == ImageCanvas::MOUSE_LINE ? ImageCanvas::MOUSE_ARROW : ImageCanvas::MOUSE_LINE);
    const ImageCanvas::MouseMode before = canvas()->mouseMode;
    button->click();
    QVERIFY(!popup());
    // For the fill row, with -1, the mode must be the one from before the click.
    QCOMPARE(int(canvas()->mouseMode), mouseMode < 0 ? int(before) : mouseMode);

    // Back to the starting mode, so that the hold has to select the tool by itself and cannot rely
    // on the click.
    canvas()->setMouseMode(before);
    QMetaObject::invokeMethod(button, "hold");
    ToolWindow* opened = popup();
    // Clip and hand have no popup, and for them a hold must leave the mode alone too.
    if (popupClass.isEmpty()) {
        QVERIFY(!opened);
        QCOMPARE(canvas()->mouseMode, before);
        return;
    }
    QCOMPARE(int(canvas()->mouseMode), mouseMode < 0 ? int(before) : mouseMode);
    QVERIFY(opened);
    // Compares the exact class, where a qobject_cast would accept a subclass as well.
    QCOMPARE(QString::fromLatin1(opened->metaObject()->className()), popupClass);
    QStringList shown;
    for (QLabel* label : opened->findChildren<QLabel*>())
        shown << label->text();
    for (const QString& label : labels)
        QVERIFY2(shown.contains(label), qPrintable(label));
    // For colour popups the list has to be complete: the line tool has "Line", "Line Width" and
    // "Line Color", three labels, and a stray fill row would make four.
    if (popupClass == QLatin1String("ColorToolWindow"))
        QCOMPARE(shown.size(), labels.size());
    button->click(); // its own click keeps it
    QCOMPARE(popup(), opened);
}

void tst_Commands::zoomInLiveDrivesTheCamera()
{
    openCamera();
    const double scale = canvas()->zoomScale();
    // Walks the log backwards to the newest write to selector 20 and returns its first byte, or -1
    // when there is none yet. The step through uint8_t keeps a byte above 127 from turning
    // negative.
    const auto lastValue = [] {
        const QList<FakeCamera::Transfer> transfers = FakeCamera::transfers();
        for (int i = transfers.size() - 1; i >= 0; --i) {
            if (transfers[i].set && transfers[i].selector == 20)
                return int(uint8_t(transfers[i].data.at(0)));
        }
        return -1;
    };
    auto* zoomIn = child("ICON_ZOOM_IN");
    // Drops what was sent while the camera was being opened, so that an old write cannot pass for
    // the one made by the press.
    FakeCamera::clearTransfers();
    QTest::mousePress(zoomIn, Qt::LeftButton);
    QTRY_COMPARE(lastValue(), 1); // sent by the control worker
    QVERIFY(window->osdFor(canvas())->opticalZoomShown);
    QTest::mouseRelease(zoomIn, Qt::LeftButton);
    // The press sends 1 and the release sends 0, so the camera zooms only while the button is
    // held.
    QTRY_COMPARE(lastValue(), 0);
    QVERIFY(!window->osdFor(canvas())->opticalZoomShown);
    // The camera does the zooming here; the canvas must not magnify the picture on top of that.
    QCOMPARE(canvas()->zoomScale(), scale);
}

void tst_Commands::zoomInLiveWithoutCameraZoomStepsTheView()
{
    FakeCamera::Model model = FakeCamera::webcam(FakeCamera::Format::Mjpeg);
    // Has to happen before openCamera(), so that the camera is plugged in without a zoom control
    // from the start.
    model.controls.remove(FakeCamera::Control::Zoom);
    FakeCamera::setModel(model);
    openCamera();
    // Awaited, because the live source may learn which controls the camera has only after the
    // first picture.
    QTRY_VERIFY(!window->liveSource()->hasCameraZoom());
    const double scale = canvas()->zoomScale();
    auto* zoomIn = child("ICON_ZOOM_IN");
    FakeCamera::clearTransfers();
    QTest::mousePress(zoomIn, Qt::LeftButton);
    // The view steps on the press itself, with no wait, and nothing is sent to the camera for it.
    QVERIFY(canvas()->zoomScale() > scale);
    QVERIFY(!window->osdFor(canvas())->opticalZoomShown);
    QTest::mouseRelease(zoomIn, Qt::LeftButton);
    QVERIFY(FakeCamera::transfers().isEmpty());
}

void tst_Commands::zoomInPhotographStepsTheView()
{
    // The camera stays open through the switch. Without it, an empty transfer log would prove only
    // that there was nothing to send to.
    openCamera();
    child("photographButton")->click();
    canvas()->imageCaptured(quarters(QSize(1280, 720)));
    const double scale = canvas()->zoomScale();
    auto* zoomIn = child("ICON_ZOOM_IN");
    FakeCamera::clearTransfers();
    QTest::mousePress(zoomIn, Qt::LeftButton);
    const double zoomed = canvas()->zoomScale();
    QVERIFY(zoomed > scale);
    QTest::mouseRelease(zoomIn, Qt::LeftButton);
    // The release neither takes the step back nor adds another one.
    QCOMPARE(canvas()->zoomScale(), zoomed);
    QVERIFY(FakeCamera::transfers().isEmpty());
}

void tst_Commands::snapshotButtonStates()
{
    auto* button = child("ICON_CAPTURE");
    auto* board = child<ImageCanvas>("drawingBoardCanvas");
    child("drawingBoardButton")->click();
    Config::setSnapshotMode(ImageCanvas::SNAPSHOT_CONTINUOUS);
    Config::setSnapshotInterval(5);
    // Choosing continuous snapshots in the configuration does not alter the button; it becomes
    // checkable with the first click.
    QVERIFY(!button->isCheckable());
    // Start, stop and start again: the last round leaves a series running for the switch to single
    // snapshots further down.
    for (bool running : { true, false, true }) {
        button->click();
        QVERIFY(button->isCheckable());
        QCOMPARE(button->isChecked(), running);
        QCOMPARE(board->snapshotActive, running);
    }
    QCOMPARE(board->snapshotInterval, quint64(5));
    // The largest possible duration makes the series endless in practice, so it goes on until the
    // next click.
    QCOMPARE(board->snapshotDuration, std::numeric_limits<quint64>::max());
    QCOMPARE(board->snapshotPath, snapshotFolder);

    Config::setSnapshotMode(ImageCanvas::SNAPSHOT_SINGLE);
    // Clicked while the continuous series is still running; the button has to lose its checkable
    // state along with it.
    button->click();
    QVERIFY(!button->isCheckable());
    QCOMPARE(board->snapshotMode, ImageCanvas::SNAPSHOT_SINGLE);
    QDir folder(snapshotFolder);
    // Counted after the click, because the click alone takes no picture, and compared as a
    // difference, because other tests may have left files here.
    const int before = folder.entryList({ "*.jpg" }).size();
    // Changing the canvas is what delivers a picture to the waiting snapshot, so exactly one file
    // appears.
    board->fillCanvas(Qt::white);
    QCOMPARE(folder.entryList({ "*.jpg" }).size(), before + 1);
    QVERIFY(!board->snapshotActive); // one picture, and the series is over
}

void tst_Commands::missingFoldersShowTheFolderMessage_data()
{
    QTest::addColumn<QString>("folder"); // under the test's home
    QTest::addColumn<bool>("makeable");
    QTest::newRow("missing, with missing parents") << "a/b/gone" << true;
    // The test puts an ordinary file at "file", and no folder can be made below a file.
    QTest::newRow("beneath a file") << "file/gone" << false;
}

// A missing folder is made as it is needed; the message only when that cannot be done.
void tst_Commands::missingFoldersShowTheFolderMessage()
{
    QFETCH(QString, folder);
    QFETCH(bool, makeable);
    QFile file(home.filePath("file"));
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.close();
    const QString path = home.filePath(folder);
    Config::setSnapshotPath(path);
    Config::setRecordPath(path);
    child("ICON_CAPTURE")->click();
    // When the folder cannot be made, the canvas is left without a snapshot path, so the click
    // starts nothing.
    QCOMPARE(canvas()->snapshotPath, makeable ? path : QString());
    QCOMPARE(QFileInfo(path).isDir(), makeable);
    // The failing row deliberately has no camera: getting the folder message there and not the one
    // about a missing camera shows that the folder is dealt with first.
    if (makeable)
        openCamera();
    child("ICON_RECORDING")->click();
    QCOMPARE(child("ICON_RECORDING")->isChecked(), makeable);
    QCOMPARE(child("ICON_LIVE_RECORDING")->isChecked(), makeable);
    // The recording from the row that works is stopped again before the test ends.
    if (makeable) {
        QVERIFY(dialogs.errors.isEmpty());
        QCOMPARE(QFileInfo(window->liveSource()->recordPath()).absolutePath(), path);
        child("ICON_RECORDING")->click();
    } else {
        // One message for the snapshot and one for the recording.
        QCOMPARE(dialogs.errors,
            (QStringList { "Please select a folder first.", "Please select a folder first." }));
    }
}

// A frozen live picture, and one another mode hides, is not processed again from the camera's
// frames, but for a recording; unfrozen or back in view it follows the camera at once.
void tst_Commands::liveCanvasIdlesWhileFrozenOrHidden()
{
    openCamera();
    auto* live = child<ImageCanvas>("liveCanvas");
    // Identifies the processed picture by its cache key, which changes when the image is replaced
    // or written to. Equal keys therefore mean that no frame was processed in between. The
    // canvas's mutex guards the image against a change during the read.
    const auto processed = [live] {
        QMutexLocker locker(&live->mutex);
        return live->outputImage.cacheKey();
    };
    // True when a few frames of the camera left the processed picture as it was.
    const auto idles = [&processed] {
        const qint64 before = processed();
        const int delivered = FakeCamera::framesDelivered();
        // Five more frames must have arrived for an unchanged picture to mean anything. If they do
        // not come before the wait times out, the result is false, so a stalled camera is not
        // mistaken for an idle canvas.
        return QTest::qWaitFor([delivered] { return FakeCamera::framesDelivered() >= delivered + 5; })
            && processed() == before;
    };
    QVERIFY(!idles());

    child("ICON_FREEZE")->click();
    // Retried, since a frame that was already on its way at the click may still be processed
    // during the first look.
    QTRY_VERIFY(idles());
    child("ICON_FREEZE")->click();
    QVERIFY(!idles());

    child("drawingBoardButton")->click();
    QTRY_VERIFY(idles());
    child("liveButton")->click();
    QVERIFY(!idles());

    // A recording needs the processed frames, so the hidden canvas has to keep working until it is
    // stopped.
    child("ICON_LIVE_RECORDING")->click();
    QVERIFY(window->liveSource()->isRecording());
    child("drawingBoardButton")->click();
    QVERIFY(!idles());
    child("liveButton")->click();
    child("ICON_LIVE_RECORDING")->click();
    QVERIFY(!window->liveSource()->isRecording());
}

void tst_Commands::recordingUnfreezesAndKeepsButtonsInStep()
{
    openCamera();
    auto* freeze = child("ICON_FREEZE");
    // Freezes the picture first, so that the start of the recording has something to undo.
    freeze->click();
    QVERIFY(canvas()->frozen);
    child("ICON_LIVE_RECORDING")->click();
    QVERIFY(window->liveSource()->isRecording());
    QVERIFY(!canvas()->frozen);
    QVERIFY(!freeze->isChecked());
    // Either button can start or stop the recording, and both must show its state.
    QVERIFY(child("ICON_RECORDING")->isChecked());
    QVERIFY(child("ICON_LIVE_RECORDING")->isChecked());
    QVERIFY(window->osdFor(canvas())->recordTimer->isValid());
    // Gives the recorder time to receive some frames, so that the finished file has content.
    QTest::qWait(500);

    // The recording goes on in another mode, and stops from the panel back in Live mode.
    child("filmButton")->click();
    QVERIFY(window->liveSource()->isRecording());
    child("liveButton")->click();
    child("ICON_RECORDING")->click();
    QVERIFY(!window->liveSource()->isRecording());
    QVERIFY(!child("ICON_RECORDING")->isChecked());
    QVERIFY(!child("ICON_LIVE_RECORDING")->isChecked());
    QVERIFY(!window->osdFor(canvas())->recordTimer->isValid());
    // Checked directly after the stop: the file has content by the time the click returns or soon
    // enough to be seen here, and no error was reported.
    QVERIFY(QFileInfo(window->liveSource()->recordPath()).size() > 0);
    QVERIFY(dialogs.errors.isEmpty());
}

void tst_Commands::secondMovieInTheSameSecondGetsFreeName()
{
    openCamera();
    clock.setWallTime(QDateTime(QDate(2025, 2, 3), QTime(14, 5, 9)));
    // Already occupies the name that the clock's time leads to, so the recordings below have to
    // move on to another one.
    QFile first(QDir(recordFolder).filePath("2025-02-03_14-05-09.mov"));
    QVERIFY(first.open(QIODevice::WriteOnly));
    first.write("the first recording");
    first.close();

    // The test clock does not advance between the rounds. The first movie therefore becomes _2,
    // and the second, which finds that name taken as well, becomes _3.
    for (const char* name : { "2025-02-03_14-05-09_2.mov", "2025-02-03_14-05-09_3.mov" }) {
        child("ICON_RECORDING")->click();
        QCOMPARE(window->liveSource()->recordPath(), QDir(recordFolder).filePath(name));
        // Waits for data on disk, so that the name counts as taken when the next recording looks
        // for a free one.
        QTRY_VERIFY(QFileInfo(window->liveSource()->recordPath()).size() > 0);
        child("ICON_RECORDING")->click();
    }
    QVERIFY(first.open(QIODevice::ReadOnly));
    // The earlier file must keep its content and not be written over.
    QCOMPARE(first.readAll(), QByteArray("the first recording"));
}

void tst_Commands::recordWithoutCameraShowsError()
{
    // No camera has been plugged in, so the start fails and the checked state has to be taken back
    // on both buttons.
    child("ICON_RECORDING")->click();
    QCOMPARE(dialogs.errors.size(), 1);
    QVERIFY(dialogs.errors[0].contains("No camera is connected"));
    QVERIFY(!child("ICON_RECORDING")->isChecked());
    QVERIFY(!child("ICON_LIVE_RECORDING")->isChecked());
    QVERIFY(!window->osdFor(canvas())->recordTimer->isValid());

    // Not a recording that a later press would "stop": the next press tries to start again, but
    // the canvas already says why it cannot, so no second box comes up.
    QCOMPARE(canvas()->notice(), ImageCanvas::Notice::WaitingForCamera);
    child("ICON_LIVE_RECORDING")->click();
    child("ICON_RECORDING")->click();
    // Still the one box from the first press, after two further attempts from both buttons.
    QCOMPARE(dialogs.errors.size(), 1);
    QVERIFY(!child("ICON_RECORDING")->isChecked());
    QVERIFY(!child("ICON_LIVE_RECORDING")->isChecked());
}

void tst_Commands::recordingFailureEndsRecording()
{
    // The camera cannot stream at the recording resolution, so the recording cannot be written.
    FakeCamera::setSizes({ window->liveSource()->resolution() });
    // Set before the camera is opened, so the first recording already asks for a size that the
    // camera does not offer.
    window->liveSource()->setRecordingResolution(QSize(1920, 1080));
    openCamera();
    child("ICON_RECORDING")->click();
    // The failure is reported some time after the click, so it has to be awaited.
    QTRY_COMPARE(dialogs.errors.size(), 1);
    QVERIFY(dialogs.errors[0].startsWith("The recording could not be saved: "));
    // The prefix alone is not enough; a reason has to follow it.
    QVERIFY(dialogs.errors[0].size() > int(strlen("The recording could not be saved: ")));
    QVERIFY(!child("ICON_RECORDING")->isChecked());
    QVERIFY(!child("ICON_LIVE_RECORDING")->isChecked());
    QVERIFY(!window->osdFor(canvas())->recordTimer->isValid());
    child("ICON_RECORDING")->click(); // starts again rather than stopping a recording that is gone
    QTRY_COMPARE(dialogs.errors.size(), 2);
}

void tst_Commands::recordingEndsWithoutRecordCommand_data()
{
    QTest::addColumn<bool>("unplug"); // else a new capture resolution
    QTest::newRow("new resolution") << false;
    QTest::newRow("unplugged camera") << true;
}

void tst_Commands::recordingEndsWithoutRecordCommand()
{
    QFETCH(bool, unplug);
    openCamera();
    child("ICON_RECORDING")->click();
    QVERIFY(child("ICON_LIVE_RECORDING")->isChecked());
    // Lets the recording receive some frames before it is cut off.
    QTest::qWait(300);
    if (unplug) {
        FakeCamera::unplug();
        check();
        check();
        // The clock goes with the camera, before the closed movie is reported.
        QCOMPARE(window->liveSource()->feed(), LiveSource::Feed::Lost);
        QVERIFY(!window->osdFor(child<ImageCanvas>("liveCanvas"))->recordTimer->isValid());
        // The comma runs check() on each retry, so the live source keeps moving until it reports
        // the closed movie. The extra parentheses keep the macro from reading two arguments.
        QTRY_VERIFY((check(), !child("ICON_RECORDING")->isChecked()));
    } else {
        // Picks whichever of the first two resolutions is not in use, so that the call is a real
        // change.
        window->liveSource()->setResolution(
            Config::resolutionForIndex(0) == window->liveSource()->resolution()
                ? Config::resolutionForIndex(1)
                : Config::resolutionForIndex(0));
        // No wait is needed here: the recording is over by the time setResolution() returns.
        QVERIFY(!child("ICON_RECORDING")->isChecked());
    }
    QVERIFY(!child("ICON_LIVE_RECORDING")->isChecked());
    QVERIFY(!window->osdFor(child<ImageCanvas>("liveCanvas"))->recordTimer->isValid());
    // Both ways of ending are normal, so neither may bring up an error box.
    QVERIFY(dialogs.errors.isEmpty());
}

void tst_Commands::replugResumesRecording_data()
{
    QTest::addColumn<int>("awaySeconds");
    QTest::addColumn<bool>("otherCamera"); // another camera comes in its place
    QTest::addColumn<bool>("resumed");
    // 59 and 61 seconds lie just on either side of the one minute limit.
    QTest::newRow("back within a minute") << 59 << false << true;
    QTest::newRow("back after a minute") << 61 << false << false;
    // Five seconds would be soon enough, so only the different camera can be what prevents the
    // recording from resuming.
    QTest::newRow("another camera within a minute") << 5 << true << false;
}

void tst_Commands::replugResumesRecording()
{
    QFETCH(int, awaySeconds);
    QFETCH(bool, otherCamera);
    QFETCH(bool, resumed);
    const QDateTime wall(QDate(2025, 2, 3), QTime(14, 0, 0));
    clock.setWallTime(wall);
    openCamera();
    QTRY_COMPARE(canvas()->notice(), ImageCanvas::Notice::None);
    child("ICON_RECORDING")->click();
    const QString first = window->liveSource()->recordPath();
    // The movie needs content before the camera goes, or there would be nothing to save.
    QTRY_VERIFY(QFileInfo(first).size() > 0);

    FakeCamera::unplug();
    check();
    check();
    QCOMPARE(canvas()->notice(), ImageCanvas::Notice::CameraDisconnected);
    // The notice changes in two steps: the camera is gone first, and the movie counts as saved
    // only once it has been closed. check() runs again on each retry to get there.
    QTRY_VERIFY((check(), canvas()->notice() == ImageCanvas::Notice::RecordingSaved));
    QVERIFY(!child("ICON_RECORDING")->isChecked());
    QVERIFY(!window->liveSource()->isRecording());
    // The rewrite can alter the file's size, so the size to compare with later is taken only after
    // it is done.
    QVERIFY(MovieRewriter::instance().waitForIdle()); // the saved movie's rewrite, not a change
    const qint64 kept = QFileInfo(first).size();
    QVERIFY(kept > 0);

    // Moves the test clock and does not wait in real time, so a minute's absence costs the test
    // nothing.
    clock.setWallTime(wall.addSecs(awaySeconds));
    // The model has to be replaced before plug(), so that the live source meets the other camera
    // at once.
    if (otherCamera)
        FakeCamera::setModel(FakeCamera::webcam(FakeCamera::Format::Mjpeg));
    FakeCamera::plug();
    LiveSourceTestHook::settle(*window->liveSource(), clock);
    QTRY_COMPARE(canvas()->notice(), ImageCanvas::Notice::None);
    QCOMPARE(window->liveSource()->isRecording(), resumed);
    QCOMPARE(child("ICON_RECORDING")->isChecked(), resumed);
    QCOMPARE(child("ICON_LIVE_RECORDING")->isChecked(), resumed);
    QCOMPARE(window->osdFor(canvas())->recordTimer->isValid(), resumed);
    // The same camera coming back too late is explained on the canvas, while a different camera
    // gets no note at all.
    QCOMPARE(canvas()->recordingNote(),
        resumed           ? ImageCanvas::RecordingNote::Resumed
            : otherCamera ? ImageCanvas::RecordingNote::None
                          : ImageCanvas::RecordingNote::NotResumed);
    if (resumed) {
        const QString second = window->liveSource()->recordPath();
        // Resuming starts a new file and does not extend the old one: 14:00:00 plus 59 seconds
        // gives the name ending in 14-00-59.
        QCOMPARE(second, QDir(recordFolder).filePath("2025-02-03_14-00-59.mov"));
        QTRY_VERIFY(QFileInfo(second).size() > 0);
        child("ICON_RECORDING")->click();
        QVERIFY(!window->liveSource()->isRecording());
    }
    // Waits again, so that no rewrite is under way when the first movie is compared with its
    // earlier size.
    QVERIFY(MovieRewriter::instance().waitForIdle());
    QCOMPARE(QFileInfo(first).size(), kept);
    QVERIFY(dialogs.errors.isEmpty());
}

void tst_Commands::printsPortraitPageFittedAndTurned()
{
    if (QStandardPaths::findExecutable("pdftoppm").isEmpty())
        QSKIP("pdftoppm (poppler-utils) is missing");
    child("filmButton")->click();
    canvas()->imageCaptured(quarters(QSize(1280, 720)));
    QCOMPARE(canvas()->currentImage().size(), QSize(1280, 720));
    dialogs.pdf = home.filePath("page.pdf");
    child("ICON_PRINT")->click();
    QCOMPARE(dialogs.printDialogs, 1);
    QVERIFY(dialogs.errors.isEmpty());

    QProcess render;
    // At 72 dpi one pixel of the PNG is one point of the page, and -singlefile writes page.png
    // without adding a page number to the name.
    render.start("pdftoppm", { "-r", "72", "-png", "-singlefile", dialogs.pdf, home.filePath("page") });
    QVERIFY(render.waitForFinished(20000));
    const QImage page(home.filePath("page.png"));
    QCOMPARE(page.size(), QSize(595, 842));
    // Turned a quarter clockwise: 720 x 1280 scaled by 0.6578125 to 473 x 842 at (61, 0).
    const auto at = [&](int x, int y) { return page.pixelColor(x, y); };
    // The scale is 842 / 1280, and 61 + 473 = 534 is the picture's right edge. The points at 58
    // and 537 lie just outside it on either side and must be bare paper.
    QVERIFY(near(at(58, 421), Qt::white));
    QVERIFY(near(at(537, 421), Qt::white));
    // A clockwise turn carries the bottom left quarter to the top left and the top left one to the
    // top right, so blue comes before red here, with yellow below blue and green below red.
    QVERIFY(near(at(64, 4), Qt::blue));
    QVERIFY(near(at(530, 4), Qt::red));
    QVERIFY(near(at(64, 837), Qt::yellow));
    QVERIFY(near(at(530, 837), Qt::green));
}

void tst_Commands::printWithoutPrinterOrCancelled()
{
    canvas()->imageCaptured(quarters(QSize(640, 480)));
    dialogs.printers = false;
    child("ICON_PRINT")->click();
    QCOMPARE(dialogs.errors, QStringList { "No printers found on this system." });
    // Without a printer the command must stop at the message and not go on to the dialog.
    QCOMPARE(dialogs.printDialogs, 0);

    dialogs.printers = true;
    child("ICON_PRINT")->click();
    // The dialog opens this time, but pdf is empty, so it is cancelled.
    QCOMPARE(dialogs.printDialogs, 1);
    // Still the message from the first attempt; a cancelled print is not an error.
    QCOMPARE(dialogs.errors.size(), 1);
}

void tst_Commands::photographFolderAndCounter()
{
    QDir folder(home.filePath("pictures"));
    QVERIFY(folder.mkpath("."));
    // The numbers are padded to two digits, p01 to p12, so sorting by name gives the numeric order
    // and p05 is the fifth picture.
    for (int i = 1; i <= 12; ++i)
        QVERIFY(quarters(QSize(64, 48))
                    .save(folder.filePath(QStringLiteral("p%1.png").arg(i, 2, 10, QChar('0')))));
    // Must be left out of the count, which would otherwise be 13.
    QFile notes(folder.filePath("notes.txt"));
    QVERIFY(notes.open(QIODevice::WriteOnly));
    notes.write("not a picture");
    notes.close();

    child("photographButton")->click();
    auto* counter = child<QLabel>("photographCounterLabel");
    auto* slide = child("ICON_PHOTO_SLIDE");
    // Switches the slide show on, so that opening a picture can be seen to switch it off.
    slide->click();
    QVERIFY(slide->isChecked());
    dialogs.pick = folder.filePath("p05.png");
    child("ICON_PHOTO_OPEN")->click();
    // The dialog starts in the snapshot folder, and it is given no filter.
    QCOMPARE(dialogs.folders, QStringList { snapshotFolder });
    QCOMPARE(dialogs.filters, QStringList { QString() });
    QCOMPARE(counter->text(), QStringLiteral("5/12"));
    QVERIFY(!slide->isChecked());

    // Eight steps from 5 would lead to 13; the counter has to stop at the last picture and not
    // wrap to the first.
    for (int i = 0; i < 8; ++i)
        child("ICON_PHOTO_FORWARD")->click();
    QCOMPARE(counter->text(), QStringLiteral("12/12"));
    child("ICON_PHOTO_BACKWARD")->click();
    QCOMPARE(counter->text(), QStringLiteral("11/12"));

    // A text file, or a cancelled dialog, changes nothing.
    slide->click();
    // Unlike a successful open, both of these must leave the slide show running.
    for (const QString& pick : { notes.fileName(), QString() }) {
        dialogs.pick = pick;
        child("ICON_PHOTO_OPEN")->click();
        QCOMPARE(counter->text(), QStringLiteral("11/12"));
        QVERIFY(slide->isChecked());
    }
    QVERIFY(dialogs.errors.isEmpty());
}

void tst_Commands::barButtonsSayWhatTheyDo()
{
    QStringList tips;
    for (const char* bar : { "filmControlBar", "photographControlBar" }) {
        const QList<ImageButton*> buttons = child<QWidget>(bar)->findChildren<ImageButton*>();
        // A lower bound, so the test cannot pass because no buttons were found.
        QVERIFY(buttons.size() >= 6);
        for (ImageButton* button : buttons) {
            QVERIFY2(!button->toolTip().isEmpty(), qPrintable(button->objectName()));
            tips << button->toolTip();
        }
    }
    // The set drops duplicates, so equal sizes mean that no two buttons share a tip, not even
    // across the two bars.
    QCOMPARE(QSet<QString>(tips.begin(), tips.end()).size(), tips.size());
}

void tst_Commands::filmControls()
{
    child("filmButton")->click();
    auto* film = window->findChild<FilmSource*>();
    QVERIFY(film);
    // No such file exists, so the dialog is answered but no film may be loaded.
    dialogs.pick = home.filePath("no such film.mp4");
    child("ICON_FILM_OPEN")->click();
    QCOMPARE(dialogs.folders, QStringList { recordFolder });
    QCOMPARE(dialogs.filters.size(), 1);
    // Every container the player plays.
    for (const char* pattern : { "*.mp4", "*.mov", "*.m4v", "*.mkv", "*.webm", "*.avi", "*.mpg", "*.mpeg",
             "*.wmv", "*.flv", "*.ogv", "*.ts" })
        QVERIFY2(dialogs.filters.at(0).split(QRegularExpression(QStringLiteral("[ ()]"))).contains(pattern),
            pattern);
    QVERIFY(dialogs.filters.at(0).startsWith(QStringLiteral("All supported media files (")));
    QVERIFY(!film->isLoaded());

    // REVUZA_TEST_DATA has to be defined as a string literal, since it is joined to the file name
    // at compile time.
    dialogs.pick = QStringLiteral(REVUZA_TEST_DATA "/film_h264.mov");
    child("ICON_FILM_OPEN")->click();
    QVERIFY(film->isLoaded());
    auto* position = child<HorizontalSlider>("filmPositionSlider");
    // Listens from before the film moves the slider. Following the playback must not emit
    // valueChanged, so the count has to stay at 0 while the value rises.
    QSignalSpy seeks(position, &HorizontalSlider::valueChanged);
    QTRY_VERIFY(position->value() > 0);
    QCOMPARE(seeks.count(), 0);

    auto* volume = child("ICON_FILM_VOLUME");
    volume->click();
    QVERIFY(shown("filmVolumeSlider"));
    volume->click();
    QVERIFY(!shown("filmVolumeSlider"));
    // Opened once more and left open, so that the mode switch has something to close.
    volume->click();
    child("liveButton")->click();
    QVERIFY(!volume->isChecked());
    QVERIFY(!shown("filmVolumeSlider"));
    QVERIFY(!shown("filmPositionSlider"));
}

void tst_Commands::photographPopups()
{
    child("photographButton")->click();
    auto* thumbnails = child("ICON_PHOTO_THUMBNIL");
    auto* interval = child("ICON_PHOTO_TIME");
    // Both popups are opened together and must not close each other.
    thumbnails->click();
    interval->click();
    for (const char* name :
        { "thumbnailStrip", "photographScrollSlider", "intervalSlider", "intervalScaleLabel" })
        QVERIFY2(shown(name), name);
    // The strip and its scroll slider go away together with one click.
    thumbnails->click();
    QVERIFY(!shown("thumbnailStrip"));
    QVERIFY(!shown("photographScrollSlider"));
    // Opened again, so that the mode switch finds both popups open and has to clear them and both
    // buttons.
    thumbnails->click();

    child("liveButton")->click();
    QVERIFY(!thumbnails->isChecked());
    QVERIFY(!interval->isChecked());
    for (const char* name : { "thumbnailStrip", "photographScrollSlider", "intervalSlider",
             "intervalScaleLabel", "photographCounterLabel" })
        QVERIFY2(!shown(name), name);
}

QTEST_MAIN(tst_Commands)
#include "tst_commands.moc"
