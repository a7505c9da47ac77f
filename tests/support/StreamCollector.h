#pragma once

// Reads an AsyncStream to its end in the background, so a test can interleave peer actions and
// clock advances with the consumer and assert on what arrived.

#include "Base/AsyncStream.h"

#include <QCoro/QCoroTask>

#include <exception>
#include <memory>
#include <vector>

namespace Quillora::Tests {

template<typename T> class StreamCollector {
public:
    struct State {
        std::vector<T> items;
        std::exception_ptr error;
        bool ended = false;
        // Stop reading after this many items (the consumer walks away).
        std::size_t stopAfter = std::size_t(-1);
    };

    explicit StreamCollector(AsyncStream<T> stream, std::size_t stopAfter = std::size_t(-1))
        : m_state(std::make_shared<State>())
    {
        m_state->stopAfter = stopAfter;
        read(std::move(stream), m_state);
    }

    const std::vector<T> &items() const { return m_state->items; }
    bool ended() const { return m_state->ended; }
    bool failed() const { return m_state->error != nullptr; }
    std::exception_ptr error() const { return m_state->error; }

    template<typename E> const E *errorAs() const
    {
        if (!m_state->error)
            return nullptr;
        try {
            std::rethrow_exception(m_state->error);
        } catch (const E &error) {
            static thread_local std::unique_ptr<E> kept;
            kept = std::make_unique<E>(error);
            return kept.get();
        } catch (...) {
            return nullptr;
        }
    }

private:
    static QCoro::Task<> read(AsyncStream<T> stream, std::shared_ptr<State> state)
    {
        try {
            for (;;) {
                if (state->items.size() >= state->stopAfter) {
                    stream.cancel();
                    break;
                }
                auto item = co_await stream.next();
                if (!item)
                    break;
                state->items.push_back(std::move(*item));
            }
        } catch (...) {
            state->error = std::current_exception();
        }
        state->ended = true;
    }

    std::shared_ptr<State> m_state;
};

} // namespace Quillora::Tests
