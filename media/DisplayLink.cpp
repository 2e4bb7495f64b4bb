/*
 * Runs a thread that sleeps on a condition variable until the next beat and then calls back, until
 * the running flag, kept under the mutex, is cleared.
 */
#include "media/DisplayLink.h"

#include <chrono>

DisplayLink::DisplayLink(double refreshRate, Callback callback)
    : rate(refreshRate > 0 ? refreshRate : 60.0)
    , callback(std::move(callback))
{
}

DisplayLink::~DisplayLink()
{
    stop();
}

double DisplayLink::refreshRate() const
{
    return rate;
}

void DisplayLink::start()
{
    std::lock_guard<std::mutex> lock(mutex);
    if (running)
        return;
    running = true;
    thread = std::thread(&DisplayLink::run, this);
}

void DisplayLink::stop()
{
    {
        std::lock_guard<std::mutex> lock(mutex);
        if (!running)
            return;
        running = false;
    }
    wake.notify_all();
    // Joined without the lock, because the thread has to take the mutex again before it can see
    // that it should end.
    thread.join();
}

bool DisplayLink::isRunning() const
{
    std::lock_guard<std::mutex> lock(mutex);
    return running;
}

void DisplayLink::run()
{
    using Clock = std::chrono::steady_clock;
    const auto period
        = std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(1.0 / rate));
    auto next = Clock::now() + period;
    std::unique_lock<std::mutex> lock(mutex);
    while (running) {
        if (wake.wait_until(lock, next, [this] { return !running; }))
            break;
        lock.unlock();
        callback();
        lock.lock();
        // Counting from the planned beat keeps the callback's own time from adding up: at 60 Hz a
        // 5 ms callback is followed by a wait of about 11.7 ms.
        next += period;
        // After a slow callback, resume the beat instead of firing a burst to catch up.
        const auto now = Clock::now();
        if (next < now)
            next = now + period;
    }
}
