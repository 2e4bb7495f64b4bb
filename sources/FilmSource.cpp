#include "sources/FilmSource.h"

#include "sources/ICaptureCB.h"
#include "sources/NoticePicture.h"
#include "sources/linux/FilmSourcePrivate.h"

#include <QDebug>
#include <QFileInfo>
#include <QTimer>

#include <cmath>

namespace {
constexpr int normalSpeed = 1;
constexpr int lastSpeed = 7;
constexpr qint64 stepMs = 100;
// Where trick play's own decoder cannot follow: from this multiple of real time on, a step
// crosses a key frame of a film with the usual 250-frame interval every second step or so, and an
// exact seek could decode up to a whole interval: the key frames alone move the picture more often.
constexpr int fastSeekSpeed = 32;
} // namespace

FilmSource::FilmSource(ICaptureCB* sink, QObject* parent)
    : QObject(parent)
    , sink(sink)
    , tickTimer(new QTimer(this))
    , d(std::make_unique<FilmSourcePrivate>(sink, this))
{
    tickTimer->setInterval(int(stepMs));
    connect(tickTimer, &QTimer::timeout, this, &FilmSource::tickEvent);
    stepClock.start();
}

FilmSource::~FilmSource()
{
    unload();
    d.reset();
}

void FilmSource::unload()
{
    if (!loaded)
        return;
    loaded = false;
    playing = false;
    stopped = false;
    tickTimer->stop();
    d->detach();
}

bool FilmSource::setFile(const QString& path)
{
    unload();
    length = 0;
    failed = false;
    soundOnly = false;
    fileName = QFileInfo(path).fileName();
    d->open(path);
    loaded = true;
    playing = true;
    stopped = false;
    speed = normalSpeed;
    tickTimer->start();
    d->play();
    d->startDisplayLink();
    return true;
}

void FilmSource::play()
{
    if (!loaded || failed)
        return;
    settleTrickPlay();
    // Play at the end starts the film again.
    if (d->atEnd())
        d->seek(0);
    speed = normalSpeed;
    playing = true;
    stopped = false;
    d->play();
    d->startDisplayLink();
    tickTimer->start();
    stepClock.start();
    if (soundOnly)
        sink->startAutoRefresh();
    else
        sink->stopAutoRefresh();
}

void FilmSource::pause()
{
    if (!loaded)
        return;
    settleTrickPlay();
    d->pause();
    d->stopDisplayLink();
    playing = false;
    stopped = false;
    tickTimer->stop();
    sink->startAutoRefresh();
}

void FilmSource::stop()
{
    if (!loaded)
        return;
    d->stopDisplayLink();
    stopped = true;
    lastTime = 0;
    d->pause();
    d->seek(0);
    emit tick();
    tickTimer->stop();
    sink->startAutoRefresh();
}

void FilmSource::backward()
{
    speed = qMax(speed - 1, 0);
    speedChanged();
}

void FilmSource::forward()
{
    speed = qMin(speed + 1, lastSpeed);
    speedChanged();
}

void FilmSource::speedChanged()
{
    if (speed != normalSpeed) {
        d->stopDisplayLink();
        // Within trick play the position is the steps', not the resting player's.
        if (!stopped)
            lastTime = d->currentTime();
        stopped = true;
        d->pause();
        stepClock.start();
        if (playing)
            d->trickPlayTo(lastTime, speeds[speed] < 0);
    } else if (playing) {
        settleTrickPlay();
        d->startDisplayLink();
        stopped = false;
        d->play();
    }
}

void FilmSource::settleTrickPlay()
{
    // Trick-play steps may rest on a key frame short of their position.
    if (stopped && playing)
        d->seek(lastTime);
}

void FilmSource::setPosition(int percent)
{
    if (!loaded)
        return;
    // The slider lands on whole seconds.
    d->seek(std::round(percent / 100.0 * length));
}

int FilmSource::currentPosition()
{
    if (length <= 0)
        return 0;
    const double position = stopped ? lastTime : d->currentTime();
    const double percent = position / length * 100.0;
    return std::isfinite(percent) ? int(percent) : 0;
}

void FilmSource::pauseCapture()
{
    if (loaded)
        pause();
    sink->stopAutoRefresh();
}

void FilmSource::resumeCapture()
{
    sink->startAutoRefresh();
}

void FilmSource::setVolume(int volume)
{
    if (loaded)
        d->setVolume(volume / 100.0);
}

int FilmSource::volume() const
{
    return int(std::lround(d->volume() * 100.0));
}

void FilmSource::tickEvent()
{
    if (stopped) {
        double t = lastTime;
        const qint64 elapsed = stepClock.elapsed();
        if (speed != normalSpeed && playing && elapsed >= stepMs) {
            t += elapsed / 1000.0 * speeds[speed];
            stepClock.start();
            lastTime = std::round(t * 1000.0) / 1000.0;
            if (t >= 0 && t < length)
                step();
        }
        // Run off either end: rest on the first frame until play.
        if (t < 0 || t >= length) {
            playing = false;
            lastTime = 0;
            d->seek(0);
            sink->startAutoRefresh();
        }
    }
    emit tick();
}

void FilmSource::step()
{
    if (d->trickPlayTo(lastTime, speeds[speed] < 0))
        return;
    // A seek that the next one overtook would never show its frame: while one is still decoding,
    // the step only moves the position.
    if (!d->seekInFlight()) {
        const bool fast = std::abs(speeds[speed]) >= fastSeekSpeed;
        d->seek(lastTime, fast ? FilmSourcePrivate::Seek::Fast : FilmSourcePrivate::Seek::Exact);
    }
}

void FilmSource::fileLoaded(double seconds, bool hasVideo)
{
    length = std::isfinite(seconds) && seconds > 0 ? seconds : 0;
    if (hasVideo)
        return;
    soundOnly = true;
    sink->imageCaptured(NoticePicture::draw(tr("Sound only"), fileName));
    // The notice stays live under drawings while the sound plays.
    sink->startAutoRefresh();
}

void FilmSource::fileFailed(const QString& reason)
{
    qWarning().noquote() << "The film" << fileName << "cannot be played:" << reason;
    failed = true;
    playing = false;
    stopped = true;
    lastTime = 0;
    tickTimer->stop();
    d->stopDisplayLink();
    d->pause();
    sink->imageCaptured(NoticePicture::draw(tr("This file cannot be played."), reason));
    sink->startAutoRefresh();
    emit tick();
}

void FilmSource::endWithoutPictures(const QString& reason)
{
    if (!soundOnly && !failed)
        fileFailed(reason);
}
