#pragma once

// Two rules for every coroutine in this code base.
//
// 1. Is my owner still alive after co_await?
//    An object whose coroutines can be suspended when it is destroyed holds a `Lifetime` member
//    and calls `m_lifetime.end()` first thing in its destructor. Each coroutine that touches the
//    object after a suspension takes a watch before its first co_await and checks it after every
//    one, before it touches the object again:
//
//        const Lifetime::Watch alive = m_lifetime.watch();
//        auto reply = co_await ...;
//        if (!alive)
//            co_return;
//
//    A static coroutine that works on behalf of an object takes the object's pointer and its
//    watch as parameters. QPointer is not the tool for this: it is cleared only in ~QObject,
//    after the derived destructor and its members are gone, so a coroutine that the destructor
//    itself resumes (by cancelling a stream, say) would still find its owner "alive".
//
// 2. Temporaries inside co_await.
//    GCC 12 may destroy a non-trivial temporary that lives inside a co_await expression twice.
//    So the operand of co_await is a name, or a call whose arguments are names or plain values;
//    anything else the expression would build (a lambda, a std::function, a braced object, an
//    awaiter, a QString made in place) is made a named local on the line before, and a task that
//    had to be named is awaited as `co_await std::move(task)`. Sites that need it say
//    "named: co_await temporaries" so the reason is never lost in a later tidy-up.

#include <QtCore/QMetaObject>
#include <QtCore/QObject>

#include <coroutine>
#include <exception>
#include <memory>
#include <optional>
#include <type_traits>

namespace Quillora {

class Lifetime final {
public:
    // Whether the owner of the Lifetime it came from is still alive. Cheap to copy; safe to keep
    // after the owner is gone.
    class Watch final {
    public:
        explicit operator bool() const { return *m_alive; }

    private:
        friend class Lifetime;
        explicit Watch(std::shared_ptr<const bool> alive)
            : m_alive(std::move(alive))
        {
        }
        std::shared_ptr<const bool> m_alive;
    };

    Lifetime() = default;
    ~Lifetime() { end(); }
    Lifetime(const Lifetime &) = delete;
    Lifetime &operator=(const Lifetime &) = delete;

    Watch watch() const { return Watch(m_alive); }
    // The owner is going: every watch reads false from now on.
    void end() { *m_alive = false; }

private:
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};

// What a job run on another thread leaves its awaiting coroutine: the value it made, or how it
// failed, handed over (or rethrown) once.
template<typename R> class JobOutcome final {
public:
    // Runs `make` and keeps what it gives, or the exception it throws.
    template<typename Make> void keep(Make &&make) noexcept
    {
        try {
            if constexpr (std::is_void_v<R>)
                make();
            else
                m_value.emplace(make());
        } catch (...) {
            m_error = std::current_exception();
        }
    }
    R take()
    {
        if (m_error)
            std::rethrow_exception(m_error);
        if constexpr (!std::is_void_v<R>)
            return std::move(*m_value);
    }

private:
    std::conditional_t<std::is_void_v<R>, bool, std::optional<R>> m_value {};
    std::exception_ptr m_error;
};

// Awaits a job run on another thread: `Job::start(caller)` sends it off when the caller suspends,
// and the job's `m_outcome` (a JobOutcome) hands over its result, or rethrows its failure, when
// the caller goes on. Held by pointer: GCC 12 copies an awaiter given as an lvalue, and the job
// must stay where its thread writes the outcome. The job is a named local, awaited as
// `co_await job.awaiter()`.
template<typename Job, typename R> struct AwaitedJob {
    Job *job;
    bool await_ready() const noexcept { return false; }
    void await_suspend(std::coroutine_handle<> caller) { job->start(caller); }
    R await_resume() { return job->m_outcome.take(); }
};

// The way back to the thread that made it: `resume`, called once from any thread, has a suspended
// coroutine go on there with one queued call. (A QFuture's watcher takes up to three cross-thread
// events for the same, each of which may wake that thread.)
class WayBack final {
public:
    WayBack()
        : m_context(new QObject)
    {
    }
    void resume(std::coroutine_handle<> caller) const
    {
        QMetaObject::invokeMethod(
            m_context,
            [caller, context = m_context] {
                context->deleteLater();
                caller.resume();
            },
            Qt::QueuedConnection);
    }

private:
    // Lives on the thread that made it, so the queued call runs there; it goes once used.
    QObject *m_context;
};

} // namespace Quillora
