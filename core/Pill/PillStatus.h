#pragma once

#include "Pill/LevelRibbon.h"
#include "Pill/PillState.h"
#include "Dictation/DictationState.h"

#include <functional>

namespace Quillora {

// The pill's state keeping without a window: the last dictation state, the hands-free and
// blocked flags, the ribbon whose deafness is the third flag, and the derived PillState. The
// panel controller owns one and draws what it says.
class PillStatus final {
public:
    // `now` gives seconds since 2001-01-01 UTC; tests pass a manual clock's.
    explicit PillStatus(std::function<double()> now);
    // Keeps its deafness in `ribbon`, which must outlive it: the view model's, so the meter draws
    // the very readings that decide the state.
    PillStatus(std::function<double()> now, RibbonModel &ribbon);
    PillStatus(const PillStatus &) = delete;
    PillStatus &operator=(const PillStatus &) = delete;

    RibbonModel &ribbon() { return *m_ribbon; }
    const RibbonModel &ribbon() const { return *m_ribbon; }

    const PillState &state() const { return m_state; }
    const DictationState &dictation() const { return m_dictation; }
    double phaseStart() const { return m_phaseStart; }

    bool handsFree = false;
    bool blocked = false;

    void setDictation(const DictationState &dictation) { m_dictation = dictation; }

    // Recomputes the state. Returns true when it changed; `startedDrain` tells whether a
    // polishing phase just ended in idle (the finishing drain runs then).
    struct Change {
        bool changed = false;
        bool startedDrain = false;
    };
    Change refresh();

private:
    std::function<double()> m_now;
    RibbonModel m_ownRibbon;
    RibbonModel *m_ribbon = &m_ownRibbon;
    DictationState m_dictation = DictationState::idle();
    PillState m_state = PillState::idle();
    double m_phaseStart = 0;
};

} // namespace Quillora
