#include "ui/ThumbnailLoader.h"

#include "sources/PhotographSource.h"
#include "ui/ThumbnailButton.h"
#include "ui/ThumbnailWidget.h"

#include <algorithm>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

#include <sched.h>

namespace {

// All cores but one, which stays with the GUI; at least two so that a slow picture never holds
// up the rest.
int workerCount()
{
    cpu_set_t set;
    CPU_ZERO(&set);
    const int cpus = sched_getaffinity(0, sizeof set, &set) == 0 ? CPU_COUNT(&set) : 2;
    return std::max(2, cpus - 1);
}

QImage thumbnailOf(const QString& path)
{
    const QSize size(56, 50);
    QImage thumbnail = PhotographSource::loadPicture(path, size);
    if (!thumbnail.isNull())
        thumbnail = thumbnail.scaled(size, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    return thumbnail;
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
    idleToken.release();
}

// Workers take the files in order and may finish them out of order; this thread hands them to
// the buttons in strip order.
void ThumbnailLoader::run()
{
    const int count = widget->fileList.size();
    std::mutex mutex;
    std::condition_variable finished;
    std::vector<QImage> thumbnails(count);
    std::vector<bool> ready(count, false);
    int next = 0;
    int workersRunning = std::min(workerCount(), count);

    auto work = [&] {
        std::unique_lock<std::mutex> lock(mutex);
        while (!stopRequested && next < count) {
            const int i = next++;
            lock.unlock();
            QImage thumbnail = thumbnailOf(widget->fileList.at(i));
            lock.lock();
            thumbnails[i] = std::move(thumbnail);
            ready[i] = true;
            finished.notify_all();
        }
        --workersRunning;
        finished.notify_all();
    };
    std::vector<std::thread> workers;
    for (int w = workersRunning; w > 0; --w)
        workers.emplace_back(work);

    for (int i = 0; i < count && !stopRequested; ++i) {
        QImage thumbnail;
        {
            std::unique_lock<std::mutex> lock(mutex);
            finished.wait(lock, [&] { return ready[i] || workersRunning == 0; });
            if (!ready[i])
                break;
            thumbnail = std::move(thumbnails[i]);
        }
        ThumbnailButton* button = widget->buttons.at(i);
        // Queued to the button itself, so a delivery to a button deleted meanwhile is dropped.
        QMetaObject::invokeMethod(
            button, [button, thumbnail] { button->setImage(thumbnail); }, Qt::QueuedConnection);
    }
    for (std::thread& worker : workers)
        worker.join();
    idleToken.release();
}
