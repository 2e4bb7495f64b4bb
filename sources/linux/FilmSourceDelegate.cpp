/*
 * One thread blocks on the player's event queue and turns what arrives into calls on the owner.
 * Seek results and picture sizes are passed on directly; load, failure and end are queued to this
 * object's thread with a playlist entry id, by which the owner ignores a file already replaced.
 * The running entry and both sizes are locals of run(), so they need no lock.
 */
#include "sources/linux/FilmSourceDelegate.h"

#include "sources/linux/FilmSourcePrivate.h"

#include <QString>

#include <mpv/client.h>

namespace {
enum Observed : quint64 { WIDTH = 1, HEIGHT = 2, END = 3 };
}

FilmSourceDelegate::FilmSourceDelegate(FilmSourcePrivate* owner, mpv_handle* player)
    : d(owner)
    , mpv(player)
{
    mpv_observe_property(mpv, WIDTH, "dwidth", MPV_FORMAT_INT64);
    mpv_observe_property(mpv, HEIGHT, "dheight", MPV_FORMAT_INT64);
    mpv_observe_property(mpv, END, "eof-reached", MPV_FORMAT_FLAG);
    thread = std::thread(&FilmSourceDelegate::run, this);
}

FilmSourceDelegate::~FilmSourceDelegate()
{
    quit = true;
    // The wait has no timeout, so without this wake-up the join could hang; quit is set first so
    // that the loop sees it.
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
            // Load and property events carry no entry id, so the last one started is remembered
            // for them.
            entry = static_cast<const mpv_event_start_file*>(event->data)->playlist_entry_id;
            break;
        case MPV_EVENT_FILE_LOADED: {
            double seconds = 0;
            mpv_get_property(mpv, "duration", MPV_FORMAT_DOUBLE, &seconds);
            char* video = mpv_get_property_string(mpv, "current-tracks/video/id");
            const bool hasVideo = video != nullptr;
            mpv_free(video);
            QMetaObject::invokeMethod(
                this, [this, entry, seconds, hasVideo] { d->fileLoaded(entry, seconds, hasVideo); },
                Qt::QueuedConnection);
            break;
        }
        case MPV_EVENT_END_FILE: {
            const auto* end = static_cast<const mpv_event_end_file*>(event->data);
            if (end->reason != MPV_END_FILE_REASON_ERROR)
                break;
            const qint64 failed = end->playlist_entry_id;
            const QString reason = QString::fromUtf8(mpv_error_string(end->error));
            QMetaObject::invokeMethod(
                this, [this, failed, reason] { d->fileFailed(failed, reason); }, Qt::QueuedConnection);
            break;
        }
        case MPV_EVENT_COMMAND_REPLY:
            // Only a failed seek command is handled here; a successful seek shows as the playback
            // restart below.
            if (event->reply_userdata == SEEK && event->error < 0)
                d->seekFailed();
            break;
        case MPV_EVENT_PLAYBACK_RESTART:
            d->seekCompleted();
            break;
        case MPV_EVENT_PROPERTY_CHANGE: {
            const auto* property = static_cast<const mpv_event_property*>(event->data);
            if (event->reply_userdata == END) {
                // An unavailable property comes with another format and no value, so the format is
                // tested before the data is read.
                if (property->format == MPV_FORMAT_FLAG && *static_cast<int*>(property->data))
                    QMetaObject::invokeMethod(
                        this, [this, entry] { d->endReached(entry); }, Qt::QueuedConnection);
                break;
            }
            // An unavailable size counts as 0. Each dimension arrives alone: going from 1920x1080
            // to 1280x720, width first, the owner is told 1280x1080 in between.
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
