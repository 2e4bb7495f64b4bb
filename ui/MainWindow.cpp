#include "ui/MainWindow.h"

#include "app/Config.h"
#include "canvas/OSDProcessor.h"
#include "sources/FilmSource.h"
#include "sources/PhotographSource.h"
#include "ui/HorizontalSlider.h"
#include "ui/ImageButton.h"
#include "ui/ImageWidget.h"
#include "ui/Panel.h"
#include "ui/Slider.h"
#include "ui/ThumbnailWidget.h"

#include <QButtonGroup>
#include <QFont>
#include <QLabel>
#include <QPalette>
#include <QStackedWidget>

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

void MainWindow::switchMode() { }
void MainWindow::line() { }
void MainWindow::lineHold() { }
void MainWindow::rectangle() { }
void MainWindow::rectangleHold() { }
void MainWindow::freehand() { }
void MainWindow::freehandHold() { }
void MainWindow::circle() { }
void MainWindow::circleHold() { }
void MainWindow::arrow() { }
void MainWindow::arrowHold() { }
void MainWindow::triangle() { }
void MainWindow::triangleHold() { }
void MainWindow::erase() { }
void MainWindow::eraseHold() { }
void MainWindow::text() { }
void MainWindow::textHold() { }
void MainWindow::eraseAll() { }
void MainWindow::clip() { }
void MainWindow::hand() { }
void MainWindow::fillBackground() { }
void MainWindow::fillBackgroundHold() { }
void MainWindow::mask() { }
void MainWindow::maskHold() { }
void MainWindow::effectHold() { }
void MainWindow::zoomOutStart() { }
void MainWindow::zoomOutStop() { }
void MainWindow::zoomInStart() { }
void MainWindow::zoomInStop() { }
void MainWindow::zoomReset() { }
void MainWindow::autoFocus() { }
void MainWindow::brightnessDown() { }
void MainWindow::brightnessUp() { }
void MainWindow::rotate() { }
void MainWindow::freeze() { }
void MainWindow::record() { }
void MainWindow::snapshot() { }
void MainWindow::settings() { }
void MainWindow::print() { }
void MainWindow::About() { }
void MainWindow::filmOpenFile() { }
void MainWindow::filmPlay() { }
void MainWindow::filmPause() { }
void MainWindow::filmStop() { }
void MainWindow::filmBackward() { }
void MainWindow::filmForward() { }
void MainWindow::filmVolume() { }
void MainWindow::filmTick() { }
void MainWindow::photographOpenDirectory() { }
void MainWindow::photographPrevious() { }
void MainWindow::photographPlay() { }
void MainWindow::photographPlayDone() { }
void MainWindow::photographNext() { }
void MainWindow::photographPreview() { }
void MainWindow::photographPlayInterval() { }
void MainWindow::photographPlayIntervalChanged(int) { }
void MainWindow::photographIdChange(int) { }
