/*
 * Lets one CancelSource tell any number of tokens that work is no longer wanted. Source and tokens
 * share one CancelState, which lives as long as either side holds it. The flag is atomic and may
 * be polled from another thread, but the callback map has no lock and belongs to the cancelling
 * thread.
 */
#include "Cancel.h"

#include <atomic>
#include <map>

namespace Quillora {
namespace Internal {

struct CancelState {
    // Read by a worker that checks between steps whether its caller still wants the answer; the
    // callbacks stay with the thread that cancels.
    std::atomic<bool> cancelled = false;
    // Starts at 1 because onCancel() returns 0 when nothing was registered.
    std::size_t nextID = 1;
    std::map<std::size_t, std::function<void()>> callbacks;
};

} // namespace Internal

CancelToken::CancelToken() = default;

CancelToken::CancelToken(std::shared_ptr<Internal::CancelState> state)
    : m_state(std::move(state))
{
}

bool CancelToken::isCancelled() const
{
    return m_state && m_state->cancelled;
}

std::size_t CancelToken::onCancel(std::function<void()> callback) const
{
    if (!m_state)
        return 0;
    // Cancelled already, so the callback runs now, inside this call; stored, it would never be
    // run.
    if (m_state->cancelled) {
        callback();
        return 0;
    }
    const auto id = m_state->nextID++;
    m_state->callbacks.emplace(id, std::move(callback));
    return id;
}

void CancelToken::removeCallback(std::size_t id) const
{
    if (m_state)
        m_state->callbacks.erase(id);
}

CancelSource::CancelSource()
    : m_state(std::make_shared<Internal::CancelState>())
{
}

CancelToken CancelSource::token() const
{
    return CancelToken(m_state);
}

void CancelSource::cancel()
{
    auto state = m_state;
    // The exchange lets just the first cancel() through, so callbacks run once.
    if (state->cancelled.exchange(true))
        return;
    // Moved out first, so a callback may register or remove others without disturbing this loop.
    auto callbacks = std::move(state->callbacks);
    state->callbacks.clear();
    for (auto &[id, callback] : callbacks)
        callback();
}

bool CancelSource::isCancelled() const
{
    return m_state->cancelled;
}

} // namespace Quillora
