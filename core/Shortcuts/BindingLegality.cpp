/*
 * Decides whether a key binding may be given to a shortcut action, and what to warn about if it
 * may. judge() runs its checks in a fixed order and returns at the first that applies: the keys'
 * classes, clashes with other actions, keys not yet seen, the need to suppress, and warnings last.
 * The clash and adjacency checks all go through conflictCandidates(), which fixes which other
 * actions count and in what order. Nothing is stored; everything comes from the candidate and the
 * LegalityContext.
 */
#include "Shortcuts/BindingLegality.h"

#include "Shortcuts/KeyboardAdjacency.h"

#include <algorithm>

namespace Quillora::BindingLegality {

namespace {

// Other actions that can clash, by raw name: handsFree, pushToTalk, voiceEdit.
std::vector<std::pair<ShortcutAction, ShortcutBinding>>
conflictCandidates(const LegalityContext &context)
{
    std::vector<std::pair<ShortcutAction, ShortcutBinding>> out;
    for (const auto &[action, binding] : context.others) {
        // The action's own present binding must not clash with its replacement. Empty bindings are
        // kept, so callers that care test for them.
        if (action == context.action || action == ShortcutAction::cancel)
            continue;
        out.emplace_back(action, binding);
    }
    // The callers report the first match, so this order decides which action is named when several
    // clash. The map alone would give them in enum order.
    std::stable_sort(out.begin(), out.end(), [](const auto &a, const auto &b) {
        return shortcutActionName(a.first) < shortcutActionName(b.first);
    });
    return out;
}

bool isSingleBareModifier(const ShortcutBinding &binding)
{
    return binding.keys().size() == 1
        && binding.classes() == std::set<KeyClass> { KeyClass::modifier };
}

// Judges only the other actions' bindings; the caller has already checked that the candidate is
// itself a bare modifier held down.
bool otherHoldsAreBareModifiers(const LegalityContext &context)
{
    for (const auto &[action, binding] : conflictCandidates(context)) {
        if (binding.gesture() == ShortcutGesture::hold && !binding.isEmpty()
            && isSingleBareModifier(binding))
            return true;
    }
    return false;
}

bool anyNonModifierOfClass(const ShortcutBinding &binding, std::initializer_list<KeyClass> classes)
{
    for (const KeyRef &key : binding.nonModifiers()) {
        if (std::find(classes.begin(), classes.end(), key.keyClass()) != classes.end())
            return true;
    }
    return false;
}

} // namespace

BindingVerdict judge(const ShortcutBinding &candidate, const LegalityContext &context)
{
    using Kind = BindingVerdict::Kind;
    if (candidate.isEmpty()) {
        // Only push-to-talk must have a key. Any other action may be left without one, and no
        // further check is made.
        return context.action == ShortcutAction::pushToTalk
            ? BindingVerdict::make(Kind::illegalEmpty)
            : BindingVerdict::ok();
    }
    // Tested before modifiers are considered, so adding a modifier cannot make such a key
    // acceptable.
    if (candidate.classes().count(KeyClass::forbidden))
        return BindingVerdict::make(Kind::illegalForbidden);
    // A functionLow key on its own is refused even when canSuppress is true. With a modifier
    // beside it, it is refused only while canSuppress is false, and then as needsSuppression.
    if (candidate.modifiers().empty()) {
        if (anyNonModifierOfClass(candidate, { KeyClass::typing, KeyClass::unknown }))
            return BindingVerdict::make(Kind::illegalTyping);
        if (anyNonModifierOfClass(candidate, { KeyClass::functionLow }))
            return BindingVerdict::make(Kind::illegalFunctionLow);
    } else if (!context.canSuppress
               && anyNonModifierOfClass(candidate, { KeyClass::functionLow })) {
        return BindingVerdict::make(Kind::needsSuppression);
    }
    if (const auto other = duplicate(candidate, context))
        return BindingVerdict::illegalDuplicate(*other);
    if (const auto other = unreachable(candidate, context))
        return BindingVerdict::illegalSubset(*other);
    // With no seen key codes there is nothing to compare with, so the check is skipped. It follows
    // the clash checks, so a verdict the user may override never hides a clash.
    if (!context.allowUnseen && !context.seenKeycodes.empty()
        && !unseenKeys(candidate, context.seenKeycodes).empty())
        return BindingVerdict::make(Kind::illegalUnseen);
    // Typing and unknown keys have a modifier beside them by now, since bare ones were refused
    // above; navigation keys may still be alone.
    if (candidate.gesture() == ShortcutGesture::hold && !context.canSuppress
        && anyNonModifierOfClass(candidate,
                                 { KeyClass::typing, KeyClass::unknown, KeyClass::navigation }))
        return BindingVerdict::make(Kind::needsSuppression);
    if (auto w = warning(candidate, context))
        return BindingVerdict::okWarned(std::move(*w));
    return BindingVerdict::ok();
}

std::optional<ShortcutAction> duplicate(const ShortcutBinding &candidate,
                                        const LegalityContext &context)
{
    // Cancel is exempt both ways: here as the candidate, and in conflictCandidates() as the other
    // action.
    if (context.action == ShortcutAction::cancel)
        return std::nullopt;
    for (const auto &[action, binding] : conflictCandidates(context)) {
        // Gestures are not compared, so the same keys clash even if one action holds them and the
        // other does not.
        if (binding.keys() == candidate.keys())
            return action;
    }
    return std::nullopt;
}

std::optional<ShortcutAction> unreachable(const ShortcutBinding &candidate,
                                          const LegalityContext &context)
{
    // Only two holds are compared. If one action holds a key and another holds that key plus a
    // second, either one as candidate is a clash, because both directions are tested below. Equal
    // sets are left to duplicate().
    if (candidate.gesture() != ShortcutGesture::hold || context.action == ShortcutAction::cancel)
        return std::nullopt;
    for (const auto &[action, binding] : conflictCandidates(context)) {
        if (binding.gesture() != ShortcutGesture::hold || binding.isEmpty())
            continue;
        if (binding.strictlyContains(candidate) || candidate.strictlyContains(binding))
            return action;
    }
    return std::nullopt;
}

std::vector<KeyRef> unseenKeys(const ShortcutBinding &candidate, const KeyCodeSet &seen)
{
    std::vector<KeyRef> out;
    for (const KeyRef &key : candidate.keys()) {
        if (!keyIsSatisfiedBy(key, seen))
            out.push_back(key);
    }
    std::stable_sort(out.begin(), out.end(),
                     [](const KeyRef &a, const KeyRef &b) { return a.token() < b.token(); });
    return out;
}

std::optional<ShortcutAction> adjacentAction(const ShortcutBinding &candidate,
                                             const LegalityContext &context)
{
    const KeyCodeSet mine = candidate.allKeycodes();
    for (const auto &[action, binding] : conflictCandidates(context)) {
        // A binding that intersects the candidate is passed over, so adjacency is judged only
        // between the others.
        if (binding.isEmpty() || binding.intersects(candidate))
            continue;
        if (KeyboardAdjacency::areAdjacent(mine, binding.allKeycodes()))
            return action;
    }
    return std::nullopt;
}

// Returns one warning at most, so the order of the tests is their priority: a bare modifier that
// also collides with a system shortcut is reported as the collision.
std::optional<BindingWarning> warning(const ShortcutBinding &candidate,
                                      const LegalityContext &context)
{
    using Kind = BindingWarning::Kind;
    if (candidate.keys().count(KeyRef::key(Keycode::fn)))
        return BindingWarning::simple(Kind::fnMayNeverArrive);
    // The desktop's own shortcuts, as it keeps them; no desktop of this system starts a
    // dictation of its own on a lone Control.
    if (auto name = SystemHotkeyCatalog::collision(candidate, context.systemHotkeys))
        return BindingWarning::systemHotkey(std::move(*name));
    if (const auto action = adjacentAction(candidate, context))
        return BindingWarning::adjacentTo(*action);
    if (isSingleBareModifier(candidate)) {
        // The set holds exactly one key here, so begin() can be read without a test.
        const KeyRef &key = *candidate.keys().begin();
        if (candidate.gesture() != ShortcutGesture::hold)
            return BindingWarning::simple(Kind::bareModifierPress);
        if (key.side() == KeySide::either)
            return BindingWarning::simple(Kind::eitherSideModifier);
        // Reached only by a held modifier tied to one side; the two tests above have returned for
        // the rest.
        if (otherHoldsAreBareModifiers(context))
            return BindingWarning::simple(Kind::bothHoldsAreBareModifiers);
    }
    return std::nullopt;
}

} // namespace Quillora::BindingLegality
