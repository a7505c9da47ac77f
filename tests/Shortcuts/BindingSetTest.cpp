/*
 * Covers shortcut bindings from a single one up to the whole set and its JSON form. A binding is a
 * group of keys with a gesture; its glyph and its relations to other bindings are derived from
 * those keys. A set maps actions to bindings and derives more from them, such as the hands-free
 * glyph that follows push to talk while hands-free has no keys of its own. The last tests write
 * the defaults out and read them back, then feed the decoder bodies it must accept or refuse.
 */
#include "Shortcuts/ShortcutBinding.h"

#include "Base/Error.h"

#include <QtCore/QJsonArray>
#include <QtCore/QJsonDocument>

#include "support/ShortcutKeys.h"

#include <gtest/gtest.h>

using namespace Quillora;
using namespace Qt::StringLiterals;

namespace {

using Tests::leftCommand;
using Tests::leftControl;
using Tests::mod;
using Tests::rightCommand;
using Tests::rightOption;
// Stands for the left or the right key, unlike leftCommand and rightCommand; the relation tests
// depend on this difference.
const KeyRef command = mod(Modifier::command, KeySide::either);

// Text that is not valid JSON gives an empty object here, not an error, so a typo in a test's
// literal looks like a body with no fields.
QJsonObject parse(const char *json)
{
    return QJsonDocument::fromJson(QByteArray(json)).object();
}

// Turns both outcomes into one string, so that a table row can expect either "decoded" or an error
// text. Only Error is caught; any other exception leaves the function and fails the test.
QString decodeError(const char *json)
{
    try {
        BindingSet::fromJson(parse(json));
    } catch (const Error &error) {
        return error.description();
    }
    return u"decoded"_s;
}

TEST(ShortcutBinding, GlyphsJoinInDisplayOrder)
{
    EXPECT_EQ(ShortcutBinding({ rightOption }, ShortcutGesture::hold).glyph(), u"AltGr"_s);
    EXPECT_EQ(ShortcutBinding({ leftCommand, leftControl }, ShortcutGesture::hold).glyph(),
              u"left Ctrl + left Super"_s);
    // The keys are passed in as K, Super, Alt, Ctrl and come out with the modifiers first, so the
    // glyph does not depend on the order of construction.
    EXPECT_EQ(ShortcutBinding({ KeyRef::key(40), command, mod(Modifier::option, KeySide::either),
                                mod(Modifier::control, KeySide::either) },
                              ShortcutGesture::press)
                  .glyph(),
              u"Ctrl + Alt + Super + K"_s);
    EXPECT_EQ(ShortcutBinding({ command, KeyRef::key(116) }, ShortcutGesture::press).glyph(),
              u"Super + Page Up"_s);
    EXPECT_EQ(ShortcutBinding::empty(ShortcutGesture::hold).glyph(), u"Not set"_s);

    // Within one modifier the order is left, either side, right, and ordinary keys follow after
    // the modifiers.
    const auto ordered = ShortcutBinding({ KeyRef::key(105), leftCommand,
                                           mod(Modifier::command, KeySide::right), command },
                                         ShortcutGesture::hold)
                             .orderedKeys();
    EXPECT_EQ(ordered,
              (std::vector<KeyRef> { leftCommand, command, mod(Modifier::command, KeySide::right),
                                     KeyRef::key(105) }));
}

TEST(ShortcutBinding, RelationsWorkOnKeyCodes)
{
    const ShortcutBinding left({ leftCommand }, ShortcutGesture::hold);
    const ShortcutBinding either({ command }, ShortcutGesture::hold);
    const ShortcutBinding chord({ leftControl, leftCommand }, ShortcutGesture::hold);
    const ShortcutBinding empty = ShortcutBinding::empty(ShortcutGesture::hold);

    // The either-side key shares the left key's code, which is enough for each binding to cover
    // the other. As the cover is mutual, neither strictly contains the other.
    EXPECT_TRUE(left.covers(either));
    EXPECT_TRUE(either.covers(left));
    EXPECT_FALSE(left.strictlyContains(either));
    EXPECT_FALSE(either.strictlyContains(left));
    EXPECT_TRUE(left.intersects(either));

    // The chord needs Ctrl on top of the shared key, and that extra key makes the containment
    // strict. It goes one way only, and a binding never strictly contains itself.
    EXPECT_TRUE(chord.strictlyContains(either));
    EXPECT_FALSE(either.strictlyContains(chord));
    EXPECT_FALSE(chord.strictlyContains(chord));

    // A binding without keys stands outside all relations. Plain set logic would call the empty
    // set a part of every other, which would make an unset shortcut clash with each one that is
    // set.
    for (const ShortcutBinding &other : { left, either, chord }) {
        EXPECT_FALSE(empty.covers(other));
        EXPECT_FALSE(other.covers(empty));
        EXPECT_FALSE(empty.strictlyContains(other));
        EXPECT_FALSE(other.strictlyContains(empty));
        EXPECT_FALSE(empty.intersects(other));
    }
}

TEST(BindingSet, DefaultsAndDerivedViews)
{
    const BindingSet &d = BindingSet::defaults();
    EXPECT_EQ(d.glyph(ShortcutAction::pushToTalk), u"AltGr"_s);
    EXPECT_EQ(d.glyph(ShortcutAction::voiceEdit), u"left Ctrl + left Super"_s);
    // Hands-free has no keys in the defaults, so its glyph is built from the push-to-talk key with
    // "Double-tap" in front.
    EXPECT_EQ(d.glyph(ShortcutAction::handsFree), u"Double-tap AltGr"_s);
    EXPECT_EQ(d.glyph(ShortcutAction::cancel), u"Esc"_s);
    EXPECT_TRUE(d.handsFreeFollowsPushToTalk());
    // Voice edit defaults to a chord of two modifiers, which does not count as a bare modifier.
    EXPECT_FALSE(d.holdBindingsAreBothBareModifiers());

    // Hands-free is missing from this list as long as it follows push to talk; it joins as the
    // third entry once it has its own key, as shown below.
    const auto arbitrated = d.arbitrated();
    ASSERT_EQ(arbitrated.size(), 2u);
    EXPECT_EQ(arbitrated[0].first, ShortcutAction::pushToTalk);
    EXPECT_EQ(arbitrated[1].first, ShortcutAction::voiceEdit);

    // A copy, because defaults() hands out a const reference to the shared set.
    BindingSet withHandsFree = d;
    withHandsFree.set(ShortcutAction::handsFree,
                      ShortcutBinding({ KeyRef::key(105) }, ShortcutGesture::doubleTap));
    // Gives cancel the push-to-talk key on purpose, to show that even a shared key does not bring
    // it into the arbitrated list.
    withHandsFree.set(ShortcutAction::cancel,
                      ShortcutBinding({ rightOption }, ShortcutGesture::press));
    EXPECT_EQ(withHandsFree.glyph(ShortcutAction::handsFree), u"F13"_s);
    const auto three = withHandsFree.arbitrated();
    ASSERT_EQ(three.size(), 3u) << "cancel never joins, even sharing keys";
    EXPECT_EQ(three[2].first, ShortcutAction::handsFree);
}

TEST(BindingSet, BothHoldsBareModifiers)
{
    BindingSet set = BindingSet::defaults();
    set.set(ShortcutAction::voiceEdit, ShortcutBinding({ rightCommand }, ShortcutGesture::hold));
    EXPECT_TRUE(set.holdBindingsAreBothBareModifiers());
    set.set(ShortcutAction::voiceEdit, ShortcutBinding::empty(ShortcutGesture::hold));
    EXPECT_FALSE(set.holdBindingsAreBothBareModifiers());
}

TEST(BindingSet, DefaultsRoundTripThroughTheFileBody)
{
    const QJsonObject body = BindingSet::defaults().toJson();
    EXPECT_EQ(body.value(u"schema"_s).toInt(), 1);
    const QJsonObject bindings = body.value(u"bindings"_s).toObject();
    // All four actions are written, including hands-free, whose empty key array is how following
    // push to talk is stored.
    EXPECT_EQ(bindings.size(), 4);
    EXPECT_EQ(bindings.value(u"pushToTalk"_s).toObject().value(u"keys"_s).toArray(),
              QJsonArray { u"right-option"_s });
    EXPECT_EQ(bindings.value(u"handsFree"_s).toObject().value(u"keys"_s).toArray(), QJsonArray {});
    EXPECT_EQ(bindings.value(u"handsFree"_s).toObject().value(u"gesture"_s).toString(),
              u"doubleTap"_s);
    EXPECT_EQ(bindings.value(u"cancel"_s).toObject().value(u"gesture"_s).toString(), u"press"_s);
    EXPECT_EQ(BindingSet::fromJson(body), BindingSet::defaults());
}

TEST(BindingSet, DecodingIsLenientAboutNamesAndStrictAboutShape)
{
    // Key tokens ignore case, so "ESCAPE" is key 53, but action names do not: "PushToTalk" is
    // skipped like the unknown "dictate". The extra field is ignored and a missing schema is
    // accepted, which leaves one binding.
    const BindingSet partial = BindingSet::fromJson(parse(
        R"({"bindings":{"pushToTalk":{"keys":["ESCAPE"],"gesture":"hold","extra":1},
             "PushToTalk":{"keys":["f13"],"gesture":"hold"},"dictate":{"keys":[],"gesture":"press"}}})"));
    EXPECT_EQ(partial.bindings().size(), 1u);
    EXPECT_EQ(partial[ShortcutAction::pushToTalk],
              ShortcutBinding({ KeyRef::key(53) }, ShortcutGesture::hold));
    // An action missing from the body reads as an empty binding with its usual gesture, so callers
    // need no check of their own.
    EXPECT_EQ(partial[ShortcutAction::voiceEdit], ShortcutBinding::empty(ShortcutGesture::hold));
    EXPECT_EQ(partial.glyph(ShortcutAction::voiceEdit), u"Not set"_s);

    // The schema number is an integer of any size: old and negative ones are accepted alike,
    // larger ones are named exactly.
    const struct {
        const char *schema;
        const char16_t *outcome;
    } schemas[] = {
        { "0", u"decoded" },
        { "-5", u"decoded" },
        { "-10000000000000000", u"decoded" },
        { "-100000000000000000000", u"decoded" },
        { "2", u"future schema 2" },
        { "10000000000000001", u"future schema 10000000000000001" },
        { "9223372036854775807", u"future schema 9223372036854775807" },
        { "100000000000000000000", u"future schema 100000000000000000000" },
        { "1.5", u"\"schema\" is not an integer" },
    };
    for (const auto &row : schemas) {
        SCOPED_TRACE(row.schema);
        // The number is spliced in as text to reach the parser digit for digit. 10000000000000001
        // lies above 2^53, so reading it as a double would round it and report 10000000000000000.
        const QByteArray body = "{\"schema\":" + QByteArray(row.schema) + ",\"bindings\":{}}";
        EXPECT_EQ(decodeError(body.constData()), QString::fromUtf16(row.outcome));
    }
    EXPECT_EQ(decodeError(R"({"bindings":{"cancel":{"keys":["hyper"],"gesture":"press"}}})"),
              u"unknown key token hyper"_s);
    // Unlike the schema, the bindings object is required. From here on only the refusal is
    // checked, not its wording.
    EXPECT_NE(decodeError(R"({"schema":1})"), u"decoded"_s);
    EXPECT_NE(decodeError(R"({"bindings":{"cancel":{"keys":["escape"]}}})"), u"decoded"_s);
    EXPECT_NE(decodeError(R"({"bindings":{"cancel":{"keys":["escape"],"gesture":"tap"}}})"),
              u"decoded"_s);
    EXPECT_NE(decodeError(R"({"bindings":{"cancel":{"keys":"escape","gesture":"press"}}})"),
              u"decoded"_s);
    EXPECT_NE(decodeError(R"({"schema":"1","bindings":{}})"), u"decoded"_s);
}

} // namespace
