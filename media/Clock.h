#pragma once

#include <QDateTime>

// The program's time: a monotonic clock in milliseconds for what must last a while (the camera's
// settle time, trick-play steps, the display's timed symbols, snapshot series) and the wall time
// that names snapshots and recordings. Every part reads current(), so a test that installs a clock
// of its own moves them all at once. Any thread may read; install only while no timed part runs.
class Clock
{
public:
    virtual ~Clock() = default;

    // The system's: CLOCK_MONOTONIC, and the local time.
    virtual qint64 monotonicMs() const;
    virtual QDateTime wallTime() const;

    static const Clock& current();
    // nullptr brings back the system's clock; the caller keeps the clock alive while it is current.
    static void install(const Clock* clock);
};
