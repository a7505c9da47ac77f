#pragma once

#include "Base/Coroutines.h"

#include <QtCore/QFuture>
#include <QtCore/QPromise>
#include <QtCore/QThreadPool>

#include <coroutine>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <tuple>
#include <type_traits>

namespace Quillora {

// Runs `body` on `pool`; the future carries its result or its exception, so a coroutine can
// co_await it and have a failure rethrown on its own thread. A body the pool drops unstarted
// leaves its future cancelled.
template<typename R> QFuture<R> onWorker(QThreadPool &pool, std::function<R()> body)
{
    auto promise = std::make_shared<QPromise<R>>();
    QFuture<R> future = promise->future();
    promise->start();
    pool.start([promise, body = std::move(body)] {
        try {
            promise->addResult(body());
        } catch (...) {
            promise->setException(std::current_exception());
        }
        promise->finish();
    });
    return future;
}

// The same on the shared thread pool.
template<typename R> QFuture<R> onWorker(std::function<R()> body)
{
    return onWorker<R>(*QThreadPool::globalInstance(), std::move(body));
}

// Runs `body` on `pool` when awaited, and resumes the awaiting coroutine on its own thread with one
// queued call: work done for a key does not pay a future's watcher and its started, result and
// finished events between the key and its answer. A failure of `body` is rethrown in the awaiting
// coroutine. Awaited as `co_await call.awaiter()` on a named local.
template<typename R> class WorkerCall final {
public:
    explicit WorkerCall(std::function<R()> body, QThreadPool &pool = *QThreadPool::globalInstance())
        : m_body(std::move(body))
        , m_pool(pool)
    {
    }
    WorkerCall(const WorkerCall &) = delete;
    WorkerCall &operator=(const WorkerCall &) = delete;

    using Awaiter = AwaitedJob<WorkerCall, R>;
    Awaiter awaiter() { return Awaiter { this }; }

private:
    friend Awaiter;

    void start(std::coroutine_handle<> caller)
    {
        const WayBack back;
        m_pool.start([this, caller, back] {
            m_outcome.keep(m_body);
            // The body's captures go here, off the awaiting thread.
            m_body = nullptr;
            back.resume(caller);
        });
    }

    std::function<R()> m_body;
    QThreadPool &m_pool;
    JobOutcome<R> m_outcome;
};

// Lets go of `values` on a worker of the shared pool. A list of ten thousand entries whose last
// reference goes on the window's thread is ten thousand small frees between two of the user's
// keys; handed here, it is freed where nobody waits. Whatever still shares a value keeps it.
template<typename... T> void releaseOnWorker(T &&...values)
{
    static_assert((!std::is_lvalue_reference_v<T> && ...), "the values are moved in, not copied");
    QThreadPool::globalInstance()->start(
        [held = std::make_tuple(std::move(values)...)]() mutable { held = {}; });
}

// Hands `value` to releaseOnWorker when it goes out of scope. Meant for a coroutine's parameter:
// the frame ends on the window's thread, and a parameter that holds the last reference to a
// large list would be freed there.
template<typename T> class ReleasedOnWorker final {
public:
    explicit ReleasedOnWorker(T &value)
        : m_value(value)
    {
    }
    ReleasedOnWorker(const ReleasedOnWorker &) = delete;
    ReleasedOnWorker &operator=(const ReleasedOnWorker &) = delete;
    ~ReleasedOnWorker() { releaseOnWorker(std::move(m_value)); }

private:
    T &m_value;
};

} // namespace Quillora
