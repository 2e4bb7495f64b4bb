#pragma once

#include "canvas/ImageCanvas.h"
#include "sources/LiveSource.h"
#include "tools/ToolHost.h"
#include "ui/WindowDialogs.h"
#include "widgets/StyleWindow.h"

#include <QHash>
#include <QImage>
#include <QPointer>
#include <QString>

#include <functional>

class FilmControls;
class FilmSource;
class ImageButton;
class KeyboardCommands;
class OSDProcessor;
class Panel;
class PhotographControls;
class PhotographSource;
class QButtonGroup;
class QStackedWidget;
class RecordingCommand;
class QScreen;
class ShortcutOverlay;

// The application's window: the mode buttons, one canvas per mode, the three sources, the tool
// panel with its commands, the film and photograph bars and at most one tool window. Every
// control has its icon name (or its role, for the mode, about and expand buttons, the bars,
// sliders and labels) as object name, so findChild reaches it.
class MainWindow : public StyleWindow, public ToolHost
{
    Q_OBJECT

public:
    explicit MainWindow(QWidget* parent = nullptr);
    ~MainWindow() override;

    // Assigned, translated, by the constructor; the tool windows show them as row labels.
    static QString widthText;
    static QString lineWidthText;
    static QString lineColorText;
    static QString fillColorText;

    // The canvas of the current mode; every command acts on it.
    ImageCanvas* currentCanvas() const override { return m_currentCanvas; }
    // A canvas's on-screen display; null for a canvas that is not the window's.
    OSDProcessor* osdFor(ImageCanvas* canvas) const override { return osdMap.value(canvas); }
    const QHash<ImageCanvas*, OSDProcessor*>& osdProcessors() const { return osdMap; }
    LiveSource* liveSource() const override { return m_liveSource; }
    QWidget* hostWidget() override { return this; }
    QMetaObject::Connection whenModeChanges(QObject* context, std::function<void()> onChange) override;

    // Full screen shows the current canvas alone on the presentation screen; the window itself
    // stays as it is, and is what comes back, also when that screen goes away.
    void toggleFullScreen();
    bool isFullScreenShown() const;
    // The screen full screen goes to: the other one when the settings ask for it and there is one.
    QScreen* presentationScreen() const;

signals:
    void modeChanged();

protected:
    void reposition() override;

private slots:
    void expand();

    void switchMode();
    void line();
    void lineHold();
    void rectangle();
    void rectangleHold();
    void freehand();
    void freehandHold();
    void circle();
    void circleHold();
    void arrow();
    void arrowHold();
    void triangle();
    void triangleHold();
    void erase();
    void eraseHold();
    void text();
    void textHold();
    void eraseAll();
    void clip();
    void hand();
    void fillBackground();
    void fillBackgroundHold();
    void mask();
    void maskHold();
    void effectHold();
    void zoomOutStart();
    void zoomOutStop();
    void zoomInStart();
    void zoomInStop();
    void zoomReset();
    void autoFocus();
    void brightnessDown();
    void brightnessUp();
    void rotate();
    void freeze();
    void record();
    void showFeed(LiveSource::Feed feed);
    void snapshot();
    void settings();
    void print();
    void About();

public:
    // The window's dialogs, by default the real modal ones; a test replaces them to answer.
    WindowDialogs dialogs;

private:
    bool cameraZooms() const;

    // The Noting group's buttons in the panel's order; drawingTools holds a row for each.
    enum DrawingTool {
        LineTool,
        RectangleTool,
        FreehandTool,
        CircleTool,
        ArrowTool,
        TriangleTool,
        EraserTool,
        TextTool,
        EraseAllTool,
        ClipTool,
        HandTool,
        FillBackgroundTool,
        DrawingToolCount
    };
    struct DrawingToolRow;
    static const DrawingToolRow drawingTools[DrawingToolCount];

    // One row per mode button, in the buttons' order.
    struct Mode
    {
        ImageButton* button;
        ImageCanvas* canvas;
        std::function<void()> enter;
        std::function<void()> leave;
        bool camera; // the camera's own commands apply
        bool board; // the background can be filled
    };

    void createModeButtons();
    void createPanel();
    void createDrawingTools(QButtonGroup* group);
    void createModes();
    // The keys of the window and of full screen, each doing what its button does.
    void createKeyboard();
    void fitToScreen();
    void leaveFullScreen();
    void rotateBack();
    void mirror(bool vertical);
    void toggleBlank();
    void undo(bool back);
    // Arrow keys: the zoomed view moves; an unzoomed photograph steps to its neighbour.
    void panOrStep(int dx, int dy);
    void clickBarButton(const char* name);
    void playOrPause();
    void escape();
    ImageButton* createPanelButton(const QString& icon, const QString& toolTip, const char* clickSlot,
        const char* holdSlot, QButtonGroup* group);
    ImageCanvas* createCanvas(const QString& name);

    // A click selects the tool's mouse mode; a hold also opens its popup.
    void selectTool(DrawingTool tool);
    void holdTool(DrawingTool tool);
    QWidget* createToolPopup(DrawingTool tool);
    void syncPanelToCanvas();

    // The close-any rule: deletes the tool window, shown or hidden.
    void closeToolWindow();
    // The close-foreign rule: a tool window of another button goes.
    void closeForeignToolWindow(ImageButton* button);
    void showToolWindow(ImageButton* button, QWidget* window);

    ImageButton* aboutButton;
    ImageButton* expandButton;
    QStackedWidget* canvasStack;
    ImageCanvas* liveCanvas;
    ImageCanvas* m_currentCanvas;
    // A ToolWindow; held as its QWidget base so that this layer needs no tool window type.
    QPointer<QWidget> toolWindow;
    ImageButton* toolWindowButton = nullptr;
    QHash<ImageCanvas*, OSDProcessor*> osdMap;
    Panel* panel;

    ImageButton* toolButtons[DrawingToolCount];
    ImageButton* maskButton;
    ImageButton* effectButton;
    ImageButton* zoomOutButton;
    ImageButton* zoomInButton;
    ImageButton* zoomResetButton;
    ImageButton* autoFocusButton;
    ImageButton* brightnessDownButton;
    ImageButton* brightnessUpButton;
    ImageButton* rotateButton;
    ImageButton* freezeButton;
    ImageButton* recordButton;
    ImageButton* snapshotButton;
    ImageButton* settingsButton;
    ImageButton* printButton;

    KeyboardCommands* keyboard;
    ShortcutOverlay* shortcutOverlay;
    // The full-screen window, which holds the canvases while it is shown.
    QWidget* presentation = nullptr;

    QWidget* liveRecordBar;
    Mode modes[4];
    const Mode* currentMode;
    FilmControls* filmControls;
    PhotographControls* photographControls;
    RecordingCommand* recording;

    LiveSource* m_liveSource;
    FilmSource* filmSource;
    PhotographSource* photographSource;
    bool expanded = false;
    ImageCanvas::MaskMode savedMaskMode = ImageCanvas::MASK_CIRCLE;
    QString aboutIconName;
    int aboutButtonX;
    QImage aboutBackground;
};
