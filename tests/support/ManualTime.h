#pragma once

#include "Base/Clock.h"
#include "support/RunTask.h"

namespace Quillora::Tests {

// Runs what is due on `clock` now, and what that queues, a few rounds over.
inline void settleClock(ManualClock &clock)
{
    for (int round = 0; round < 5; ++round) {
        clock.advance(0);
        processPendingEvents();
    }
}

// Moves `clock` on by `seconds` in ten steps, letting the event loop run after each, so work that
// one timer queues can arm the next before time passes it by.
inline void advanceClock(ManualClock &clock, double seconds)
{
    for (int step = 0; step < 10; ++step) {
        clock.advance(seconds / 10);
        processPendingEvents();
    }
}

} // namespace Quillora::Tests
