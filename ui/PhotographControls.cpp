/*
 * Builds the photograph mode's widgets and links them with the photograph source in both
 * directions. Clicks and the interval slider end in calls on the source, while its signals come
 * back to set the pointer, release the slide-show button and rewrite the counter. The checkable
 * buttons hold the on/off state that their slots read, so whatever ends or hides something by
 * another route has to uncheck its button too. enter and leave switch the whole set with the mode,
 * and reposition places it.
 */
#include "ui/PhotographControls.h"

#include "app/Config.h"
#include "canvas/ImageCanvas.h"
#include "canvas/SkinImage.h"
#include "sources/PhotographSource.h"
#include "ui/ThumbnailWidget.h"
#include "ui/WindowDialogs.h"
#include "widgets/HorizontalSlider.h"
#include "widgets/ImageButton.h"
#include "widgets/ImageWidget.h"
#include "widgets/Slider.h"

#include <QDir>
#include <QFileInfo>
#include <QFont>
#include <QImage>
#include <QLabel>
#include <QPalette>
#include <QRect>

#include <iterator>

namespace {

// Seconds between slides, by the interval slider's position.
constexpr int PHOTOGRAPH_PLAY_INTERVALS[] = { 1, 2, 5, 10, 15, 30 };

// Changes a copy of the widget's own palette, so its other colours stay as they were.
void setTextColour(QWidget* widget, const QColor& colour)
{
    QPalette palette = widget->palette();
    palette.setColor(QPalette::WindowText, colour);
    widget->setPalette(palette);
}

} // namespace

PhotographControls::PhotographControls(
    QWidget* window, PhotographSource* source, ImageCanvas* canvas, const WindowDialogs& dialogs)
    : QObject(window)
    , source(source)
    , dialogs(dialogs)
{
    // Matches the slider's first position, 1 second. Setting the slider to 0 below reports no
    // change, so the source has to be told here.
    source->setPlayInterval(1000);
    connect(source, &PhotographSource::playDone, this, &PhotographControls::playDone);
    // A photograph that takes a while to decode shows a busy pointer over its canvas.
    connect(source, &PhotographSource::busyChanged, canvas, [canvas](bool busy) {
        if (busy)
            canvas->setCursor(Qt::BusyCursor);
        else
            canvas->unsetCursor();
    });

    bar = new ImageWidget(SkinImage(QStringLiteral(":/icons/Background/PHOTO_CONTROL_BK.png")), window);
    bar->setObjectName(QStringLiteral("photographControlBar"));
    createButton(QStringLiteral("ICON_PHOTO_OPEN"), 20, &PhotographControls::openDirectory, false)
        ->setToolTip(tr("Open a photograph and its folder"));
    createButton(QStringLiteral("ICON_PHOTO_BACKWARD"), 60, &PhotographControls::previous, false)
        ->setToolTip(tr("Previous photograph"));
    // The three checkable buttons are kept in members because slots read or reset their state; the
    // others are reached only through their clicks.
    slideButton = createButton(QStringLiteral("ICON_PHOTO_SLIDE"), 100, &PhotographControls::play, true);
    slideButton->setToolTip(tr("Slide show"));
    createButton(QStringLiteral("ICON_PHOTO_FORWARD"), 140, &PhotographControls::next, false)
        ->setToolTip(tr("Next photograph"));
    thumbnailButton
        = createButton(QStringLiteral("ICON_PHOTO_THUMBNIL"), 180, &PhotographControls::preview, true);
    thumbnailButton->setToolTip(tr("Thumbnails"));
    intervalButton
        = createButton(QStringLiteral("ICON_PHOTO_TIME"), 220, &PhotographControls::playInterval, true);
    intervalButton->setToolTip(tr("Slide-show interval"));
    bar->hide();

    intervalSlider = new Slider(Qt::Horizontal, window);
    intervalSlider->setObjectName(QStringLiteral("intervalSlider"));
    intervalSlider->setTickPosition(QSlider::TicksBelow);
    intervalSlider->setFixedWidth(160);
    intervalSlider->setPageStep(1);
    // One position for each entry of PHOTOGRAPH_PLAY_INTERVALS. The table, this range and the
    // scale's text have to change together.
    intervalSlider->setRange(0, 5);
    intervalSlider->setValue(0);
    connect(intervalSlider, &Slider::valueChanged, this, &PhotographControls::playIntervalChanged);
    intervalSlider->hide();

    intervalScaleLabel = new QLabel(QStringLiteral("1     2     5    10    15    30  sec."), window);
    intervalScaleLabel->setObjectName(QStringLiteral("intervalScaleLabel"));
    setTextColour(intervalScaleLabel, Qt::gray);
    intervalScaleLabel->setFixedSize(200, 10);
    intervalScaleLabel->hide();

    counterLabel = new QLabel(window);
    counterLabel->setObjectName(QStringLiteral("photographCounterLabel"));
    counterLabel->setFont(QFont(QStringLiteral("Arial"), 15));
    setTextColour(counterLabel, Qt::white);
    connect(source, &PhotographSource::photographChanged, this, &PhotographControls::photographChanged);
    counterLabel->setText(QStringLiteral("0/0"));
    counterLabel->hide();

    // Created before the strip, which takes it in its constructor.
    scrollSlider
        = new HorizontalSlider(SkinImage(QStringLiteral(":/icons/Background/PHOTO_SCROLL_BAR.png")), window);
    scrollSlider->setObjectName(QStringLiteral("photographScrollSlider"));
    scrollSlider->hide();
    thumbnailStrip = new ThumbnailWidget(source, scrollSlider, canvas);
    thumbnailStrip->setObjectName(QStringLiteral("thumbnailStrip"));
    thumbnailStrip->hide();
}

// The button is a child of the bar, so x counts from the bar's left edge and the button shows and
// hides with it. A checkable button has already changed state when clicked arrives, so the slot
// reads the new state.
ImageButton* PhotographControls::createButton(
    const QString& icon, int x, void (PhotographControls::*slot)(), bool checkable)
{
    auto* button = new ImageButton(icon, bar, x, 5);
    button->setObjectName(icon);
    button->setCheckable(checkable);
    connect(button, &ImageButton::clicked, this, slot);
    return button;
}

// The interval slider and the thumbnails stay hidden here until their buttons are clicked.
void PhotographControls::enter()
{
    bar->show();
    bar->raise();
    counterLabel->show();
    source->resumeCapture();
}

// Unchecks the interval and thumbnail buttons along with hiding what they show; otherwise the
// first click after coming back would uncheck them and show nothing. pauseCapture pairs with
// resumeCapture in enter.
void PhotographControls::leave()
{
    bar->hide();
    intervalButton->setChecked(false);
    thumbnailButton->setChecked(false);
    intervalSlider->hide();
    intervalScaleLabel->hide();
    thumbnailStrip->hide();
    scrollSlider->hide();
    counterLabel->hide();
    source->pauseCapture();
}

// Both rectangles are in the window's coordinates. The interval slider and its scale hang on the
// bar's right edge: with bottom at x 0 and 1000 wide, a bar of 260 starts at 370 and ends at 630,
// which puts the slider at 640 and the scale at 642.
void PhotographControls::reposition(const QRect& bottom, const QRect& canvas)
{
    bar->move(bottom.x() + (bottom.width() - bar->width()) / 2, bottom.y());
    const int barRight = bar->x() + bar->width();
    intervalSlider->move(barRight + 10, bottom.y() + 10);
    counterLabel->setFixedSize(70, 30);
    counterLabel->move(bottom.x() + bottom.width() - 70, bottom.y());
    intervalScaleLabel->setGeometry(barRight + 12, bottom.y() + 30, 200, 10);
    thumbnailStrip->setFixedSize(canvas.width(), 60);
    // The strip is a child of the canvas, so its position leaves out canvas.x() and canvas.y(). In
    // a canvas 600 high it starts at 533 and ends 7 pixels above the lower edge.
    thumbnailStrip->move(0, canvas.height() - 7 - 60);
    scrollSlider->setFixedSize(canvas.width() + 2, 10);
    // A child of the window, unlike the strip, so this one adds the canvas's offset and lies
    // directly below it.
    scrollSlider->move(canvas.x(), canvas.y() + canvas.height());
}

void PhotographControls::openDirectory()
{
    emit commandStarted();
    const QString path = dialogs.chooseFile(Config::snapshotPath(), QString());
    // An empty path means that no file was chosen; the current folder and a running slide show are
    // left alone.
    if (path.isEmpty())
        return;
    const QFileInfo picked(path);
    const QDir folder = picked.absoluteDir();
    // The source gets the folder together with the picked file's name. The slide-show button is
    // released only when the source accepts them.
    if (folder.exists() && source->setDirectory(folder, picked.fileName()))
        slideButton->setChecked(false);
}

void PhotographControls::previous()
{
    emit commandStarted();
    source->previous();
}

// The click has already flipped the button, so checked here means that the show is to start.
void PhotographControls::play()
{
    emit commandStarted();
    if (slideButton->isChecked())
        source->play();
    else
        source->stop();
}

// The source reports the end of the show. setChecked raises no clicked signal, so play() is not
// run again from here.
void PhotographControls::playDone()
{
    slideButton->setChecked(false);
}

void PhotographControls::next()
{
    emit commandStarted();
    source->next();
}

// The strip and its scroll slider have different parents, so each is switched separately.
void PhotographControls::preview()
{
    emit commandStarted();
    const bool shown = thumbnailButton->isChecked();
    thumbnailStrip->setVisible(shown);
    scrollSlider->setVisible(shown);
}

void PhotographControls::playInterval()
{
    emit commandStarted();
    const bool shown = intervalButton->isChecked();
    intervalSlider->setVisible(shown);
    intervalScaleLabel->setVisible(shown);
}

// Turns a slider position into milliseconds: position 3 gives 10 seconds, so 10000. A value
// outside the table is held to its nearest end, so the index stays valid.
void PhotographControls::playIntervalChanged(int value)
{
    const int last = int(std::size(PHOTOGRAPH_PLAY_INTERVALS)) - 1;
    source->setPlayInterval(PHOTOGRAPH_PLAY_INTERVALS[qBound(0, value, last)] * 1000);
}

// Ids count from 0 and the display from 1: id 0 of 12 photographs reads "1/12". The total is asked
// for anew on each change, so it follows a change of folder.
void PhotographControls::photographChanged(int id)
{
    counterLabel->setText(QStringLiteral("%1/%2").arg(id + 1).arg(source->photographCount()));
}
