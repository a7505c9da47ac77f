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

namespace Quillora::Bench {

template<typename T> T await(QCoro::Task<T> task)
{
    std::optional<T> result;
    std::exception_ptr failure;
    bool done = false;
    QEventLoop loop;
    auto run = [&]() -> QCoro::Task<> {
        try {
            result = co_await std::move(task);
        } catch (...) {
            failure = std::current_exception();
        }
        done = true;
        loop.quit();
    };
    auto started = run();
    if (!done)
        loop.exec();
    if (failure)
        std::rethrow_exception(failure);
    return std::move(*result);
}

inline void awaitVoid(QCoro::Task<> task)
{
    std::exception_ptr failure;
    bool done = false;
    QEventLoop loop;
    auto run = [&]() -> QCoro::Task<> {
        try {
            co_await std::move(task);
        } catch (...) {
            failure = std::current_exception();
        }
        done = true;
        loop.quit();
    };
    auto started = run();
    if (!done)
        loop.exec();
    if (failure)
        std::rethrow_exception(failure);
}

} // namespace Quillora::Bench
