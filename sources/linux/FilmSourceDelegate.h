#pragma once

#include <QObject>

#include <atomic>
#include <thread>

struct mpv_handle;
class FilmSourcePrivate;

// Waits for the player's events on a thread of its own and forwards the ones the film source needs:
// completed seeks and the picture size on that thread; the loaded film's duration and tracks, a file
// the player gave up on and the end of a film on the GUI thread.
class FilmSourceDelegate : public QObject
{
    Q_OBJECT

public:
    // Reply tags of the player's asynchronous requests.
    enum Request : quint64 { SEEK = 1 };

    FilmSourceDelegate(FilmSourcePrivate* owner, mpv_handle* player);
    ~FilmSourceDelegate() override; // joins the thread; the player must outlive this object

private:
    void run();

    FilmSourcePrivate* const d;
    mpv_handle* const mpv;
    std::atomic<bool> quit { false };
    std::thread thread;
};
