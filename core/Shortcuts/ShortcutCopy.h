#pragma once

#include "Shortcuts/BindingLegality.h"

namespace Quillora {

// The one fix offered next to a verdict.
class ShortcutRepair {
public:
    enum class Kind { useBinding, swap, openAccessibility, setAnyway, pickAnotherKey, none };

    static ShortcutRepair make(Kind kind) { return ShortcutRepair(kind); }
    static ShortcutRepair useBinding(ShortcutBinding binding, QString label)
    {
        ShortcutRepair r(Kind::useBinding);
        r.m_binding = std::move(binding);
        r.m_label = std::move(label);
        return r;
    }
    static ShortcutRepair swap(ShortcutAction with)
    {
        ShortcutRepair r(Kind::swap);
        r.m_with = with;
        return r;
    }

    Kind kind() const { return m_kind; }
    const std::optional<ShortcutBinding> &binding() const { return m_binding; }
    std::optional<ShortcutAction> with() const { return m_with; }
    // The button title; none for `none`.
    std::optional<QString> label() const;

    friend bool operator==(const ShortcutRepair &, const ShortcutRepair &) = default;

private:
    explicit ShortcutRepair(Kind kind)
        : m_kind(kind)
    {
    }
    Kind m_kind;
    std::optional<ShortcutBinding> m_binding;
    QString m_label;
    std::optional<ShortcutAction> m_with;
};

// Every sentence the key machinery says, in English.
namespace ShortcutCopy {
extern const QString placeholderRest;
extern const QString placeholderListening;
extern const QString listeningHints;
extern const QString waitingForRelease;
extern const QString releasedTooSoon;
extern const QString releasedTooSoonTwice;
extern const QString fnRefused;
extern const QString blocked;
extern const QString blockedRepair;
extern const QString notUsedYet;
// Left Control + left Command, held.
const ShortcutBinding &suggestedChord();

QString confirmPrompt(ShortcutGesture gesture);
// The key offered in place of a lone letter or F1 to F12: F13 to F20, then a right-hand
// modifier, the first this keyboard has been seen to send that the action may take. With nothing
// seen yet, F13, as nothing says it is missing; none when no key it has would do. Without a
// context (nothing known of the keyboard), F13.
std::optional<ShortcutBinding> wayOut(const LegalityContext *context, ShortcutGesture gesture);
// `context` is what the verdict was judged in: the way out it offers is a key of this keyboard.
QString line(const BindingVerdict &verdict, const ShortcutBinding &binding, ShortcutGesture gesture,
             const LegalityContext *context = nullptr);
QString sentence(const BindingWarning &warning);
ShortcutRepair repair(const BindingVerdict &verdict, const LegalityContext *context = nullptr);
QString timedOut(const ShortcutBinding &keeping);
QString cleared(ShortcutAction action);
QString lastUsed(std::int64_t secondsAgo);
QString pinned(const QString &variable);
// An action of the user's that shared a key with a binding pinned by `variable`, and where it is
// for the run instead.
QString gaveWayToPin(ShortcutAction action, const ShortcutBinding &was, const QString &variable,
                     const ShortcutBinding &replacement);
QString fellBackToDefault(ShortcutAction action, const ShortcutBinding &defaultBinding);
QString collidedWith(ShortcutAction action, ShortcutAction owner,
                     const ShortcutBinding &replacement);
QString movedForMissingKey(ShortcutAction action, const QString &fromGlyph,
                           const ShortcutBinding &to);
QString unseenSavedKey(ShortcutAction action, const ShortcutBinding &binding);
QString adjacencyOffer(ShortcutAction first, ShortcutAction second, std::int64_t slips,
                       const ShortcutBinding &move);
QString adjacencyOfferAction(ShortcutAction action, const ShortcutBinding &move);
} // namespace ShortcutCopy

} // namespace Quillora
