#pragma once

// Every animation of the interface runs on Qt's one animation timer. A test installs this clock
// in its place and moves time by hand, so it can read an animated property at its start, its
// middle and its end without waiting in real time.

#include <QtCore/QAbstractAnimation>
#include <QtCore/QCoreApplication>

namespace Quillora::Tests {

class ManualAnimationClock final : public QAnimationDriver {
public:
    ManualAnimationClock() { install(); }
    ~ManualAnimationClock() override { uninstall(); }
    ManualAnimationClock(const ManualAnimationClock &) = delete;
    ManualAnimationClock &operator=(const ManualAnimationClock &) = delete;

    // Moves the clock on by `ms` milliseconds and steps every running animation to that time,
    // then lets the widgets paint what changed.
    void advance(qint64 ms)
    {
        // An animation started since the last step registers with the timer through posted
        // calls, one posting the next (the animations' timer, then Qt's one timer, which starts
        // this clock); deliver both first, so the step moves it too.
        QCoreApplication::sendPostedEvents();
        QCoreApplication::sendPostedEvents();
        m_now += ms;
        QAnimationDriver::advance();
        QCoreApplication::sendPostedEvents();
    }
    // The time since the timer last started: Qt's timer adds it to where it stood when it
    // started, so time moved while no animation ran never reaches the next one.
    qint64 elapsed() const override { return m_now - m_startedAt; }

protected:
    void start() override
    {
        m_startedAt = m_now;
        QAnimationDriver::start();
    }

private:
    qint64 m_now = 0;
    qint64 m_startedAt = 0;
};

} // namespace Quillora::Tests
