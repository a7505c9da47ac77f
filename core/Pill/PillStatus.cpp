#include "Pill/PillStatus.h"

namespace Quillora {

PillStatus::PillStatus(std::function<double()> now)
    : m_now(std::move(now))
{
}

PillStatus::PillStatus(std::function<double()> now, RibbonModel &ribbon)
    : m_now(std::move(now))
    , m_ribbon(&ribbon)
{
}

PillStatus::Change PillStatus::refresh()
{
    PillState next = PillState::from(m_dictation, handsFree, m_ribbon->isDeaf(), blocked);
    if (next == m_state)
        return {};
    Change change { true, false };
    const double now = m_now();
    if (!m_state.isCapturing()) {
        if (next.isCapturing()) {
            // A new capture starts with a fresh ribbon; derive again, so the previous session's
            // deafness never carries into this one.
            m_ribbon->beginSession(now);
            next = PillState::from(m_dictation, handsFree, m_ribbon->isDeaf(), blocked);
        } else if (m_state.kind() == PillState::Kind::working
                   && next.kind() == PillState::Kind::idle) {
            change.startedDrain = true;
        }
    }
    m_phaseStart = now;
    if (next.kind() == PillState::Kind::idle)
        handsFree = false;
    m_state = next;
    return change;
}

} // namespace Quillora
