/*
 * Links the film mode's widgets to the film source. Button clicks run slots that announce the
 * command and then call the source or open a dialog, while the two sliders are connected straight
 * to the source's setters. In return, the source's tick signal moves the position slider. enter()
 * and leave() switch the widgets and the source's capture together, and reposition() lays the
 * widgets out from rectangles in the window's coordinates.
 */
#include "ui/FilmControls.h"

#include "app/Config.h"
#include "canvas/SkinImage.h"
#include "sources/FilmSource.h"
#include "ui/WindowDialogs.h"
#include "widgets/HorizontalSlider.h"
#include "widgets/ImageButton.h"
#include "widgets/ImageWidget.h"
#include "widgets/Slider.h"

#include <QFileInfo>
#include <QImage>
#include <QRect>

namespace {
// The containers the player opens; the dialog's filter hides every other file.
const QString filmPatterns = QStringLiteral("*.avi *.mov *.mp4 *.m4v *.mkv *.webm *.mpg *.mpeg *.wmv *.asf "
                                            "*.flv *.ogv *.ts *.mts *.m2ts *.3gp *.vob *.mxf");
} // namespace

FilmControls::FilmControls(QWidget* window, FilmSource* source, const WindowDialogs& dialogs)
    : QObject(window)
    , source(source)
    , dialogs(dialogs)
{
    bar = new ImageWidget(SkinImage(QStringLiteral(":/icons/Background/FILM_CONTROL_BK.png")), window);
    bar->setObjectName(QStringLiteral("filmControlBar"));
    createButton(QStringLiteral("ICON_FILM_OPEN"), 20, &FilmControls::openFile, false)
        ->setToolTip(tr("Open a film"));
    createButton(QStringLiteral("ICON_FILM_PLAY"), 60, &FilmControls::play, false)->setToolTip(tr("Play"));
    createButton(QStringLiteral("ICON_FILM_PAUSE"), 100, &FilmControls::pause, false)
        ->setToolTip(tr("Pause"));
    createButton(QStringLiteral("ICON_FILM_STOP"), 140, &FilmControls::stop, false)->setToolTip(tr("Stop"));
    createButton(QStringLiteral("ICON_FILM_BACKWARD"), 180, &FilmControls::backward, false)
        ->setToolTip(tr("Fast reverse"));
    createButton(QStringLiteral("ICON_FILM_FORWARD"), 220, &FilmControls::forward, false)
        ->setToolTip(tr("Fast forward"));
    volumeButton = createButton(QStringLiteral("ICON_FILM_VOLUME"), 260, &FilmControls::volume, true);
    volumeButton->setToolTip(tr("Volume"));
    bar->hide();

    volumeSlider = new Slider(Qt::Vertical, window);
    volumeSlider->setObjectName(QStringLiteral("filmVolumeSlider"));
    volumeSlider->setFixedSize(SkinImage(QStringLiteral(":/icons/Background/POP_VOL_BK.png")).size());
    volumeSlider->setRange(1, 100);
    // Set before the connection below, so the source gets no setVolume() call until the slider's
    // value changes later.
    volumeSlider->setValue(100);
    connect(volumeSlider, &Slider::valueChanged, source, &FilmSource::setVolume);
    volumeSlider->hide();

    positionSlider
        = new HorizontalSlider(SkinImage(QStringLiteral(":/icons/Background/FILM_SCROLL_BAR.png")), window);
    positionSlider->setObjectName(QStringLiteral("filmPositionSlider"));
    positionSlider->setHandleWidth(22);
    // Values pass between slider and source unconverted in both directions, so this range has to
    // match the scale of setPosition() and currentPosition().
    positionSlider->setRange(0, 100);
    connect(positionSlider, &HorizontalSlider::valueChanged, source, &FilmSource::setPosition);
    positionSlider->hide();
    connect(source, &FilmSource::tick, this, &FilmControls::tick);
}

ImageButton* FilmControls::createButton(
    const QString& icon, int x, void (FilmControls::*slot)(), bool checkable)
{
    // The button is a child of the bar, so it shows, hides and moves with it, and x and 5 count
    // from the bar's corner.
    auto* button = new ImageButton(icon, bar, x, 5);
    button->setObjectName(icon);
    button->setCheckable(checkable);
    connect(button, &ImageButton::clicked, this, slot);
    return button;
}

// Does not show the volume slider: leave() has unchecked its button and hidden it, so the mode
// starts again with both off.
void FilmControls::enter()
{
    bar->show();
    bar->raise();
    positionSlider->show();
    source->resumeCapture();
}

void FilmControls::leave()
{
    bar->hide();
    // Unchecking from code emits no clicked(), so volume() does not run and the slider has to be
    // hidden separately.
    volumeButton->setChecked(false);
    volumeSlider->hide();
    positionSlider->hide();
    source->pauseCapture();
}

void FilmControls::reposition(const QRect& bottom, const QRect& canvas)
{
    // The bar moves first because the volume slider is placed from its new position. With a strip
    // 1000 wide at x = 0 and a bar 300 wide, the bar goes to x = 350 and the slider to x = 650,
    // their bottom edges level.
    bar->move(bottom.x() + (bottom.width() - bar->width()) / 2, bottom.y());
    volumeSlider->move(bar->x() + bar->width(), bar->y() + bar->height() - volumeSlider->height());
    positionSlider->setFixedSize(canvas.width() + 2, 10);
    positionSlider->move(canvas.x(), canvas.y() + canvas.height());
}

void FilmControls::openFile()
{
    emit commandStarted();
    const QString path
        = dialogs.chooseFile(Config::recordPath(), tr("All supported media files (%1)").arg(filmPatterns));
    // Only an existing regular file reaches the source; an empty path, a folder or a missing file
    // leaves the current film as it is.
    if (!path.isEmpty() && QFileInfo(path).isFile())
        source->setFile(path);
}

void FilmControls::play()
{
    emit commandStarted();
    source->play();
}

void FilmControls::pause()
{
    emit commandStarted();
    source->pause();
}

void FilmControls::stop()
{
    emit commandStarted();
    source->stop();
}

void FilmControls::backward()
{
    emit commandStarted();
    source->backward();
}

void FilmControls::forward()
{
    emit commandStarted();
    source->forward();
}

void FilmControls::volume()
{
    emit commandStarted();
    // The button has already toggled when clicked() arrives, so isChecked() is the new state: one
    // click shows the slider, the next hides it. A slider taller than the bar reaches up over the
    // canvas, hence the raise.
    volumeSlider->setVisible(volumeButton->isChecked());
    volumeSlider->raise();
}

// setValue emits nothing, so following the film never seeks it.
void FilmControls::tick()
{
    positionSlider->setValue(source->currentPosition());
}
