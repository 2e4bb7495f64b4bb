/*
 * Checks how the main window is built, laid out and taken down, against tables of expected names,
 * states and geometries. Each test or data row gets its own window over a reset simulated camera,
 * and cleanup destroys the window and then requires that no camera handle is still open. The
 * layout tests show the window, open or close the side panel and compare exact pixels. The last
 * two tests destroy the window in the middle of recording or playback, because the destructor has
 * to stop that work.
 */
#include "FakeCamera.h"
#include "tests/support/LiveSourceTestHook.h"
#include "tests/support/MovieReader.h"

#include "canvas/ImageCanvas.h"
#include "canvas/OSDProcessor.h"
#include "sources/FilmSource.h"
#include "sources/LiveSource.h"
#include "sources/PhotographSource.h"
#include "ui/MainWindow.h"
#include "ui/Panel.h"
#include "widgets/ImageButton.h"

#include <QGridLayout>
#include <QLabel>
#include <QSlider>
#include <QStackedWidget>
#include <QTemporaryDir>
#include <QtTest>

#include <atomic>
#include <memory>

namespace {

// The panel's buttons in their order, with their tooltips and the state the window starts in.
struct PanelButton
{
    // The button's object name, by which the tests look it up.
    const char* icon;
    const char* toolTip;
    bool checkable;
    bool checked;
    // Stands for enabled as well as visible: a panel button that is hidden must also be disabled.
    bool shown;
};

// The order matters, because panelButtonsInOrder() requires each entry to come later in the grid
// than the one before. Freehand is the only button that starts checked.
const PanelButton panelButtons[] = {
    { "ICON_LINE", "Line", true, false, true },
    { "ICON_RETANGLE", "Rectangle", true, false, true },
    { "ICON_FREEHAND", "Freehand", true, true, true },
    { "ICON_CIRCLE", "Circle", true, false, true },
    { "ICON_ARROW", "Arrow", true, false, true },
    { "ICON_TRIANGLE", "Triangle", true, false, true },
    { "ICON_ERASE", "Eraser", true, false, true },
    { "ICON_TEXT", "Text", true, false, true },
    { "ICON_ERASE_ALL", "Erase all (Del)", false, false, true },
    { "ICON_COPY", "Clip image", true, false, true },
    { "ICON_HAND", "Hand", true, false, false },
    { "ICON_FILL", "Fill background", false, false, false },
    { "ICON_MASK_CIRCLE", "Mask", true, false, true },
    { "ICON_EFFECT_COLOR", "Effect", false, false, true },
    { "ICON_ZOOM_OUT", "Zoom out (-)", false, false, true },
    { "ICON_ZOOM_IN", "Zoom in (+)", false, false, true },
    { "ICON_ZOOM_RESET", "Reset zoom (0)", false, false, true },
    { "ICON_AUTOFOCUS", "Auto focus (A)", false, false, true },
    { "ICON_BRIGHTNESS_REDUCE", "Brightness down ([)", false, false, true },
    { "ICON_BRIGHTNESS_INCREASE", "Brightness up (])", false, false, true },
    { "ICON_ROTATE", "Rotate (R)", false, false, true },
    { "ICON_FREEZE", "Freeze (F)", true, false, true },
    { "ICON_RECORDING", "Record video (Ctrl+R)", true, false, true },
    { "ICON_CAPTURE", "Take snapshot (S)", false, false, true },
    { "ICON_SETTING", "Settings", false, false, true },
    { "ICON_PRINT", "Print (Ctrl+P)", false, false, true },
};

} // namespace

class tst_MainWindow : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void startsOpenAtItsSize();
    void panelButtonsInOrder();
    void constructionState();
    void canvasesAndSources();
    void layout_data();
    void layout();
    void panelClosesAndOpensAroundTheRightEdge();
    void maximisedWindowKeepsItsSize();
    void closingStopsTheRecordingAndKeepsTheMovie();
    void closingWhileAFilmPlays();

private:
    // Returns null after a warning when the name is unknown, so a test that wants a clean failure
    // verifies the result before using it.
    template<class T> T* child(const char* name) const
    {
        T* found = window->findChild<T*>(QString::fromLatin1(name));
        if (!found)
            qWarning("no child %s", name);
        return found;
    }
    // The position is relative to the widget's parent, as for any child widget.
    QPoint pos(const char* name) const { return child<QWidget>(name)->pos(); }
    void clickExpand() { QTest::mouseClick(child<QWidget>("expandButton"), Qt::LeftButton); }

    TestClock clock;
    std::unique_ptr<MainWindow> window;
};

void tst_MainWindow::init()
{
    FakeCamera::reset();
    window = std::make_unique<MainWindow>();
}

void tst_MainWindow::cleanup()
{
    // Does nothing when a test has already destroyed the window itself. The handle count is read
    // only after this, so that the destructor has had its chance to release the camera.
    window.reset();
    QCOMPARE(FakeCamera::openHandles(), 0);
}

void tst_MainWindow::startsOpenAtItsSize()
{
    // The opening width is the minimum of 800 plus 138 for the open panel. The size is compared
    // before and after show(), since showing the window must not change it.
    QCOMPARE(window->size(), QSize(938, 768));
    QCOMPARE(window->minimumSize(), QSize(800, 768));
    QVERIFY(!window->isVisible());
    window->show();
    QVERIFY(QTest::qWaitForWindowExposed(window.get()));
    QCOMPARE(window->size(), QSize(938, 768));
    QCOMPARE(pos("panel"), QPoint(40, 30));
    QCOMPARE(child<ImageButton>("expandButton")->imageName(), QStringLiteral("BUTTON_SIDE_CLOSE"));
    QCOMPARE(child<QWidget>("expandButton")->geometry(), QRect(4, 50, 32, 124));
    QCOMPARE(child<QWidget>("aboutButton")->geometry(), QRect(34, 713, 34, 34));
    // The stack starts at 36 plus the panel's 138 and leaves 193 pixels of width and 100 of height
    // to the rest: 938 - 193 = 745 and 768 - 100 = 668.
    QCOMPARE(child<QWidget>("canvasStack")->geometry(), QRect(174, 25, 745, 668));
    QCOMPARE(child<QWidget>("panel")->size(), QSize(135, 668));
    // The bar is 60 wide and centred in the 800 pixels beside the panel: (800 - 60) / 2 = 370,
    // then shifted by the panel's 138.
    QCOMPARE(pos("liveRecordBar"), QPoint(138 + 370, 708));
    // The skin's mode buttons touch at 2-pixel gaps.
    QCOMPARE(child<QWidget>("drawingBoardButton")->size(), QSize(118, 18));
    // The photograph button sits at x = 254 with the panel closed, so it ends at 359, and the
    // drawing board button follows at 361.
    QCOMPARE(child<QWidget>("photographButton")->size(), QSize(105, 18));
}

// Walks the table and the grid together. The total of ICON_ buttons in the window is 40: 26 in the
// panel, one for live recording, seven for film and six for photographs.
void tst_MainWindow::panelButtonsInOrder()
{
    auto* grid = qobject_cast<QGridLayout*>(child<Panel>("panel")->layout());
    QVERIFY(grid);
    // indexOf() gives -1 for a widget that isn't in the layout, so starting at -1 makes even the
    // first button fail if it is missing. Indexes need only grow, not follow on directly, because
    // the group titles take some of them.
    int previous = -1;
    for (const PanelButton& expected : panelButtons) {
        auto* button = child<ImageButton>(expected.icon);
        QVERIFY(button);
        QCOMPARE(button->parentWidget(), child<QWidget>("panel"));
        QCOMPARE(button->toolTip(), QString::fromLatin1(expected.toolTip));
        const int index = grid->indexOf(button);
        QVERIFY2(index > previous, expected.icon);
        previous = index;
    }
    // Four group titles and the 26 buttons, two to a row under their titles.
    QCOMPARE(window->findChildren<ImageButton*>(QRegularExpression("^ICON_")).size(), 26 + 1 + 7 + 6);
    int row = 0, column = 0, rowSpan = 0, columnSpan = 0;
    grid->getItemPosition(
        grid->indexOf(child<ImageButton>("ICON_MASK_CIRCLE")), &row, &column, &rowSpan, &columnSpan);
    // The title is row 0, twelve buttons fill rows 1 to 6, the next title is row 7 and the mask
    // button opens row 8. The hidden hand and fill buttons keep their cells and count among the
    // twelve.
    QCOMPARE(QPoint(column, row), QPoint(0, 8)); // Noting's title, its six rows, then Assisting's title
}

void tst_MainWindow::constructionState()
{
    struct Control
    {
        const char* name;
        bool shown;
        bool checkable;
        bool checked;
    };
    // Only the live mode's controls are on show at the start. For a widget that isn't a button the
    // last two values are not compared.
    QList<Control> controls = {
        { "liveButton", true, true, true },
        { "filmButton", true, true, false },
        { "photographButton", true, true, false },
        { "drawingBoardButton", true, true, false },
        { "aboutButton", true, false, false },
        { "expandButton", true, false, false },
        { "panel", true, false, false },
        { "liveRecordBar", true, false, false },
        { "ICON_LIVE_RECORDING", true, true, false },
    };
    for (const char* name : { "filmControlBar", "filmVolumeSlider", "filmPositionSlider",
             "photographControlBar", "intervalSlider", "intervalScaleLabel", "photographCounterLabel",
             "photographScrollSlider", "thumbnailStrip", "ICON_FILM_OPEN", "ICON_FILM_PLAY",
             "ICON_FILM_PAUSE", "ICON_FILM_STOP", "ICON_FILM_BACKWARD", "ICON_FILM_FORWARD",
             "ICON_PHOTO_OPEN", "ICON_PHOTO_BACKWARD", "ICON_PHOTO_FORWARD" })
        controls.append({ name, false, false, false });
    for (const char* name :
        { "ICON_FILM_VOLUME", "ICON_PHOTO_SLIDE", "ICON_PHOTO_THUMBNIL", "ICON_PHOTO_TIME" })
        controls.append({ name, false, true, false });
    // A disabled panel button is also hidden.
    for (const PanelButton& button : panelButtons)
        controls.append({ button.icon, button.shown, button.checkable, button.checked });

    // isVisible() is false for every child of a window that isn't shown, so this has to come
    // before the loop.
    window->show();
    QVERIFY(QTest::qWaitForWindowExposed(window.get()));
    for (const Control& control : controls) {
        auto* widget = child<QWidget>(control.name);
        QVERIFY2(widget, control.name);
        QVERIFY2(widget->isVisible() == control.shown, control.name);
        // Only the panel's own children are disabled when hidden. ICON_HAND must be hidden and
        // disabled, while filmControlBar must be hidden but enabled.
        const bool panelButton = widget->parentWidget() == child<QWidget>("panel");
        QVERIFY2(widget->isEnabled() == (!panelButton || control.shown), control.name);
        if (auto* button = qobject_cast<QAbstractButton*>(widget)) {
            QVERIFY2(button->isCheckable() == control.checkable, control.name);
            QVERIFY2(button->isChecked() == control.checked, control.name);
        }
    }
}

void tst_MainWindow::canvasesAndSources()
{
    auto* stack = child<QStackedWidget>("canvasStack");
    QCOMPARE(stack->count(), 4);
    const char* names[] = { "liveCanvas", "filmCanvas", "photographCanvas", "drawingBoardCanvas" };
    // The order of the names is the order of the pages in the stack.
    for (int i = 0; i < 4; ++i) {
        auto* canvas = qobject_cast<ImageCanvas*>(stack->widget(i));
        QVERIFY(canvas);
        QCOMPARE(canvas->objectName(), QString::fromLatin1(names[i]));
        QVERIFY(canvas->osd);
        QCOMPARE(window->osdFor(canvas), canvas->osd);
        QCOMPARE(canvas->osd->parent(), window.get());
        // Every canvas's processor refers to the live source, the film and photograph ones
        // included. The cast is there because QCOMPARE needs both sides to have the same type.
        QCOMPARE(canvas->osd->camera(), static_cast<LiveSourceBase*>(window->liveSource()));
        // Only the live canvas starts with a drawing tool; the other three start with the hand.
        QCOMPARE(canvas->mouseMode, i == 0 ? ImageCanvas::MOUSE_FREEHAND : ImageCanvas::MOUSE_HAND);
    }
    QCOMPARE(window->osdProcessors().size(), 4);
    QCOMPARE(window->currentCanvas(), child<ImageCanvas>("liveCanvas"));
    QCOMPARE(stack->currentWidget(), child<QWidget>("liveCanvas"));

    auto* board = child<ImageCanvas>("drawingBoardCanvas");
    QVERIFY(board->drawingBoardMode);
    // The drawing board has a picture of its own from the start: not null, and white at its
    // centre.
    const QImage picture = board->currentImage();
    QVERIFY(!picture.isNull());
    QCOMPARE(picture.pixelColor(picture.width() / 2, picture.height() / 2), QColor(Qt::white));

    // The window owns its sources.
    QCOMPARE(window->liveSource()->parent(), window.get());
    // The search is limited to direct children, so a hit also proves that the window is the
    // parent.
    QVERIFY(window->findChild<FilmSource*>(QString(), Qt::FindDirectChildrenOnly));
    QVERIFY(window->findChild<PhotographSource*>(QString(), Qt::FindDirectChildrenOnly));
    QCOMPARE(child<QWidget>("thumbnailStrip")->parentWidget(), child<QWidget>("photographCanvas"));
    QCOMPARE(child<QLabel>("photographCounterLabel")->text(), QStringLiteral("0/0"));
    QCOMPARE(
        child<QLabel>("intervalScaleLabel")->text(), QStringLiteral("1     2     5    10    15    30  sec."));

    QCOMPARE(MainWindow::widthText, QStringLiteral("Width"));
    QCOMPARE(MainWindow::lineWidthText, QStringLiteral("Line Width"));
    QCOMPARE(MainWindow::lineColorText, QStringLiteral("Line Color"));
    QCOMPARE(MainWindow::fillColorText, QStringLiteral("Fill Color"));
}

void tst_MainWindow::layout_data()
{
    QTest::addColumn<bool>("open");
    QTest::addColumn<QSize>("size");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QRect>("geometry");

    // Worked out by hand from the panel offset (138 when open), A = W - offset and the bar sizes
    // (film 313 x 37, photograph 271 x 37, volume 33 x 93).
    const QSize big(1200, 900);
    QTest::newRow("stack") << true << big << "canvasStack" << QRect(174, 25, 1007, 800);
    QTest::newRow("counter") << true << big << "photographCounterLabel" << QRect(1130, 840, 70, 30);
    QTest::newRow("panel") << true << big << "panel" << QRect(40, 30, 135, 800);
    QTest::newRow("about") << true << big << "aboutButton" << QRect(34, 845, 34, 34);
    QTest::newRow("live record bar") << true << big << "liveRecordBar" << QRect(639, 840, 60, 37);
    // Worked example: A = 1200 - 138 = 1062, (1062 - 313) / 2 = 374 in whole pixels, and 374 + 138
    // = 512. The top is 900 - 60 = 840.
    QTest::newRow("film bar") << true << big << "filmControlBar" << QRect(512, 840, 313, 37);
    // Starts where the film bar ends, 512 + 313 = 825, and shares its bottom edge: 784 + 93 = 840
    // + 37.
    QTest::newRow("volume") << true << big << "filmVolumeSlider" << QRect(825, 784, 33, 93);
    QTest::newRow("position") << true << big << "filmPositionSlider" << QRect(174, 825, 1009, 10);
    QTest::newRow("photograph bar") << true << big << "photographControlBar" << QRect(533, 840, 271, 37);
    // Twelve pixels to the right of the photograph bar: 533 + 271 + 12 = 816.
    QTest::newRow("scale") << true << big << "intervalScaleLabel" << QRect(816, 870, 200, 10);
    // These coordinates are relative to the photograph canvas, the strip's parent, hence x = 0 and
    // the stack's width of 1007.
    QTest::newRow("thumbnails") << true << big << "thumbnailStrip" << QRect(0, 733, 1007, 60);
    QTest::newRow("scroll") << true << big << "photographScrollSlider" << QRect(174, 825, 1009, 10);
    QTest::newRow("closed stack") << false << big << "canvasStack" << QRect(36, 25, 1145, 800);
    QTest::newRow("closed film bar") << false << big << "filmControlBar" << QRect(443, 840, 313, 37);
    QTest::newRow("closed photograph bar")
        << false << big << "photographControlBar" << QRect(464, 840, 271, 37);
    // The same rectangle as with the panel open, since the counter is placed from the right edge:
    // 1200 - 70 = 1130.
    QTest::newRow("closed counter") << false << big << "photographCounterLabel" << QRect(1130, 840, 70, 30);
    QTest::newRow("narrowest stack") << false << QSize(800, 768) << "canvasStack" << QRect(36, 25, 745, 668);
    QTest::newRow("narrowest record bar")
        << false << QSize(800, 768) << "liveRecordBar" << QRect(370, 708, 60, 37);
}

void tst_MainWindow::layout()
{
    QFETCH(bool, open);
    QFETCH(QSize, size);
    QFETCH(QString, name);
    QFETCH(QRect, geometry);

    window->show();
    QVERIFY(QTest::qWaitForWindowExposed(window.get()));
    // The panel is closed before the resize because closing it changes the window's width; the
    // other way round the size under test would be lost.
    if (!open)
        clickExpand();
    window->resize(size);
    QTRY_COMPARE(window->size(), size);
    auto* widget = window->findChild<QWidget*>(name);
    QVERIFY(widget);
    // Most rows name widgets of modes that are not on show, so the window must place hidden
    // widgets too.
    QCOMPARE(widget->geometry(), geometry);
    // Checked in every row, whichever widget the row names: y is 850 at a height of 900 and 718 at
    // 768.
    QCOMPARE(pos("intervalSlider").y(), size.height() - 50);
}

void tst_MainWindow::panelClosesAndOpensAroundTheRightEdge()
{
    window->move(300, 100);
    window->show();
    QVERIFY(QTest::qWaitForWindowExposed(window.get()));
    // Taken after the window is exposed, when the window system has placed it. Closing and
    // reopening must lead back to exactly this point.
    const QPoint start = window->pos();
    const int right = window->frameGeometry().right();
    const char* modes[] = { "liveButton", "filmButton", "photographButton", "drawingBoardButton" };
    // The mode buttons' x with the panel closed; opening it adds 138 to each, so 40 becomes 178.
    const int closedX[] = { 40, 147, 254, 361 };

    clickExpand();
    QTRY_COMPARE(window->width(), 800);
    // The left edge moves right by the same 138 that the width loses, which keeps the right edge
    // still.
    QCOMPARE(window->pos(), start + QPoint(138, 0));
    QCOMPARE(window->frameGeometry().right(), right);
    QVERIFY(!child<QWidget>("panel")->isVisible());
    QCOMPARE(child<ImageButton>("expandButton")->imageName(), QStringLiteral("BUTTON_SIDE_OPEN"));
    for (int i = 0; i < 4; ++i)
        QCOMPARE(pos(modes[i]), QPoint(closedX[i], 5));
    QCOMPARE(child<QWidget>("canvasStack")->geometry(), QRect(36, 25, 745, 668));

    clickExpand();
    QTRY_COMPARE(window->width(), 938);
    QCOMPARE(window->pos(), start);
    QVERIFY(child<QWidget>("panel")->isVisible());
    for (int i = 0; i < 4; ++i)
        QCOMPARE(pos(modes[i]), QPoint(closedX[i] + 138, 5));
}

void tst_MainWindow::maximisedWindowKeepsItsSize()
{
    window->showMaximized();
    QVERIFY(QTest::qWaitForWindowExposed(window.get()));
    QTRY_VERIFY(window->isMaximized());
    const QSize size = window->size();
    const QPoint at = window->pos();

    // A maximised window can't give up width, so the canvas takes the panel's room instead: the
    // margin shrinks from 193 to 55, a difference of 138.
    clickExpand();
    QCOMPARE(window->size(), size);
    QCOMPARE(window->pos(), at);
    QVERIFY(!child<QWidget>("panel")->isVisible());
    QCOMPARE(pos("liveButton"), QPoint(40, 5));
    QCOMPARE(
        child<QWidget>("canvasStack")->geometry(), QRect(36, 25, size.width() - 55, size.height() - 100));

    clickExpand();
    QCOMPARE(window->size(), size);
    QCOMPARE(pos("liveButton"), QPoint(178, 5));
    QCOMPARE(
        child<QWidget>("canvasStack")->geometry(), QRect(174, 25, size.width() - 193, size.height() - 100));
}

void tst_MainWindow::closingStopsTheRecordingAndKeepsTheMovie()
{
    // The window from init() is dropped so that the simulated camera offers its 320 x 240 size
    // before the new window is built.
    window.reset();
    FakeCamera::setSizes({ QSize(320, 240) });
    window = std::make_unique<MainWindow>();
    LiveSource* live = window->liveSource();
    live->setResolution(QSize(320, 240));
    live->setRecordingResolution(QSize(320, 240));
    // The hook takes the source over before the camera is plugged in, and settle() then uses the
    // test's own clock to bring it to the running state.
    LiveSourceTestHook::takeOver(*live);
    FakeCamera::plug();
    LiveSourceTestHook::settle(*live, clock);
    QVERIFY(live->running());
    QTRY_VERIFY(FakeCamera::framesDelivered() > 0);

    QTemporaryDir folder;
    const QString path = folder.filePath("closing.mov");
    live->startRecord(path);
    QVERIFY(live->isRecording());
    // Frames are counted from the start of the recording, as those delivered earlier aren't part
    // of the movie.
    const int delivered = FakeCamera::framesDelivered();
    QTRY_VERIFY(FakeCamera::framesDelivered() >= delivered + 20);
    // Destroying the window while it records is the step under test. The temporary folder is a
    // local of this function and outlives it, so the file can still be read.
    window.reset();

    QCOMPARE(FakeCamera::openHandles(), 0);
    QVERIFY(!FakeCamera::streaming());
    MovieReader movie(path);
    QVERIFY(movie.isOpen() && movie.hasSound());
    const AVDictionaryEntry* brand = av_dict_get(movie.format->metadata, "major_brand", nullptr, 0);
    // A missing brand becomes an empty string, so the comparison fails instead of reading through
    // null. The expected brand is padded with spaces to four characters.
    QCOMPARE(QString::fromLatin1(brand ? brand->value : ""), QStringLiteral("qt  "));
    QCOMPARE(movie.videoTrack()->codec_id, AV_CODEC_ID_H264);
    QCOMPARE(movie.audioTrack()->codec_id, AV_CODEC_ID_AAC);
    // The container's duration is in units of AV_TIME_BASE, so the division gives seconds.
    const double seconds = double(movie.format->duration) / AV_TIME_BASE;
    QVERIFY2(seconds > 0.3, qPrintable(QString::number(seconds)));
    std::vector<DecodedFrame> frames;
    movie.decodeAll(&frames, nullptr);
    // At least 20 frames were delivered while recording, but only 10 are required, which leaves
    // room for frames that never reach the file.
    QVERIFY2(frames.size() >= 10, qPrintable(QString::number(frames.size())));
}

void tst_MainWindow::closingWhileAFilmPlays()
{
    auto* film = window->findChild<FilmSource*>();
    auto* canvas = child<ImageCanvas>("filmCanvas");
    // The film's first frame is recognised by a change of picture size, so the test film must
    // differ in size from the picture the canvas starts with.
    const QSize startPicture = canvas->currentImage().size();
    // The data folder is a string literal from the build, joined to the file name at compile time.
    QVERIFY(film->setFile(QStringLiteral(REVUZA_TEST_DATA "/film_h264.mov")));
    QTRY_VERIFY(canvas->currentImage().size() != startPicture);

    // The volume slider speaks straight to the player.
    auto* volume = child<QSlider>("filmVolumeSlider");
    volume->setValue(40);
    QTRY_COMPARE(film->volume(), 40);

    QTest::qWait(200); // frames keep arriving from the display-refresh thread
    // Confirms that the film hasn't ended yet; otherwise the window would be destroyed at rest and
    // the test would prove nothing.
    QVERIFY(film->isPlaying());
    // No check follows: the test passes when the destructor returns with frames still arriving,
    // and cleanup() then looks at the camera handles.
    window.reset();
}

QTEST_MAIN(tst_MainWindow)
#include "tst_mainwindow.moc"
