/*
 * One thread sleeps until the front of the sorted queue is due, then runs that job with the mutex
 * released, so that it may post follow-ups. The mutex guards the queue, session numbers and flags.
 * Posting signals wake; a finished job signals idle, which retire() waits on.
 */
#include "sources/linux/ControlWorker.h"

#include <algorithm>

ControlWorker::ControlWorker()
    : thread([this] { loop(); })
{
}

ControlWorker::~ControlWorker()
{
    {
        std::lock_guard<std::mutex> lock(mutex);
        stopping = true;
        // A follow-up the running job posts after this stays unrun: the loop tests stopping first.
        jobs.clear();
    }
    wake.notify_all();
    thread.join();
}

int ControlWorker::session() const
{
    std::lock_guard<std::mutex> lock(mutex);
    return current;
}

void ControlWorker::postAfter(int delayMs, std::function<void()> job)
{
    {
        std::lock_guard<std::mutex> lock(mutex);
        const Clock::time_point due = Clock::now() + std::chrono::milliseconds(delayMs);
        // Kept sorted by due time, equal times in posting order.
        const auto at = std::upper_bound(
            jobs.begin(), jobs.end(), due, [](Clock::time_point t, const Job& j) { return t < j.due; });
        // A job's follow-ups belong to its own session, even when that was retired meanwhile.
        const bool followUp = running && std::this_thread::get_id() == thread.get_id();
        jobs.insert(at, Job { due, followUp ? runningSession : current, std::move(job) });
    }
    wake.notify_all();
}

void ControlWorker::retire()
{
    std::unique_lock<std::mutex> lock(mutex);
    ++current;
    jobs.clear();
    // Not to be called from a job, whose own running flag would keep this waiting for ever.
    idle.wait(lock, [this] { return !running; });
}

void ControlWorker::loop()
{
    std::unique_lock<std::mutex> lock(mutex);
    while (!stopping) {
        if (jobs.empty()) {
            wake.wait(lock);
            continue;
        }
        if (jobs.front().due > Clock::now()) {
            wake.wait_until(lock, jobs.front().due);
            continue;
        }
        Job job = std::move(jobs.front());
        jobs.pop_front();
        // A job of session 3 that posts after retire() has moved current to 4 queues its follow-up
        // as 3, which is dropped here.
        if (job.session != current)
            continue;
        running = true;
        runningSession = job.session;
        lock.unlock();
        job.run();
        lock.lock();
        running = false;
        idle.notify_all();
    }
}
