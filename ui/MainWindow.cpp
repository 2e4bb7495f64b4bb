/*
 * Builds the main window and turns clicks and keys into calls on the current canvas, the live
 * camera source or the film and photograph controls. Four modes share one stacked widget;
 * `currentMode` and `m_currentCanvas` name the active one, and switchMode() moves both before it
 * brings the shared panel into line with the new canvas. One table drives the drawing tools'
 * buttons, mouse modes and popups. A single popup is tracked at a time, and most commands close it
 * before they act. Construction order matters: the mode buttons and the panel come first, because
 * the modes, the keyboard and the first layout use their buttons.
 */
#include "ui/MainWindow.h"

#include "app/CameraSettings.h"
#include "app/Config.h"
#include "canvas/EffectTable.h"
#include "canvas/OSDProcessor.h"
#include "canvas/SkinImage.h"
#include "sources/FilmSource.h"
#include "sources/PhotographSource.h"
#include "tools/AboutToolWindow.h"
#include "tools/ColorToolWindow.h"
#include "tools/EffectToolWindow.h"
#include "tools/FillBackgroundToolWindow.h"
#include "tools/MaskToolWindow.h"
#include "tools/SettingsToolWindow.h"
#include "tools/TextToolWindow.h"
#include "ui/FilmControls.h"
#include "ui/KeyboardCommands.h"
#include "ui/Panel.h"
#include "ui/PhotographControls.h"
#include "ui/RecordingCommand.h"
#include "ui/ShortcutOverlay.h"
#include "widgets/ImageButton.h"

#include <QButtonGroup>
#include <QFileInfo>
#include <QFont>
#include <QGuiApplication>
#include <QMutexLocker>
#include <QPainter>
#include <QPrinter>
#include <QScreen>
#include <QStackedWidget>
#include <QTransform>
#include <QVBoxLayout>
#include <QWindow>

#include <algorithm>
#include <limits>

namespace {

// Serves three places that must agree: the room fitToScreen() keeps free, the change of width in
// expand() and the left offset in reposition().
constexpr int panelWidth = 138;

// What a drawing tool's hold opens beside its button.
enum class ToolPopup {
    // Rows with this value also have a null `hold`, so their buttons never lead to holdTool().
    None,
    Stroke, // width and line colour
    Shape, // width, line colour and fill colour
    Width,
    Text,
    Background,
};

} // namespace

// One drawing tool as data: createDrawingTools() makes the button from it, selectTool() and
// holdTool() read its mouse mode, and createToolPopup() its popup.
struct MainWindow::DrawingToolRow
{
    const char* icon;
    const char* name; // the tooltip, and the popup's title
    void (MainWindow::*click)();
    void (MainWindow::*hold)(); // null for a tool without a popup
    // A negative value makes selectTool() and holdTool() leave the canvas's mouse mode as it is.
    int mouseMode; // -1 for a tool that selects none
    ToolPopup popup;
    bool grouped; // one of the exclusive tool buttons
};

// The rows must stand in the order of DrawingTool, because its values index both this table and
// `toolButtons`. The names are only marked for translation here; tr(row.name) translates them at
// use, since a static table is filled before a translator can be installed.
const MainWindow::DrawingToolRow MainWindow::drawingTools[DrawingToolCount] = {
    { "ICON_LINE", QT_TRANSLATE_NOOP("MainWindow", "Line"), &MainWindow::line, &MainWindow::lineHold,
        ImageCanvas::MOUSE_LINE, ToolPopup::Stroke, true },
    { "ICON_RETANGLE", QT_TRANSLATE_NOOP("MainWindow", "Rectangle"), &MainWindow::rectangle,
        &MainWindow::rectangleHold, ImageCanvas::MOUSE_RECTANGLE, ToolPopup::Shape, true },
    { "ICON_FREEHAND", QT_TRANSLATE_NOOP("MainWindow", "Freehand"), &MainWindow::freehand,
        &MainWindow::freehandHold, ImageCanvas::MOUSE_FREEHAND, ToolPopup::Stroke, true },
    { "ICON_CIRCLE", QT_TRANSLATE_NOOP("MainWindow", "Circle"), &MainWindow::circle, &MainWindow::circleHold,
        ImageCanvas::MOUSE_CIRCLE, ToolPopup::Shape, true },
    { "ICON_ARROW", QT_TRANSLATE_NOOP("MainWindow", "Arrow"), &MainWindow::arrow, &MainWindow::arrowHold,
        ImageCanvas::MOUSE_ARROW, ToolPopup::Shape, true },
    { "ICON_TRIANGLE", QT_TRANSLATE_NOOP("MainWindow", "Triangle"), &MainWindow::triangle,
        &MainWindow::triangleHold, ImageCanvas::MOUSE_TRIANGLE, ToolPopup::Shape, true },
    { "ICON_ERASE", QT_TRANSLATE_NOOP("MainWindow", "Eraser"), &MainWindow::erase, &MainWindow::eraseHold,
        ImageCanvas::MOUSE_ERASE, ToolPopup::Width, true },
    { "ICON_TEXT", QT_TRANSLATE_NOOP("MainWindow", "Text"), &MainWindow::text, &MainWindow::textHold,
        ImageCanvas::MOUSE_TEXT, ToolPopup::Text, true },
    { "ICON_ERASE_ALL", QT_TRANSLATE_NOOP("MainWindow", "Erase all"), &MainWindow::eraseAll, nullptr, -1,
        ToolPopup::None, false },
    { "ICON_COPY", QT_TRANSLATE_NOOP("MainWindow", "Clip image"), &MainWindow::clip, nullptr,
        ImageCanvas::MOUSE_CLIP, ToolPopup::None, true },
    { "ICON_HAND", QT_TRANSLATE_NOOP("MainWindow", "Hand"), &MainWindow::hand, nullptr,
        ImageCanvas::MOUSE_HAND, ToolPopup::None, true },
    { "ICON_FILL", QT_TRANSLATE_NOOP("MainWindow", "Fill background"), &MainWindow::fillBackground,
        &MainWindow::fillBackgroundHold, -1, ToolPopup::Background, true },
};

// Static, but filled in the constructor: tr() has no translator to ask when static objects are
// initialised. createToolPopup() hands these captions to the popups.
QString MainWindow::widthText;
QString MainWindow::lineWidthText;
QString MainWindow::lineColorText;
QString MainWindow::fillColorText;

MainWindow::MainWindow(QWidget* parent)
{
    // The current flags are passed along because setParent() without flags clears them, and a
    // window with a parent would then become a plain child inside it.
    if (parent)
        setParent(parent, windowFlags());
    widthText = tr("Width");
    lineWidthText = tr("Line Width");
    lineColorText = tr("Line Color");
    fillColorText = tr("Fill Color");
    dialogs = WindowDialogs::modal(this);

    // These are the sizes with the panel closed; fitToScreen() may lower both before the first
    // layout.
    setMinimumSize(800, 768);
    resize(800, 768);
    fitToScreen();

    canvasStack = new QStackedWidget(this);
    canvasStack->setObjectName(QStringLiteral("canvasStack"));
    createModeButtons();
    createPanel();
    createModes();
    createKeyboard();

    // expand() flips the flag, so starting from false opens the panel: 800 pixels become 800 + 138
    // = 938 on a large enough screen. It comes last because it ends in reposition(), which moves
    // the mode buttons, the record bar and both sets of controls.
    expanded = false;
    expand();
}

// A screen smaller than the window's minimum (a laptop with a panel, a netbook) lowers it.
void MainWindow::fitToScreen()
{
    // Without a screen the sizes set by the constructor stand.
    const QScreen* screen = QGuiApplication::primaryScreen();
    if (!screen)
        return;
    // The available geometry leaves out taskbars and docks. With 900 x 728 available, the minimum
    // becomes 900 - 138 = 762 by 728, and opening the panel then fills exactly 900.
    const QSize room = screen->availableGeometry().size();
    // The panel opens to the left, widening the window by its width.
    const QSize minimum(
        qMin(minimumWidth(), room.width() - panelWidth), qMin(minimumHeight(), room.height()));
    // A screen narrower than the panel would give a negative width; the size is kept at one pixel
    // or more.
    setMinimumSize(minimum.expandedTo(QSize(1, 1)));
    resize(minimum.expandedTo(QSize(1, 1)));
}

// The sources go first, so that no frame reaches a canvas being destroyed.
MainWindow::~MainWindow()
{
    // The recording is ended while its source still exists; after the deletes below nothing could
    // end it.
    if (recording->isRecording() || m_liveSource->isRecording())
        m_liveSource->stopRecord();
    // Deleted by hand although they have this window as parent: Qt deletes children only in the
    // base destructor, in its own order. A deleted child leaves its parent's list, so it is not
    // deleted twice.
    delete m_liveSource;
    m_liveSource = nullptr;
    delete filmSource;
    filmSource = nullptr;
    delete photographSource;
    photographSource = nullptr;
}

// The mode buttons, the about button and the panel's expand button; the modes fill in their rows.
void MainWindow::createModeButtons()
{
    // The buttons are created at 0, 0; reposition() gives them their places.
    const QFont modeFont(QStringLiteral("Arial"), 11);
    const auto createModeButton = [&](const QString& image, const QString& name, const QString& text) {
        auto* button = new ImageButton(image, this, 0, 0);
        button->setObjectName(name);
        button->setFont(modeFont);
        button->setTextColor(Qt::white);
        button->setText(text);
        button->setCheckable(true);
        connect(button, &ImageButton::clicked, this, &MainWindow::switchMode);
        return button;
    };
    // The index is the mode's identity throughout: 0 is live, 1 film, 2 photograph and 3 the
    // drawing board. The keyboard commands compare `currentMode` with these addresses, so the
    // order can't change here alone.
    modes[0].button
        = createModeButton(QStringLiteral("MAIN_BUTTON"), QStringLiteral("liveButton"), tr("Live"));
    modes[1].button
        = createModeButton(QStringLiteral("MAIN_BUTTON"), QStringLiteral("filmButton"), tr("Film"));
    modes[2].button = createModeButton(
        QStringLiteral("MAIN_BUTTON"), QStringLiteral("photographButton"), tr("Photograph"));
    modes[3].button = createModeButton(
        QStringLiteral("MAIN_BUTTON_LONG"), QStringLiteral("drawingBoardButton"), tr("Drawing Board"));
    modes[0].button->setChecked(true);

    aboutIconName = QStringLiteral("AboutButton");
    aboutButtonX = 34;
    aboutBackground = SkinImage(QStringLiteral(":/icons/Background/POP_BK_ABOUT_small.png"));
    aboutButton = new ImageButton(aboutIconName, this, aboutButtonX, height() - 55);
    aboutButton->setObjectName(QStringLiteral("aboutButton"));
    connect(aboutButton, &ImageButton::clicked, this, &MainWindow::About);

    // Being exclusive, the group keeps one mode button checked, and switchMode() finds the new
    // mode by looking for it.
    auto* modeGroup = new QButtonGroup(this);
    modeGroup->setExclusive(true);
    for (const Mode& mode : modes)
        modeGroup->addButton(mode.button);

    // Has no image yet; expand() sets the open or close image, first at the end of the
    // constructor.
    expandButton = new ImageButton(QString(), this, 0, 0);
    expandButton->setObjectName(QStringLiteral("expandButton"));
    connect(expandButton, &ImageButton::clicked, this, &MainWindow::expand);
}

// The order of the calls is the order in which groups and buttons are added to the panel. Every
// button made here must exist before createModes() and createKeyboard() pass it on.
void MainWindow::createPanel()
{
    panel = new Panel(this);
    panel->setObjectName(QStringLiteral("panel"));
    panel->addGroup(tr("Noting"));
    auto* toolGroup = new QButtonGroup(this);
    toolGroup->setExclusive(true);
    createDrawingTools(toolGroup);

    panel->addGroup(tr("Assisting"));
    maskButton = createPanelButton(
        QStringLiteral("ICON_MASK_CIRCLE"), tr("Mask"), SLOT(mask()), SLOT(maskHold()), nullptr);
    // No click slot: only holding this button leads to a command, the effect window.
    effectButton = createPanelButton(
        QStringLiteral("ICON_EFFECT_COLOR"), tr("Effect"), nullptr, SLOT(effectHold()), nullptr);
    // Checkable but outside the tool group, so a mask can be on together with any drawing tool.
    maskButton->setCheckable(true);
    // The mask that the first click on the mask button brings, before mask() has saved another.
    savedMaskMode = ImageCanvas::MASK_CIRCLE;

    panel->addGroup(tr("Adjustment"));
    // The zoom buttons get no click slot. They act on press and release, connected below, so that
    // a camera's lens moves for as long as the button is down.
    zoomOutButton
        = createPanelButton(QStringLiteral("ICON_ZOOM_OUT"), tr("Zoom out"), nullptr, nullptr, nullptr);
    zoomInButton
        = createPanelButton(QStringLiteral("ICON_ZOOM_IN"), tr("Zoom in"), nullptr, nullptr, nullptr);
    zoomResetButton = createPanelButton(
        QStringLiteral("ICON_ZOOM_RESET"), tr("Reset zoom"), SLOT(zoomReset()), nullptr, nullptr);
    autoFocusButton = createPanelButton(
        QStringLiteral("ICON_AUTOFOCUS"), tr("Auto focus"), SLOT(autoFocus()), nullptr, nullptr);
    brightnessDownButton = createPanelButton(QStringLiteral("ICON_BRIGHTNESS_REDUCE"), tr("Brightness down"),
        SLOT(brightnessDown()), nullptr, nullptr);
    brightnessUpButton = createPanelButton(QStringLiteral("ICON_BRIGHTNESS_INCREASE"), tr("Brightness up"),
        SLOT(brightnessUp()), nullptr, nullptr);
    rotateButton
        = createPanelButton(QStringLiteral("ICON_ROTATE"), tr("Rotate"), SLOT(rotate()), nullptr, nullptr);
    freezeButton
        = createPanelButton(QStringLiteral("ICON_FREEZE"), tr("Freeze"), SLOT(freeze()), nullptr, nullptr);
    connect(zoomInButton, SIGNAL(pressed()), this, SLOT(zoomInStart()));
    connect(zoomInButton, SIGNAL(released()), this, SLOT(zoomInStop()));
    connect(zoomOutButton, SIGNAL(pressed()), this, SLOT(zoomOutStart()));
    connect(zoomOutButton, SIGNAL(released()), this, SLOT(zoomOutStop()));
    // freeze() reads the wanted state from the button's check, so the button has to be checkable.
    freezeButton->setCheckable(true);

    panel->addGroup(tr("Recording"));
    recordButton = createPanelButton(
        QStringLiteral("ICON_RECORDING"), tr("Record video"), SLOT(record()), nullptr, nullptr);
    snapshotButton = createPanelButton(
        QStringLiteral("ICON_CAPTURE"), tr("Take snapshot"), SLOT(snapshot()), nullptr, nullptr);
    settingsButton = createPanelButton(
        QStringLiteral("ICON_SETTING"), tr("Settings"), SLOT(settings()), nullptr, nullptr);
    printButton
        = createPanelButton(QStringLiteral("ICON_PRINT"), tr("Print"), SLOT(print()), nullptr, nullptr);
    recordButton->setCheckable(true);
    panel->finishAdding();
}

void MainWindow::createDrawingTools(QButtonGroup* group)
{
    for (int i = 0; i < DrawingToolCount; ++i) {
        const DrawingToolRow& row = drawingTools[i];
        // Both slots are null because the row holds member pointers, not SLOT() strings; they are
        // connected just below.
        ImageButton* button = createPanelButton(
            QString::fromLatin1(row.icon), tr(row.name), nullptr, nullptr, row.grouped ? group : nullptr);
        connect(button, &ImageButton::clicked, this, row.click);
        if (row.hold)
            connect(button, &ImageButton::hold, this, row.hold);
        toolButtons[i] = button;
    }
    // Filling is a command, not a mode: its button stays unchecked in the group.
    toolButtons[FillBackgroundTool]->setCheckable(false);
    // Neither applies to the live picture, the mode the window starts in.
    for (DrawingTool tool : { HandTool, FillBackgroundTool }) {
        // Disabled as well as hidden, so that a click() from code has no effect either.
        // syncPanelToCanvas() enables them again for the modes they suit.
        toolButtons[tool]->hide();
        toolButtons[tool]->setEnabled(false);
    }
    // Must match the mouse mode createModes() gives the live canvas, as no mode switch syncs the
    // two at the start.
    toolButtons[FreehandTool]->setChecked(true);
}

// The canvases in the stack's order, each with its source and its controls, then the mode table.
void MainWindow::createModes()
{
    // The canvas comes before its source because the source's constructor takes it.
    liveCanvas = createCanvas(QStringLiteral("liveCanvas"));
    // The first use of the settings store.
    m_liveSource = new LiveSource(liveCanvas, Config::resolution(), Config::recordingResolution(), this);
    // Nothing here keeps a pointer to this object; it gets the source and this window at
    // construction.
    new CameraSettings(m_liveSource, this);

    liveRecordBar = new QWidget(this);
    liveRecordBar->setObjectName(QStringLiteral("liveRecordBar"));
    liveRecordBar->setFixedSize(60, 37);
    auto* liveRecordButton = new ImageButton(QStringLiteral("ICON_LIVE_RECORDING"), liveRecordBar, 20, 5);
    liveRecordButton->setObjectName(QStringLiteral("ICON_LIVE_RECORDING"));
    liveRecordButton->setCheckable(true);
    // A second record button with the same slot as the panel's; RecordingCommand is given both
    // below.
    connect(liveRecordButton, &ImageButton::clicked, this, &MainWindow::record);

    ImageCanvas* filmCanvas = createCanvas(QStringLiteral("filmCanvas"));
    filmSource = new FilmSource(filmCanvas, this);
    filmControls = new FilmControls(this, filmSource, dialogs);
    // Film and photograph commands close an open tool popup, just as the window's own commands do.
    connect(filmControls, &FilmControls::commandStarted, this, &MainWindow::closeToolWindow);

    ImageCanvas* photographCanvas = createCanvas(QStringLiteral("photographCanvas"));
    photographSource = new PhotographSource(photographCanvas, this);
    photographControls = new PhotographControls(this, photographSource, photographCanvas, dialogs);
    connect(photographControls, &PhotographControls::commandStarted, this, &MainWindow::closeToolWindow);

    // The last canvas to be made: the loop over `osdMap` below reaches only displays that
    // createCanvas() has already entered there.
    ImageCanvas* drawingBoardCanvas = createCanvas(QStringLiteral("drawingBoardCanvas"));
    drawingBoardCanvas->setDrawingBoardMode(true);
    drawingBoardCanvas->fillCanvas(Qt::white);
    // Every mode's display shows the camera's brightness and zoom when a command changes them.
    for (OSDProcessor* osd : qAsConst(osdMap))
        osd->setCamera(m_liveSource);

    recording = new RecordingCommand(m_liveSource, liveCanvas, dialogs, this);
    recording->setButtons(recordButton, liveRecordButton, freezeButton);
    // Called once by hand, because feedChanged reports only later changes and the state so far
    // would go unshown.
    showFeed(m_liveSource->feed());
    connect(m_liveSource, &LiveSource::feedChanged, this, &MainWindow::showFeed);

    modes[0].canvas = liveCanvas;
    // switchMode() calls these hooks, so capture is paused whenever another mode is active and
    // resumes on return.
    modes[0].enter = [this] {
        liveRecordBar->show();
        liveRecordBar->raise();
        m_liveSource->resumeCapture();
    };
    modes[0].leave = [this] {
        m_liveSource->pauseCapture();
        liveRecordBar->hide();
    };
    // Decides which panel buttons are enabled: `camera` for focus, brightness, freeze, recording
    // and settings, `board` for filling the background.
    modes[0].camera = true;
    modes[0].board = false;
    // The assignment replaces the whole row, so the button stored by createModeButtons() has to be
    // passed in again.
    modes[1] = { modes[1].button, filmCanvas, [this] { filmControls->enter(); },
        [this] { filmControls->leave(); }, false, false };
    modes[2] = { modes[2].button, photographCanvas, [this] { photographControls->enter(); },
        [this] { photographControls->leave(); }, false, false };
    // The canvas pointer is captured by value, since the local variable is gone by the time the
    // hooks run.
    modes[3] = { modes[3].button, drawingBoardCanvas,
        [drawingBoardCanvas] { drawingBoardCanvas->startAutoRefresh(); },
        [drawingBoardCanvas] { drawingBoardCanvas->stopAutoRefresh(); }, false, true };
    // The starting mode is set directly, without its `enter`; the first hook to run is this mode's
    // `leave` on the first switch.
    currentMode = &modes[0];

    m_currentCanvas = liveCanvas;
    liveCanvas->setMouseMode(ImageCanvas::MOUSE_FREEHAND);
    canvasStack->setCurrentWidget(liveCanvas);
}

// Slots are given as SLOT() strings, which Qt looks up at run time: a renamed slot still builds
// but is no longer called. Null leaves the signal unconnected. A button in a group also becomes
// checkable, so that the group can keep one checked.
ImageButton* MainWindow::createPanelButton(const QString& icon, const QString& toolTip, const char* clickSlot,
    const char* holdSlot, QButtonGroup* group)
{
    auto* button = new ImageButton(icon, toolTip, this, 0, 0);
    // The icon's name doubles as the object name, by which findChild() could find the button.
    button->setObjectName(icon);
    if (clickSlot)
        connect(button, SIGNAL(clicked()), this, clickSlot);
    if (holdSlot)
        connect(button, SIGNAL(hold()), this, holdSlot);
    if (group) {
        button->setCheckable(true);
        group->addButton(button);
    }
    panel->addButton(button);
    return button;
}

// Makes a canvas with its own on-screen display and links them both ways: `canvas->osd` from the
// canvas, `osdMap` from the window. Loops meant for all canvases go over `osdMap`, so a canvas
// made elsewhere would miss full-screen and double-click handling.
ImageCanvas* MainWindow::createCanvas(const QString& name)
{
    auto* canvas = new ImageCanvas(this);
    canvas->setObjectName(name);
    auto* osd = new OSDProcessor(this, canvas);
    osdMap.insert(canvas, osd);
    canvas->osd = osd;
    canvasStack->addWidget(canvas);
    return canvas;
}

// The callback runs at the end of switchMode(), when the new mode is already in place. Qt drops
// the connection when `context` is destroyed; the returned handle can end it sooner.
QMetaObject::Connection MainWindow::whenModeChanges(QObject* context, std::function<void()> onChange)
{
    return connect(this, &MainWindow::modeChanged, context, std::move(onChange));
}

// Does nothing when no popup is open, so commands call it without checking.
void MainWindow::closeToolWindow()
{
    if (!toolWindow)
        return;
    toolWindow->hide();
    // The popup vanishes at once but is deleted from the event loop, because the call may come
    // from a signal of the popup itself.
    toolWindow->deleteLater();
    toolWindow = nullptr;
}

// A click on the button that opened the popup leaves it open; a click on another tool closes it.
void MainWindow::closeForeignToolWindow(ImageButton* button)
{
    if (toolWindow && toolWindowButton != button)
        closeToolWindow();
}

// Takes the popup over but does not close an earlier one: callers run closeToolWindow() first, or
// the old popup would stay on screen with nothing tracking it.
void MainWindow::showToolWindow(ImageButton* button, QWidget* window)
{
    toolWindow = window;
    toolWindowButton = button;
    window->show();
}

// Lays out everything by hand from the window's size and the panel's state. At 938 x 768 with the
// panel open, off is 138 and a is 800: the live button goes to x 178, the canvas stack to 174, 25
// with size 745 x 668, and the bottom strip starts at y 708.
void MainWindow::reposition()
{
    const int w = width();
    const int h = height();
    const int off = expanded ? panelWidth : 0;
    const int a = w - off;

    panel->resize(panel->width(), h - 100);
    aboutButton->move(aboutButtonX, h - 55);
    expandButton->move(4, 50);
    const int modeX[] = { 40, 147, 254, 361 };
    for (int i = 0; i < 4; ++i)
        modes[i].button->move(off + modeX[i], 5);
    canvasStack->setGeometry(off + 36, 25, a - 55, h - 100);
    // Read back after setGeometry(), so both sets of controls are placed against the stack's new
    // position.
    const QRect stack = canvasStack->geometry();
    const QRect bottom(off, h - 60, a, 60);
    // Centred in the space beside the panel: 138 + (800 - 60) / 2 = 508 in the example above.
    liveRecordBar->move(off + (a - liveRecordBar->width()) / 2, h - 60);
    filmControls->reposition(bottom, stack);
    photographControls->reposition(bottom, stack);
}

// Runs after the modes and panel exist, because the lambdas capture their buttons by value and the
// tooltips are built from the buttons' texts.
void MainWindow::createKeyboard()
{
    keyboard = new KeyboardCommands(this);
    keyboard->addWindow(this);
    shortcutOverlay = new ShortcutOverlay(canvasStack);
    // The key that closes the overlay is used up, so it doesn't also run its own command.
    keyboard->interceptor = [this] {
        if (shortcutOverlay->isHidden())
            return false;
        shortcutOverlay->hide();
        return true;
    };
    // click() has no effect on a disabled button, so a key obeys the same limits as its button: F
    // does nothing in film mode, where freezing is disabled.
    const auto click = [](ImageButton* button) { return [button] { button->click(); }; };
    // A held zoom key is a held zoom button: the lens keeps moving until the key is let go, and
    // the digital zoom takes a step with each of the keyboard's repeats.
    const auto zoomKey
        = [this](void (MainWindow::*start)(), void (MainWindow::*stop)(), ImageButton* button) {
              return std::make_pair(
                  [this, start, button](bool repeat) {
                      // In live mode only the first press counts, so the repeats don't start the
                      // lens again and again. On the other canvases every repeat is one more zoom
                      // step.
                      if (button->isEnabled() && (!repeat || m_currentCanvas != liveCanvas))
                          (this->*start)();
                  },
                  [this, stop, button] {
                      if (button->isEnabled())
                          (this->*stop)();
                  });
          };
    const auto zoomIn = zoomKey(&MainWindow::zoomInStart, &MainWindow::zoomInStop, zoomInButton);
    const auto zoomOut = zoomKey(&MainWindow::zoomOutStart, &MainWindow::zoomOutStop, zoomOutButton);
    // Equal is bound too, so that layouts with plus on the shifted equal key zoom in without
    // Shift.
    keyboard->add({ Qt::Key_Plus, Qt::Key_Equal }, zoomIn.first, zoomIn.second);
    keyboard->add({ Qt::Key_Minus }, zoomOut.first, zoomOut.second);

    // A button's key is its click; its tooltip names the key.
    struct ButtonKey
    {
        ImageButton* button;
        // Empty for a key bound elsewhere; the row then only adds the key's name to the tooltip.
        QList<int> keys;
        const char* name;
    };
    const ButtonKey buttonKeys[] = {
        { zoomResetButton, { Qt::Key_0 }, "0" },
        { autoFocusButton, { Qt::Key_A }, "A" },
        { brightnessDownButton, { Qt::Key_BracketLeft }, "[" },
        { brightnessUpButton, { Qt::Key_BracketRight }, "]" },
        { rotateButton, { Qt::Key_R }, "R" },
        { freezeButton, { Qt::Key_F }, "F" },
        { snapshotButton, { Qt::Key_S }, "S" },
        { recordButton, { Qt::CTRL | Qt::Key_R }, "Ctrl+R" },
        { printButton, { Qt::CTRL | Qt::Key_P }, "Ctrl+P" },
        { toolButtons[EraseAllTool], { Qt::Key_Delete }, "Del" },
        { modes[0].button, { Qt::Key_1 }, "1" },
        { modes[1].button, { Qt::Key_2 }, "2" },
        { modes[2].button, { Qt::Key_3 }, "3" },
        { modes[3].button, { Qt::Key_4 }, "4" },
        // Held like their buttons, above.
        { zoomInButton, {}, "+" },
        { zoomOutButton, {}, "-" },
    };
    for (const ButtonKey& row : buttonKeys) {
        if (!row.keys.isEmpty())
            keyboard->add(row.keys, click(row.button));
        // The mode buttons have no tooltip, so their text is used: "Live" becomes "Live (1)",
        // while a panel button's tooltip becomes "Freeze (F)".
        const QString name = row.button->toolTip().isEmpty() ? row.button->text() : row.button->toolTip();
        row.button->setToolTip(QStringLiteral("%1 (%2)").arg(name, QLatin1String(row.name)));
    }

    keyboard->add({ Qt::Key_F11 }, [this] { toggleFullScreen(); });
    keyboard->add({ Qt::Key_Escape }, [this] { escape(); });
    // A lambda that takes a bool goes to the add() that also passes on repeats, so a held arrow
    // keeps panning or stepping.
    keyboard->add({ Qt::Key_Left }, [this](bool) { panOrStep(-1, 0); });
    keyboard->add({ Qt::Key_Right }, [this](bool) { panOrStep(1, 0); });
    keyboard->add({ Qt::Key_Up }, [this](bool) { panOrStep(0, -1); });
    keyboard->add({ Qt::Key_Down }, [this](bool) { panOrStep(0, 1); });
    // The name for photographs is also picked in the live and board modes, but clickBarButton()
    // ignores the call there.
    keyboard->add({ Qt::Key_PageUp },
        [this] { clickBarButton(currentMode == &modes[1] ? "ICON_FILM_BACKWARD" : "ICON_PHOTO_BACKWARD"); });
    keyboard->add({ Qt::Key_PageDown },
        [this] { clickBarButton(currentMode == &modes[1] ? "ICON_FILM_FORWARD" : "ICON_PHOTO_FORWARD"); });
    keyboard->add({ Qt::Key_Home }, [this] {
        if (currentMode == &modes[2] && photographSource->photographCount() > 0)
            photographSource->selectPhotograph(0);
    });
    // The last index is count - 1: three photographs select 2. The count is tested first because
    // an empty list would give -1.
    keyboard->add({ Qt::Key_End }, [this] {
        if (currentMode == &modes[2] && photographSource->photographCount() > 0)
            photographSource->selectPhotograph(photographSource->photographCount() - 1);
    });
    keyboard->add({ Qt::Key_Space }, [this] { playOrPause(); });
    // Only starts the slide show: when it is already running, a click would stop it. Space toggles
    // it, and Escape ends it.
    keyboard->add({ Qt::Key_F5 }, [this] {
        auto* slide = findChild<ImageButton*>(QStringLiteral("ICON_PHOTO_SLIDE"));
        if (currentMode == &modes[2] && !slide->isChecked())
            slide->click();
    });
    // Has its own binding, so Shift+R doesn't fall back to plain R, which turns the other way.
    keyboard->add({ Qt::SHIFT | Qt::Key_R }, [this] { rotateBack(); });
    keyboard->add({ Qt::Key_H }, [this] { mirror(false); });
    keyboard->add({ Qt::Key_V }, [this] { mirror(true); });
    keyboard->add({ Qt::Key_B, Qt::Key_Period }, [this] { toggleBlank(); });
    // Takes repeats, so a held key walks back through the changes step by step.
    keyboard->add({ Qt::CTRL | Qt::Key_Z }, [this](bool) { undo(true); });
    keyboard->add({ Qt::CTRL | Qt::Key_Y, Qt::CTRL | Qt::SHIFT | Qt::Key_Z }, [this](bool) { undo(false); });
    keyboard->add({ Qt::Key_F1, Qt::Key_Question }, [this] { shortcutOverlay->open(); });

    // The canvases move to the full-screen window themselves, so a double click there leaves full
    // screen by the same connection.
    for (ImageCanvas* canvas : osdMap.keys())
        connect(canvas, &ImageCanvas::doubleClicked, this, &MainWindow::toggleFullScreen);
}

// Finds a film or photograph button by object name and clicks it, so a key takes the same path as
// the mouse. The mode is tested first because click() also works on hidden buttons, and a key in
// live mode would otherwise run a film or photograph command.
void MainWindow::clickBarButton(const char* name)
{
    if (currentMode != &modes[1] && currentMode != &modes[2])
        return;
    if (auto* button = findChild<ImageButton*>(QString::fromLatin1(name)))
        button->click();
}

// Film has separate play and pause buttons, so the state chooses one; the slide show has one
// button for both.
void MainWindow::playOrPause()
{
    if (currentMode == &modes[1])
        clickBarButton(filmSource->isPlaying() ? "ICON_FILM_PAUSE" : "ICON_FILM_PLAY");
    else
        clickBarButton("ICON_PHOTO_SLIDE");
}

// Undoes one thing per press: with a slide show in full screen, the first Escape leaves full
// screen and the second ends the show.
void MainWindow::escape()
{
    if (isFullScreenShown()) {
        leaveFullScreen();
        return;
    }
    auto* slide = findChild<ImageButton*>(QStringLiteral("ICON_PHOTO_SLIDE"));
    if (currentMode == &modes[2] && slide->isChecked())
        slide->click();
}

// Left and Right change the photograph only while the whole picture is shown. At scale 1.0, Right
// gives (1, 0) and clicks the forward button; at 2.0 it pans. Up and Down always go to pan(), as
// do the arrows in the other modes.
void MainWindow::panOrStep(int dx, int dy)
{
    closeToolWindow();
    bool zoomed = false;
    {
        // The lock covers only the read and is released before the button or pan() is called.
        QMutexLocker locker(&m_currentCanvas->mutex);
        zoomed = m_currentCanvas->scale > 1.0;
    }
    if (!zoomed && dy == 0 && currentMode == &modes[2]) {
        clickBarButton(dx < 0 ? "ICON_PHOTO_BACKWARD" : "ICON_PHOTO_FORWARD");
        return;
    }
    m_currentCanvas->pan(dx, dy);
}

// Turns back by going forward three times: with quarter turns, 270 degrees one way is 90 the
// other. The display is told once, after the last turn.
void MainWindow::rotateBack()
{
    closeToolWindow();
    for (int i = 0; i < 3; ++i)
        m_currentCanvas->rotate();
    osdFor(m_currentCanvas)->osdRotate();
}

// True flips the picture top to bottom through flip(), false swaps left and right through
// mirror().
void MainWindow::mirror(bool vertical)
{
    closeToolWindow();
    if (vertical)
        m_currentCanvas->flip();
    else
        m_currentCanvas->mirror();
    osdFor(m_currentCanvas)->osdMirror(vertical);
}

// Reads the state under the canvas's mutex and releases it before setBlank() is called with the
// opposite value.
void MainWindow::toggleBlank()
{
    bool blank = false;
    {
        QMutexLocker locker(&m_currentCanvas->mutex);
        blank = m_currentCanvas->blank;
    }
    m_currentCanvas->setBlank(!blank);
}

void MainWindow::undo(bool back)
{
    if (back)
        m_currentCanvas->undo();
    else
        m_currentCanvas->redo();
}

// With the setting on, picks the first screen in Qt's list that isn't the window's own. With a
// single screen, or the setting off, the picture stays on the window's screen.
QScreen* MainWindow::presentationScreen() const
{
    QScreen* here = screen();
    if (!here)
        here = QGuiApplication::primaryScreen();
    if (Config::presentOnOtherScreen()) {
        for (QScreen* other : QGuiApplication::screens()) {
            if (other != here)
                return other;
        }
    }
    return here;
}

// The window is made on the first use and only hidden afterwards, so both its existence and its
// visibility count.
bool MainWindow::isFullScreenShown() const
{
    return presentation && presentation->isVisible();
}

void MainWindow::toggleFullScreen()
{
    if (isFullScreenShown()) {
        leaveFullScreen();
        return;
    }
    closeToolWindow();
    // Built once and reused, so its keyboard registration and the screen connection are made a
    // single time.
    if (!presentation) {
        presentation = new QWidget(this, Qt::Window | Qt::FramelessWindowHint);
        presentation->setObjectName(QStringLiteral("presentationWindow"));
        presentation->setWindowTitle(windowTitle());
        QPalette palette = presentation->palette();
        palette.setColor(QPalette::Window, Qt::black);
        presentation->setPalette(palette);
        presentation->setAutoFillBackground(true);
        auto* layout = new QVBoxLayout(presentation);
        layout->setContentsMargins(0, 0, 0, 0);
        // Without this, keys pressed while the full-screen window is active would not reach the
        // commands.
        keyboard->addWindow(presentation);
        // An unplugged projector would take the picture out of sight; Qt moves the window from a
        // screen only after this signal.
        connect(qGuiApp, &QGuiApplication::screenRemoved, presentation, [this](QScreen* gone) {
            if (isFullScreenShown() && presentation->windowHandle()->screen() == gone)
                leaveFullScreen();
        });
    }
    QScreen* target = presentationScreen();
    // The geometry places the window on the target screen before it is shown.
    presentation->setGeometry(target->geometry());
    // addWidget() takes the whole stack out of the main window, not just the current canvas, so
    // modes can still be switched by key in full screen.
    presentation->layout()->addWidget(canvasStack);
    for (ImageCanvas* canvas : osdMap.keys())
        canvas->framed = false;
    presentation->showFullScreen();
    // The native window exists only once the widget has been shown, so the screen is set after
    // showFullScreen().
    if (QWindow* handle = presentation->windowHandle())
        handle->setScreen(target);
    presentation->raise();
    presentation->activateWindow();
}

// Reverses toggleFullScreen() and needs `presentation` to exist; callers test isFullScreenShown()
// first.
void MainWindow::leaveFullScreen()
{
    presentation->layout()->removeWidget(canvasStack);
    canvasStack->setParent(this);
    // A widget given a new parent lands on top of its siblings; without this the stack would cover
    // controls that overlap it.
    canvasStack->lower();
    for (ImageCanvas* canvas : osdMap.keys())
        canvas->framed = true;
    // setParent() hides a widget, so the stack has to be shown again.
    canvasStack->show();
    presentation->hide();
    // The stack still has the full-screen size from the other window's layout; this gives it back
    // its place here.
    reposition();
    activateWindow();
}

void MainWindow::expand()
{
    expanded = !expanded;
    // Only a normal window changes its size; it grows or shrinks to the left, so its right edge
    // stays where it was.
    if (!(windowState() & (Qt::WindowMaximized | Qt::WindowFullScreen))) {
        // The new width is worked out here, not read back: a shown window takes its new size
        // only when the window system confirms it.
        const int oldWidth = width();
        // Closing the panel takes 938 to 800, and a left edge at 100 moves to 238, so the right
        // edge stays at 1038. At a minimum width of 800, 850 shrinks by only 50 to 800; the move
        // below uses the real difference, not the panel's width.
        const int newWidth = qBound(
            minimumWidth(), expanded ? oldWidth + panelWidth : oldWidth - panelWidth, maximumWidth());
        resize(newWidth, height());
        // Before the first show the window has no place worth keeping, so only its size changes.
        if (isVisible())
            move(x() + oldWidth - newWidth, y());
    }
    if (expanded) {
        expandButton->setImage(QStringLiteral("BUTTON_SIDE_CLOSE"));
        panel->move(40, 30);
        panel->show();
    } else {
        expandButton->setImage(QStringLiteral("BUTTON_SIDE_OPEN"));
        panel->hide();
        // A popup must not stay open beside a panel button that has just disappeared.
        closeToolWindow();
    }
    reposition();
}

// Runs after a click on a mode button and reads the new mode from the checked button. A mode can
// also be chosen from code by clicking its button, as the number keys do.
void MainWindow::switchMode()
{
    const Mode* next = nullptr;
    for (const Mode& mode : modes) {
        if (!next && mode.button->isChecked())
            next = &mode;
    }
    if (!next)
        return;
    m_currentCanvas = next->canvas;
    canvasStack->setCurrentWidget(m_currentCanvas);
    // A click on the active mode's button stops here, so its `leave` and `enter` don't interrupt
    // capture or playback.
    if (next == currentMode)
        return;
    // The old mode is left before the new one is entered. `currentMode` must change before
    // syncPanelToCanvas(), which reads it, and the signal comes last so that listeners find the
    // switch complete.
    currentMode->leave();
    next->enter();
    currentMode = next;
    syncPanelToCanvas();
    closeToolWindow();
    panel->finishAdjusting();
    emit modeChanged();
}

// The panel shows the commands of the mode and the tool, mask, effect and freeze of its canvas.
void MainWindow::syncPanelToCanvas()
{
    // The hand works in every mode but live, and filling the background only on the drawing board.
    toolButtons[HandTool]->setEnabled(!currentMode->camera);
    toolButtons[FillBackgroundTool]->setEnabled(currentMode->board);
    for (ImageButton* button : { autoFocusButton, brightnessDownButton, brightnessUpButton, freezeButton,
             recordButton, settingsButton })
        button->setEnabled(currentMode->camera);

    ImageCanvas* canvas = m_currentCanvas;
    // Each canvas keeps its own mouse mode; checking the matching button makes the exclusive group
    // uncheck the previous one.
    for (int i = 0; i < DrawingToolCount; ++i) {
        if (drawingTools[i].mouseMode == canvas->mouseMode)
            toolButtons[i]->setChecked(true);
    }
    // setChecked() doesn't emit clicked, so showing the canvas's state here doesn't run mask() or
    // freeze() and change it.
    maskButton->setChecked(canvas->maskMode != ImageCanvas::MASK_NONE);
    maskButton->setImage(EffectTable::maskIcon(canvas->maskMode, EffectTable::PanelButton));
    effectButton->setImage(EffectTable::effectIcon(canvas->effectMode, EffectTable::PanelButton));
    freezeButton->setChecked(canvas->frozen);
}

// The click on a tool: sets the current canvas's mouse mode and closes another tool's popup, but
// leaves the tool's own popup open.
void MainWindow::selectTool(DrawingTool tool)
{
    const DrawingToolRow& row = drawingTools[tool];
    if (row.mouseMode >= 0)
        m_currentCanvas->setMouseMode(ImageCanvas::MouseMode(row.mouseMode));
    closeForeignToolWindow(toolButtons[tool]);
}

// Selects the tool as a click would, so the popup opens for the tool in use. Any open popup is
// closed first, even the same tool's, which is then built anew.
void MainWindow::holdTool(DrawingTool tool)
{
    const DrawingToolRow& row = drawingTools[tool];
    if (row.mouseMode >= 0)
        m_currentCanvas->setMouseMode(ImageCanvas::MouseMode(row.mouseMode));
    closeToolWindow();
    showToolWindow(toolButtons[tool], createToolPopup(tool));
}

// The caller takes the popup over through showToolWindow(), and closeToolWindow() deletes it.
// Stroke, Shape and Width share one class and differ in the captions they pass: Stroke has none
// for the fill, Width only the one for the width.
QWidget* MainWindow::createToolPopup(DrawingTool tool)
{
    const DrawingToolRow& row = drawingTools[tool];
    ImageButton* button = toolButtons[tool];
    const QString title = tr(row.name);
    switch (row.popup) {
    case ToolPopup::Stroke:
        return new ColorToolWindow(button, this, title, lineWidthText, lineColorText, QString());
    case ToolPopup::Shape:
        return new ColorToolWindow(button, this, title, lineWidthText, lineColorText, fillColorText);
    case ToolPopup::Width:
        return new ColorToolWindow(button, this, title, widthText, QString(), QString());
    case ToolPopup::Text:
        return new TextToolWindow(button, this);
    case ToolPopup::Background:
        return new FillBackgroundToolWindow(button, this, tr("Background Color"), fillColorText);
    case ToolPopup::None:
        break;
    }
    // Reached only for a tool without a popup, which has no hold slot to bring it here.
    return nullptr;
}

// This and the tool slots below take no arguments because the table's member pointers and the
// buttons' signals need that form; each only names its tool.
void MainWindow::line()
{
    selectTool(LineTool);
}

void MainWindow::lineHold()
{
    holdTool(LineTool);
}

void MainWindow::rectangle()
{
    selectTool(RectangleTool);
}

void MainWindow::rectangleHold()
{
    holdTool(RectangleTool);
}

void MainWindow::freehand()
{
    selectTool(FreehandTool);
}

void MainWindow::freehandHold()
{
    holdTool(FreehandTool);
}

void MainWindow::circle()
{
    selectTool(CircleTool);
}

void MainWindow::circleHold()
{
    holdTool(CircleTool);
}

void MainWindow::arrow()
{
    selectTool(ArrowTool);
}

void MainWindow::arrowHold()
{
    holdTool(ArrowTool);
}

void MainWindow::triangle()
{
    selectTool(TriangleTool);
}

void MainWindow::triangleHold()
{
    holdTool(TriangleTool);
}

void MainWindow::erase()
{
    selectTool(EraserTool);
}

void MainWindow::eraseHold()
{
    holdTool(EraserTool);
}

void MainWindow::text()
{
    selectTool(TextTool);
}

void MainWindow::textHold()
{
    holdTool(TextTool);
}

void MainWindow::clip()
{
    selectTool(ClipTool);
}

void MainWindow::hand()
{
    selectTool(HandTool);
}

void MainWindow::fillBackground()
{
    selectTool(FillBackgroundTool);
}

void MainWindow::fillBackgroundHold()
{
    holdTool(FillBackgroundTool);
}

// Bypasses selectTool(), so the current drawing tool stays selected after the erasing.
void MainWindow::eraseAll()
{
    closeToolWindow();
    m_currentCanvas->clearPainting();
}

// A checkable button has already changed when clicked arrives, so isChecked() is the wanted state.
// Switching off saves the canvas's mask and switching on restores it: a circle goes off and comes
// back as a circle. The saved mask is one value for all canvases.
void MainWindow::mask()
{
    closeForeignToolWindow(maskButton);
    // Held to the end of the method, so saving and replacing the mask happen as one step.
    QMutexLocker locker(&m_currentCanvas->mutex);
    if (maskButton->isChecked()) {
        m_currentCanvas->maskMode = savedMaskMode;
    } else {
        savedMaskMode = m_currentCanvas->maskMode;
        m_currentCanvas->maskMode = ImageCanvas::MASK_NONE;
    }
}

void MainWindow::maskHold()
{
    closeToolWindow();
    showToolWindow(maskButton, new MaskToolWindow(maskButton, this));
}

void MainWindow::effectHold()
{
    closeToolWindow();
    showToolWindow(effectButton, new EffectToolWindow(effectButton, this));
}

// The camera's own zoom in Live mode; a camera without one zooms the picture like the other modes.
bool MainWindow::cameraZooms() const
{
    return m_currentCanvas == liveCanvas && m_liveSource->hasCameraZoom();
}

// With a camera zoom the lens starts moving and needs zoomOutStop() to end it; otherwise the
// canvas takes a single step and nothing is left to stop.
void MainWindow::zoomOutStart()
{
    closeToolWindow();
    if (cameraZooms()) {
        m_liveSource->zoomOutStart();
        osdFor(m_currentCanvas)->osdOpticalZoomOn();
    } else {
        m_currentCanvas->zoomOut();
        osdFor(m_currentCanvas)->osdZoomOut();
    }
}

void MainWindow::zoomOutStop()
{
    closeToolWindow();
    // A step on the canvas was complete at the press, so its release has nothing to do.
    if (!cameraZooms())
        return;
    m_liveSource->zoomOutStop();
    osdFor(m_currentCanvas)->osdOpticalZoomOff();
}

// The mirror image of zoomOutStart(), with the same pairing: a lens started here runs until
// zoomInStop().
void MainWindow::zoomInStart()
{
    closeToolWindow();
    if (cameraZooms()) {
        m_liveSource->zoomInStart();
        osdFor(m_currentCanvas)->osdOpticalZoomOn();
    } else {
        m_currentCanvas->zoomIn();
        osdFor(m_currentCanvas)->osdZoomIn();
    }
}

void MainWindow::zoomInStop()
{
    closeToolWindow();
    if (!cameraZooms())
        return;
    m_liveSource->zoomInStop();
    osdFor(m_currentCanvas)->osdOpticalZoomOff();
}

void MainWindow::zoomReset()
{
    closeToolWindow();
    // The reset goes to whichever zoom is in use: the camera's or the canvas's, not both.
    if (cameraZooms())
        m_liveSource->zoomReset();
    else
        m_currentCanvas->zoomReset();
    osdFor(m_currentCanvas)->osdZoomIn();
}

void MainWindow::autoFocus()
{
    closeToolWindow();
    // Goes to the camera whatever the mode; syncPanelToCanvas() disables the button, and with it
    // the key, outside live mode.
    m_liveSource->autoFocus();
    osdFor(m_currentCanvas)->osdAutoFocus();
}

void MainWindow::brightnessDown()
{
    closeToolWindow();
    // The source is changed before the display is called, because the display shows the camera's
    // value.
    m_liveSource->brightnessDown();
    osdFor(m_currentCanvas)->osdBrightness();
}

void MainWindow::brightnessUp()
{
    closeToolWindow();
    m_liveSource->brightnessUp();
    osdFor(m_currentCanvas)->osdBrightness();
}

void MainWindow::rotate()
{
    closeToolWindow();
    m_currentCanvas->rotate();
    osdFor(m_currentCanvas)->osdRotate();
}

void MainWindow::freeze()
{
    closeToolWindow();
    {
        QMutexLocker locker(&m_currentCanvas->mutex);
        // The button has already toggled, so its check is the wanted state. The lock ends before
        // the display is called.
        m_currentCanvas->frozen = freezeButton->isChecked();
    }
    osdFor(m_currentCanvas)->osdFreeze();
}

// A stale or missing live picture must never pass for the camera's.
void MainWindow::showFeed(LiveSource::Feed feed)
{
    // Each state replaces the notice of the one before; only a live feed removes it.
    switch (feed) {
    case LiveSource::Feed::Waiting:
        liveCanvas->setNotice(ImageCanvas::Notice::WaitingForCamera);
        break;
    case LiveSource::Feed::Live:
        liveCanvas->setNotice(ImageCanvas::Notice::None);
        break;
    case LiveSource::Feed::Lost:
        liveCanvas->setNotice(ImageCanvas::Notice::CameraDisconnected);
        break;
    case LiveSource::Feed::Unshowable:
        liveCanvas->setNotice(ImageCanvas::Notice::UnshowablePictures);
        break;
    }
}

void MainWindow::record()
{
    closeToolWindow();
    // Both record buttons and Ctrl+R end up here; the current canvas is passed along.
    recording->toggle(m_currentCanvas);
}

// Takes one picture, or starts and stops a series, depending on the setting at the moment of the
// click. A series is toggled by the button's check: the first click starts it and the next stops
// it.
void MainWindow::snapshot()
{
    closeToolWindow();
    const QString folder = Config::snapshotPath();
    // Nothing on the canvas has been touched yet, so a folder that can't be prepared leaves its
    // snapshot state as it was.
    if (!Config::prepareFolder(folder)) {
        dialogs.showError(tr("Please select a folder first."));
        return;
    }
    ImageCanvas* canvas = m_currentCanvas;
    {
        QMutexLocker locker(&canvas->mutex);
        canvas->snapshotPath = folder;
    }
    if (Config::snapshotMode() == ImageCanvas::SNAPSHOT_CONTINUOUS) {
        // The first click of a series finds a button that can't be checked and so did not toggle;
        // it is checked by hand, and `start` becomes true. Later clicks toggle it themselves, so
        // the second reads as unchecked and stops the series.
        if (!snapshotButton->isCheckable()) {
            snapshotButton->setCheckable(true);
            snapshotButton->setChecked(true);
        }
        const bool start = snapshotButton->isChecked();
        {
            QMutexLocker locker(&canvas->mutex);
            canvas->snapshotMode = ImageCanvas::SNAPSHOT_CONTINUOUS;
            if (start) {
                canvas->snapshotInterval = Config::snapshotInterval();
                // The largest value leaves the series without a practical time limit; it goes on
                // until the next click.
                canvas->snapshotDuration = std::numeric_limits<quint64>::max();
            }
        }
        if (start)
            canvas->snapshot();
        else
            canvas->stopSnapshot();
    } else {
        {
            QMutexLocker locker(&canvas->mutex);
            canvas->snapshotMode = ImageCanvas::SNAPSHOT_SINGLE;
        }
        // Ends a series that may still run from before the setting was changed, then takes the
        // single picture.
        canvas->stopSnapshot();
        canvas->snapshot();
        // Also clears the check, so that a later switch to continuous mode begins with a start and
        // not a stop.
        snapshotButton->setCheckable(false);
    }
}

void MainWindow::settings()
{
    closeToolWindow();
    showToolWindow(settingsButton, new SettingsToolWindow(settingsButton, this));
}

void MainWindow::print()
{
    closeToolWindow();
    // Taken before the dialogs open, so the print shows the picture as it was at the click, even
    // if the live image moves on meanwhile.
    QImage picture = m_currentCanvas->currentImage();
    if (!dialogs.hasPrinters()) {
        dialogs.showError(tr("No printers found on this system."));
        return;
    }
    QPrinter printer(QPrinter::ScreenResolution);
    if (!dialogs.runPrintDialog(&printer))
        return;
    // Must come before the scale is worked out: a null image has width and height 0, and the code
    // below divides by both.
    if (picture.isNull()) {
        dialogs.showError(tr("There is no picture to print."));
        return;
    }
    const int pw = printer.width();
    const int ph = printer.height();
    // A landscape picture fills a portrait page lengthwise.
    if (pw < ph)
        picture = picture.transformed(QTransform().rotate(90), Qt::FastTransformation);
    // The smaller ratio makes the picture fit both ways without distortion. A 2000 x 800 picture
    // on a 1000 x 500 page gives min(0.5, 0.625) = 0.5, so 1000 x 400, drawn at 0, 50.
    const double scale
        = std::min(double(pw) / double(picture.width()), double(ph) / double(picture.height()));
    const int w = int(picture.width() * scale);
    const int h = int(picture.height() * scale);
    QPainter painter;
    // Starting the print job can fail even after the dialog was accepted, so it is tested before
    // anything is drawn.
    if (!painter.begin(&printer)) {
        dialogs.showError(tr("The picture could not be printed."));
        return;
    }
    painter.drawImage(QRect((pw - w) / 2, (ph - h) / 2, w, h), picture);
    painter.end();
}

void MainWindow::About()
{
    // The about window takes the same path as the tool popups, so opening it closes a tool's
    // popup, and later commands close it in turn.
    closeToolWindow();
    showToolWindow(aboutButton, new AboutToolWindow(aboutButton, this, aboutBackground.copy()));
}
