/*
 * Checks how a single key is classified, named, parsed and matched. A KeyRef is either a plain key
 * code or a modifier with a side, and most tests go through tables of literal codes and texts.
 * Tokens are the written form and must parse back to the same key, while glyphs are for display
 * and need not. The parser accepts more spellings than token() produces, and the last test shows
 * how an either-side modifier relates to its left and right keys.
 */
#include "Shortcuts/KeyRef.h"

#include "support/ShortcutKeys.h"

#include <gtest/gtest.h>

using namespace Quillora;
using namespace Qt::StringLiterals;

namespace {

using Tests::mod;

TEST(KeyRef, ClassifiesKeyCodes)
{
    struct Row {
        KeyCode code;
        KeyClass expected;
    };
    // Codes outside the known keys, such as 10 and the negative -5, get the class unknown and are
    // not refused.
    const Row rows[] = {
        { 63, KeyClass::fn },
        { 57, KeyClass::forbidden },
        { 114, KeyClass::forbidden },
        { 65535, KeyClass::deviceButton },
        { 105, KeyClass::functionHigh },
        { 122, KeyClass::functionLow },
        { 53, KeyClass::navigation },
        { 51, KeyClass::navigation },
        { 117, KeyClass::navigation },
        { 36, KeyClass::typing },
        { 48, KeyClass::typing },
        { 49, KeyClass::typing },
        { 0, KeyClass::typing },
        { 42, KeyClass::typing },
        { 10, KeyClass::unknown },
        { -5, KeyClass::unknown },
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.code);
        EXPECT_EQ(KeyRef::key(row.code).keyClass(), row.expected);
    }
    EXPECT_EQ(mod(Modifier::shift, KeySide::left).keyClass(), KeyClass::modifier);
    // An unknown key counts as one that types text, the cautious answer for a code nothing is
    // known about.
    EXPECT_TRUE(KeyRef::key(10).emitsText());
    EXPECT_FALSE(KeyRef::key(53).emitsText());
}

TEST(KeyRef, FromKeycodeGivesSidedModifiersOnly)
{
    // Codes 61 and 55 each belong to one physical key, so the result names its side and is never
    // the either-side form. Fn (63) and Caps Lock (57) stay plain key codes.
    EXPECT_EQ(KeyRef::fromKeycode(61), mod(Modifier::option, KeySide::right));
    EXPECT_EQ(KeyRef::fromKeycode(55), mod(Modifier::command, KeySide::left));
    EXPECT_EQ(KeyRef::fromKeycode(63), KeyRef::key(63));
    EXPECT_EQ(KeyRef::fromKeycode(57), KeyRef::key(57));
}

TEST(KeyRef, TokensAndGlyphs)
{
    struct Row {
        KeyRef key;
        QString token;
        QString glyph;
    };
    // A code without a name falls back to its number, as in "key-114". For -5 the minus sign
    // follows the hyphen, which gives "key--5", and that must still parse back.
    const Row rows[] = {
        { KeyRef::key(49), u"space"_s, u"Space"_s },
        { KeyRef::key(53), u"escape"_s, u"Esc"_s },
        { KeyRef::key(117), u"forward-delete"_s, u"Delete"_s },
        { KeyRef::key(57), u"caps-lock"_s, u"Caps Lock"_s },
        { KeyRef::key(105), u"f13"_s, u"F13"_s },
        { KeyRef::key(122), u"f1"_s, u"F1"_s },
        { KeyRef::key(0), u"A"_s, u"A"_s },
        { KeyRef::key(42), u"\\"_s, u"\\"_s },
        { KeyRef::key(114), u"key-114"_s, u"key 114"_s },
        { KeyRef::key(65535), u"key-65535"_s, u"Mouse button"_s },
        { KeyRef::key(-5), u"key--5"_s, u"key -5"_s },
        { mod(Modifier::control, KeySide::left), u"left-control"_s, u"left Ctrl"_s },
        { mod(Modifier::option, KeySide::right), u"right-option"_s, u"AltGr"_s },
        { mod(Modifier::option, KeySide::either), u"option"_s, u"Alt"_s },
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.token.toStdString());
        EXPECT_EQ(row.key.token(), row.token);
        EXPECT_EQ(row.key.glyph(), row.glyph);
        EXPECT_EQ(KeyRef::fromToken(row.key.token()), row.key) << "every token parses back";
    }
}

TEST(KeyRef, TablesHaveTheirSizes)
{
    EXPECT_EQ(KeyNameTable::letters().size(), 47u);
    // Both directions hold 83 entries, so no name was lost to a clash in the table that is looked
    // up by name.
    EXPECT_EQ(KeyNameTable::tokens().size(), 83u);
    EXPECT_EQ(KeyNameTable::byToken().size(), 83);
    // The reverse table is keyed in lower case, although the token of this key is "A".
    EXPECT_EQ(KeyNameTable::byToken().value(u"a"_s), 0);
}

TEST(KeyRef, ParsesTokensAndAliases)
{
    const KeyRef rightOption = mod(Modifier::option, KeySide::right);
    struct Row {
        QString text;
        // Empty where the text must be refused. A one-letter side works only when joined to the
        // name, so "ropt" is read but "r-cmd" is not. "left-altgr" fails because AltGr already
        // means the right key, and a line break at the end is not trimmed as blanks and tabs are.
        std::optional<KeyRef> expected;
    };
    // Case and surrounding blanks are ignored, even a no-break space, and surplus hyphens drop
    // out, so "right--cmd" equals "right-cmd". "left-arrow" must be found as a whole key name and
    // not be split into a side and a modifier.
    const Row rows[] = {
        { u"Right-Option"_s, rightOption },
        { u" right-option "_s, rightOption },
        { u"\tright-option\u00A0"_s, rightOption },
        { u"ROPT"_s, rightOption },
        { u"ropt"_s, rightOption },
        { u"rightcommand"_s, mod(Modifier::command, KeySide::right) },
        { u"leftoption"_s, mod(Modifier::option, KeySide::left) },
        { u"lalt"_s, mod(Modifier::option, KeySide::left) },
        { u"cmd"_s, mod(Modifier::command, KeySide::either) },
        { u"meta"_s, mod(Modifier::command, KeySide::either) },
        { u"right--cmd"_s, mod(Modifier::command, KeySide::right) },
        { u"-ctl-"_s, mod(Modifier::control, KeySide::either) },
        { u"SPACE"_s, KeyRef::key(49) },
        { u"F13"_s, KeyRef::key(105) },
        { u"a"_s, KeyRef::key(0) },
        { u"key-49"_s, KeyRef::key(49) },
        { u"key-10"_s, KeyRef::key(10) },
        { u"key-+7"_s, KeyRef::key(7) },
        { u"left-arrow"_s, KeyRef::key(123) },
        { u"right-arrow"_s, KeyRef::key(124) },
        { u"rightOption"_s, rightOption },
        { u"rightControl"_s, mod(Modifier::control, KeySide::right) },
        // The names a Linux keyboard prints on its caps.
        { u"AltGr"_s, rightOption },
        { u"left-super"_s, mod(Modifier::command, KeySide::left) },
        { u"right-alt"_s, rightOption },
        { u"left-altgr"_s, std::nullopt },
        { u"either-command"_s, std::nullopt },
        { u"r-cmd"_s, std::nullopt },
        { u"left control"_s, std::nullopt },
        { u"esc"_s, std::nullopt },
        { u"capslock"_s, std::nullopt },
        { u"function"_s, std::nullopt },
        { u"key-"_s, std::nullopt },
        { u"key-x"_s, std::nullopt },
        { u""_s, std::nullopt },
        { u"   "_s, std::nullopt },
        { u"space\n"_s, std::nullopt },
        { u"left-right-cmd"_s, std::nullopt },
        { u"hyper"_s, std::nullopt },
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.text.toStdString());
        EXPECT_EQ(KeyRef::fromToken(row.text), row.expected);
    }
    // Normalising only separates and spells out the side; "opt" is left for a later step to
    // resolve to the option modifier.
    EXPECT_EQ(Internal::normalizeModifierName(u"ropt"_s), u"right-opt"_s);
}

TEST(KeyRef, EitherSideModifierCoversBothKeys)
{
    const KeyRef option = mod(Modifier::option, KeySide::either);
    EXPECT_EQ(option.keycodes(), (std::vector<KeyCode> { 58, 61 }));
    // 0x60 combines two bits, 0x20 and 0x40, in line with the two key codes above. One sided key
    // has a single bit, like 0x2000 for right control below.
    EXPECT_EQ(option.deviceMask(), 0x60u);
    EXPECT_TRUE(option.subsumes(mod(Modifier::option, KeySide::left)));
    EXPECT_TRUE(option.subsumes(mod(Modifier::option, KeySide::right)));
    // Subsuming goes one way: the either-side form takes in each sided key, but a sided key does
    // not take in the wider form.
    EXPECT_FALSE(mod(Modifier::option, KeySide::right).subsumes(option));
    EXPECT_FALSE(option.subsumes(mod(Modifier::command, KeySide::left)));
    // A key that is no modifier has no mask at all, which is kept apart from a mask of zero.
    EXPECT_EQ(KeyRef::key(49).deviceMask(), std::nullopt);
    EXPECT_EQ(mod(Modifier::control, KeySide::right).deviceMask(), 0x2000u);
}

} // namespace
