#include "sources/FilmSource.h"

#include "sources/ICaptureCB.h"
#include "sources/linux/FilmSourcePrivate.h"

#include <QTimer>

#include <cmath>

namespace {
constexpr int normalSpeed = 1;
constexpr int lastSpeed = 7;
constexpr qint64 stepMs = 100;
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
    if (!loaded)
        return;
    speed = normalSpeed;
    playing = true;
    stopped = false;
    d->play();
    d->startDisplayLink();
    tickTimer->start();
    stepClock.start();
    sink->stopAutoRefresh();
}

void FilmSource::pause()
{
    if (!loaded)
        return;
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
        stopped = true;
        lastTime = d->currentTime();
        d->pause();
        stepClock.start();
    } else if (playing) {
        d->startDisplayLink();
        stopped = false;
        d->play();
    }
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
            d->seek(lastTime);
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

void FilmSource::durationKnown(double seconds)
{
    length = std::isfinite(seconds) && seconds > 0 ? seconds : 0;
}
