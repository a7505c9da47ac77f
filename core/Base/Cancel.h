#pragma once

#include <cstddef>
#include <functional>
#include <memory>

namespace Quillora {

namespace Internal {
struct CancelState;
}

// The reading side of a cancellation: passed into waits and long operations, which end early
// (without error, unless they say otherwise) once it is cancelled. A default token never cancels.
class CancelToken {
public:
    CancelToken();

    bool isCancelled() const;
    // Runs `callback` once when the token is cancelled (at once when it already is).
    // Returns an id for removeCallback; callbacks run on the thread that cancels.
    std::size_t onCancel(std::function<void()> callback) const;
    void removeCallback(std::size_t id) const;

private:
    friend class CancelSource;
    explicit CancelToken(std::shared_ptr<Internal::CancelState> state);
    std::shared_ptr<Internal::CancelState> m_state;
};

// The owning side: hands out tokens and cancels them all at once.
class CancelSource {
public:
    CancelSource();

    CancelToken token() const;
    void cancel();
    bool isCancelled() const;

private:
    std::shared_ptr<Internal::CancelState> m_state;
};

} // namespace Quillora
