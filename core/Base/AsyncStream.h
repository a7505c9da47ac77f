#pragma once

#include <coroutine>
#include <deque>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <utility>

namespace Quillora {

// An asynchronous stream with an unbounded buffer: the producer yields values and finishes once
// (normally or with an error); the consumer awaits next() and sees every buffered value before
// the end or the error. Copies share one stream.
//
// The termination callback runs exactly once: when the producer finishes, or when the consumer
// stops reading (cancel()), whichever comes first. Producers use it to stop their work (abort a
// network reply, close a socket).
//
// A waiting consumer is resumed inline, from inside yield()/finish(), on the producer's thread;
// everything here is meant for the main thread.
template<typename T> class AsyncStream {
    struct State {
        std::deque<T> buffer;
        bool finished = false;
        bool cancelled = false;
        std::exception_ptr error;
        std::coroutine_handle<> waiter;
        std::function<void()> onTermination;
        bool terminated = false;

        void terminate()
        {
            if (terminated)
                return;
            terminated = true;
            if (auto callback = std::exchange(onTermination, nullptr))
                callback();
        }
        void wake()
        {
            if (auto handle = std::exchange(waiter, nullptr))
                handle.resume();
        }
    };

public:
    AsyncStream()
        : m_state(std::make_shared<State>())
    {
    }

    // --- producer ---

    // Appends a value; dropped once the stream is finished or cancelled.
    void yield(T value) const
    {
        auto state = m_state;
        if (state->finished || state->cancelled)
            return;
        state->buffer.push_back(std::move(value));
        state->wake();
    }

    // Appends a value without resuming the consumer: values staged one after another reach it
    // together, on the next yield(), flush() or finish(). A producer that parses several values
    // out of one network read stages them and flushes once, so that a consumer which redraws
    // whatever it has gathered does so once per read rather than once per value.
    void stage(T value) const
    {
        auto state = m_state;
        if (state->finished || state->cancelled)
            return;
        state->buffer.push_back(std::move(value));
    }

    // Resumes a waiting consumer when values are buffered.
    void flush() const
    {
        auto state = m_state;
        if (!state->buffer.empty())
            state->wake();
    }

    void finish() const { finishImpl(nullptr); }
    void finish(std::exception_ptr error) const { finishImpl(std::move(error)); }
    template<typename E> void finishWith(E error) const
    {
        finishImpl(std::make_exception_ptr(std::move(error)));
    }

    // Registers the termination callback (replacing an earlier one). When the stream has already
    // terminated, the callback runs at once.
    void onTermination(std::function<void()> callback) const
    {
        if (m_state->terminated) {
            if (callback)
                callback();
            return;
        }
        m_state->onTermination = std::move(callback);
    }

    // True once the producer finished or the consumer cancelled.
    bool isFinished() const { return m_state->finished || m_state->cancelled; }
    bool isCancelled() const { return m_state->cancelled; }

    // --- consumer ---

    // Awaitable: the next value, or std::nullopt at a normal end; rethrows the finishing error
    // after the buffered values have been read.
    auto next() const
    {
        struct Awaiter {
            std::shared_ptr<State> state;
            bool registered = false;

            bool await_ready() const noexcept
            {
                return !state->buffer.empty() || state->finished || state->cancelled;
            }
            void await_suspend(std::coroutine_handle<> handle) noexcept
            {
                state->waiter = handle;
                registered = true;
            }
            std::optional<T> await_resume()
            {
                registered = false;
                if (!state->buffer.empty()) {
                    T value = std::move(state->buffer.front());
                    state->buffer.pop_front();
                    return value;
                }
                if (state->error && !state->cancelled)
                    std::rethrow_exception(state->error);
                return std::nullopt;
            }
            ~Awaiter()
            {
                // The awaiting coroutine was destroyed while suspended: forget its handle.
                if (registered && state)
                    state->waiter = nullptr;
            }
        };
        return Awaiter { m_state };
    }

    // The next value when one is buffered already, without waiting; nullopt otherwise. The end of
    // the stream and its error are left to next(). A consumer takes what came together with the
    // value next() gave it, and handles it all at once.
    std::optional<T> nextBuffered() const
    {
        auto &buffer = m_state->buffer;
        if (buffer.empty())
            return std::nullopt;
        T value = std::move(buffer.front());
        buffer.pop_front();
        return value;
    }

    // The consumer stops reading: drops what is buffered, ends the stream and runs the
    // termination callback. A consumer suspended in next() sees the end.
    void cancel() const
    {
        auto state = m_state;
        if (state->cancelled)
            return;
        state->cancelled = true;
        state->buffer.clear();
        state->terminate();
        state->wake();
    }

private:
    void finishImpl(std::exception_ptr error) const
    {
        auto state = m_state;
        if (state->finished || state->cancelled)
            return;
        state->finished = true;
        state->error = std::move(error);
        state->terminate();
        state->wake();
    }

    std::shared_ptr<State> m_state;
};

} // namespace Quillora
