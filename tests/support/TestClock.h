#pragma once

#include "media/Clock.h"
#include "media/Stopwatch.h"

#include <QDateTime>

#include <atomic>
#include <mutex>

// The program's clock in a test's hands while it lives: monotonic time stands still but for the
// test's moves, and the wall time is the system's until the test sets one. Trick play, the
// display's timed symbols and snapshot series stand still with it, so a test that needs them in
// real time holds none. Outlive everything that reads it; any thread may read.
class TestClock final : public Clock
{
public:
    TestClock() { Clock::install(this); }
    ~TestClock() override { Clock::install(nullptr); }
    TestClock(const TestClock&) = delete;
    TestClock& operator=(const TestClock&) = delete;

    qint64 monotonicMs() const override { return ms.load(); }
    QDateTime wallTime() const override
    {
        std::lock_guard<std::mutex> lock(mutex);
        return wall.isValid() ? wall : QDateTime::currentDateTime();
    }

    void set(qint64 monotonicMs) { ms = monotonicMs; }
    void advance(qint64 byMs) { ms += byMs; }
    // Puts the present `afterMs` after the stopwatch's start.
    void setAfter(const Stopwatch& stopwatch, qint64 afterMs) { ms += afterMs - stopwatch.elapsed(); }
    // An invalid time follows the system's wall time again.
    void setWallTime(const QDateTime& time)
    {
        std::lock_guard<std::mutex> lock(mutex);
        wall = time;
    }

private:
    std::atomic<qint64> ms { 0 };
    mutable std::mutex mutex;
    QDateTime wall;
};
