#pragma once

#include <QtCore/QString>
#include <QtCore/QHash>

#include <array>
#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <vector>

namespace Quillora {

using KeyCode = std::int64_t;
using KeyCodeSet = std::set<KeyCode>;

enum class Modifier { control, option, shift, command };

inline constexpr std::array<Modifier, 4> allModifiers
    = { Modifier::control, Modifier::option, Modifier::shift, Modifier::command };

QString modifierName(Modifier modifier);
std::optional<Modifier> modifierFromName(const QString &rawValue);
QString modifierGlyph(Modifier modifier);
// The side-independent flag of a keyboard event's flags word.
std::uint64_t modifierLogicalMask(Modifier modifier);
inline int modifierOrder(Modifier modifier)
{
    return static_cast<int>(modifier);
}

enum class KeySide { left, right, either };

inline constexpr std::array<KeySide, 3> allKeySides
    = { KeySide::left, KeySide::right, KeySide::either };

QString keySideName(KeySide side);
std::optional<KeySide> keySideFromName(const QString &rawValue);
// The side as a display word: empty for `either`.
QString keySideWord(KeySide side);

enum class KeyClass {
    modifier,
    fn,
    functionHigh,
    functionLow,
    typing,
    navigation,
    forbidden,
    deviceButton,
    unknown,
};

QString keyClassName(KeyClass keyClass);

namespace Keycode {
inline constexpr KeyCode leftControl = 59, rightControl = 62;
inline constexpr KeyCode leftOption = 58, rightOption = 61;
inline constexpr KeyCode leftShift = 56, rightShift = 60;
inline constexpr KeyCode leftCommand = 55, rightCommand = 54;
inline constexpr KeyCode fn = 63;
inline constexpr KeyCode capsLock = 57;
inline constexpr KeyCode deviceButton = 65535;
inline constexpr KeyCode space = 49, returnKey = 36, tab = 48, escape = 53;
inline constexpr KeyCode deleteKey = 51, forwardDelete = 117;
inline constexpr KeyCode f13 = 105, f14 = 107, f15 = 113, f16 = 106, f17 = 64, f18 = 79, f19 = 80,
                         f20 = 90;
inline constexpr std::array<KeyCode, 8> functionHigh = { 105, 107, 113, 106, 64, 79, 80, 90 };
inline constexpr std::array<KeyCode, 12> functionLow
    = { 122, 120, 99, 118, 96, 97, 98, 100, 101, 109, 103, 111 };
inline constexpr std::array<KeyCode, 11> navigation
    = { 123, 124, 125, 126, 115, 119, 116, 121, 53, 51, 117 };
inline constexpr std::array<KeyCode, 2> forbidden = { 57, 114 };
} // namespace Keycode

// One key of a binding: a modifier on a side (or either side), or any other key by its virtual
// key code. Ordered for display: modifiers first (Control, Option, Shift, Command; left, either,
// right), then key codes ascending.
class KeyRef {
public:
    static KeyRef modifier(Modifier modifier, KeySide side)
    {
        return KeyRef(true, modifier, side, 0);
    }
    static KeyRef key(KeyCode code)
    {
        return KeyRef(false, Modifier::control, KeySide::either, code);
    }
    // The key as a keyboard event reports it: the eight modifier key codes become sided
    // modifiers, everything else (fn and Caps Lock included) a plain key.
    static KeyRef fromKeycode(KeyCode code);
    // Parses a token or one of its aliases; nullopt when nothing matches.
    static std::optional<KeyRef> fromToken(const QString &text);

    bool isModifier() const { return m_isModifier; }
    Modifier modifierKind() const { return m_modifier; }
    KeySide side() const { return m_side; }
    KeyCode code() const { return m_code; }

    QString token() const;
    QString glyph() const;
    KeyClass keyClass() const;
    // Pressing the key would type into the front application.
    bool emitsText() const;
    std::vector<KeyCode> keycodes() const;
    std::optional<std::uint64_t> deviceMask() const;
    bool subsumes(const KeyRef &other) const;

    friend bool operator==(const KeyRef &a, const KeyRef &b)
    {
        return a.m_isModifier == b.m_isModifier
            && (a.m_isModifier ? (a.m_modifier == b.m_modifier && a.m_side == b.m_side)
                               : a.m_code == b.m_code);
    }
    friend bool operator<(const KeyRef &a, const KeyRef &b) { return a.sortKey() < b.sortKey(); }

private:
    KeyRef(bool isModifier, Modifier modifier, KeySide side, KeyCode code)
        : m_isModifier(isModifier)
        , m_modifier(modifier)
        , m_side(side)
        , m_code(code)
    {
    }
    std::tuple<int, int, int, KeyCode> sortKey() const;
    static std::optional<KeyRef> modifierFromToken(QStringView text);

    bool m_isModifier;
    Modifier m_modifier;
    KeySide m_side;
    KeyCode m_code;
};

size_t qHash(const KeyRef &key, size_t seed = 0);

using KeySet = std::set<KeyRef>;

namespace KeyNameTable {
// The 47 character keys of the US layout, key code to token.
const std::map<KeyCode, QString> &letters();
// Every named key, key code to token.
const std::map<KeyCode, QString> &tokens();
// Lower-case token to key code.
const QHash<QString, KeyCode> &byToken();
} // namespace KeyNameTable

namespace Internal {
// The modifier for an exact lower-case name or alias ("cmd", "alt", "ctl" …).
std::optional<Modifier> modifierNamed(const QString &name);
std::optional<Modifier> modifierNamed(QStringView name);
// Inserts the missing "-" of glued side prefixes ("rightcmd" → "right-cmd", "rcmd" → "right-cmd").
QString normalizeModifierName(const QString &text);
} // namespace Internal

} // namespace Quillora
