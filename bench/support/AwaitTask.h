#pragma once

// Runs a store's task to its end on this thread's event loop, as the interface's callers do, so a
// benchmark measures the same road including the hop back from the worker thread.

#include <QtCore/QCoreApplication>
#include <QtCore/QEventLoop>

#include <QCoro/QCoroTask>

#include <optional>

namespace Quillora::Bench {

template<typename T> T await(QCoro::Task<T> task)
{
    std::optional<T> result;
    bool done = false;
    auto run = [&]() -> QCoro::Task<> {
        result = co_await std::move(task);
        done = true;
    };
    auto started = run();
    while (!done)
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 5);
    return std::move(*result);
}

inline void awaitVoid(QCoro::Task<> task)
{
    bool done = false;
    auto run = [&]() -> QCoro::Task<> {
        co_await std::move(task);
        done = true;
    };
    auto started = run();
    while (!done)
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 5);
}

} // namespace Quillora::Bench
