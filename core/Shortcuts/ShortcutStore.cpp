/*
 * Chooses where the bindings come from, repairs them, and saves them through JSON files. Bytes
 * from the bindings file win, then the key names in older onboarding progress, then the defaults.
 * The result also says what to announce, whether to save, and whether the existing file must be
 * kept aside. Overrides from the environment are laid over a copy for one run and never touch the
 * set passed in. ShortcutFileStore reads the seen keys before it picks the bindings, because
 * moving over the older key names depends on them.
 */
#include "Shortcuts/ShortcutStore.h"

#include "Shortcuts/ShortcutCopy.h"

#include "Base/Json.h"

#include <QtCore/QJsonDocument>
#include <QtCore/QRegularExpression>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace Quillora {

namespace ShortcutStore {

namespace {

// Empty for hands-free, which has no keys by default, so a caller that needs keys must check.
ShortcutBinding defaultBinding(ShortcutAction action)
{
    const BindingSet &defaults = BindingSet::defaults();
    return defaults[action];
}

} // namespace

ShortcutLoadResult load(const std::optional<QByteArray> &data,
                        const std::optional<OnboardingProgress> &legacy,
                        const SeenKeyRegistry &seen)
{
    // A file with no bytes is treated like a missing one, so it falls through to the older
    // progress or the defaults and is not kept aside.
    if (data && !data->isEmpty()) {
        QJsonParseError error;
        const QJsonDocument document = QJsonDocument::fromJson(*data, &error);
        try {
            // Thrown so that text that does not parse ends in the same handler as a shape error
            // from fromJson.
            if (error.error != QJsonParseError::NoError || !document.isObject())
                throw Json::DecodeError(u"not a JSON object"_s);
            return validate(BindingSet::fromJson(document.object()));
        } catch (const Error &) {
            // Decoding is all or nothing: one bad token in one binding puts all four actions back
            // to their defaults, so each is announced.
            ShortcutLoadResult result;
            result.bindings = BindingSet::defaults();
            for (ShortcutAction action : allShortcutActions)
                result.announcements.append(
                    ShortcutCopy::fellBackToDefault(action, defaultBinding(action)));
            result.needsSave = true;
            result.keepFileAside = true;
            return result;
        }
    }
    if (legacy)
        return migrate(*legacy, seen);
    // A first run has nothing to announce, but it asks for a save so that a file exists from then
    // on.
    return ShortcutLoadResult { BindingSet::defaults(), {}, true, false };
}

// Works in two passes. The first corrects gestures and makes sure push to talk has keys; the
// second removes shared keys, and it needs the first to be complete because a restored push to
// talk default can itself clash with a later action.
ShortcutLoadResult validate(const BindingSet &input)
{
    ShortcutLoadResult result;
    BindingSet set = input;
    for (ShortcutAction action : allShortcutActions) {
        ShortcutBinding binding = set[action];
        const ShortcutGesture gesture = shortcutActionGesture(action);
        // Corrected without an announcement, so this change alone does not ask for a save.
        if (binding.gesture() != gesture) {
            binding = ShortcutBinding(binding.keys(), gesture);
            set.set(action, binding);
        }
        if (binding.isEmpty() && action == ShortcutAction::pushToTalk) {
            const ShortcutBinding fallback = defaultBinding(action);
            set.set(action, ShortcutBinding(fallback.keys(), ShortcutGesture::hold));
            result.announcements.append(ShortcutCopy::fellBackToDefault(action, fallback));
        }
    }
    // Earlier actions win, in the order of allShortcutActions. Say push to talk is on left Control
    // and voice edit on its default of left Control and left Command: voice edit finds left
    // Control taken, its default needs that same key, and so it ends up with no keys. Keys are
    // compared as KeyRef values here, not by their codes.
    std::map<KeyRef, ShortcutAction> claimed;
    for (ShortcutAction action : allShortcutActions) {
        const ShortcutBinding binding = set[action];
        if (binding.isEmpty())
            continue;
        std::optional<ShortcutAction> owner;
        for (const KeyRef &key : binding.keys()) {
            if (const auto it = claimed.find(key); it != claimed.end()) {
                owner = it->second;
                break;
            }
        }
        if (!owner) {
            for (const KeyRef &key : binding.keys())
                claimed.emplace(key, action);
            continue;
        }
        const ShortcutBinding fallback = defaultBinding(action);
        // Free means free of the actions handled so far. A later action that holds one of these
        // keys gives way in its own turn, because the replacement's keys are claimed below.
        const bool defaultIsFree = !fallback.isEmpty()
            && std::none_of(fallback.keys().begin(), fallback.keys().end(),
                            [&](const KeyRef &key) { return claimed.count(key) > 0; });
        const ShortcutBinding replacement
            = defaultIsFree ? fallback : ShortcutBinding::empty(shortcutActionGesture(action));
        set.set(action, replacement);
        result.announcements.append(ShortcutCopy::collidedWith(action, *owner, replacement));
        for (const KeyRef &key : replacement.keys())
            claimed.emplace(key, action);
    }
    result.bindings = set;
    result.needsSave = !result.announcements.isEmpty();
    return result;
}

// Only push to talk and voice edit have older names to carry over; the other actions keep the
// defaults the set starts with.
ShortcutLoadResult migrate(const OnboardingProgress &legacy, const SeenKeyRegistry &seen)
{
    ShortcutLoadResult result;
    BindingSet set = BindingSet::defaults();
    if (const auto key = KeyRef::fromToken(legacy.dictateKeyName))
        set.set(ShortcutAction::pushToTalk, ShortcutBinding({ *key }, ShortcutGesture::hold));
    else
        result.announcements.append(ShortcutCopy::fellBackToDefault(
            ShortcutAction::pushToTalk, defaultBinding(ShortcutAction::pushToTalk)));

    const auto editKey = KeyRef::fromToken(legacy.editKeyName);
    if (!editKey) {
        result.announcements.append(ShortcutCopy::fellBackToDefault(
            ShortcutAction::voiceEdit, defaultBinding(ShortcutAction::voiceEdit)));
    } else {
        const KeyCodeSet recorded = seen.allKeycodes();
        // Only right Control is questioned, and only once some key has been recorded, as an empty
        // registry says nothing about the keyboard. If keys were seen but not this one, voice edit
        // stays on the default already in the set and just the message is added.
        const bool keyboardLacksIt = *editKey == KeyRef::modifier(Modifier::control, KeySide::right)
            && !recorded.empty() && !keyIsSatisfiedBy(*editKey, recorded);
        if (keyboardLacksIt) {
            result.announcements.append(
                ShortcutCopy::movedForMissingKey(ShortcutAction::voiceEdit, editKey->glyph(),
                                                 defaultBinding(ShortcutAction::voiceEdit)));
        } else {
            set.set(ShortcutAction::voiceEdit,
                    ShortcutBinding({ *editKey }, ShortcutGesture::hold));
        }
    }
    result.bindings = set;
    // Saved even when nothing was announced, so the next load finds a bindings file and does not
    // repeat the move.
    result.needsSave = true;
    return result;
}

QByteArray encode(const BindingSet &set)
{
    return QJsonDocument(set.toJson()).toJson(QJsonDocument::Indented);
}

std::optional<QString> variable(ShortcutAction action)
{
    switch (action) {
    case ShortcutAction::pushToTalk:
        return pushToTalkVariable;
    case ShortcutAction::voiceEdit:
        return voiceEditVariable;
    default:
        return std::nullopt;
    }
}

// Each plus or space separates, and empty pieces are dropped, so two tokens joined by "+" or by "
// + " read the same. One unknown token makes the whole text unusable rather than giving a shorter
// chord.
std::optional<ShortcutBinding> parse(const QString &text, ShortcutGesture gesture)
{
    static const QRegularExpression separators(u"[+ ]"_s);
    const QStringList pieces = text.split(separators, Qt::SkipEmptyParts);
    if (pieces.isEmpty())
        return std::nullopt;
    KeySet keys;
    for (const QString &piece : pieces) {
        const auto key = KeyRef::fromToken(piece);
        if (!key)
            return std::nullopt;
        keys.insert(*key);
    }
    return ShortcutBinding(std::move(keys), gesture);
}

ShortcutOverrides applyingOverrides(const BindingSet &set, const Environment &environment)
{
    ShortcutOverrides result { set, {}, {} };
    for (ShortcutAction action : { ShortcutAction::pushToTalk, ShortcutAction::voiceEdit }) {
        // variable() has a name for just these two actions. Adding another to the loop without
        // giving it a name there would dereference an empty optional.
        const QString name = *variable(action);
        const auto value = environment.value(name);
        if (!value || value->isEmpty())
            continue;
        // Text that does not parse leaves the action unpinned, with its binding as it was.
        if (const auto binding = parse(*value, ShortcutGesture::hold)) {
            result.bindings.set(action, *binding);
            result.pinned[action] = name;
        }
    }
    // A pinned key is the pin's alone for the run: an action of the user's that shares a key
    // with it would fire along with it. That action gives way for the run, to its own default
    // when that is free, else to no key, and the keys page says so; the saved bindings stay.
    std::map<KeyRef, ShortcutAction> claimed;
    for (const auto &[action, name] : result.pinned) {
        const ShortcutBinding pinned = result.bindings[action];
        // emplace keeps the first entry, so a key pinned for both actions is recorded under the
        // one visited first.
        for (const KeyRef &key : pinned.keys())
            claimed.emplace(key, action);
    }
    if (claimed.empty())
        return result;
    for (ShortcutAction action : allShortcutActions) {
        if (result.pinned.count(action))
            continue;
        const ShortcutBinding binding = result.bindings[action];
        std::optional<ShortcutAction> owner;
        for (const KeyRef &key : binding.keys()) {
            if (const auto it = claimed.find(key); it != claimed.end()) {
                owner = it->second;
                break;
            }
        }
        if (!owner)
            continue;
        const ShortcutBinding fallback = defaultBinding(action);
        // Stricter than the test in validate: a candidate must avoid the pinned keys and also the
        // current keys of the other actions, whether they come earlier or later. The action's own
        // binding is left out because it is being replaced. An empty candidate is never free,
        // which leads to the same empty result.
        const auto free = [&](const ShortcutBinding &candidate) {
            for (const KeyRef &key : candidate.keys()) {
                if (claimed.count(key))
                    return false;
                for (ShortcutAction other : allShortcutActions) {
                    if (other != action && result.bindings[other].keys().count(key))
                        return false;
                }
            }
            return !candidate.isEmpty();
        };
        const ShortcutBinding replacement = free(fallback)
            ? ShortcutBinding(fallback.keys(), binding.gesture())
            : ShortcutBinding::empty(binding.gesture());
        // Stored at once, so that the check for the next action sees the replacement and cannot
        // hand out the same key twice.
        result.bindings.set(action, replacement);
        result.announcements.append(
            ShortcutCopy::gaveWayToPin(action, binding, result.pinned.at(*owner), replacement));
    }
    return result;
}

} // namespace ShortcutStore

// The check for the bindings file runs the real loader and refuses only bytes that fail to decode.
// Repairs made by validate, such as a shared key, do not count as malformed. The older progress
// and the seen keys do not matter to that answer, so none are passed.
ShortcutFileStore::ShortcutFileStore(QString folder)
    : m_bindings(folder, ShortcutStore::filename, {},
                 [](const QByteArray &bytes) {
                     if (ShortcutStore::load(bytes, std::nullopt, SeenKeyRegistry()).keepFileAside)
                         throw Json::DecodeError(
                             QStringLiteral("malformed, or written by a newer version"));
                 })
    , m_seenKeys(folder, SeenKeyRegistry::fileName, {},
                 [](const QByteArray &bytes) {
                     if (!SeenKeyRegistry::decodedStrictly(bytes))
                         throw Json::DecodeError(QStringLiteral("not a registry of key codes"));
                 })
    // Only read, for two key names; an empty file still counts as present (it decodes to the
    // default progress, which is migrated).
    , m_legacy(folder, OnboardingProgress::fileName, { .emptyIsMissing = false })
{
}

// The seen keys are decoded first because migrate uses them to judge whether the keyboard has
// right Control.
StoredShortcuts ShortcutFileStore::load()
{
    StoredShortcuts stored;
    const auto seenBytes = m_seenKeys.read();
    stored.seenKeys = SeenKeyRegistry::decoded(seenBytes);
    // The first decode always yields a registry to work with, so the strict one is needed to learn
    // whether the file itself was sound.
    if (seenBytes && !SeenKeyRegistry::decodedStrictly(*seenBytes))
        m_seenKeys.markUnusable(QStringLiteral("not a registry of key codes"));

    const auto data = m_bindings.read();
    std::optional<OnboardingProgress> legacy;
    if (const auto legacyBytes = m_legacy.read())
        legacy = OnboardingProgress::decoded(legacyBytes);
    stored.bindings = ShortcutStore::load(data, legacy, stored.seenKeys);
    // A file we cannot use may hold bindings a newer version wrote: it is never written over
    // before it has been kept aside.
    if (stored.bindings.keepFileAside)
        m_bindings.markUnusable(QStringLiteral("malformed, or written by a newer version"));
    return stored;
}

namespace {

// Turns a failed save into false. Only Error is caught; other exceptions pass through to the
// caller.
bool saveLogged(JsonFileStore &file, const QByteArray &bytes)
{
    try {
        file.save(bytes);
        return true;
    } catch (const Error &) {
        // Logged by the file store; the value stays in memory and the next save tries again.
        return false;
    }
}

} // namespace

// Writes the set exactly as given. Pass the saved bindings, not the result of applyingOverrides,
// or keys pinned for one run would become permanent.
bool ShortcutFileStore::saveBindings(const BindingSet &stored)
{
    return saveLogged(m_bindings, ShortcutStore::encode(stored));
}

bool ShortcutFileStore::saveSeenKeys(const SeenKeyRegistry &registry)
{
    return saveLogged(m_seenKeys, registry.encoded());
}

} // namespace Quillora
