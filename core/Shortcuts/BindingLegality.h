/*
 * Declares the input and the result of judging a shortcut binding. The caller fills a
 * LegalityContext and passes it with the candidate to judge(), which answers with a
 * BindingVerdict; a verdict that is legal with a reservation carries a BindingWarning. Both result
 * classes pair a kind with the details that kind needs, and are built through static functions
 * because their constructors are private. The narrower checks that judge() combines can also be
 * called on their own.
 */
#pragma once

#include "Shortcuts/ShortcutBinding.h"
#include "Shortcuts/SystemHotkeys.h"

#include <variant>

namespace Quillora {

// The defaults describe the strictest case for push-to-talk: no suppression and no leave to use
// unseen keys, with nothing yet to compare against.
struct LegalityContext {
    ShortcutAction action = ShortcutAction::pushToTalk;
    // While false, some bindings that would otherwise pass are answered with needsSuppression.
    bool canSuppress = false;
    // May include the judged action itself and cancel; the clash checks skip both.
    std::map<ShortcutAction, ShortcutBinding> others;
    // Empty means there is nothing to compare with, and turns the unseen check off instead of
    // failing every key.
    KeyCodeSet seenKeycodes;
    QList<SystemHotkeyRecord> systemHotkeys;
    // Lifts only the unseen check; the later checks still run, so the verdict may yet be a
    // refusal.
    bool allowUnseen = false;
};

class BindingWarning {
public:
    enum class Kind {
        bareModifierPress,
        eitherSideModifier,
        fnMayNeverArrive,
        systemHotkey,
        adjacentTo,
        bothHoldsAreBareModifiers,
    };

    static BindingWarning simple(Kind kind)
    {
        // The action is a filler for kinds that have none; read action() only when the kind is
        // adjacentTo.
        return BindingWarning(kind, {}, ShortcutAction::pushToTalk);
    }
    static BindingWarning systemHotkey(QString name)
    {
        return BindingWarning(Kind::systemHotkey, std::move(name), ShortcutAction::pushToTalk);
    }
    static BindingWarning adjacentTo(ShortcutAction action)
    {
        return BindingWarning(Kind::adjacentTo, {}, action);
    }

    Kind kind() const { return m_kind; }
    // The system shortcut's name of `systemHotkey`.
    const QString &name() const { return m_name; }
    // The neighbouring action of `adjacentTo`.
    ShortcutAction action() const { return m_action; }

    // Compares only the detail that belongs to the kind, so filler names and actions never make
    // two warnings differ.
    friend bool operator==(const BindingWarning &a, const BindingWarning &b)
    {
        if (a.m_kind != b.m_kind)
            return false;
        if (a.m_kind == Kind::systemHotkey)
            return a.m_name == b.m_name;
        if (a.m_kind == Kind::adjacentTo)
            return a.m_action == b.m_action;
        return true;
    }

private:
    BindingWarning(Kind kind, QString name, ShortcutAction action)
        : m_kind(kind)
        , m_name(std::move(name))
        , m_action(action)
    {
    }
    Kind m_kind;
    QString m_name;
    ShortcutAction m_action;
};

class BindingVerdict {
public:
    enum class Kind {
        ok,
        okWarned,
        // Not a legal verdict, although its name lacks the "illegal" of the others: isLegal() is
        // false for it.
        needsSuppression,
        illegalTyping,
        illegalFunctionLow,
        illegalForbidden,
        illegalEmpty,
        illegalUnseen,
        illegalSubset,
        illegalDuplicate,
    };

    // Leaves other() and warning() empty, so kinds that carry a detail have their own functions
    // below.
    static BindingVerdict make(Kind kind) { return BindingVerdict(kind); }
    static BindingVerdict ok() { return BindingVerdict(Kind::ok); }
    static BindingVerdict okWarned(BindingWarning warning)
    {
        BindingVerdict v(Kind::okWarned);
        v.m_warning = std::move(warning);
        return v;
    }
    static BindingVerdict illegalSubset(ShortcutAction other)
    {
        BindingVerdict v(Kind::illegalSubset);
        v.m_other = other;
        return v;
    }
    static BindingVerdict illegalDuplicate(ShortcutAction other)
    {
        BindingVerdict v(Kind::illegalDuplicate);
        v.m_other = other;
        return v;
    }

    Kind kind() const { return m_kind; }
    // The clashing action of `illegalSubset` and `illegalDuplicate`.
    std::optional<ShortcutAction> other() const { return m_other; }
    // The warning of `okWarned`.
    const std::optional<BindingWarning> &warning() const { return m_warning; }

    bool isLegal() const { return m_kind == Kind::ok || m_kind == Kind::okWarned; }
    // The one refusal a user may set aside.
    bool isOverridable() const { return m_kind == Kind::illegalUnseen; }

    // Compares the kind, the other action and the warning, the last through the equality of
    // BindingWarning.
    friend bool operator==(const BindingVerdict &, const BindingVerdict &) = default;

private:
    explicit BindingVerdict(Kind kind)
        : m_kind(kind)
    {
    }
    Kind m_kind;
    std::optional<ShortcutAction> m_other;
    std::optional<BindingWarning> m_warning;
};

namespace BindingLegality {
// Gives the first verdict that applies, so a refused binding may have further problems that show
// only once the first is solved.
BindingVerdict judge(const ShortcutBinding &candidate, const LegalityContext &context);
// Names the first other action, by raw name, with exactly the same keys. An empty candidate would
// match an empty binding; judge() deals with empty candidates before it asks.
std::optional<ShortcutAction> duplicate(const ShortcutBinding &candidate,
                                        const LegalityContext &context);
// Concerns holds only: names an action whose held keys strictly contain the candidate's or are
// strictly contained in them.
std::optional<ShortcutAction> unreachable(const ShortcutBinding &candidate,
                                          const LegalityContext &context);
// Keys none of whose codes is in `seen`, sorted by token.
std::vector<KeyRef> unseenKeys(const ShortcutBinding &candidate, const KeyCodeSet &seen);
// Does not check legality itself; judge() asks it only after every refusal has been ruled out.
std::optional<BindingWarning> warning(const ShortcutBinding &candidate,
                                      const LegalityContext &context);
std::optional<ShortcutAction> adjacentAction(const ShortcutBinding &candidate,
                                             const LegalityContext &context);
} // namespace BindingLegality

} // namespace Quillora
