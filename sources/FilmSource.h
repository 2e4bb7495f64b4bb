#pragma once

#include "media/Stopwatch.h"

#include <QObject>
#include <QString>

#include <atomic>
#include <memory>

class FilmSourcePrivate;
class ICaptureCB;
class QTimer;

// The producer of Film mode: plays one video file and pushes its frames into the film canvas.
// Normal play is paced by the display refresh; fast forward and reverse pause the player and step
// the position ten times a second, its pictures from a decoder of trick play's own (or from seeks
// where that cannot read the film). A file the player cannot play, and a film with sound only, show a notice
// picture in place of the film's. Every operation runs on the GUI thread.
class FilmSource : public QObject
{
    Q_OBJECT

public:
    // Multiples of real time by speed index; 1 is normal play by the player itself.
    static constexpr int speeds[8] = { -2, 1, 2, 4, 8, 16, 32, 100 };

    FilmSource(ICaptureCB* sink, QObject* parent = nullptr);
    ~FilmSource() override;

    // Opens the file and starts playing it; a file that cannot be played still counts as loaded,
    // and comes to rest stopped once the player gives up on it.
    bool setFile(const QString& path);
    void play();
    void pause();
    void stop();
    void backward();
    void forward();
    // Percent of the duration, 0 when the duration is unknown.
    int currentPosition();
    void pauseCapture();
    void resumeCapture();

    int speedIndex() const { return speed; }
    bool isLoaded() const { return loaded; }
    bool isPlaying() const { return playing; }
    bool isStopped() const { return stopped; }
    // The player gave up on the loaded file.
    bool hasFailed() const { return failed; }
    // Seconds; 0 until the player has read the film, and for anything that is not one.
    double duration() const { return length; }
    // The player's volume, 0 to 100.
    int volume() const;

signals:
    void tick();

public slots:
    void setPosition(int percent);
    void setVolume(int volume);
    void tickEvent();

private:
    friend class FilmSourcePrivate;

    void speedChanged();
    // Shows the trick-play position the step reached.
    void step();
    // Leaving trick play: the picture goes to the exact position the steps reached.
    void settleTrickPlay();
    // From the player, on the GUI thread.
    void fileLoaded(double seconds, bool hasVideo);
    void fileFailed(const QString& reason);
    void endWithoutPictures(const QString& reason);
    // Lets go of the loaded film, if any.
    void unload();

    ICaptureCB* sink;
    std::atomic<bool> loaded { false };
    bool playing = false;
    std::atomic<bool> stopped { false };
    bool failed = false;
    bool soundOnly = false;
    QString fileName;
    double length = 0;
    int speed = 1;
    QTimer* tickTimer;
    Stopwatch stepClock; // since the last trick-play step
    double lastTime = 0; // seconds; the position while stopped or in trick play
    std::unique_ptr<FilmSourcePrivate> d;
};
