#pragma once

#include "Shortcuts/KeyRef.h"

#include <QtCore/QByteArray>
#include <QtCore/QJsonObject>

#include <array>
#include <map>
#include <optional>
#include <utility>
#include <vector>

namespace Quillora {

enum class ShortcutAction { pushToTalk, voiceEdit, handsFree, cancel };

inline constexpr std::array<ShortcutAction, 4> allShortcutActions
    = { ShortcutAction::pushToTalk, ShortcutAction::voiceEdit, ShortcutAction::handsFree,
        ShortcutAction::cancel };

enum class ShortcutGesture { hold, press, doubleTap };

inline constexpr std::array<ShortcutGesture, 3> allShortcutGestures
    = { ShortcutGesture::hold, ShortcutGesture::press, ShortcutGesture::doubleTap };

QString shortcutActionName(ShortcutAction action);
std::optional<ShortcutAction> shortcutActionFromName(const QString &rawValue);
QString shortcutActionTitle(ShortcutAction action);
QString shortcutActionSubtitle(ShortcutAction action);
// The gesture the action's binding always carries.
ShortcutGesture shortcutActionGesture(ShortcutAction action);
bool shortcutActionAllowsEmpty(ShortcutAction action);
// Whether the action's keys take part in chord arbitration and in clashes between actions.
bool shortcutActionParticipatesInConflicts(ShortcutAction action);

QString shortcutGestureName(ShortcutGesture gesture);
std::optional<ShortcutGesture> shortcutGestureFromName(const QString &rawValue);

class ShortcutBinding {
public:
    ShortcutBinding() = default;
    ShortcutBinding(KeySet keys, ShortcutGesture gesture)
        : m_keys(std::move(keys))
        , m_gesture(gesture)
    {
    }
    ShortcutBinding(std::initializer_list<KeyRef> keys, ShortcutGesture gesture)
        : m_keys(keys)
        , m_gesture(gesture)
    {
    }
    static ShortcutBinding empty(ShortcutGesture gesture)
    {
        return ShortcutBinding(KeySet {}, gesture);
    }

    const KeySet &keys() const { return m_keys; }
    ShortcutGesture gesture() const { return m_gesture; }
    bool isEmpty() const { return m_keys.empty(); }

    // Display order: modifiers (Control, Option, Shift, Command; left, either, right), then key
    // codes ascending.
    std::vector<KeyRef> orderedKeys() const { return { m_keys.begin(), m_keys.end() }; }
    // "Not set" without keys; glyphs joined by " + " when any glyph has a space, else directly.
    QString glyph() const;
    KeyCodeSet allKeycodes() const;
    KeySet modifiers() const;
    KeySet nonModifiers() const;
    std::set<KeyClass> classes() const;

    // Every key of `other` has one of its key codes among ours; an empty `other` is never covered.
    bool covers(const ShortcutBinding &other) const;
    bool strictlyContains(const ShortcutBinding &other) const;
    bool intersects(const ShortcutBinding &other) const;
    // Every key has one of its key codes in `held`, and there is at least one key.
    bool isSatisfiedBy(const KeyCodeSet &held) const;

    friend bool operator==(const ShortcutBinding &, const ShortcutBinding &) = default;

private:
    KeySet m_keys;
    ShortcutGesture m_gesture = ShortcutGesture::hold;
};

// True when one of the key's codes is in `codes`.
bool keyIsSatisfiedBy(const KeyRef &key, const KeyCodeSet &codes);

class BindingSet {
public:
    static constexpr int schema = 1;
    static const BindingSet &defaults();

    BindingSet() = default;
    explicit BindingSet(std::map<ShortcutAction, ShortcutBinding> bindings)
        : m_bindings(std::move(bindings))
    {
    }

    const std::map<ShortcutAction, ShortcutBinding> &bindings() const { return m_bindings; }
    bool contains(ShortcutAction action) const { return m_bindings.count(action) > 0; }
    // The stored binding, or an empty one with the action's own gesture.
    ShortcutBinding operator[](ShortcutAction action) const;
    void set(ShortcutAction action, ShortcutBinding binding)
    {
        m_bindings[action] = std::move(binding);
    }
    void remove(ShortcutAction action) { m_bindings.erase(action); }

    // The actions that take part in arbitration and have keys, in declaration order.
    std::vector<std::pair<ShortcutAction, ShortcutBinding>> arbitrated() const;
    bool handsFreeFollowsPushToTalk() const;
    QString handsFreeDescription() const;
    QString glyph(ShortcutAction action) const;
    bool holdBindingsAreBothBareModifiers() const;

    // The body of "shortcuts.json": {"schema": 1, "bindings": {...}}.
    QJsonObject toJson() const;
    // Throws Json::DecodeError ("future schema 2", "unknown key token …", or a shape error).
    static BindingSet fromJson(const QJsonObject &object);

    friend bool operator==(const BindingSet &, const BindingSet &) = default;

private:
    std::map<ShortcutAction, ShortcutBinding> m_bindings;
};

} // namespace Quillora
