#pragma once

#include "Hotkeys/RawKeyEvent.h"
#include "Shortcuts/ShortcutBinding.h"

namespace Quillora {

struct ArbiterEvent {
    enum class Phase { down, up };
    ShortcutAction action = ShortcutAction::pushToTalk;
    Phase phase = Phase::down;
    double time = 0;

    friend bool operator==(const ArbiterEvent &, const ArbiterEvent &) = default;
};

// Decides which action a set of held keys means. Chords form over a short window so a binding
// may still grow into a larger one; keys that were already held when things changed, and stray
// keys hit while a chord forms, are latched out until released. Reads no clock: the caller passes
// uptimes and calls flush() once pendingDeadline() has passed.
class ChordArbiter final {
public:
    static constexpr double defaultArbitrationWindow = 0.06;
    static constexpr int slipsBeforeOffer = 3;

    explicit ChordArbiter(BindingSet bindings, double arbitrationWindow = defaultArbitrationWindow);

    std::vector<ArbiterEvent> handle(const RawKeyEvent &event);
    std::vector<ArbiterEvent> flush(double time);
    std::optional<double> pendingDeadline() const;
    std::vector<ArbiterEvent> apply(const BindingSet &bindings, double time);
    std::vector<ArbiterEvent> suspend(double time);
    void resume();
    bool isSuspended() const { return m_isSuspended; }
    void forgetSession();
    bool consumes(KeyCode keycode) const;

    const BindingSet &bindings() const { return m_configuration; }
    const KeyCodeSet &latchedOut() const { return m_latchedOut; }
    const KeyCodeSet &heldKeycodes() const { return m_heldKeycodes; }
    std::optional<ShortcutAction> liveAction() const { return m_liveAction; }
    int slipCount() const { return m_slipCount; }
    void setSlipCount(int count) { m_slipCount = count; }
    bool shouldOfferAdjacencyFix() const { return m_slipCount >= slipsBeforeOffer; }
    void clearSlips() { m_slipCount = 0; }

private:
    struct Pending {
        ShortcutAction action;
        KeyCodeSet keycodes;
        double since;
    };

    std::vector<ArbiterEvent> keyDown(KeyCode k, double t);
    std::vector<ArbiterEvent> keyUp(KeyCode k, double t);
    std::vector<ArbiterEvent> commit(double t);
    void reset();
    static KeyCodeSet
    boundKeycodesOf(const std::vector<std::pair<ShortcutAction, ShortcutBinding>> &candidates);
    KeyCodeSet freeKeys() const;

    double m_window;
    BindingSet m_configuration;
    std::vector<std::pair<ShortcutAction, ShortcutBinding>> m_candidates;
    // Every key code of the candidates, kept with them so key events need not rebuild it.
    KeyCodeSet m_boundKeycodes;
    KeyCodeSet m_heldKeycodes;
    KeyCodeSet m_latchedOut;
    std::optional<ShortcutAction> m_liveAction;
    int m_slipCount = 0;
    std::optional<Pending> m_pending;
    bool m_isSuspended = false;
    std::optional<double> m_interestSince;
    KeyCodeSet m_liveKeycodes;
};

} // namespace Quillora
