#pragma once

// Runs coroutines to completion from a test body. GoogleTest's ASSERT_* cannot run inside a
// coroutine, so tests run the coroutine here and assert on what it returned.

#include <QtCore/QCoreApplication>
#include <QtCore/QDeadlineTimer>
#include <QtCore/QEventLoop>

#include <QCoro/QCoroTask>

#include <chrono>
#include <exception>
#include <optional>
#include <stdexcept>

namespace Quillora::Tests {

namespace Internal {
template<typename T> struct Outcome {
    bool done = false;
    std::optional<std::conditional_t<std::is_void_v<T>, bool, T>> value;
    std::exception_ptr error;
};

template<typename T> QCoro::Task<> capture(QCoro::Task<T> task, std::shared_ptr<Outcome<T>> outcome)
{
    try {
        if constexpr (std::is_void_v<T>) {
            co_await std::move(task);
            outcome->value = true;
        } else {
            outcome->value = co_await std::move(task);
        }
    } catch (...) {
        outcome->error = std::current_exception();
    }
    outcome->done = true;
}
} // namespace Internal

class TimeoutError : public std::runtime_error {
public:
    TimeoutError()
        : std::runtime_error("coroutine did not finish before the watchdog")
    {
    }
};

// Processes events until `done()` is true or the watchdog runs out. Returns done(). The watchdog
// only ends a wait that would never end: it is generous, because the core runs under the sanitizers
// in the Debug build and a busy two-core machine may take many times longer than a quiet one.
template<typename Predicate>
bool processEventsUntil(Predicate done,
                        std::chrono::milliseconds watchdog = std::chrono::seconds(30))
{
    QDeadlineTimer deadline(watchdog);
    while (!done()) {
        if (deadline.hasExpired())
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 5);
    }
    return true;
}

// Processes whatever events are pending now (a few rounds, so chained queued calls settle).
inline void processPendingEvents(int rounds = 5)
{
    for (int i = 0; i < rounds; ++i)
        QCoreApplication::processEvents(QEventLoop::AllEvents);
}

// Runs `task` on the event loop until it finishes; rethrows its exception. Throws TimeoutError
// when the watchdog runs out first.
template<typename T>
auto runTask(QCoro::Task<T> task, std::chrono::milliseconds watchdog = std::chrono::seconds(30))
{
    auto outcome = std::make_shared<Internal::Outcome<T>>();
    Internal::capture<T>(std::move(task), outcome);
    if (!processEventsUntil([&] { return outcome->done; }, watchdog))
        throw TimeoutError();
    if (outcome->error)
        std::rethrow_exception(outcome->error);
    if constexpr (!std::is_void_v<T>)
        return std::move(*outcome->value);
}

// Starts `task` without waiting; the returned handle tells whether and how it finished, for tests
// that interleave a running coroutine with clock advances or peer actions.
template<typename T> class Started {
public:
    explicit Started(QCoro::Task<T> task)
        : m_outcome(std::make_shared<Internal::Outcome<T>>())
    {
        Internal::capture<T>(std::move(task), m_outcome);
    }
    bool isDone() const { return m_outcome->done; }
    bool failed() const { return m_outcome->done && m_outcome->error != nullptr; }
    // Waits (processing events) until done; rethrows its exception.
    auto result(std::chrono::milliseconds watchdog = std::chrono::seconds(30))
    {
        if (!processEventsUntil([&] { return m_outcome->done; }, watchdog))
            throw TimeoutError();
        if (m_outcome->error)
            std::rethrow_exception(m_outcome->error);
        if constexpr (!std::is_void_v<T>)
            return *m_outcome->value;
    }

private:
    std::shared_ptr<Internal::Outcome<T>> m_outcome;
};

template<typename T> Started<T> start(QCoro::Task<T> task)
{
    return Started<T>(std::move(task));
}

} // namespace Quillora::Tests
