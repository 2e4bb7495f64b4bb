#pragma once

#include "sources/LiveSource.h"
#include "sources/linux/LiveSourcePrivate.h"
#include "tests/support/TestClock.h"

#include <QElapsedTimer>
#include <QMetaObject>

#include <atomic>
#include <chrono>
#include <future>
#include <thread>

// Lets a test drive the existence checks, which read the settle time from a TestClock, and choose
// when sound arrives.
class LiveSourceTestHook
{
public:
    // Stops the 500 ms timer and the settle-time check; the next check starts afresh.
    static void takeOver(LiveSource& source)
    {
        source.m_existenceTimer.stop();
        source.m_settleTimer.stop();
        QObject::disconnect(&source.m_settleTimer, nullptr, nullptr, nullptr);
        source.m_seenSince = -1;
    }
    static void check(LiveSource& source) { QMetaObject::invokeMethod(&source, "checkExistance"); }
    // Two checks a settle time apart: what opens a camera that is plugged in.
    static void settle(LiveSource& source, TestClock& clock)
    {
        // A camera still being closed is let go first, as the timer's next ticks would do.
        QElapsedTimer closing;
        closing.start();
        while (source.m_closing && closing.elapsed() < 5000) {
            check(source);
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        check(source);
        clock.advance(LiveSource::settleMs);
        check(source);
    }
    static void holdAudio(LiveSource& source, bool held) { source.d->audioHeld = held; }
    // Returns once the control worker has run every job due now.
    static void waitForControls(LiveSource& source)
    {
        std::promise<void> done;
        source.d->controlWorker().post([&done] { done.set_value(); });
        done.get_future().wait();
    }
};
