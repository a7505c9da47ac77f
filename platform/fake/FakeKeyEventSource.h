#pragma once

#include "KeyEventSource.h"

#include <vector>

namespace Quillora {

// A key source the test drives: inject events, read which ones the handler swallowed, flip
// availability, suppression and liveness.
class FakeKeyEventSource final : public KeyEventSource {
public:
    Availability availability() const override { return m_availability; }
    bool canSuppress() const override { return m_canSuppress; }
    void setSwallowableKeys(const KeyCodeSet &keys) override { m_swallowable = keys; }
    KeyCodeSet listenOnlyKeys() const override { return m_listenOnly; }
    ActionResult start() override
    {
        m_started = m_startResult == ActionResult::ok;
        return m_startResult;
    }
    void stop() override { m_started = false; }

    // Hands the event to the handler as the desktop would; answers whether it was swallowed
    // (only a swallowable key, while suppression works, is really kept from the application).
    bool inject(const RawKeyEvent &event)
    {
        const bool swallow = deliver(event);
        const bool kept = swallow && m_canSuppress && m_swallowable.contains(event.keycode)
            && !m_listenOnly.contains(event.keycode);
        if (kept)
            m_swallowed.push_back(event);
        return kept;
    }

    void setAvailability(Availability availability) { m_availability = std::move(availability); }
    void setStartResult(ActionResult result) { m_startResult = result; }
    void setCanSuppress(bool canSuppress)
    {
        if (m_canSuppress == canSuppress)
            return;
        m_canSuppress = canSuppress;
        Q_EMIT canSuppressChanged(canSuppress);
    }
    void setListenOnlyKeys(const KeyCodeSet &keys)
    {
        if (m_listenOnly == keys)
            return;
        m_listenOnly = keys;
        Q_EMIT listenOnlyKeysChanged(keys);
    }
    void setLive(bool live) { Q_EMIT livenessChanged(live); }

    bool isStarted() const { return m_started; }
    const KeyCodeSet &swallowableKeys() const { return m_swallowable; }
    const std::vector<RawKeyEvent> &swallowed() const { return m_swallowed; }

private:
    Availability m_availability = Availability::yes();
    ActionResult m_startResult = ActionResult::ok;
    bool m_canSuppress = true;
    bool m_started = false;
    KeyCodeSet m_swallowable;
    KeyCodeSet m_listenOnly;
    std::vector<RawKeyEvent> m_swallowed;
};

} // namespace Quillora
