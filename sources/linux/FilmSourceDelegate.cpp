#include "sources/linux/FilmSourceDelegate.h"

#include "sources/linux/FilmSourcePrivate.h"

#include <mpv/client.h>

namespace {
enum Observed : quint64 { WIDTH = 1, HEIGHT = 2 };
}

FilmSourceDelegate::FilmSourceDelegate(FilmSourcePrivate* owner, mpv_handle* player)
    : d(owner)
    , mpv(player)
{
    mpv_observe_property(mpv, WIDTH, "dwidth", MPV_FORMAT_INT64);
    mpv_observe_property(mpv, HEIGHT, "dheight", MPV_FORMAT_INT64);
    thread = std::thread(&FilmSourceDelegate::run, this);
}

FilmSourceDelegate::~FilmSourceDelegate()
{
    quit = true;
    mpv_wakeup(mpv);
    thread.join();
}

void FilmSourceDelegate::run()
{
    qint64 entry = -1;
    int width = 0;
    int height = 0;
    while (!quit) {
        const mpv_event* event = mpv_wait_event(mpv, -1);
        switch (event->event_id) {
        case MPV_EVENT_SHUTDOWN:
            return;
        case MPV_EVENT_START_FILE:
            entry = static_cast<const mpv_event_start_file*>(event->data)->playlist_entry_id;
            break;
        case MPV_EVENT_FILE_LOADED: {
            double seconds = 0;
            mpv_get_property(mpv, "duration", MPV_FORMAT_DOUBLE, &seconds);
            QMetaObject::invokeMethod(
                this, [this, entry, seconds] { d->fileLoaded(entry, seconds); }, Qt::QueuedConnection);
            break;
        }
        case MPV_EVENT_COMMAND_REPLY:
            if (event->reply_userdata == SEEK && event->error < 0)
                d->seekFailed();
            break;
        case MPV_EVENT_PLAYBACK_RESTART:
            d->seekCompleted();
            break;
        case MPV_EVENT_PROPERTY_CHANGE: {
            const auto* property = static_cast<const mpv_event_property*>(event->data);
            const int value
                = property->format == MPV_FORMAT_INT64 ? int(*static_cast<int64_t*>(property->data)) : 0;
            (event->reply_userdata == WIDTH ? width : height) = value;
            d->videoSizeChanged(width, height);
            break;
        }
        default:
            break;
        }
    }
}
