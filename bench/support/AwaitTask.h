#pragma once

// Runs a store's task to its end on this thread's event loop, as the interface's callers do, so a
// benchmark measures the same road including the hop back from the worker thread.
//
// The loop sleeps until an event arrives, as the application's does: a timed processEvents()
// drops WaitForMoreEvents and would spin, charging the wait to this thread's CPU time and
// competing with the worker for the machine.

#include <QtCore/QEventLoop>

#include <QCoro/QCoroTask>

#include <exception>
#include <optional>
#include <type_traits>

namespace Quillora::Bench {

template<typename T> T await(QCoro::Task<T> task)
{
    using Stored = std::conditional_t<std::is_void_v<T>, bool, T>;
    std::optional<Stored> result;
    std::exception_ptr failure;
    bool done = false;
    QEventLoop loop;
    auto run = [&]() -> QCoro::Task<> {
        try {
            if constexpr (std::is_void_v<T>) {
                co_await std::move(task);
                result = true;
            } else {
                result = co_await std::move(task);
            }
        } catch (...) {
            failure = std::current_exception();
        }
        done = true;
        // A task that finished before the loop started must not knock on the event dispatcher:
        // quitting a loop that is not running still wakes it, a system call per read.
        if (loop.isRunning())
            loop.quit();
    };
    auto started = run();
    if (!done)
        loop.exec();
    if (failure)
        std::rethrow_exception(failure);
    if constexpr (!std::is_void_v<T>)
        return std::move(*result);
}

inline void awaitVoid(QCoro::Task<> task)
{
    await(std::move(task));
}

} // namespace Quillora::Bench
