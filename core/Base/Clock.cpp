#include "Clock.h"

#include <QtCore/QElapsedTimer>
#include <QtCore/QThread>
#include <QtCore/QTimer>

#include <cmath>
#include <limits>

namespace Quillora {

void ClockTimer::cancel()
{
    if (!m_state || !m_state->active)
        return;
    m_state->active = false;
    if (auto hook = std::exchange(m_state->cancelHook, nullptr))
        hook();
}

bool ClockTimer::isActive() const
{
    return m_state && m_state->active;
}

Clock::~Clock() = default;

namespace {

// Shared between the sleeping coroutine, its timer and its cancel callback: whichever comes
// first resumes the coroutine; the awaiter forgets the handle if the coroutine dies first.
struct SleepState {
    std::coroutine_handle<> handle;
    bool finished = false;
    bool elapsed = false;
    ClockTimer timer;
    CancelToken token;
    std::size_t cancelID = 0;

    void complete(bool didElapse)
    {
        if (finished)
            return;
        finished = true;
        elapsed = didElapse;
        timer.cancel();
        token.removeCallback(cancelID);
        if (auto h = std::exchange(handle, nullptr))
            h.resume();
    }
};

struct SleepAwaiter {
    Clock *clock;
    double seconds;
    CancelToken token;
    std::shared_ptr<SleepState> state = std::make_shared<SleepState>();

    bool await_ready() const noexcept { return token.isCancelled(); }
    void await_suspend(std::coroutine_handle<> handle)
    {
        state->handle = handle;
        state->token = token;
        std::weak_ptr<SleepState> weak = state;
        state->timer = clock->schedule(seconds, nullptr, [weak] {
            if (auto s = weak.lock())
                s->complete(true);
        });
        state->cancelID = token.onCancel([weak] {
            if (auto s = weak.lock())
                s->complete(false);
        });
    }
    bool await_resume() const noexcept { return state->finished ? state->elapsed : false; }
    ~SleepAwaiter()
    {
        if (state && !state->finished) {
            state->handle = nullptr;
            state->finished = true;
            state->timer.cancel();
            state->token.removeCallback(state->cancelID);
        }
    }
};

// QTimer takes whole milliseconds as an int. A longer wait is armed in steps (the timeout handler
// re-arms for whatever remains); converting a larger value directly would be undefined and in
// practice wraps to a negative interval that Qt refuses to start.
int timerInterval(double seconds)
{
    constexpr int longest = std::numeric_limits<int>::max();
    const double milliseconds = std::ceil(std::max(0.0, seconds) * 1000);
    if (!(milliseconds < double(longest)))
        return longest;
    return int(milliseconds);
}

} // namespace

QCoro::Task<bool> Clock::sleep(double seconds, CancelToken token)
{
    if (token.isCancelled())
        co_return false;
    // named: co_await temporaries (Base/Coroutines.h)
    SleepAwaiter awaiter { this, seconds, token };
    co_return co_await awaiter;
}

std::shared_ptr<Clock> Clock::system()
{
    static const auto clock = std::make_shared<SystemClock>();
    return clock;
}

// --- SystemClock ---------------------------------------------------------------------------------

double SystemClock::uptime() const
{
    static QElapsedTimer timer = [] {
        QElapsedTimer t;
        t.start();
        return t;
    }();
    // Monotonic; the offset from boot does not matter to any rule, only differences do.
    return double(timer.nsecsElapsed()) / 1e9;
}

QDateTime SystemClock::now() const
{
    return QDateTime::currentDateTimeUtc();
}

ClockTimer SystemClock::schedule(double seconds, QObject *context, std::function<void()> callback)
{
    auto state = std::make_shared<ClockTimer::State>();
    auto *timer = new QTimer;
    timer->setSingleShot(true);
    timer->setTimerType(Qt::PreciseTimer);
    const QPointer<QObject> guard = context;
    const bool hasContext = context != nullptr;
    const double deadline = uptime() + std::max(0.0, seconds);
    QPointer<QTimer> timerGuard = timer;
    auto fire = std::make_shared<std::function<void()>>();
    *fire = [this, state, timer, guard, hasContext, deadline, callback, fire]() mutable {
        if (!state->active) {
            timer->deleteLater();
            return;
        }
        // A precise timer can still wake a hair early: re-arm for the rest.
        const double remaining = deadline - uptime();
        if (remaining > 0.0005) {
            timer->start(timerInterval(remaining));
            return;
        }
        state->active = false;
        state->cancelHook = nullptr;
        timer->deleteLater();
        // Take what is needed out of this closure before releasing it (breaks the cycle).
        auto run = std::move(callback);
        const bool ownerGone = hasContext && !guard;
        auto self = std::move(*fire);
        *fire = nullptr;
        if (!ownerGone)
            run();
    };
    QObject::connect(timer, &QTimer::timeout, timer, [fire] {
        if (*fire)
            (*fire)();
    });
    state->cancelHook = [timerGuard, fire] {
        *fire = nullptr;
        if (timerGuard) {
            timerGuard->stop();
            timerGuard->deleteLater();
        }
    };
    // An owner that goes away takes its pending timer with it. Otherwise the timer would wait
    // for its time only to find the owner gone, and one still pending when the process ends
    // would never be freed (its closure keeps itself alive until it runs). A timer that is
    // running its callback is no longer active and ends as usual.
    if (context && context->thread() == QThread::currentThread()) {
        QObject::connect(context, &QObject::destroyed, timer, [state, timer, fire] {
            if (!state->active)
                return;
            state->active = false;
            state->cancelHook = nullptr;
            *fire = nullptr;
            delete timer;
        });
    }
    timer->start(timerInterval(seconds));
    return ClockTimer(state);
}

// --- ManualClock ---------------------------------------------------------------------------------

ManualClock::ManualClock(double uptime, QDateTime now)
    : m_uptime(uptime)
    , m_now(std::move(now))
{
}

ClockTimer ManualClock::schedule(double seconds, QObject *context, std::function<void()> callback)
{
    auto state = std::make_shared<ClockTimer::State>();
    const auto key = std::make_pair(m_uptime + std::max(0.0, seconds), m_sequence++);
    m_entries.emplace(key, Entry { state, context, context != nullptr, std::move(callback) });
    return ClockTimer(state);
}

void ManualClock::advance(double seconds)
{
    const double target = m_uptime + std::max(0.0, seconds);
    const QDateTime startNow = m_now;
    const double startUptime = m_uptime;
    while (!m_entries.empty()) {
        auto it = m_entries.begin();
        if (it->first.first > target)
            break;
        Entry entry = std::move(it->second);
        const double deadline = it->first.first;
        m_entries.erase(it);
        if (!entry.state->active)
            continue;
        m_uptime = std::max(m_uptime, deadline);
        m_now = startNow.addMSecs(qint64(std::llround((m_uptime - startUptime) * 1000)));
        entry.state->active = false;
        if (entry.hasContext && !entry.context)
            continue;
        entry.callback();
    }
    m_uptime = target;
    m_now = startNow.addMSecs(qint64(std::llround((target - startUptime) * 1000)));
}

int ManualClock::pendingCount() const
{
    int count = 0;
    for (const auto &[key, entry] : m_entries)
        count += entry.state->active ? 1 : 0;
    return count;
}

std::optional<double> ManualClock::nextDeadline() const
{
    for (const auto &[key, entry] : m_entries) {
        if (entry.state->active)
            return key.first;
    }
    return std::nullopt;
}

} // namespace Quillora
