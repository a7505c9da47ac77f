/*
 * Converts keys between keyboard key codes, text tokens, display labels and event flag bits. One
 * private table holds what differs per modifier and KeyNameTable names the other keys; these
 * tables are built on first use and only read afterwards. Text enters through fromToken(), which
 * tries plain key names before handing over to modifierFromToken(), and token() writes a spelling
 * that reads back. Modifiers store key code 0, which is also the A key, so m_isModifier has to be
 * tested before m_code means anything.
 */
#include "Shortcuts/KeyRef.h"

#include "Base/EnumNames.h"
#include "Base/Text.h"

#include <QtCore/QStringList>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace Quillora {

namespace {

struct ModifierRow {
    Modifier modifier;
    QString name;
    QString glyph;
    std::uint64_t logicalMask;
    KeyCode leftCode;
    KeyCode rightCode;
    std::uint64_t leftBit;
    std::uint64_t rightBit;
};

const ModifierRow &row(Modifier modifier)
{
    // Rows are picked by the enum's numeric value, so their order must match Modifier: control 0,
    // option 1, shift 2, command 3. A row out of place would give one modifier another's codes and
    // masks.
    static const std::array<ModifierRow, 4> rows = { {
        // The caps as a Linux keyboard labels them: the rules' option key is Alt, their command
        // key the Super (logo) key.
        { Modifier::control, u"control"_s, u"Ctrl"_s, 0x40000, 59, 62, 0x1, 0x2000 },
        { Modifier::option, u"option"_s, u"Alt"_s, 0x80000, 58, 61, 0x20, 0x40 },
        { Modifier::shift, u"shift"_s, u"Shift"_s, 0x20000, 56, 60, 0x2, 0x4 },
        { Modifier::command, u"command"_s, u"Super"_s, 0x100000, 55, 54, 0x8, 0x10 },
    } };
    return rows[static_cast<size_t>(modifier)];
}

template<size_t N> bool contains(const std::array<KeyCode, N> &list, KeyCode code)
{
    return std::find(list.begin(), list.end(), code) != list.end();
}

// Space separators and the tab; line breaks stay.
bool isTrimmable(QChar c)
{
    return c == u'\t' || c.category() == QChar::Separator_Space;
}

// Moves both ends inward, so inner spaces survive. Text made only of spaces ends with start equal
// to end and gives an empty string.
QString trimSpaceSeparators(const QString &text)
{
    qsizetype start = 0;
    qsizetype end = text.size();
    while (start < end && isTrimmable(text.at(start)))
        ++start;
    while (end > start && isTrimmable(text.at(end - 1)))
        --end;
    return text.mid(start, end - start);
}

QString prettyKeyName(const QString &token)
{
    static const QHash<QString, QString> named = {
        { u"space"_s, u"Space"_s },
        { u"return"_s, u"Enter"_s },
        { u"tab"_s, u"Tab"_s },
        { u"escape"_s, u"Esc"_s },
        { u"delete"_s, u"Backspace"_s },
        { u"forward-delete"_s, u"Delete"_s },
        { u"fn"_s, u"fn"_s },
        { u"caps-lock"_s, u"Caps Lock"_s },
        { u"left-arrow"_s, u"←"_s },
        { u"right-arrow"_s, u"→"_s },
        { u"down-arrow"_s, u"↓"_s },
        { u"up-arrow"_s, u"↑"_s },
        { u"home"_s, u"Home"_s },
        { u"end"_s, u"End"_s },
        { u"page-up"_s, u"Page Up"_s },
        { u"page-down"_s, u"Page Down"_s },
    };
    if (const auto it = named.constFind(token); it != named.constEnd())
        return *it;
    // Function keys are recognised by shape: "f5" gives "F5". The lower length bound keeps out a
    // lone "f", for which all_of over no characters would be true.
    if (token.size() >= 2 && token.size() <= 3 && token.startsWith(u'f')) {
        const bool digits = std::all_of(token.begin() + 1, token.end(),
                                        [](QChar c) { return c >= u'0' && c <= u'9'; });
        if (digits)
            return token.toUpper();
    }
    return token;
}

} // namespace

QString modifierName(Modifier modifier)
{
    return row(modifier).name;
}

std::optional<Modifier> modifierFromName(const QString &rawValue)
{
    for (Modifier m : allModifiers) {
        if (row(m).name == rawValue)
            return m;
    }
    return std::nullopt;
}

QString modifierGlyph(Modifier modifier)
{
    return row(modifier).glyph;
}
std::uint64_t modifierLogicalMask(Modifier modifier)
{
    return row(modifier).logicalMask;
}

namespace {

// token() writes these names, while modifierFromToken() compares against its own "left" and
// "right" literals, so a name changed here must change there too.
constexpr auto kSideNames = enumNames<KeySide>({
    { KeySide::left, u"left" },
    { KeySide::right, u"right" },
    { KeySide::either, u"either" },
});
static_assert(kSideNames.isOneToOne());

} // namespace

QString keySideName(KeySide side)
{
    return kSideNames.name(side);
}

std::optional<KeySide> keySideFromName(const QString &rawValue)
{
    return kSideNames.value(rawValue);
}

QString keySideWord(KeySide side)
{
    return side == KeySide::either ? QString() : keySideName(side);
}

namespace {

constexpr auto kKeyClassNames = enumNames<KeyClass>({
    { KeyClass::modifier, u"modifier" },
    { KeyClass::fn, u"fn" },
    { KeyClass::functionHigh, u"functionHigh" },
    { KeyClass::functionLow, u"functionLow" },
    { KeyClass::typing, u"typing" },
    { KeyClass::navigation, u"navigation" },
    { KeyClass::forbidden, u"forbidden" },
    { KeyClass::deviceButton, u"deviceButton" },
    { KeyClass::unknown, u"unknown" },
});
static_assert(kKeyClassNames.isOneToOne());

} // namespace

QString keyClassName(KeyClass keyClass)
{
    return kKeyClassNames.name(keyClass);
}

namespace KeyNameTable {

// tokens() copies these entries and keyClass() treats every code listed here as typing, so a new
// row changes both the name and the class.
const std::map<KeyCode, QString> &letters()
{
    static const std::map<KeyCode, QString> table = [] {
        const std::vector<std::pair<KeyCode, QString>> rows = {
            { 0, u"A"_s },  { 1, u"S"_s },   { 2, u"D"_s },  { 3, u"F"_s },  { 4, u"H"_s },
            { 5, u"G"_s },  { 6, u"Z"_s },   { 7, u"X"_s },  { 8, u"C"_s },  { 9, u"V"_s },
            { 11, u"B"_s }, { 12, u"Q"_s },  { 13, u"W"_s }, { 14, u"E"_s }, { 15, u"R"_s },
            { 16, u"Y"_s }, { 17, u"T"_s },  { 31, u"O"_s }, { 32, u"U"_s }, { 34, u"I"_s },
            { 35, u"P"_s }, { 37, u"L"_s },  { 38, u"J"_s }, { 40, u"K"_s }, { 45, u"N"_s },
            { 46, u"M"_s }, { 18, u"1"_s },  { 19, u"2"_s }, { 20, u"3"_s }, { 21, u"4"_s },
            { 23, u"5"_s }, { 22, u"6"_s },  { 26, u"7"_s }, { 28, u"8"_s }, { 25, u"9"_s },
            { 29, u"0"_s }, { 24, u"="_s },  { 27, u"-"_s }, { 33, u"["_s }, { 30, u"]"_s },
            { 39, u"'"_s }, { 41, u";"_s },  { 43, u","_s }, { 44, u"/"_s }, { 47, u"."_s },
            { 50, u"`"_s }, { 42, u"\\"_s },
        };
        return std::map<KeyCode, QString>(rows.begin(), rows.end());
    }();
    return table;
}

const std::map<KeyCode, QString> &tokens()
{
    static const std::map<KeyCode, QString> table = [] {
        std::map<KeyCode, QString> t = {
            { 49, u"space"_s },        { 36, u"return"_s },      { 48, u"tab"_s },
            { 53, u"escape"_s },       { 51, u"delete"_s },      { 117, u"forward-delete"_s },
            { 63, u"fn"_s },           { 57, u"caps-lock"_s },   { 123, u"left-arrow"_s },
            { 124, u"right-arrow"_s }, { 125, u"down-arrow"_s }, { 126, u"up-arrow"_s },
            { 115, u"home"_s },        { 119, u"end"_s },        { 116, u"page-up"_s },
            { 121, u"page-down"_s },
        };
        // The number in the token comes from the array position: functionHigh[0] is 105 and
        // becomes "f13", functionLow[0] is 122 and becomes "f1". Reordering either array would
        // rename keys.
        for (size_t i = 0; i < Keycode::functionHigh.size(); ++i)
            t.emplace(Keycode::functionHigh[i], u"f"_s + QString::number(13 + i));
        for (size_t i = 0; i < Keycode::functionLow.size(); ++i)
            t.emplace(Keycode::functionLow[i], u"f"_s + QString::number(1 + i));
        for (const auto &[code, token] : letters())
            t.emplace(code, token);
        return t;
    }();
    return table;
}

// Inverts tokens() under lower-case keys, so text must be lower-cased before the lookup, as
// fromToken() does. Sided modifier codes such as 58 and 61 have no entry, which leaves their names
// to modifierFromToken().
const QHash<QString, KeyCode> &byToken()
{
    static const QHash<QString, KeyCode> table = [] {
        QHash<QString, KeyCode> t;
        for (const auto &[code, token] : tokens())
            t.insert(Text::lowercased(token), code);
        return t;
    }();
    return table;
}

} // namespace KeyNameTable

namespace Internal {

// Compares exactly, so callers pass lower-case text. Several words share a modifier: "alt" is
// option, "meta" and "super" are command.
std::optional<Modifier> modifierNamed(QStringView name)
{
    // Few and short: a scan over literals asks for no text to be made.
    static constexpr std::pair<QStringView, Modifier> names[] = {
        { u"command", Modifier::command }, { u"cmd", Modifier::command },
        { u"meta", Modifier::command },    { u"option", Modifier::option },
        { u"opt", Modifier::option },      { u"alt", Modifier::option },
        { u"control", Modifier::control }, { u"ctrl", Modifier::control },
        { u"ctl", Modifier::control },     { u"shift", Modifier::shift },
        { u"shft", Modifier::shift },      { u"super", Modifier::command },
    };
    for (const auto &[text, modifier] : names) {
        if (text == name)
            return modifier;
    }
    return std::nullopt;
}

std::optional<Modifier> modifierNamed(const QString &name)
{
    return modifierNamed(QStringView(name));
}

QString normalizeModifierName(const QString &text)
{
    // A full side word is split off without checking what follows, so "rightfoo" becomes
    // "right-foo". A bare "right" stays as it is.
    for (const QString &prefix : { u"right"_s, u"left"_s }) {
        if (text.startsWith(prefix) && text.size() > prefix.size()
            && text.at(prefix.size()) != u'-')
            return prefix + u'-' + text.mid(prefix.size());
    }
    const std::array<std::pair<QChar, QString>, 2> letters
        = { std::pair { QChar(u'r'), u"right"_s }, std::pair { QChar(u'l'), u"left"_s } };
    // A single letter counts as a side only if the rest is a known modifier: "lshift" becomes
    // "left-shift", but "return" stays whole because "eturn" is none.
    for (const auto &[letter, word] : letters) {
        if (text.size() > 1 && text.at(0) == letter && modifierNamed(text.mid(1)))
            return word + u'-' + text.mid(1);
    }
    return text;
}

} // namespace Internal

// Compares the code with both sides of each modifier: 61 becomes option on the right, while 63
// matches no row and stays a plain key. The side is never `either` here.
KeyRef KeyRef::fromKeycode(KeyCode code)
{
    for (Modifier m : allModifiers) {
        if (row(m).leftCode == code)
            return modifier(m, KeySide::left);
        if (row(m).rightCode == code)
            return modifier(m, KeySide::right);
    }
    return key(code);
}

std::optional<KeyRef> KeyRef::fromToken(const QString &raw)
{
    const QString text = Text::lowercased(trimSpaceSeparators(raw));
    if (text.isEmpty())
        return std::nullopt;
    // The name Linux keyboards print on the right Alt key.
    if (text == u"altgr"_s)
        return modifier(Modifier::option, KeySide::right);
    if (const auto it = KeyNameTable::byToken().constFind(text);
        it != KeyNameTable::byToken().constEnd())
        return key(*it);
    // Reads the form token() writes for an unnamed code: "key-200" gives code 200. If the number
    // doesn't parse, the text falls through to the later readings and ends as nullopt.
    if (text.startsWith(u"key-"_s) && text.size() > 4) {
        if (const auto number = Text::parseInt64(QStringView(text).mid(4)))
            return key(*number);
    }
    if (text.size() == 1) {
        for (const auto &[code, token] : KeyNameTable::letters()) {
            if (Text::equalIgnoringCase(token, text))
                return key(code);
        }
    }
    return modifierFromToken(text);
}

// A modifier token as normalizeModifierName() and a split at dashes would read it ("alt",
// "right-alt", "rightalt", "ralt"), on views of the text: the key path reads tokens often.
std::optional<KeyRef> KeyRef::modifierFromToken(QStringView text)
{
    // The side word a normalised token starts with, and the text after it.
    QStringView side;
    QStringView rest = text;
    for (QStringView word : { QStringView(u"right"), QStringView(u"left") }) {
        if (text.startsWith(word) && text.size() > word.size() && text.at(word.size()) != u'-') {
            side = word;
            rest = text.sliced(word.size());
            break;
        }
    }
    // Tried only when no full side word was split off. "ralt" gives side "right" and rest "alt";
    // "right-alt" comes here too, but "ight-alt" is no modifier, so its dash does the splitting
    // below.
    if (side.isEmpty()) {
        for (const auto &[letter, word] : { std::pair { u'r', QStringView(u"right") },
                                            std::pair { u'l', QStringView(u"left") } }) {
            if (text.size() > 1 && text.at(0) == QChar(letter)
                && Internal::modifierNamed(text.sliced(1))) {
                side = word;
                rest = text.sliced(1);
                break;
            }
        }
    }
    // The non-empty pieces between dashes; a third one already makes the token no modifier.
    std::array<QStringView, 3> pieces;
    qsizetype count = 0;
    // With the side as first piece, "rightalt", "ralt" and "right-alt" all arrive as "right" and
    // "alt".
    if (!side.isEmpty())
        pieces[count++] = side;
    for (QStringView piece : rest.tokenize(u'-', Qt::SkipEmptyParts)) {
        // Keeps a fourth piece from being written past the array. Exactly three pieces pass the
        // loop and reach the final nullopt.
        if (count == qsizetype(pieces.size()))
            return std::nullopt;
        pieces[count++] = piece;
    }
    // A lone piece must be the modifier itself and means either side; "left" alone names no
    // modifier and gives nullopt.
    if (count == 1) {
        if (const auto m = Internal::modifierNamed(pieces[0]))
            return modifier(*m, KeySide::either);
        return std::nullopt;
    }
    if (count == 2) {
        const auto m = Internal::modifierNamed(pieces[1]);
        if (!m)
            return std::nullopt;
        if (pieces[0] == u"left")
            return modifier(*m, KeySide::left);
        if (pieces[0] == u"right")
            return modifier(*m, KeySide::right);
    }
    return std::nullopt;
}

// Writes one spelling whichever alias was read: "ralt" comes back as "right-option". Letters are
// written in upper case, and an unnamed code 200 as "key-200".
QString KeyRef::token() const
{
    if (m_isModifier) {
        if (m_side == KeySide::either)
            return modifierName(m_modifier);
        return keySideName(m_side) + u'-' + modifierName(m_modifier);
    }
    const auto &table = KeyNameTable::tokens();
    if (const auto it = table.find(m_code); it != table.end())
        return it->second;
    return u"key-"_s + QString::number(m_code);
}

// Builds a display label, not a token: right Control is "right Ctrl", Control on either side just
// "Ctrl".
QString KeyRef::glyph() const
{
    if (m_isModifier) {
        // The right Alt key is AltGr on most layouts, and labelled so.
        if (m_modifier == Modifier::option && m_side == KeySide::right)
            return u"AltGr"_s;
        const QString word = keySideWord(m_side);
        return word.isEmpty() ? modifierGlyph(m_modifier) : word + u' ' + modifierGlyph(m_modifier);
    }
    if (m_code == Keycode::deviceButton)
        return u"Mouse button"_s;
    const auto &table = KeyNameTable::tokens();
    if (const auto it = table.find(m_code); it != table.end())
        return prettyKeyName(it->second);
    return u"key "_s + QString::number(m_code);
}

// Modifiers are settled first because their stored code 0 would otherwise be found in letters() as
// A. The code lists in Keycode don't overlap; a code put in two of them would take the class
// tested first.
KeyClass KeyRef::keyClass() const
{
    if (m_isModifier)
        return KeyClass::modifier;
    if (m_code == Keycode::fn)
        return KeyClass::fn;
    if (m_code == Keycode::deviceButton)
        return KeyClass::deviceButton;
    if (contains(Keycode::forbidden, m_code))
        return KeyClass::forbidden;
    if (contains(Keycode::functionHigh, m_code))
        return KeyClass::functionHigh;
    if (contains(Keycode::functionLow, m_code))
        return KeyClass::functionLow;
    if (contains(Keycode::navigation, m_code))
        return KeyClass::navigation;
    if (KeyNameTable::letters().count(m_code) || m_code == Keycode::space
        || m_code == Keycode::returnKey || m_code == Keycode::tab)
        return KeyClass::typing;
    return KeyClass::unknown;
}

// Unknown keys count as producing text, so code 200 answers true. Escape and Backspace are in the
// navigation list and answer false.
bool KeyRef::emitsText() const
{
    const KeyClass c = keyClass();
    return c == KeyClass::typing || c == KeyClass::unknown;
}

std::vector<KeyCode> KeyRef::keycodes() const
{
    if (!m_isModifier)
        return { m_code };
    const ModifierRow &r = row(m_modifier);
    switch (m_side) {
    case KeySide::left:
        return { r.leftCode };
    case KeySide::right:
        return { r.rightCode };
    case KeySide::either:
        return { r.leftCode, r.rightCode };
    }
    return {};
}

// Plain keys have no side bits and give nullopt. For either side both bits are joined, so option
// gives 0x20 | 0x40 = 0x60; one held side sets just part of that mask.
std::optional<std::uint64_t> KeyRef::deviceMask() const
{
    if (!m_isModifier)
        return std::nullopt;
    const ModifierRow &r = row(m_modifier);
    switch (m_side) {
    case KeySide::left:
        return r.leftBit;
    case KeySide::right:
        return r.rightBit;
    case KeySide::either:
        return r.leftBit | r.rightBit;
    }
    return std::nullopt;
}

// Works one way: option on either side covers right option, but not the reverse. A plain key
// covers only itself.
bool KeyRef::subsumes(const KeyRef &other) const
{
    if (*this == other)
        return true;
    return m_isModifier && other.m_isModifier && m_side == KeySide::either
        && m_modifier == other.m_modifier;
}

// Tuples compare from the left, so the leading 0 or 1 puts modifiers first: right option is {0, 1,
// 2, 0}, Enter is {1, 0, 0, 36}. Unused places are fixed so that keys equal under operator== also
// rank equal, as KeySet needs.
std::tuple<int, int, int, KeyCode> KeyRef::sortKey() const
{
    if (!m_isModifier)
        return { 1, 0, 0, m_code };
    // Same modifier: left, then either, then right.
    const int sideRank = m_side == KeySide::left ? 0 : (m_side == KeySide::either ? 1 : 2);
    return { 0, modifierOrder(m_modifier), sideRank, 0 };
}

// Hashes just the fields operator== compares, so equal keys hash alike; the two must change
// together. The leading 1 or 2 separates modifiers from plain keys.
size_t qHash(const KeyRef &key, size_t seed)
{
    if (key.isModifier())
        return qHashMulti(seed, 1, static_cast<int>(key.modifierKind()),
                          static_cast<int>(key.side()));
    return qHashMulti(seed, 2, key.code());
}

} // namespace Quillora
