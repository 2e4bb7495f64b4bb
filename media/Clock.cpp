/*
 * Serves the time from an installed clock, or from the system's when none is installed, through
 * one atomic pointer.
 */
#include "media/Clock.h"

#include <atomic>
#include <chrono>

namespace {
const Clock systemClock;
std::atomic<const Clock*> installed { nullptr };
} // namespace

qint64 Clock::monotonicMs() const
{
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

QDateTime Clock::wallTime() const
{
    return QDateTime::currentDateTime();
}

const Clock& Clock::current()
{
    const Clock* clock = installed.load(std::memory_order_acquire);
    return clock ? *clock : systemClock;
}

void Clock::install(const Clock* clock)
{
    // The release pairs with the acquire in current(): a reader that sees the pointer also sees
    // the finished clock behind it.
    installed.store(clock, std::memory_order_release);
}
