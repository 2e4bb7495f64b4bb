#pragma once

#include "sources/LiveSource.h"
#include "sources/linux/LiveSourcePrivate.h"
#include "tests/support/TestClock.h"

#include <QMetaObject>

// Lets a test drive the existence checks, which read the settle time from a TestClock, and choose
// when sound arrives.
class LiveSourceTestHook
{
public:
    // Stops the 500 ms timer; the next check starts afresh.
    static void takeOver(LiveSource& source)
    {
        source.m_existenceTimer.stop();
        source.m_seenSince = -1;
    }
    static void check(LiveSource& source) { QMetaObject::invokeMethod(&source, "checkExistance"); }
    // Two checks a settle time apart: what opens a camera that is plugged in.
    static void settle(LiveSource& source, TestClock& clock)
    {
        check(source);
        clock.advance(LiveSource::settleMs);
        check(source);
    }
    static void holdAudio(LiveSource& source, bool held) { source.d->audioHeld = held; }
};
