#pragma once

// The animation clock moved by hand and kept going from the start by an animation of its own.
// Qt stops its animation driver whenever nothing runs and, once something starts again, counts
// the time in between from the wall clock: a test that moves the clock while nothing runs, then
// starts an animation, would see it jump. Kept going, every step is exactly the time the test
// moves it by, however animations come and go.

#include "support/ManualAnimationClock.h"

#include <QtCore/QVariantAnimation>

namespace Quillora::Tests {

class SteadyAnimationClock final {
public:
    SteadyAnimationClock()
    {
        m_keep.setStartValue(0.0);
        m_keep.setEndValue(1.0);
        m_keep.setDuration(1000);
        m_keep.setLoopCount(-1);
        m_keep.start();
        m_clock.advance(0);
    }
    void advance(qint64 ms) { m_clock.advance(ms); }

private:
    ManualAnimationClock m_clock;
    QVariantAnimation m_keep;
};

} // namespace Quillora::Tests
