#pragma once

#include "Shortcuts/ShortcutCopy.h"

namespace Quillora {

struct RecorderState {
    enum class Kind {
        rest,
        waitingForRelease,
        listening,
        building,
        judged,
        confirming,
        armed,
        timedOut,
        cleared,
        blocked
    };

    Kind kind = Kind::rest;
    // The binding of building, judged, confirming and armed.
    ShortcutBinding binding;
    // The verdict of judged.
    std::optional<BindingVerdict> verdict;
    // 0 to 1 while confirming.
    double progress = 0;

    bool isCapturing() const
    {
        return kind == Kind::waitingForRelease || kind == Kind::listening || kind == Kind::building;
    }
    bool suspendsLiveBindings() const
    {
        return isCapturing() || kind == Kind::judged || kind == Kind::confirming
            || kind == Kind::cleared;
    }

    friend bool operator==(const RecorderState &, const RecorderState &) = default;
};

struct RecorderEffect {
    enum class Kind { commit, announce, scheduleTick, suspendBindings, resumeBindings };

    Kind kind = Kind::announce;
    ShortcutBinding binding; // commit
    QString text; // announce
    double time = 0; // scheduleTick

    static RecorderEffect commit(ShortcutBinding binding)
    {
        return { Kind::commit, std::move(binding), {}, 0 };
    }
    static RecorderEffect announce(QString text)
    {
        return { Kind::announce, {}, std::move(text), 0 };
    }
    static RecorderEffect scheduleTick(double time) { return { Kind::scheduleTick, {}, {}, time }; }
    static RecorderEffect suspendBindings() { return { Kind::suspendBindings, {}, {}, 0 }; }
    static RecorderEffect resumeBindings() { return { Kind::resumeBindings, {}, {}, 0 }; }

    friend bool operator==(const RecorderEffect &, const RecorderEffect &) = default;
};

using RecorderEffects = std::vector<RecorderEffect>;

// Recording a new binding for one action: wait for held keys to be let go, listen, take the
// largest set of keys held together, judge it at the first release, and commit it only once the
// user confirms by pressing (and, for held actions, holding) one of its keys again. Owns no
// timer; answers every call with the effects its caller carries out, in order.
class RecorderMachine {
public:
    static constexpr double listenTimeout = 6.0;
    static constexpr double holdToConfirm = 0.6;
    static constexpr double releaseWaitTimeout = 2.0;

    RecorderMachine(ShortcutAction action, ShortcutBinding current, LegalityContext context,
                    bool tapIsLive);

    void update(LegalityContext context, bool tapIsLive);
    RecorderEffects beginRecording(double time, const KeySet &keysDown);
    RecorderEffects keyDown(const KeyRef &key, double time);
    RecorderEffects keyUp(const KeyRef &key, double time);
    RecorderEffects tick(double time);
    RecorderEffects cancel();
    RecorderEffects clear(double time);
    RecorderEffects chooseSuggestion(const ShortcutBinding &binding, double time);
    RecorderEffects overrideUnseen(double time);

    ShortcutAction action() const { return m_action; }
    const RecorderState &state() const { return m_state; }
    const ShortcutBinding &current() const { return m_current; }
    int failedConfirms() const { return m_failedConfirms; }
    const LegalityContext &context() const { return m_context; }

    QString wellText() const;
    std::optional<QString> messageLine() const;
    ShortcutRepair repair() const;
    QString accessibilityLabel() const;
    QString accessibilityHint() const;

private:
    using Kind = RecorderState::Kind;

    ShortcutGesture gesture() const { return shortcutActionGesture(m_action); }
    bool isHoldAction() const { return gesture() == ShortcutGesture::hold; }
    RecorderEffects judge(const ShortcutBinding &binding);
    RecorderEffects confirm(const ShortcutBinding &binding);
    void setState(Kind kind, ShortcutBinding binding = {},
                  std::optional<BindingVerdict> verdict = {}, double progress = 0);

    ShortcutAction m_action;
    RecorderState m_state;
    ShortcutBinding m_current;
    int m_failedConfirms = 0;
    LegalityContext m_context;
    bool m_tapIsLive;
    std::optional<double> m_listeningSince;
    std::optional<double> m_confirmStart;
    KeySet m_captured;
    KeySet m_maximal;
};

} // namespace Quillora
