#pragma once

#include <QtCore/QScopeGuard>
#include <QtCore/QTimer>

#include <QCoro/QCoroTask>

#include <coroutine>
#include <deque>
#include <functional>
#include <memory>

namespace Quillora {

// An asynchronous lock handed out first in, first out. lock() is awaitable and yields a guard that
// releases on destruction; the next waiter is resumed inline at release.
class AsyncMutex {
    struct State {
        bool locked = false;
        std::deque<std::coroutine_handle<>> waiters;
    };

public:
    class Guard {
    public:
        Guard() = default;
        explicit Guard(std::shared_ptr<State> state)
            : m_state(std::move(state))
        {
        }
        Guard(Guard &&other) noexcept
            : m_state(std::move(other.m_state))
        {
        }
        Guard &operator=(Guard &&other) noexcept
        {
            if (this != &other) {
                release();
                m_state = std::move(other.m_state);
            }
            return *this;
        }
        Guard(const Guard &) = delete;
        Guard &operator=(const Guard &) = delete;
        ~Guard() { release(); }

        void release()
        {
            auto state = std::exchange(m_state, nullptr);
            if (!state)
                return;
            if (state->waiters.empty()) {
                state->locked = false;
                return;
            }
            // Ownership passes straight to the next waiter: the lock stays taken.
            auto next = state->waiters.front();
            state->waiters.pop_front();
            next.resume();
        }

    private:
        std::shared_ptr<State> m_state;
    };

    AsyncMutex()
        : m_state(std::make_shared<State>())
    {
    }

    auto lock()
    {
        struct Awaiter {
            std::shared_ptr<State> state;
            bool await_ready() noexcept
            {
                if (state->locked)
                    return false;
                state->locked = true;
                return true;
            }
            void await_suspend(std::coroutine_handle<> handle) { state->waiters.push_back(handle); }
            Guard await_resume() { return Guard(state); }
        };
        return Awaiter { m_state };
    }

    bool isLocked() const { return m_state->locked; }
    int waiting() const { return int(m_state->waiters.size()); }

private:
    std::shared_ptr<State> m_state;
};

// Runs jobs one at a time, first in first out: each job starts only after every job enqueued
// before it has finished (normally or by throwing) and its caller has had the outcome. run()
// returns the job's own result or rethrows its exception. Jobs enqueued and never awaited still
// run. The thread must run an event loop: the next job starts on its next turn.
class SerialQueue {
public:
    template<typename T> QCoro::Task<T> run(std::function<QCoro::Task<T>()> job)
    {
        auto mutex = m_mutex; // the queue may go away while the job waits
        auto locking = mutex.lock();
        AsyncMutex::Guard guard = co_await locking;
        // Handed on inline, the lock would start the next job before this one's caller resumes;
        // a next job that finishes at once would then report to its caller first, and callers
        // would hear outcomes out of order. The lock passes on at the next turn instead.
        const auto releasing = qScopeGuard([&guard] { releaseLater(std::move(guard)); });
        if constexpr (std::is_void_v<T>) {
            QCoro::Task<T> running = job();
            co_await std::move(running);
        } else {
            QCoro::Task<T> running = job();
            co_return co_await std::move(running);
        }
    }

    // Convenience for lambdas: deduces the task type.
    template<typename F> auto enqueue(F &&job) -> decltype(job())
    {
        using TaskType = decltype(job());
        using Value = typename TaskType::value_type;
        return run<Value>(std::function<TaskType()>(std::forward<F>(job)));
    }

    bool isIdle() const { return !m_mutex.isLocked(); }

private:
    static void releaseLater(AsyncMutex::Guard guard)
    {
        auto kept = std::make_shared<AsyncMutex::Guard>(std::move(guard));
        QTimer::singleShot(0, [kept] { kept->release(); });
    }

    AsyncMutex m_mutex;
};

} // namespace Quillora
