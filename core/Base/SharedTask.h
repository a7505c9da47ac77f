#pragma once

#include <QCoro/QCoroTask>

#include <coroutine>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace Quillora {

// "One at a time, concurrent callers share it": the first run() starts the operation, every
// caller that arrives while it is in flight awaits the same outcome (value or exception). The next
// run() after it has finished starts a new one.
template<typename T> class SharedTask {
    using Stored = std::conditional_t<std::is_void_v<T>, bool, T>;

    struct Flight {
        bool done = false;
        std::optional<Stored> value;
        std::exception_ptr error;
        std::vector<std::coroutine_handle<>> waiters;
    };

    struct Awaiter {
        std::shared_ptr<Flight> flight;
        bool await_ready() const noexcept { return flight->done; }
        void await_suspend(std::coroutine_handle<> handle) { flight->waiters.push_back(handle); }
        T await_resume()
        {
            if (flight->error)
                std::rethrow_exception(flight->error);
            if constexpr (!std::is_void_v<T>)
                return *flight->value;
        }
    };

public:
    QCoro::Task<T> run(std::function<QCoro::Task<T>()> start)
    {
        auto flight = m_flight;
        if (!flight) {
            flight = std::make_shared<Flight>();
            m_flight = flight;
            drive(start, flight, m_owner);
        }
        // named: co_await temporaries (Base/Coroutines.h); a temporary awaiter released the
        // flight one time too many.
        Awaiter awaiter { flight };
        if constexpr (std::is_void_v<T>) {
            co_await awaiter;
        } else {
            co_return co_await awaiter;
        }
    }

    bool isRunning() const { return m_flight != nullptr; }

private:
    // Runs the operation and hands its outcome to every waiter; `owner` tells whether this
    // SharedTask still exists so the flight slot is only cleared while it does.
    static QCoro::Task<> drive(std::function<QCoro::Task<T>()> start,
                               std::shared_ptr<Flight> flight, std::shared_ptr<SharedTask *> owner)
    {
        try {
            if constexpr (std::is_void_v<T>) {
                co_await start();
                flight->value = true;
            } else {
                flight->value = co_await start();
            }
        } catch (...) {
            flight->error = std::current_exception();
        }
        flight->done = true;
        if (*owner && (*owner)->m_flight == flight)
            (*owner)->m_flight = nullptr;
        auto waiters = std::move(flight->waiters);
        for (auto handle : waiters)
            handle.resume();
    }

public:
    SharedTask()
        : m_owner(std::make_shared<SharedTask *>(this))
    {
    }
    ~SharedTask() { *m_owner = nullptr; }
    SharedTask(const SharedTask &) = delete;
    SharedTask &operator=(const SharedTask &) = delete;

private:
    std::shared_ptr<Flight> m_flight;
    std::shared_ptr<SharedTask *> m_owner;
};

} // namespace Quillora
