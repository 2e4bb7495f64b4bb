#pragma once

#include "sources/LiveSource.h"
#include "sources/linux/LiveSourcePrivate.h"

#include <QMetaObject>

#include <atomic>

// Lets a test drive the existence checks and the settle clock, and choose when sound arrives.
class LiveSourceTestHook
{
public:
    // Stops the 500 ms timer and the settle-time check, puts the settle time on `clock`; the next check
    // starts afresh.
    static void takeOver(LiveSource& source, const std::atomic<qint64>& clock)
    {
        source.m_existenceTimer.stop();
        source.m_settleTimer.stop();
        QObject::disconnect(&source.m_settleTimer, nullptr, nullptr, nullptr);
        source.m_seenSince = -1;
        source.d->clock = [&clock] { return clock.load(); };
    }
    static void check(LiveSource& source) { QMetaObject::invokeMethod(&source, "checkExistance"); }
    // Two checks a settle time apart on `clock`: what opens a camera that is plugged in.
    static void settle(LiveSource& source, std::atomic<qint64>& clock)
    {
        check(source);
        clock += LiveSource::settleMs;
        check(source);
    }
    static void holdAudio(LiveSource& source, bool held) { source.d->audioHeld = held; }
};
