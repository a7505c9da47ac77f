#pragma once

#include "Shortcuts/DictationTrigger.h"

#include <optional>

namespace Quillora {

// The push-to-talk gestures: hold to dictate, a short tap that listens for the double-tap window,
// and a double tap that locks a hands-free dictation until the next press. Also carries the
// pressed state of voice edit. Reads no clock: the caller passes uptimes and calls timeout() once
// the double-tap window may have run out.
class FnKeyStateMachine final {
public:
    FnKeyStateMachine(double doubleTapWindow, double minHold)
        : m_doubleTapWindow(doubleTapWindow)
        , m_minHold(minHold)
    {
    }

    std::optional<DictationTrigger> fnDown(double time);
    std::optional<DictationTrigger> fnUp(double time);
    std::optional<DictationTrigger> timeout(double time);
    bool lockHeldSession();
    void cancelSession() { m_state = State { StateKind::idle, 0 }; }
    std::optional<DictationTrigger> rightCmdDown(double time);
    std::optional<DictationTrigger> rightCmdUp(double time);

    bool isLockedHandsFree() const { return m_state.kind == StateKind::locked; }
    bool isIdle() const { return m_state.kind == StateKind::idle; }
    bool isHolding() const { return m_state.kind == StateKind::holding; }
    bool isMaybeDouble() const { return m_state.kind == StateKind::maybeDouble; }
    bool editHeld() const { return m_editHeld; }
    double doubleTapWindow() const { return m_doubleTapWindow; }
    double minHold() const { return m_minHold; }

private:
    enum class StateKind { holding, maybeDouble, idle, locked };
    struct State {
        StateKind kind;
        double time; // press time while holding, release time while maybe-double
    };

    State m_state { StateKind::idle, 0 };
    double m_doubleTapWindow;
    double m_minHold;
    bool m_editHeld = false;
};

} // namespace Quillora
