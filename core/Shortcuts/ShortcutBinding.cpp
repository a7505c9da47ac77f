/*
 * Gives actions and gestures their JSON names and display text, compares bindings by the key codes
 * they stand for, and turns a whole set of bindings into JSON and back. A binding holds a set of
 * keys and a gesture; a BindingSet maps actions to bindings and answers for an absent action with
 * an empty binding. Comparisons between bindings expand keys to codes first, so two different keys
 * that share a code can match. Reading JSON throws at the first bad shape or token, but it does
 * not check that a gesture suits its action or that keys are unique across actions;
 * ShortcutStore::validate does that afterwards.
 */
#include "Shortcuts/ShortcutBinding.h"

#include "Base/EnumNames.h"
#include "Base/Json.h"

#include <QtCore/QJsonArray>

#include <algorithm>
#include <cmath>

using namespace Qt::StringLiterals;

namespace Quillora {

namespace {

// These strings are written to JSON and matched when it is read back. Renaming one makes fromJson
// skip bindings saved under the old name, with no error.
constexpr auto kActionNames = enumNames<ShortcutAction>({
    { ShortcutAction::pushToTalk, u"pushToTalk" },
    { ShortcutAction::voiceEdit, u"voiceEdit" },
    { ShortcutAction::handsFree, u"handsFree" },
    { ShortcutAction::cancel, u"cancel" },
});
static_assert(kActionNames.isOneToOne());

} // namespace

QString shortcutActionName(ShortcutAction action)
{
    return kActionNames.name(action);
}

std::optional<ShortcutAction> shortcutActionFromName(const QString &rawValue)
{
    return kActionNames.value(rawValue);
}

QString shortcutActionTitle(ShortcutAction action)
{
    switch (action) {
    case ShortcutAction::pushToTalk:
        return u"Push to talk"_s;
    case ShortcutAction::voiceEdit:
        return u"Voice edit"_s;
    case ShortcutAction::handsFree:
        return u"Hands-free"_s;
    case ShortcutAction::cancel:
        return u"Cancel dictation"_s;
    }
    return {};
}

QString shortcutActionSubtitle(ShortcutAction action)
{
    switch (action) {
    case ShortcutAction::pushToTalk:
        return u"Hold, speak, let go."_s;
    case ShortcutAction::voiceEdit:
        return u"Hold to rewrite the selected text."_s;
    case ShortcutAction::handsFree:
        return u"Starts a session that keeps running."_s;
    case ShortcutAction::cancel:
        return u"Throws the current dictation away."_s;
    }
    return {};
}

// The gesture belongs to the action, not to the user's choice: ShortcutStore::validate replaces a
// stored gesture that differs from this one. The return after the switch is reached only by a
// value outside the enum.
ShortcutGesture shortcutActionGesture(ShortcutAction action)
{
    switch (action) {
    case ShortcutAction::pushToTalk:
    case ShortcutAction::voiceEdit:
        return ShortcutGesture::hold;
    case ShortcutAction::handsFree:
        return ShortcutGesture::doubleTap;
    case ShortcutAction::cancel:
        return ShortcutGesture::press;
    }
    return ShortcutGesture::hold;
}

// Push to talk is the one action that must have keys. ShortcutStore::validate applies the same
// rule with its own test, so change both together.
bool shortcutActionAllowsEmpty(ShortcutAction action)
{
    return action != ShortcutAction::pushToTalk;
}

bool shortcutActionParticipatesInConflicts(ShortcutAction action)
{
    return action != ShortcutAction::cancel;
}

namespace {

// Also part of the JSON format, but stricter than the action names: a gesture missing from this
// table makes decodeBinding throw, which rejects the whole document.
constexpr auto kGestureNames = enumNames<ShortcutGesture>({
    { ShortcutGesture::hold, u"hold" },
    { ShortcutGesture::press, u"press" },
    { ShortcutGesture::doubleTap, u"doubleTap" },
});
static_assert(kGestureNames.isOneToOne());

} // namespace

QString shortcutGestureName(ShortcutGesture gesture)
{
    return kGestureNames.name(gesture);
}

std::optional<ShortcutGesture> shortcutGestureFromName(const QString &rawValue)
{
    return kGestureNames.value(rawValue);
}

// A key may stand for several codes and one of them is enough. With no codes held the answer is
// false.
bool keyIsSatisfiedBy(const KeyRef &key, const KeyCodeSet &codes)
{
    const auto kc = key.keycodes();
    return std::any_of(kc.begin(), kc.end(), [&](KeyCode c) { return codes.count(c) > 0; });
}

QString ShortcutBinding::glyph() const
{
    if (m_keys.empty())
        return u"Not set"_s;
    // Key caps are words ("Ctrl", "Super"), so they are always joined with a plus.
    QStringList glyphs;
    for (const KeyRef &key : m_keys)
        glyphs.append(key.glyph());
    return glyphs.join(u" + "_s);
}

// The union of the codes of each key. A key with two codes adds both, so the result can be larger
// than the number of keys.
KeyCodeSet ShortcutBinding::allKeycodes() const
{
    KeyCodeSet codes;
    for (const KeyRef &key : m_keys) {
        for (KeyCode c : key.keycodes())
            codes.insert(c);
    }
    return codes;
}

KeySet ShortcutBinding::modifiers() const
{
    KeySet out;
    for (const KeyRef &key : m_keys) {
        if (key.keyClass() == KeyClass::modifier)
            out.insert(key);
    }
    return out;
}

KeySet ShortcutBinding::nonModifiers() const
{
    KeySet out;
    for (const KeyRef &key : m_keys) {
        if (key.keyClass() != KeyClass::modifier)
            out.insert(key);
    }
    return out;
}

std::set<KeyClass> ShortcutBinding::classes() const
{
    std::set<KeyClass> out;
    for (const KeyRef &key : m_keys)
        out.insert(key.keyClass());
    return out;
}

// Coverage can run both ways. If our key has codes 1 and 2 and the other's key has only code 1, we
// cover it, and it covers us too, because code 1 alone satisfies our key.
bool ShortcutBinding::covers(const ShortcutBinding &other) const
{
    // all_of is true on an empty range, so without this test a binding without keys would count as
    // covered by any other.
    if (other.m_keys.empty())
        return false;
    const KeyCodeSet mine = allKeycodes();
    return std::all_of(other.m_keys.begin(), other.m_keys.end(),
                       [&](const KeyRef &key) { return keyIsSatisfiedBy(key, mine); });
}

// The reverse test rules out bindings that cover each other. With one code per key, {1, 9}
// strictly contains {1}, but {1} against {1} does not, since each covers the other.
bool ShortcutBinding::strictlyContains(const ShortcutBinding &other) const
{
    return !m_keys.empty() && !other.m_keys.empty() && covers(other) && !other.covers(*this);
}

// Works on codes rather than keys, so two unequal keys that share a code intersect. An empty
// binding intersects nothing.
bool ShortcutBinding::intersects(const ShortcutBinding &other) const
{
    const KeyCodeSet mine = allKeycodes();
    const KeyCodeSet theirs = other.allKeycodes();
    return std::any_of(theirs.begin(), theirs.end(), [&](KeyCode c) { return mine.count(c) > 0; });
}

// Extra held codes do not matter: a binding on code 1 is satisfied by {1, 9}. The test for no keys
// comes first because all_of would otherwise report an empty binding as satisfied at all times.
bool ShortcutBinding::isSatisfiedBy(const KeyCodeSet &held) const
{
    return !m_keys.empty() && std::all_of(m_keys.begin(), m_keys.end(), [&](const KeyRef &key) {
        return keyIsSatisfiedBy(key, held);
    });
}

// Built once on first use and kept for the whole run, so the reference stays valid. Besides
// serving as the first set of bindings, it is where the store looks for a replacement when a
// single action's keys are unusable.
const BindingSet &BindingSet::defaults()
{
    static const BindingSet set(std::map<ShortcutAction, ShortcutBinding> {
        { ShortcutAction::pushToTalk,
          ShortcutBinding({ KeyRef::modifier(Modifier::option, KeySide::right) },
                          ShortcutGesture::hold) },
        { ShortcutAction::voiceEdit,
          ShortcutBinding({ KeyRef::modifier(Modifier::control, KeySide::left),
                            KeyRef::modifier(Modifier::command, KeySide::left) },
                          ShortcutGesture::hold) },
        { ShortcutAction::handsFree, ShortcutBinding::empty(ShortcutGesture::doubleTap) },
        { ShortcutAction::cancel,
          ShortcutBinding({ KeyRef::key(Keycode::escape) }, ShortcutGesture::press) },
    });
    return set;
}

// Unlike std::map's operator[], this adds nothing on a miss. It returns a copy, so a change to the
// result reaches the set only through set().
ShortcutBinding BindingSet::operator[](ShortcutAction action) const
{
    if (const auto it = m_bindings.find(action); it != m_bindings.end())
        return it->second;
    return ShortcutBinding::empty(shortcutActionGesture(action));
}

std::vector<std::pair<ShortcutAction, ShortcutBinding>> BindingSet::arbitrated() const
{
    std::vector<std::pair<ShortcutAction, ShortcutBinding>> out;
    for (ShortcutAction action : allShortcutActions) {
        if (!shortcutActionParticipatesInConflicts(action))
            continue;
        const ShortcutBinding binding = (*this)[action];
        if (!binding.isEmpty())
            out.emplace_back(action, binding);
    }
    return out;
}

bool BindingSet::handsFreeFollowsPushToTalk() const
{
    return (*this)[ShortcutAction::handsFree].isEmpty();
}

QString BindingSet::handsFreeDescription() const
{
    const ShortcutBinding handsFree = (*this)[ShortcutAction::handsFree];
    if (!handsFree.isEmpty())
        return handsFree.glyph();
    return u"Double-tap "_s + (*this)[ShortcutAction::pushToTalk].glyph();
}

QString BindingSet::glyph(ShortcutAction action) const
{
    if (action == ShortcutAction::handsFree)
        return handsFreeDescription();
    return (*this)[action].glyph();
}

// Goes by the action's own gesture, not the stored one, which leaves push to talk and voice edit.
// With the defaults, push to talk is a single modifier and counts 1, then voice edit has two keys
// and the answer is false. If one of the two is empty the count stops at 1, which is also false.
bool BindingSet::holdBindingsAreBothBareModifiers() const
{
    int count = 0;
    for (ShortcutAction action : allShortcutActions) {
        if (shortcutActionGesture(action) != ShortcutGesture::hold)
            continue;
        const ShortcutBinding binding = (*this)[action];
        if (binding.isEmpty())
            continue;
        if (binding.keys().size() != 1 || binding.keys().begin()->keyClass() != KeyClass::modifier)
            return false;
        ++count;
    }
    return count >= 2;
}

// Writes only the actions present in the map. An action stored with no keys is written with an
// empty array and read back as present, while an absent one stays absent; operator== tells the two
// apart.
QJsonObject BindingSet::toJson() const
{
    QJsonObject bindings;
    for (const auto &[action, binding] : m_bindings) {
        QJsonArray keys;
        for (const KeyRef &key : binding.orderedKeys())
            keys.append(key.token());
        bindings.insert(shortcutActionName(action),
                        QJsonObject { { u"keys"_s, keys },
                                      { u"gesture"_s, shortcutGestureName(binding.gesture()) } });
    }
    return QJsonObject { { u"schema"_s, schema }, { u"bindings"_s, bindings } };
}

namespace {

// Being noreturn, it lets the decoders dereference an optional right after a failed check has
// called it, with no else branch.
[[noreturn]] void fail(const QString &description)
{
    throw Json::DecodeError(description);
}

// A null member counts as missing, the same as one that is not there.
QJsonValue member(const QJsonObject &object, const QString &key)
{
    const QJsonValue value = object.value(key);
    if (value.isUndefined() || value.isNull())
        fail(u"missing key \""_s + key + u'"');
    return value;
}

// One unknown token rejects the binding. An empty array is accepted and gives a binding without
// keys, and a repeated token collapses in the set.
ShortcutBinding decodeBinding(const QJsonValue &value)
{
    if (!value.isObject())
        fail(u"a binding is not an object"_s);
    const QJsonObject object = value.toObject();
    const QJsonValue keysValue = member(object, u"keys"_s);
    const QJsonValue gestureValue = member(object, u"gesture"_s);
    if (!keysValue.isArray())
        fail(u"\"keys\" is not an array"_s);
    KeySet keys;
    for (const QJsonValue &token : keysValue.toArray()) {
        if (!token.isString())
            fail(u"a key token is not a string"_s);
        const auto key = KeyRef::fromToken(token.toString());
        if (!key)
            fail(u"unknown key token "_s + token.toString());
        keys.insert(*key);
    }
    if (!gestureValue.isString())
        fail(u"\"gesture\" is not a string"_s);
    const auto gesture = shortcutGestureFromName(gestureValue.toString());
    if (!gesture)
        fail(u"unknown gesture "_s + gestureValue.toString());
    return ShortcutBinding(std::move(keys), *gesture);
}

} // namespace

BindingSet BindingSet::fromJson(const QJsonObject &object)
{
    const QJsonValue schemaValue = object.value(u"schema"_s);
    if (!schemaValue.isUndefined() && !schemaValue.isNull()) {
        if (!schemaValue.isDouble())
            fail(u"\"schema\" is not a number"_s);
        const double number = schemaValue.toDouble();
        // Infinity equals its own floor, so the whole-number test alone would let it through. A
        // value such as 1.5 fails the second half.
        if (!std::isfinite(number) || number != std::floor(number))
            fail(u"\"schema\" is not an integer"_s);
        // An integer written as such is exact in 64 bits, where a double would round it; the
        // default comes back only when it does not fit, and then its sign alone decides.
        const qint64 exact = schemaValue.toInteger(0);
        // Asking twice with different defaults tells a real 0 from a failed conversion. For 0 both
        // calls give 0, so it fits; for 1e30 they give 0 and then 1, so it does not, and the
        // positive sign makes it a future schema. A missing schema, or one below the current
        // number, passes.
        const bool fits = exact != 0 || schemaValue.toInteger(1) == 0;
        if (fits && exact > schema)
            fail(u"future schema "_s + QString::number(exact));
        if (!fits && number > 0)
            fail(u"future schema "_s + QString::number(number, 'f', 0));
    }
    const QJsonValue bindingsValue = member(object, u"bindings"_s);
    if (!bindingsValue.isObject())
        fail(u"\"bindings\" is not an object"_s);
    // Kept in a named object because begin() and end() must come from the same one; two calls to
    // toObject() would give unrelated iterators.
    const QJsonObject bindings = bindingsValue.toObject();
    BindingSet result;
    for (auto it = bindings.begin(); it != bindings.end(); ++it) {
        // Every member must still decode: a broken binding under an unknown name fails too,
        // as a whole-body decoder would.
        const ShortcutBinding binding = decodeBinding(it.value());
        // A binding under an unknown name is dropped here, so it will be gone from the JSON once
        // this set is written out again.
        if (const auto action = shortcutActionFromName(it.key()))
            result.set(*action, binding);
    }
    return result;
}

} // namespace Quillora
