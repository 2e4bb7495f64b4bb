#pragma once

#include "canvas/ImageCanvas.h"
#include "sources/LiveSource.h"
#include "widgets/StyleWindow.h"

#include <QHash>
#include <QImage>
#include <QPointer>
#include <QString>

#include <functional>

class FilmSource;
class HorizontalSlider;
class ImageButton;
class ImageWidget;
class OSDProcessor;
class Panel;
class PhotographSource;
class QButtonGroup;
class QDateTime;
class QLabel;
class QPrinter;
class QStackedWidget;
class Slider;
class ThumbnailWidget;

// The application's window: the mode buttons, one canvas per mode, the three sources, the tool
// panel with its commands, the film and photograph bars and at most one tool window. Every
// control has its icon name (or its role, for the mode, about and expand buttons, the bars,
// sliders and labels) as object name, so findChild reaches it.
class MainWindow : public StyleWindow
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
    ImageCanvas* currentCanvas() const { return m_currentCanvas; }
    // A canvas's on-screen display; null for a canvas that is not the window's.
    OSDProcessor* osdFor(ImageCanvas* canvas) const { return osdMap.value(canvas); }
    const QHash<ImageCanvas*, OSDProcessor*>& osdProcessors() const { return osdMap; }
    LiveSource* liveSource() const { return m_liveSource; }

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
    void snapshot();
    void settings();
    void print();
    void About();

    void filmOpenFile();
    void filmPlay();
    void filmPause();
    void filmStop();
    void filmBackward();
    void filmForward();
    void filmVolume();
    void filmTick();
    void photographOpenDirectory();
    void photographPrevious();
    void photographPlay();
    void photographPlayDone();
    void photographNext();
    void photographPreview();
    void photographPlayInterval();
    void photographPlayIntervalChanged(int value);
    void photographIdChange(int id);

private:
    ImageButton* createPanelButton(const QString& icon, const QString& toolTip, const char* clickSlot,
        const char* holdSlot, QButtonGroup* group);
    ImageButton* createBarButton(
        const QString& icon, QWidget* bar, int x, void (MainWindow::*slot)(), bool checkable);
    ImageCanvas* createCanvas(const QString& name);
    // The close-any rule: deletes the tool window, shown or hidden.
    void closeToolWindow();

    ImageButton* liveButton;
    ImageButton* filmButton;
    ImageButton* photographButton;
    ImageButton* drawingBoardButton;
    ImageButton* aboutButton;
    ImageButton* expandButton;
    QStackedWidget* canvasStack;
    ImageCanvas* liveCanvas;
    ImageCanvas* filmCanvas;
    ImageCanvas* photographCanvas;
    ImageCanvas* drawingBoardCanvas;
    ImageCanvas* m_currentCanvas;
    // A ToolWindow; held as its QWidget base so that this layer needs no tool window type.
    QPointer<QWidget> toolWindow;
    QHash<ImageCanvas*, OSDProcessor*> osdMap;
    Panel* panel;

    ImageButton* lineButton;
    ImageButton* rectangleButton;
    ImageButton* freehandButton;
    ImageButton* circleButton;
    ImageButton* arrowButton;
    ImageButton* triangleButton;
    ImageButton* eraseButton;
    ImageButton* textButton;
    ImageButton* eraseAllButton;
    ImageButton* clipButton;
    ImageButton* handButton;
    ImageButton* fillBackgroundButton;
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

    QWidget* liveRecordBar;
    ImageButton* liveRecordButton;
    ImageWidget* filmControlBar;
    Slider* filmVolumeSlider;
    HorizontalSlider* filmPositionSlider;
    ImageButton* filmOpenButton;
    ImageButton* filmPlayButton;
    ImageButton* filmPauseButton;
    ImageButton* filmStopButton;
    ImageButton* filmBackwardButton;
    ImageButton* filmForwardButton;
    ImageButton* filmVolumeButton;
    ImageWidget* photographControlBar;
    ImageButton* photographOpenButton;
    ImageButton* photographPreviousButton;
    ImageButton* photographSlideButton;
    ImageButton* photographNextButton;
    ImageButton* photographThumbnailButton;
    ImageButton* photographIntervalButton;
    Slider* intervalSlider;
    QLabel* intervalScaleLabel;
    QLabel* photographCounterLabel;
    ThumbnailWidget* thumbnailStrip;
    HorizontalSlider* photographScrollSlider;

    LiveSource* m_liveSource;
    FilmSource* filmSource;
    PhotographSource* photographSource;
    bool expanded = false;
    bool recording = false;
    int mode = 0;
    ImageCanvas::MaskMode savedMaskMode = ImageCanvas::MASK_CIRCLE;
    QString aboutIconName;
    int aboutButtonX;
    QImage aboutBackground;

    // Commands
public:
    // The window's dialogs go through these, so that a test can answer them; by default they are
    // the real modal ones. showError shows an "Error" box; chooseFile an open-file dialog in
    // folder with filter, giving the picked path or an empty one; runPrintDialog is true when
    // the user accepts printing on printer.
    std::function<void(const QString& text)> showError;
    std::function<QString(const QString& folder, const QString& filter)> chooseFile;
    std::function<bool()> hasPrinters;
    std::function<bool(QPrinter* printer)> runPrintDialog;
    // The wall time that names a recording.
    std::function<QDateTime()> recordNow;

private:
    void connectCommands();
    // The close-foreign rule: a tool window of another button goes.
    void closeForeignToolWindow(ImageButton* button);
    void showToolWindow(ImageButton* button, QWidget* window);
    void setRecordButtonsChecked(bool checked);
    QString recordingPath(const QString& folder) const;
    void recordingEnded();
    void recordingFailed(const QString& reason);

    ImageButton* toolWindowButton = nullptr;
};
