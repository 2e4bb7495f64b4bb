/*
 * Elapsed time is the difference between two monotonic clock readings; invalidate() keeps the old
 * start.
 */
#include "media/Stopwatch.h"

#include "media/Clock.h"

void Stopwatch::start()
{
    startMs = Clock::current().monotonicMs();
    valid = true;
}

void Stopwatch::invalidate()
{
    valid = false;
}

qint64 Stopwatch::elapsed() const
{
    return Clock::current().monotonicMs() - startMs;
}
