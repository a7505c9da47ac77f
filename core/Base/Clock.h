#pragma once

#include "Cancel.h"

#include <QtCore/QDateTime>
#include <QtCore/QObject>
#include <QtCore/QPointer>

#include <QCoro/QCoroTask>

#include <coroutine>
#include <functional>
#include <map>
#include <memory>

namespace Quillora {

// A scheduled callback; cancelling it (or destroying every copy of the handle does NOT cancel:
// call cancel()) keeps it from running.
class ClockTimer {
public:
    ClockTimer() = default;
    void cancel();
    bool isActive() const;

private:
    friend class SystemClock;
    friend class ManualClock;
    struct State {
        bool active = true;
        std::function<void()> cancelHook;
    };
    explicit ClockTimer(std::shared_ptr<State> state)
        : m_state(std::move(state))
    {
    }
    std::shared_ptr<State> m_state;
};

// Every wait, deadline and sleep goes through a Clock so tests can drive time by hand.
class Clock {
public:
    virtual ~Clock();

    // Monotonic seconds (system uptime for the real clock).
    virtual double uptime() const = 0;
    // Wall-clock time, UTC.
    virtual QDateTime now() const = 0;

    // Runs `callback` once after `seconds` unless cancelled first, or unless `context` is gone by
    // then (a callback bound to an owner dies with it). A null context means no owner.
    virtual ClockTimer schedule(double seconds, QObject *context, std::function<void()> callback)
        = 0;

    // Resolves true after `seconds`; resolves false as soon as `token` is cancelled. Never throws.
    QCoro::Task<bool> sleep(double seconds, CancelToken token = {});

    // The process's real clock.
    static std::shared_ptr<Clock> system();
};

// Real time: steady uptime, system wall clock, precise Qt timers.
class SystemClock final : public Clock {
public:
    double uptime() const override;
    QDateTime now() const override;
    ClockTimer schedule(double seconds, QObject *context, std::function<void()> callback) override;
};

// Time moved by hand. Callbacks and sleepers run inside advance(), in order of their deadlines
// (ties in order of scheduling), so tests are deterministic and never wait for real.
class ManualClock final : public Clock {
public:
    explicit ManualClock(double uptime = 1000.0,
                         QDateTime now = QDateTime::fromSecsSinceEpoch(1765497600, Qt::UTC));

    double uptime() const override { return m_uptime; }
    QDateTime now() const override { return m_now; }
    ClockTimer schedule(double seconds, QObject *context, std::function<void()> callback) override;

    // Moves uptime and wall time forward by `seconds`, running every callback that falls due;
    // a callback scheduled while advancing runs too when its deadline is within the step.
    void advance(double seconds);
    // Sets the wall clock without moving uptime or running anything.
    void setNow(const QDateTime &now) { m_now = now; }
    // Number of timers and sleepers still waiting.
    int pendingCount() const;
    // Deadline (uptime) of the next waiting timer, if any.
    std::optional<double> nextDeadline() const;

private:
    struct Entry {
        std::shared_ptr<ClockTimer::State> state;
        QPointer<QObject> context;
        bool hasContext = false;
        std::function<void()> callback;
    };
    double m_uptime;
    QDateTime m_now;
    std::uint64_t m_sequence = 0;
    std::multimap<std::pair<double, std::uint64_t>, Entry> m_entries;
};

} // namespace Quillora
