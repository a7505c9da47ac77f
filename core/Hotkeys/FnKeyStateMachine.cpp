/*
 * Turns timed push-to-talk presses and releases into dictation triggers through one shared state,
 * whose stored time is compared with the two thresholds. Voice edit runs beside it on its own
 * flag.
 */
#include "Hotkeys/FnKeyStateMachine.h"

namespace Quillora {

std::optional<DictationTrigger> FnKeyStateMachine::fnDown(double time)
{
    switch (m_state.kind) {
    case StateKind::idle:
        m_state = { StateKind::holding, time };
        return DictationTrigger::beginDictation;
    case StateKind::holding:
        return std::nullopt;
    case StateKind::maybeDouble:
        // The first tap's dictation is still running, so neither branch begins another. With a 0.6
        // window and a release at 1.0, a press at 1.5 locks and one at 1.7 holds afresh.
        if (time - m_state.time <= m_doubleTapWindow)
            m_state = { StateKind::locked, 0 };
        else
            m_state = { StateKind::holding, time };
        return std::nullopt;
    case StateKind::locked:
        // Idle, not holding, so the release of this press is ignored.
        m_state = { StateKind::idle, 0 };
        return DictationTrigger::endDictation;
    }
    return std::nullopt;
}

std::optional<DictationTrigger> FnKeyStateMachine::fnUp(double time)
{
    // Also keeps the lock when the second tap is released.
    if (m_state.kind != StateKind::holding)
        return std::nullopt;
    if (time - m_state.time < m_minHold) {
        // The end is withheld until timeout() finds no second press.
        m_state = { StateKind::maybeDouble, time };
        return std::nullopt;
    }
    m_state = { StateKind::idle, 0 };
    return DictationTrigger::endDictation;
}

std::optional<DictationTrigger> FnKeyStateMachine::timeout(double time)
{
    // A millisecond of grace lets a timer firing at the very end of the window end the dictation.
    if (m_state.kind == StateKind::maybeDouble && time - m_state.time > m_doubleTapWindow - 0.001) {
        m_state = { StateKind::idle, 0 };
        return DictationTrigger::endDictation;
    }
    return std::nullopt;
}

bool FnKeyStateMachine::lockHeldSession()
{
    switch (m_state.kind) {
    case StateKind::holding:
    case StateKind::maybeDouble:
        // Clearing the time is harmless, since locked never reads it.
        m_state = { StateKind::locked, 0 };
        return true;
    case StateKind::locked:
        return true;
    case StateKind::idle:
        return false;
    }
    return false;
}

std::optional<DictationTrigger> FnKeyStateMachine::rightCmdDown(double)
{
    // Repeated presses yield one beginEdit until release.
    if (m_editHeld)
        return std::nullopt;
    m_editHeld = true;
    return DictationTrigger::beginEdit;
}

std::optional<DictationTrigger> FnKeyStateMachine::rightCmdUp(double)
{
    if (!m_editHeld)
        return std::nullopt;
    m_editHeld = false;
    return DictationTrigger::endEdit;
}

} // namespace Quillora
