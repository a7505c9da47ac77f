/*
 * Builds the English text for verdicts, warnings, key recording and changes to saved bindings, and
 * picks the repair that goes with a verdict. line() and repair() both switch on the verdict's
 * kind, and for a refused letter or low function key both ask wayOut for a key to offer instead.
 * They need the same context if sentence and repair are to name the same key. The functions only
 * compute text and values: none of them changes a binding, so the caller carries out whatever a
 * message says has happened.
 */
#include "Shortcuts/ShortcutCopy.h"

#include "Base/Text.h"

using namespace Qt::StringLiterals;

namespace Quillora {

// Only useBinding carries its own text, set when the repair was made; the other titles are fixed
// by kind.
std::optional<QString> ShortcutRepair::label() const
{
    switch (m_kind) {
    case Kind::useBinding:
        return m_label;
    case Kind::swap:
        return u"Swap them"_s;
    case Kind::openAccessibility:
        return u"Open Keyboard access"_s;
    case Kind::setAnyway:
        return u"Set it anyway"_s;
    case Kind::pickAnotherKey:
        return u"Pick another key"_s;
    case Kind::none:
        return std::nullopt;
    }
    return std::nullopt;
}

namespace ShortcutCopy {

// A const at namespace scope is private to its source file by default; the extern declarations in
// the header are what make these visible elsewhere. They are built during program start, so a
// static object in another source file must not read them while it is being constructed.
const QString placeholderRest = u"Not set"_s;
const QString placeholderListening = u"Press the keys"_s;
// Keys named as a Linux keyboard labels them.
const QString listeningHints = u"esc cancel · backspace clear"_s;
const QString waitingForRelease = u"Let go first."_s;
const QString releasedTooSoon = u"Keep holding — it needs to survive a short hold."_s;
const QString releasedTooSoonTwice
    = u"Keep holding — it needs to survive a short hold. If the key never registers, this keyboard may not send it."_s;
const QString fnRefused
    = u"This computer keeps fn for itself. Nothing we can do — pick another key."_s;
const QString blocked = u"Quillora can't feel keys yet."_s;
const QString blockedRepair = u"Fix this"_s;
const QString notUsedYet = u"Live. Not used yet"_s;

// These are the same keys as the voice edit default in BindingSet::defaults(), but spelled out
// separately, so changing one does not change the other.
const ShortcutBinding &suggestedChord()
{
    static const ShortcutBinding chord({ KeyRef::modifier(Modifier::control, KeySide::left),
                                         KeyRef::modifier(Modifier::command, KeySide::left) },
                                       ShortcutGesture::hold);
    return chord;
}

// A double tap gets the press wording. The prompt has no final period because line() adds it.
QString confirmPrompt(ShortcutGesture gesture)
{
    return gesture == ShortcutGesture::hold ? u"Hold it to confirm"_s
                                            : u"Press it once to confirm"_s;
}

// The gesture goes into each candidate, so the judge rules on the binding that would really be
// offered. F13 is returned without being judged when there is no context or no key has been seen
// yet.
std::optional<ShortcutBinding> wayOut(const LegalityContext *context, ShortcutGesture gesture)
{
    const ShortcutBinding f13({ KeyRef::key(Keycode::f13) }, gesture);
    if (!context || context->seenKeycodes.empty())
        return f13;
    std::vector<ShortcutBinding> candidates;
    // The order of the list is the order of preference, since the first candidate that passes is
    // returned: high function keys, then right Option, Control and Command.
    for (KeyCode code : Keycode::functionHigh)
        candidates.emplace_back(KeySet { KeyRef::key(code) }, gesture);
    for (Modifier modifier : { Modifier::option, Modifier::control, Modifier::command })
        candidates.emplace_back(KeySet { KeyRef::modifier(modifier, KeySide::right) }, gesture);
    for (const ShortcutBinding &candidate : candidates) {
        // A candidate must pass two separate tests: this keyboard has sent its keys, and the judge
        // finds it legal in this context. A legal key that was never seen is skipped.
        if (!BindingLegality::unseenKeys(candidate, context->seenKeycodes).empty())
            continue;
        if (BindingLegality::judge(candidate, *context).isLegal())
            return candidate;
    }
    return std::nullopt;
}

namespace {

QString tryInstead(const std::optional<ShortcutBinding> &way)
{
    return way ? u"Try "_s + way->glyph() + u", or add a modifier."_s
               : u"Add a modifier, or pick another key."_s;
}

} // namespace

// Relies on the verdict carrying its details: okWarned must have a warning, and the subset and
// duplicate kinds must name the other action, because these optionals are dereferenced without a
// check.
QString line(const BindingVerdict &verdict, const ShortcutBinding &binding, ShortcutGesture gesture,
             const LegalityContext *context)
{
    using Kind = BindingVerdict::Kind;
    const QString confirmation = confirmPrompt(gesture) + u'.';
    const QString glyph = binding.glyph();
    switch (verdict.kind()) {
    case Kind::ok:
        return u"Good. "_s + confirmation;
    case Kind::okWarned: {
        QString anyway = confirmation;
        // Turns "Hold it to confirm." into "Hold it to confirm anyway." The replacement applies to
        // each period in the text, so a prompt with a second period would get the word twice.
        anyway.replace(u"."_s, u" anyway."_s);
        return sentence(*verdict.warning()) + u' ' + anyway;
    }
    case Kind::needsSuppression:
        return glyph + u" would also reach the app you're typing in. "_s
            + u"Turn on Keyboard access and Quillora can absorb it."_s;
    case Kind::illegalTyping:
        // The replacement is looked up with the gesture being recorded, so a press is offered a
        // key that was judged as a press.
        return u"A letter can't be held down — it would type. "_s
            + tryInstead(wayOut(context, gesture));
    case Kind::illegalFunctionLow:
        // Which of F1 to F12 a desktop keeps differs from one to the next; applications use
        // them all (help, rename, reload, full screen), and a held one reaches them as well.
        return u"Apps use "_s + glyph + u" for their own commands, so it would reach them too. "_s
            + tryInstead(wayOut(context, gesture));
    case Kind::illegalForbidden:
        return u"The desktop keeps "_s + glyph + u" for itself."_s;
    case Kind::illegalEmpty:
        return u"Push to talk needs a key — it is how Quillora starts."_s;
    case Kind::illegalUnseen:
        return u"We've never seen "_s + glyph + u" on your keyboard. Set it anyway?"_s;
    case Kind::illegalSubset:
        return shortcutActionTitle(*verdict.other())
            + u" already uses part of this, so this can never be reached."_s;
    case Kind::illegalDuplicate:
        return shortcutActionTitle(*verdict.other()) + u" already uses this."_s;
    }
    return {};
}

// The warning's name is inserted as it stands and must read well after "This is also".
QString sentence(const BindingWarning &warning)
{
    using Kind = BindingWarning::Kind;
    switch (warning.kind()) {
    case Kind::systemHotkey:
        return u"This is also "_s + warning.name() + u'.';
    case Kind::adjacentTo:
        // Titles start with a capital, so they are lowercased inside a sentence: "Push to talk"
        // becomes "push to talk".
        return u"This sits right next to the key "_s
            + Text::lowercased(shortcutActionTitle(warning.action())) + u" uses."_s;
    case Kind::bareModifierPress:
        return u"A bare modifier is easy to press by accident."_s;
    case Kind::eitherSideModifier:
        return u"This also fires when you use that key for accented characters."_s;
    case Kind::fnMayNeverArrive:
        return u"Some keyboards never send fn to apps. Hold it now — if the ring doesn't fill, this is one of them."_s;
    case Kind::bothHoldsAreBareModifiers:
        return u"Both hold keys would be single modifiers, which is easy to hit together."_s;
    }
    return {};
}

// Must stay in step with line(): a sentence that asks "Set it anyway?" needs the setAnyway repair,
// and one that points to Keyboard access needs openAccessibility.
ShortcutRepair repair(const BindingVerdict &verdict, const LegalityContext *context)
{
    using Kind = BindingVerdict::Kind;
    switch (verdict.kind()) {
    case Kind::ok:
    case Kind::okWarned:
    case Kind::illegalForbidden:
    case Kind::illegalEmpty:
        return ShortcutRepair::make(ShortcutRepair::Kind::none);
    case Kind::needsSuppression:
        return ShortcutRepair::make(ShortcutRepair::Kind::openAccessibility);
    case Kind::illegalTyping:
    case Kind::illegalFunctionLow:
        // There is no gesture parameter, so the replacement is judged as a hold. When wayOut finds
        // nothing, the repair is none, matching the sentence that names no key.
        if (const auto way = wayOut(context, ShortcutGesture::hold))
            return ShortcutRepair::useBinding(*way, way->glyph());
        return ShortcutRepair::make(ShortcutRepair::Kind::none);
    case Kind::illegalUnseen:
        return ShortcutRepair::make(ShortcutRepair::Kind::setAnyway);
    case Kind::illegalSubset:
        return ShortcutRepair::useBinding(suggestedChord(), suggestedChord().glyph());
    case Kind::illegalDuplicate:
        // Carries the action that already has these keys, so the caller knows whose binding to
        // exchange.
        return ShortcutRepair::swap(*verdict.other());
    }
    return ShortcutRepair::make(ShortcutRepair::Kind::none);
}

QString timedOut(const ShortcutBinding &keeping)
{
    // Without this branch an empty binding would read "Not set is still set", since that is what
    // glyph() returns for no keys.
    if (keeping.isEmpty())
        return u"Nothing recorded. No key is set."_s;
    return u"Nothing recorded. "_s + keeping.glyph() + u" is still set."_s;
}

QString cleared(ShortcutAction action)
{
    return shortcutActionTitle(action) + u" has no key."_s;
}

// Zero and negative ages both read as "just now", so a clock that was set back does not show a
// negative time. Larger values stay in seconds: 90 gives "90s ago".
QString lastUsed(std::int64_t secondsAgo)
{
    if (secondsAgo < 1)
        return u"Live. Used just now"_s;
    return u"Live. Last used "_s + QString::number(secondsAgo) + u"s ago"_s;
}

QString pinned(const QString &variable)
{
    return u"Pinned by "_s + variable + u" for this run."_s;
}

// Takes the binding as it was before the pin, because by the time of the message the action may
// already hold the replacement. An empty replacement means the action has no key for this run.
QString gaveWayToPin(ShortcutAction action, const ShortcutBinding &was, const QString &variable,
                     const ShortcutBinding &replacement)
{
    const QString head = shortcutActionTitle(action) + u" shared "_s + was.glyph()
        + u" with the key "_s + variable + u" pins, so for this run it "_s;
    if (replacement.isEmpty())
        return head + u"has no key."_s;
    return head + u"is on "_s + replacement.glyph() + u'.';
}

QString fellBackToDefault(ShortcutAction action, const ShortcutBinding &defaultBinding)
{
    return shortcutActionTitle(action) + u"'s saved key could not be read, so it's back to "_s
        + defaultBinding.glyph() + u'.';
}

// The first action is the one that lost its keys and the owner is the one that keeps them. Both
// have the same type, so swapped arguments would compile and blame the wrong action.
QString collidedWith(ShortcutAction action, ShortcutAction owner,
                     const ShortcutBinding &replacement)
{
    const QString head
        = shortcutActionTitle(action) + u" shared a key with "_s + shortcutActionTitle(owner);
    if (replacement.isEmpty())
        return head + u", so it's now unset."_s;
    return head + u", so it moved to "_s + replacement.glyph() + u'.';
}

// The old key comes as finished text, while the new binding is turned into text here.
QString movedForMissingKey(ShortcutAction action, const QString &fromGlyph,
                           const ShortcutBinding &to)
{
    return shortcutActionTitle(action) + u" moved to "_s + to.glyph()
        + u" — this keyboard has no "_s + fromGlyph + u'.';
}

QString unseenSavedKey(ShortcutAction action, const ShortcutBinding &binding)
{
    return shortcutActionTitle(action) + u" is set to "_s + binding.glyph()
        + u", and this keyboard has never sent it."_s;
}

// The sentence only states the problem; the proposed keys are named by adjacencyOfferAction.
QString adjacencyOffer(ShortcutAction first, ShortcutAction second, std::int64_t slips,
                       const ShortcutBinding &)
{
    return shortcutActionTitle(first) + u" and "_s + shortcutActionTitle(second)
        + u" use keys next to each other, "_s + u"and you have hit both together "_s
        + QString::number(slips) + u" times."_s;
}

QString adjacencyOfferAction(ShortcutAction action, const ShortcutBinding &move)
{
    return u"Move "_s + Text::lowercased(shortcutActionTitle(action)) + u" to "_s + move.glyph();
}

} // namespace ShortcutCopy

} // namespace Quillora
