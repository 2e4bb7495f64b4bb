#include "ui/ThumbnailLoader.h"

#include "sources/PhotographSource.h"
#include "ui/ThumbnailButton.h"
#include "ui/ThumbnailWidget.h"

#if defined(__SANITIZE_THREAD__)
extern "C" void __tsan_acquire(void* address);
extern "C" void __tsan_release(void* address);
#endif

namespace {

// Debian's Qt is not built with ThreadSanitizer, which therefore cannot see the hand-overs that
// Qt's semaphore and event queue make through futexes; these two tell it about ours.
void handOver([[maybe_unused]] void* key)
{
#if defined(__SANITIZE_THREAD__)
    __tsan_release(key);
#endif
}

void takeOver([[maybe_unused]] void* key)
{
#if defined(__SANITIZE_THREAD__)
    __tsan_acquire(key);
#endif
}

} // namespace

ThumbnailLoader::ThumbnailLoader(ThumbnailWidget* widget)
    : QThread(widget)
    , widget(widget)
    , idleToken(0)
{
    idleToken.release();
}

void ThumbnailLoader::start(QThread::Priority priority)
{
    idleToken.acquire();
    takeOver(&idleToken);
    // The previous load has given its token back but its thread may not have ended yet, and
    // QThread::start() on a running thread does nothing.
    wait();
    stopRequested = false;
    QThread::start(priority);
}

void ThumbnailLoader::stop()
{
    stopRequested = true;
    idleToken.acquire();
    takeOver(&idleToken);
    idleToken.release();
}

void ThumbnailLoader::run()
{
    const QSize size(56, 50);
    for (int i = 0; i < widget->fileList.size() && !stopRequested; ++i) {
        QImage thumbnail = PhotographSource::loadPicture(widget->fileList.at(i), size);
        if (!thumbnail.isNull())
            thumbnail = thumbnail.scaled(size, Qt::KeepAspectRatio, Qt::SmoothTransformation);
        ThumbnailButton* button = widget->buttons.at(i);
        // Queued to the button itself, so a delivery to a button deleted meanwhile is dropped.
        handOver(button);
        QMetaObject::invokeMethod(
            button,
            [button, thumbnail] {
                takeOver(button);
                button->setImage(thumbnail);
            },
            Qt::QueuedConnection);
    }
    handOver(&idleToken);
    idleToken.release();
}
