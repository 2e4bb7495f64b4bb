#include "ui/MainWindow.h"

#include "app/Config.h"
#include "canvas/EffectTable.h"
#include "canvas/OSDProcessor.h"
#include "canvas/TimestampedFile.h"
#include "sources/FilmSource.h"
#include "sources/PhotographSource.h"
#include "tools/AboutToolWindow.h"
#include "tools/ColorToolWindow.h"
#include "tools/EffectToolWindow.h"
#include "tools/FillBackgroundToolWindow.h"
#include "tools/MaskToolWindow.h"
#include "tools/SettingsToolWindow.h"
#include "tools/TextToolWindow.h"
#include "ui/Panel.h"
#include "ui/ThumbnailWidget.h"
#include "widgets/HorizontalSlider.h"
#include "widgets/ImageButton.h"
#include "widgets/ImageWidget.h"
#include "widgets/Slider.h"

#include <QButtonGroup>
#include <QDateTime>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QFont>
#include <QLabel>
#include <QMessageBox>
#include <QMutexLocker>
#include <QPainter>
#include <QPalette>
#include <QPrintDialog>
#include <QPrinter>
#include <QPrinterInfo>
#include <QStackedWidget>
#include <QTransform>

#include <algorithm>
#include <iterator>
#include <limits>

// The window's meta-object code in this object file rather than the library's shared one, so
// that a program linking only the widget kit pulls in no sources and no camera library.
#include "moc_MainWindow.cpp"

namespace {

constexpr int panelWidth = 138;

void setTextColour(QWidget* widget, const QColor& colour)
{
    QPalette palette = widget->palette();
    palette.setColor(QPalette::WindowText, colour);
    widget->setPalette(palette);
}

} // namespace

QString MainWindow::widthText;
QString MainWindow::lineWidthText;
QString MainWindow::lineColorText;
QString MainWindow::fillColorText;

MainWindow::MainWindow(QWidget* parent)
{
    if (parent)
        setParent(parent, windowFlags());
    widthText = tr("Width");
    lineWidthText = tr("Line Width");
    lineColorText = tr("Line Color");
    fillColorText = tr("Fill Color");

    setMinimumSize(800, 768);
    resize(800, 768);

    canvasStack = new QStackedWidget(this);
    canvasStack->setObjectName(QStringLiteral("canvasStack"));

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
    liveButton = createModeButton(QStringLiteral("MAIN_BUTTON"), QStringLiteral("liveButton"), tr("Live"));
    filmButton = createModeButton(QStringLiteral("MAIN_BUTTON"), QStringLiteral("filmButton"), tr("Film"));
    photographButton = createModeButton(
        QStringLiteral("MAIN_BUTTON"), QStringLiteral("photographButton"), tr("Photograph"));
    drawingBoardButton = createModeButton(
        QStringLiteral("MAIN_BUTTON_LONG"), QStringLiteral("drawingBoardButton"), tr("Drawing Board"));
    liveButton->setChecked(true);

    aboutIconName = QStringLiteral("AboutButton");
    aboutButtonX = 34;
    aboutBackground = QImage(QStringLiteral(":/icons/Background/POP_BK_ABOUT_small.png"));
    aboutButton = new ImageButton(aboutIconName, this, aboutButtonX, height() - 55);
    aboutButton->setObjectName(QStringLiteral("aboutButton"));
    connect(aboutButton, &ImageButton::clicked, this, &MainWindow::About);

    auto* modeGroup = new QButtonGroup(this);
    modeGroup->setExclusive(true);
    for (ImageButton* button : { liveButton, filmButton, photographButton, drawingBoardButton })
        modeGroup->addButton(button);

    expandButton = new ImageButton(QString(), this, 0, 0);
    expandButton->setObjectName(QStringLiteral("expandButton"));
    connect(expandButton, &ImageButton::clicked, this, &MainWindow::expand);

    panel = new Panel(this);
    panel->setObjectName(QStringLiteral("panel"));
    panel->addGroup(tr("Noting"));
    auto* toolGroup = new QButtonGroup(this);
    toolGroup->setExclusive(true);
    lineButton = createPanelButton(
        QStringLiteral("ICON_LINE"), tr("Line"), SLOT(line()), SLOT(lineHold()), toolGroup);
    rectangleButton = createPanelButton(QStringLiteral("ICON_RETANGLE"), tr("Rectangle"), SLOT(rectangle()),
        SLOT(rectangleHold()), toolGroup);
    freehandButton = createPanelButton(
        QStringLiteral("ICON_FREEHAND"), tr("Freehand"), SLOT(freehand()), SLOT(freehandHold()), toolGroup);
    circleButton = createPanelButton(
        QStringLiteral("ICON_CIRCLE"), tr("Circle"), SLOT(circle()), SLOT(circleHold()), toolGroup);
    arrowButton = createPanelButton(
        QStringLiteral("ICON_ARROW"), tr("Arrow"), SLOT(arrow()), SLOT(arrowHold()), toolGroup);
    triangleButton = createPanelButton(
        QStringLiteral("ICON_TRIANGLE"), tr("Triangle"), SLOT(triangle()), SLOT(triangleHold()), toolGroup);
    eraseButton = createPanelButton(
        QStringLiteral("ICON_ERASE"), tr("Eraser"), SLOT(erase()), SLOT(eraseHold()), toolGroup);
    textButton = createPanelButton(
        QStringLiteral("ICON_TEXT"), tr("Text"), SLOT(text()), SLOT(textHold()), toolGroup);
    eraseAllButton = createPanelButton(
        QStringLiteral("ICON_ERASE_ALL"), tr("Erase all"), SLOT(eraseAll()), nullptr, nullptr);
    clipButton
        = createPanelButton(QStringLiteral("ICON_COPY"), tr("Clip image"), SLOT(clip()), nullptr, toolGroup);
    handButton = createPanelButton(QStringLiteral("ICON_HAND"), tr("Hand"), SLOT(hand()), nullptr, toolGroup);
    fillBackgroundButton = createPanelButton(QStringLiteral("ICON_FILL"), tr("Fill background"),
        SLOT(fillBackground()), SLOT(fillBackgroundHold()), toolGroup);
    fillBackgroundButton->setCheckable(false);
    for (ImageButton* button : { handButton, fillBackgroundButton }) {
        button->hide();
        button->setEnabled(false);
    }
    freehandButton->setChecked(true);

    panel->addGroup(tr("Assisting"));
    maskButton = createPanelButton(
        QStringLiteral("ICON_MASK_CIRCLE"), tr("Mask"), SLOT(mask()), SLOT(maskHold()), nullptr);
    effectButton = createPanelButton(
        QStringLiteral("ICON_EFFECT_COLOR"), tr("Effect"), nullptr, SLOT(effectHold()), nullptr);
    maskButton->setCheckable(true);
    savedMaskMode = ImageCanvas::MASK_CIRCLE;

    panel->addGroup(tr("Adjustment"));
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

    liveCanvas = createCanvas(QStringLiteral("liveCanvas"));
    // The first use of the settings store.
    m_liveSource = new LiveSource(liveCanvas, Config::resolution(), Config::recordingResolution(), this);

    liveRecordBar = new QWidget(this);
    liveRecordBar->setObjectName(QStringLiteral("liveRecordBar"));
    liveRecordBar->setFixedSize(60, 37);
    liveRecordButton = createBarButton(
        QStringLiteral("ICON_LIVE_RECORDING"), liveRecordBar, 20, &MainWindow::record, true);

    filmCanvas = createCanvas(QStringLiteral("filmCanvas"));
    filmSource = new FilmSource(filmCanvas, this);

    filmControlBar = new ImageWidget(QImage(QStringLiteral(":/icons/Background/FILM_CONTROL_BK.png")), this);
    filmControlBar->setObjectName(QStringLiteral("filmControlBar"));
    filmOpenButton = createBarButton(
        QStringLiteral("ICON_FILM_OPEN"), filmControlBar, 20, &MainWindow::filmOpenFile, false);
    filmPlayButton
        = createBarButton(QStringLiteral("ICON_FILM_PLAY"), filmControlBar, 60, &MainWindow::filmPlay, false);
    filmPauseButton = createBarButton(
        QStringLiteral("ICON_FILM_PAUSE"), filmControlBar, 100, &MainWindow::filmPause, false);
    filmStopButton = createBarButton(
        QStringLiteral("ICON_FILM_STOP"), filmControlBar, 140, &MainWindow::filmStop, false);
    filmBackwardButton = createBarButton(
        QStringLiteral("ICON_FILM_BACKWARD"), filmControlBar, 180, &MainWindow::filmBackward, false);
    filmForwardButton = createBarButton(
        QStringLiteral("ICON_FILM_FORWARD"), filmControlBar, 220, &MainWindow::filmForward, false);
    filmVolumeButton = createBarButton(
        QStringLiteral("ICON_FILM_VOLUME"), filmControlBar, 260, &MainWindow::filmVolume, true);
    filmControlBar->hide();

    filmVolumeSlider = new Slider(Qt::Vertical, this);
    filmVolumeSlider->setObjectName(QStringLiteral("filmVolumeSlider"));
    filmVolumeSlider->setFixedSize(QImage(QStringLiteral(":/icons/Background/POP_VOL_BK.png")).size());
    filmVolumeSlider->setRange(1, 100);
    filmVolumeSlider->setValue(100);
    connect(filmVolumeSlider, &Slider::valueChanged, filmSource, &FilmSource::setVolume);
    filmVolumeSlider->hide();

    filmPositionSlider
        = new HorizontalSlider(QImage(QStringLiteral(":/icons/Background/FILM_SCROLL_BAR.png")), this);
    filmPositionSlider->setObjectName(QStringLiteral("filmPositionSlider"));
    filmPositionSlider->setHandleWidth(22);
    filmPositionSlider->setRange(0, 100);
    connect(filmPositionSlider, &HorizontalSlider::valueChanged, filmSource, &FilmSource::setPosition);
    filmPositionSlider->hide();
    connect(filmSource, &FilmSource::tick, this, &MainWindow::filmTick);

    photographCanvas = createCanvas(QStringLiteral("photographCanvas"));
    photographSource = new PhotographSource(photographCanvas, this);
    photographSource->setPlayInterval(1000);
    connect(photographSource, &PhotographSource::playDone, this, &MainWindow::photographPlayDone);

    photographControlBar
        = new ImageWidget(QImage(QStringLiteral(":/icons/Background/PHOTO_CONTROL_BK.png")), this);
    photographControlBar->setObjectName(QStringLiteral("photographControlBar"));
    photographOpenButton = createBarButton(QStringLiteral("ICON_PHOTO_OPEN"), photographControlBar, 20,
        &MainWindow::photographOpenDirectory, false);
    photographPreviousButton = createBarButton(QStringLiteral("ICON_PHOTO_BACKWARD"), photographControlBar,
        60, &MainWindow::photographPrevious, false);
    photographSlideButton = createBarButton(
        QStringLiteral("ICON_PHOTO_SLIDE"), photographControlBar, 100, &MainWindow::photographPlay, true);
    photographNextButton = createBarButton(
        QStringLiteral("ICON_PHOTO_FORWARD"), photographControlBar, 140, &MainWindow::photographNext, false);
    photographThumbnailButton = createBarButton(QStringLiteral("ICON_PHOTO_THUMBNIL"), photographControlBar,
        180, &MainWindow::photographPreview, true);
    photographIntervalButton = createBarButton(QStringLiteral("ICON_PHOTO_TIME"), photographControlBar, 220,
        &MainWindow::photographPlayInterval, true);
    photographControlBar->hide();

    intervalSlider = new Slider(Qt::Horizontal, this);
    intervalSlider->setObjectName(QStringLiteral("intervalSlider"));
    intervalSlider->setTickPosition(QSlider::TicksBelow);
    intervalSlider->setFixedWidth(160);
    intervalSlider->setPageStep(1);
    intervalSlider->setRange(0, 5);
    intervalSlider->setValue(0);
    connect(intervalSlider, &Slider::valueChanged, this, &MainWindow::photographPlayIntervalChanged);
    intervalSlider->hide();

    intervalScaleLabel = new QLabel(QStringLiteral("1     2     5    10    15    30  sec."), this);
    intervalScaleLabel->setObjectName(QStringLiteral("intervalScaleLabel"));
    setTextColour(intervalScaleLabel, Qt::gray);
    intervalScaleLabel->setFixedSize(200, 10);
    intervalScaleLabel->hide();

    photographCounterLabel = new QLabel(this);
    photographCounterLabel->setObjectName(QStringLiteral("photographCounterLabel"));
    photographCounterLabel->setFont(QFont(QStringLiteral("Arial"), 15));
    setTextColour(photographCounterLabel, Qt::white);
    connect(photographSource, &PhotographSource::photographChanged, this, &MainWindow::photographIdChange);
    photographCounterLabel->setText(QStringLiteral("0/0"));
    photographCounterLabel->hide();

    photographScrollSlider
        = new HorizontalSlider(QImage(QStringLiteral(":/icons/Background/PHOTO_SCROLL_BAR.png")), this);
    photographScrollSlider->setObjectName(QStringLiteral("photographScrollSlider"));
    photographScrollSlider->hide();
    thumbnailStrip = new ThumbnailWidget(photographSource, photographScrollSlider, photographCanvas);
    thumbnailStrip->setObjectName(QStringLiteral("thumbnailStrip"));
    thumbnailStrip->hide();

    drawingBoardCanvas = createCanvas(QStringLiteral("drawingBoardCanvas"));
    drawingBoardCanvas->setDrawingBoardMode(true);
    drawingBoardCanvas->fillCanvas(Qt::white);

    m_currentCanvas = liveCanvas;
    liveCanvas->setMouseMode(ImageCanvas::MOUSE_FREEHAND);
    canvasStack->setCurrentWidget(liveCanvas);

    expanded = false;
    expand();
    connectCommands();
}

// The sources go first, so that no frame reaches a canvas being destroyed.
MainWindow::~MainWindow()
{
    if (recording || m_liveSource->isRecording())
        m_liveSource->stopRecord();
    delete m_liveSource;
    m_liveSource = nullptr;
    delete filmSource;
    filmSource = nullptr;
    delete photographSource;
    photographSource = nullptr;
}

ImageButton* MainWindow::createPanelButton(const QString& icon, const QString& toolTip, const char* clickSlot,
    const char* holdSlot, QButtonGroup* group)
{
    auto* button = new ImageButton(icon, toolTip, this, 0, 0);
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

ImageButton* MainWindow::createBarButton(
    const QString& icon, QWidget* bar, int x, void (MainWindow::*slot)(), bool checkable)
{
    auto* button = new ImageButton(icon, bar, x, 5);
    button->setObjectName(icon);
    button->setCheckable(checkable);
    connect(button, &ImageButton::clicked, this, slot);
    return button;
}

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

void MainWindow::closeToolWindow()
{
    if (!toolWindow)
        return;
    toolWindow->hide();
    toolWindow->deleteLater();
    toolWindow = nullptr;
}

void MainWindow::reposition()
{
    const int w = width();
    const int h = height();
    const int off = expanded ? panelWidth : 0;
    const int a = w - off;

    panel->resize(panel->width(), h - 100);
    aboutButton->move(aboutButtonX, h - 55);
    expandButton->move(4, 50);
    liveButton->move(off + 40, 5);
    filmButton->move(off + 147, 5);
    photographButton->move(off + 254, 5);
    drawingBoardButton->move(off + 361, 5);
    canvasStack->setGeometry(off + 36, 25, a - 55, h - 100);
    const QRect stack = canvasStack->geometry();
    liveRecordBar->move(off + (a - liveRecordBar->width()) / 2, h - 60);
    filmControlBar->move(off + (a - filmControlBar->width()) / 2, h - 60);
    filmVolumeSlider->move(filmControlBar->x() + filmControlBar->width(),
        filmControlBar->y() + filmControlBar->height() - filmVolumeSlider->height());
    filmPositionSlider->setFixedSize(stack.width() + 2, 10);
    filmPositionSlider->move(stack.x(), stack.y() + stack.height());
    photographControlBar->move(off + (a - photographControlBar->width()) / 2, h - 60);
    const int barRight = photographControlBar->x() + photographControlBar->width();
    intervalSlider->move(barRight + 10, h - 50);
    photographCounterLabel->setFixedSize(70, 30);
    photographCounterLabel->move(w - 70, h - 60);
    intervalScaleLabel->setGeometry(barRight + 12, h - 30, 200, 10);
    thumbnailStrip->setFixedSize(stack.width(), 60);
    thumbnailStrip->move(0, stack.height() - 7 - 60);
    photographScrollSlider->setFixedSize(stack.width() + 2, 10);
    photographScrollSlider->move(stack.x(), stack.y() + stack.height());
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
        const int newWidth = qBound(
            minimumWidth(), expanded ? oldWidth + panelWidth : oldWidth - panelWidth, maximumWidth());
        resize(newWidth, height());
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
        closeToolWindow();
    }
    reposition();
}

// Commands

namespace {

// Seconds between slides, by the interval slider's position.
constexpr int PHOTOGRAPH_PLAY_INTERVALS[] = { 1, 2, 5, 10, 15, 30 };

} // namespace

void MainWindow::connectCommands()
{
    showError = [this](const QString& text) { QMessageBox::critical(this, tr("Error"), text); };
    chooseFile = [this](const QString& folder, const QString& filter) {
        return QFileDialog::getOpenFileName(this, QString(), folder, filter);
    };
    hasPrinters = [] { return !QPrinterInfo::availablePrinters().isEmpty(); };
    runPrintDialog = [this](QPrinter* printer) {
        QPrintDialog dialog(printer, this);
        return dialog.exec() == QDialog::Accepted;
    };
    recordNow = [] { return QDateTime::currentDateTime(); };
    connect(m_liveSource, &LiveSource::recordingFailed, this, &MainWindow::recordingFailed);
    connect(m_liveSource, &LiveSource::recordingStopped, this, &MainWindow::recordingEnded);
}

void MainWindow::closeForeignToolWindow(ImageButton* button)
{
    if (toolWindow && toolWindowButton != button)
        closeToolWindow();
}

void MainWindow::showToolWindow(ImageButton* button, QWidget* window)
{
    toolWindow = window;
    toolWindowButton = button;
    window->show();
}

void MainWindow::switchMode()
{
    const QList<ImageButton*> buttons { liveButton, filmButton, photographButton, drawingBoardButton };
    const QList<ImageCanvas*> canvases { liveCanvas, filmCanvas, photographCanvas, drawingBoardCanvas };
    int newMode = -1;
    for (int i = 0; i < buttons.size() && newMode < 0; ++i) {
        if (buttons[i]->isChecked())
            newMode = i;
    }
    if (newMode < 0)
        return;
    m_currentCanvas = canvases[newMode];
    canvasStack->setCurrentWidget(m_currentCanvas);
    if (newMode == mode)
        return;

    switch (mode) {
    case 0:
        m_liveSource->pauseCapture();
        liveRecordBar->hide();
        break;
    case 1:
        filmControlBar->hide();
        filmVolumeButton->setChecked(false);
        filmVolumeSlider->hide();
        filmPositionSlider->hide();
        filmSource->pauseCapture();
        break;
    case 2:
        photographControlBar->hide();
        photographIntervalButton->setChecked(false);
        photographThumbnailButton->setChecked(false);
        intervalSlider->hide();
        intervalScaleLabel->hide();
        thumbnailStrip->hide();
        photographScrollSlider->hide();
        photographCounterLabel->hide();
        photographSource->pauseCapture();
        break;
    default:
        drawingBoardCanvas->stopAutoRefresh();
        break;
    }

    switch (newMode) {
    case 0:
        liveRecordBar->show();
        liveRecordBar->raise();
        m_liveSource->resumeCapture();
        break;
    case 1:
        filmControlBar->show();
        filmControlBar->raise();
        filmPositionSlider->show();
        filmSource->resumeCapture();
        break;
    case 2:
        photographControlBar->show();
        photographControlBar->raise();
        photographCounterLabel->show();
        photographSource->resumeCapture();
        break;
    default:
        drawingBoardCanvas->startAutoRefresh();
        break;
    }
    mode = newMode;

    const bool live = mode == 0;
    handButton->setEnabled(!live);
    fillBackgroundButton->setEnabled(mode == 3);
    for (ImageButton* button : { autoFocusButton, brightnessDownButton, brightnessUpButton, freezeButton,
             recordButton, settingsButton })
        button->setEnabled(live);

    ImageCanvas* canvas = m_currentCanvas;
    ImageButton* const toolButtons[] = { handButton, freehandButton, lineButton, arrowButton, rectangleButton,
        circleButton, triangleButton, eraseButton, clipButton, textButton };
    toolButtons[canvas->mouseMode]->setChecked(true);
    maskButton->setChecked(canvas->maskMode != ImageCanvas::MASK_NONE);
    maskButton->setImage(EffectTable::maskIcon(canvas->maskMode, EffectTable::PanelButton));
    effectButton->setImage(EffectTable::effectIcon(canvas->effectMode, EffectTable::PanelButton));
    freezeButton->setChecked(canvas->frozen);

    closeToolWindow();
    panel->finishAdjusting();
    emit modeChanged();
}

void MainWindow::line()
{
    m_currentCanvas->setMouseMode(ImageCanvas::MOUSE_LINE);
    closeForeignToolWindow(lineButton);
}

void MainWindow::lineHold()
{
    m_currentCanvas->setMouseMode(ImageCanvas::MOUSE_LINE);
    closeToolWindow();
    showToolWindow(lineButton,
        new ColorToolWindow(lineButton, this, QObject::tr("Line"), lineWidthText, lineColorText, QString()));
}

void MainWindow::rectangle()
{
    m_currentCanvas->setMouseMode(ImageCanvas::MOUSE_RECTANGLE);
    closeForeignToolWindow(rectangleButton);
}

void MainWindow::rectangleHold()
{
    m_currentCanvas->setMouseMode(ImageCanvas::MOUSE_RECTANGLE);
    closeToolWindow();
    showToolWindow(rectangleButton,
        new ColorToolWindow(
            rectangleButton, this, QObject::tr("Rectangle"), lineWidthText, lineColorText, fillColorText));
}

void MainWindow::freehand()
{
    m_currentCanvas->setMouseMode(ImageCanvas::MOUSE_FREEHAND);
    closeForeignToolWindow(freehandButton);
}

void MainWindow::freehandHold()
{
    m_currentCanvas->setMouseMode(ImageCanvas::MOUSE_FREEHAND);
    closeToolWindow();
    showToolWindow(freehandButton,
        new ColorToolWindow(
            freehandButton, this, QObject::tr("Freehand"), lineWidthText, lineColorText, QString()));
}

void MainWindow::circle()
{
    m_currentCanvas->setMouseMode(ImageCanvas::MOUSE_CIRCLE);
    closeForeignToolWindow(circleButton);
}

void MainWindow::circleHold()
{
    m_currentCanvas->setMouseMode(ImageCanvas::MOUSE_CIRCLE);
    closeToolWindow();
    showToolWindow(circleButton,
        new ColorToolWindow(
            circleButton, this, QObject::tr("Circle"), lineWidthText, lineColorText, fillColorText));
}

void MainWindow::arrow()
{
    m_currentCanvas->setMouseMode(ImageCanvas::MOUSE_ARROW);
    closeForeignToolWindow(arrowButton);
}

void MainWindow::arrowHold()
{
    m_currentCanvas->setMouseMode(ImageCanvas::MOUSE_ARROW);
    closeToolWindow();
    showToolWindow(arrowButton,
        new ColorToolWindow(
            arrowButton, this, QObject::tr("Arrow"), lineWidthText, lineColorText, fillColorText));
}

void MainWindow::triangle()
{
    m_currentCanvas->setMouseMode(ImageCanvas::MOUSE_TRIANGLE);
    closeForeignToolWindow(triangleButton);
}

void MainWindow::triangleHold()
{
    m_currentCanvas->setMouseMode(ImageCanvas::MOUSE_TRIANGLE);
    closeToolWindow();
    showToolWindow(triangleButton,
        new ColorToolWindow(
            triangleButton, this, QObject::tr("Triangle"), lineWidthText, lineColorText, fillColorText));
}

void MainWindow::erase()
{
    m_currentCanvas->setMouseMode(ImageCanvas::MOUSE_ERASE);
    closeForeignToolWindow(eraseButton);
}

void MainWindow::eraseHold()
{
    m_currentCanvas->setMouseMode(ImageCanvas::MOUSE_ERASE);
    closeToolWindow();
    showToolWindow(eraseButton,
        new ColorToolWindow(eraseButton, this, QObject::tr("Eraser"), widthText, QString(), QString()));
}

void MainWindow::text()
{
    m_currentCanvas->setMouseMode(ImageCanvas::MOUSE_TEXT);
    closeForeignToolWindow(textButton);
}

void MainWindow::textHold()
{
    m_currentCanvas->setMouseMode(ImageCanvas::MOUSE_TEXT);
    closeToolWindow();
    showToolWindow(textButton, new TextToolWindow(textButton, this));
}

void MainWindow::eraseAll()
{
    closeToolWindow();
    m_currentCanvas->clearPainting();
}

void MainWindow::clip()
{
    closeToolWindow();
    m_currentCanvas->setMouseMode(ImageCanvas::MOUSE_CLIP);
}

void MainWindow::hand()
{
    closeToolWindow();
    m_currentCanvas->setMouseMode(ImageCanvas::MOUSE_HAND);
}

void MainWindow::fillBackground()
{
    closeForeignToolWindow(fillBackgroundButton);
}

void MainWindow::fillBackgroundHold()
{
    closeToolWindow();
    showToolWindow(fillBackgroundButton,
        new FillBackgroundToolWindow(fillBackgroundButton, this, tr("Background Color"), fillColorText));
}

void MainWindow::mask()
{
    closeForeignToolWindow(maskButton);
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

void MainWindow::zoomOutStart()
{
    closeToolWindow();
    if (m_currentCanvas == liveCanvas) {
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
    if (m_currentCanvas != liveCanvas)
        return;
    m_liveSource->zoomOutStop();
    osdFor(m_currentCanvas)->osdOpticalZoomOff();
}

void MainWindow::zoomInStart()
{
    closeToolWindow();
    if (m_currentCanvas == liveCanvas) {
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
    if (m_currentCanvas != liveCanvas)
        return;
    m_liveSource->zoomInStop();
    osdFor(m_currentCanvas)->osdOpticalZoomOff();
}

void MainWindow::zoomReset()
{
    closeToolWindow();
    if (m_currentCanvas == liveCanvas)
        m_liveSource->zoomReset();
    else
        m_currentCanvas->zoomReset();
    osdFor(m_currentCanvas)->osdZoomIn();
}

void MainWindow::autoFocus()
{
    closeToolWindow();
    m_liveSource->autoFocus();
    osdFor(m_currentCanvas)->osdAutoFocus();
}

void MainWindow::brightnessDown()
{
    closeToolWindow();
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
        m_currentCanvas->frozen = freezeButton->isChecked();
    }
    osdFor(m_currentCanvas)->osdFreeze();
}

void MainWindow::setRecordButtonsChecked(bool checked)
{
    recordButton->setChecked(checked);
    liveRecordButton->setChecked(checked);
}

// Never the name of an existing movie: a second recording within the same second gets "_2".
QString MainWindow::recordingPath(const QString& folder) const
{
    return TimestampedFile::firstFreePath(folder, recordNow(), QStringLiteral("mov"));
}

void MainWindow::record()
{
    closeToolWindow();
    if (recording) {
        m_liveSource->stopRecord();
        osdFor(m_currentCanvas)->stopOsdRecord();
        setRecordButtonsChecked(false);
        recording = false;
        return;
    }
    const QString folder = Config::recordPath();
    if (!QFileInfo(folder).isDir()) {
        setRecordButtonsChecked(false);
        showError(tr("Please select a folder first."));
        return;
    }
    if (!m_liveSource->running()) {
        setRecordButtonsChecked(false);
        showError(tr("No camera is connected. Connect the camera and try again."));
        return;
    }
    m_liveSource->startRecord(recordingPath(folder));
    if (!m_liveSource->running()) {
        // The camera went away as the recording began.
        setRecordButtonsChecked(false);
        showError(tr("No camera is connected. Connect the camera and try again."));
        return;
    }
    osdFor(m_currentCanvas)->osdRecord();
    recording = true;
    if (m_currentCanvas->frozen) {
        {
            QMutexLocker locker(&m_currentCanvas->mutex);
            m_currentCanvas->frozen = false;
        }
        freezeButton->setChecked(false);
    }
    setRecordButtonsChecked(true);
}

// The live source ended the recording by itself; its clock belongs to the live canvas.
void MainWindow::recordingEnded()
{
    if (!recording)
        return;
    recording = false;
    osdFor(liveCanvas)->stopOsdRecord();
    setRecordButtonsChecked(false);
}

// Shown after the live source has finished its own clean-up, which ends the recording at once.
void MainWindow::recordingFailed(const QString& reason)
{
    QMetaObject::invokeMethod(
        this, [this, reason] { showError(tr("The recording could not be saved: %1").arg(reason)); },
        Qt::QueuedConnection);
}

void MainWindow::snapshot()
{
    closeToolWindow();
    const QString folder = Config::snapshotPath();
    if (!QFileInfo(folder).isDir()) {
        showError(tr("Please select a folder first."));
        return;
    }
    ImageCanvas* canvas = m_currentCanvas;
    {
        QMutexLocker locker(&canvas->mutex);
        canvas->snapshotPath = folder;
    }
    if (Config::snapshotMode() == ImageCanvas::SNAPSHOT_CONTINUOUS) {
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
        canvas->stopSnapshot();
        canvas->snapshot();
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
    QImage picture = m_currentCanvas->currentImage();
    if (!hasPrinters()) {
        showError(tr("No printers found on this system."));
        return;
    }
    QPrinter printer(QPrinter::ScreenResolution);
    if (!runPrintDialog(&printer))
        return;
    if (picture.isNull()) {
        showError(tr("There is no picture to print."));
        return;
    }
    const int pw = printer.width();
    const int ph = printer.height();
    // A landscape picture fills a portrait page lengthwise.
    if (pw < ph)
        picture = picture.transformed(QTransform().rotate(90), Qt::FastTransformation);
    const double scale
        = std::min(double(pw) / double(picture.width()), double(ph) / double(picture.height()));
    const int w = int(picture.width() * scale);
    const int h = int(picture.height() * scale);
    QPainter painter;
    if (!painter.begin(&printer)) {
        showError(tr("The picture could not be printed."));
        return;
    }
    painter.drawImage(QRect((pw - w) / 2, (ph - h) / 2, w, h), picture);
    painter.end();
}

void MainWindow::About()
{
    closeToolWindow();
    showToolWindow(aboutButton, new AboutToolWindow(aboutButton, this, aboutBackground.copy()));
}

void MainWindow::filmOpenFile()
{
    closeToolWindow();
    const QString path
        = chooseFile(Config::recordPath(), tr("All supported media files (*.avi *.mov *.mp4)"));
    if (!path.isEmpty() && QFileInfo(path).isFile())
        filmSource->setFile(path);
}

void MainWindow::filmPlay()
{
    closeToolWindow();
    filmSource->play();
}

void MainWindow::filmPause()
{
    closeToolWindow();
    filmSource->pause();
}

void MainWindow::filmStop()
{
    closeToolWindow();
    filmSource->stop();
}

void MainWindow::filmBackward()
{
    closeToolWindow();
    filmSource->backward();
}

void MainWindow::filmForward()
{
    closeToolWindow();
    filmSource->forward();
}

void MainWindow::filmVolume()
{
    closeToolWindow();
    filmVolumeSlider->setVisible(filmVolumeButton->isChecked());
    filmVolumeSlider->raise();
}

// setValue emits nothing, so following the film never seeks it.
void MainWindow::filmTick()
{
    filmPositionSlider->setValue(filmSource->currentPosition());
}

void MainWindow::photographOpenDirectory()
{
    closeToolWindow();
    const QString path = chooseFile(Config::snapshotPath(), QString());
    if (path.isEmpty())
        return;
    const QFileInfo picked(path);
    const QDir folder = picked.absoluteDir();
    if (folder.exists() && photographSource->setDirectory(folder, picked.fileName()))
        photographSlideButton->setChecked(false);
}

void MainWindow::photographPrevious()
{
    closeToolWindow();
    photographSource->previous();
}

void MainWindow::photographPlay()
{
    closeToolWindow();
    if (photographSlideButton->isChecked())
        photographSource->play();
    else
        photographSource->stop();
}

void MainWindow::photographPlayDone()
{
    photographSlideButton->setChecked(false);
}

void MainWindow::photographNext()
{
    closeToolWindow();
    photographSource->next();
}

void MainWindow::photographPreview()
{
    closeToolWindow();
    const bool shown = photographThumbnailButton->isChecked();
    thumbnailStrip->setVisible(shown);
    photographScrollSlider->setVisible(shown);
}

void MainWindow::photographPlayInterval()
{
    closeToolWindow();
    const bool shown = photographIntervalButton->isChecked();
    intervalSlider->setVisible(shown);
    intervalScaleLabel->setVisible(shown);
}

void MainWindow::photographPlayIntervalChanged(int value)
{
    const int last = int(std::size(PHOTOGRAPH_PLAY_INTERVALS)) - 1;
    photographSource->setPlayInterval(PHOTOGRAPH_PLAY_INTERVALS[qBound(0, value, last)] * 1000);
}

void MainWindow::photographIdChange(int id)
{
    photographCounterLabel->setText(
        QStringLiteral("%1/%2").arg(id + 1).arg(photographSource->photographCount()));
}
