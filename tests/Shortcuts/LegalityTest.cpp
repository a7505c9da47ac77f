/*
 * Feeds candidate key bindings and their surroundings to BindingLegality::judge and pins the
 * single verdict that must come back: a refusal, a plain ok, or an ok with a warning. The
 * LegalityContext decides as much as the candidate does, since it holds the action being set, the
 * other actions' bindings, the key codes seen so far and whether key events can be suppressed. One
 * large table covers the order of the rules, and smaller tests cover cancel's exemption, the
 * choice among several clashes, the sorting of unseen keys and desktop hotkeys. The table of
 * neighbouring keys, which feeds the adjacency warning, is checked on its own first.
 */
#include "Shortcuts/BindingLegality.h"
#include "Shortcuts/KeyboardAdjacency.h"

#include "support/ShortcutKeys.h"

#include <gtest/gtest.h>

using namespace Quillora;
using namespace Qt::StringLiterals;

namespace {

using V = BindingVerdict;
using W = BindingWarning;

using Tests::hold;
using Tests::leftControl;
using Tests::mod;
using Tests::rightCommand;
using Tests::rightControl;
using Tests::rightOption;
// Names no side, so it draws the eitherSideModifier warning that a right-hand Control alone does
// not.
const KeyRef control = mod(Modifier::control, KeySide::either);

// Suppression defaults to on so that only rows about it can end in needsSuppression. The seen key
// codes stay unset, which turns the unseen check off: plain F13 is ok here but refused once the
// seen set is { 61 }.
LegalityContext context(ShortcutAction action,
                        std::map<ShortcutAction, ShortcutBinding> others = {},
                        bool canSuppress = true)
{
    LegalityContext c;
    c.action = action;
    c.canSuppress = canSuppress;
    c.others = std::move(others);
    return c;
}

TEST(KeyboardAdjacency, Pairs)
{
    using namespace KeyboardAdjacency;
    // Neighbours are listed by key code, so numeric closeness means nothing: 49 touches 54 but not
    // 58.
    EXPECT_TRUE(areAdjacent(49, 54));
    EXPECT_FALSE(areAdjacent(49, 58));
    EXPECT_TRUE(areAdjacent(63, 59));
    EXPECT_TRUE(areAdjacent(60, 36));
    EXPECT_FALSE(areAdjacent(49, 49));
    // Compares the whole set, so a neighbour added to 49 by mistake fails here even if no pair
    // above covers it.
    EXPECT_EQ(neighbours(49), (KeyCodeSet { 55, 54 }));
    EXPECT_TRUE(neighbours(0).empty());
    EXPECT_FALSE(areAdjacent(KeyCodeSet { 61, 0 }, KeyCodeSet { 61, 1 }))
        << "a shared key is not a neighbour";
    EXPECT_TRUE(areAdjacent(KeyCodeSet { 61 }, KeyCodeSet { 54 }));
    // With no key on one side there is no pair to compare, so an empty binding can never be
    // adjacent to anything.
    EXPECT_FALSE(areAdjacent(KeyCodeSet {}, KeyCodeSet { 54 }));
}

TEST(BindingLegality, RulesApplyInOrder)
{
    const ShortcutBinding f1 = hold({ KeyRef::key(122) });
    // Each row carries its own context because the same keys can be legal or not depending on the
    // other actions: right Option held is refused beside a right Option + right Command chord, but
    // only warned about beside a left Control hold.
    struct Row {
        const char *name;
        ShortcutBinding candidate;
        LegalityContext context;
        BindingVerdict expected;
    };
    // Shared by four rows: an exact match for hands-free, the same keys for cancel, a held right
    // Option that is part of the chord, and a double-tapped right Option that the subset rule
    // leaves alone.
    const std::map<ShortcutAction, ShortcutBinding> voiceEditChord
        = { { ShortcutAction::voiceEdit, hold({ rightOption, rightCommand }) } };
    LegalityContext seen = context(ShortcutAction::pushToTalk);
    seen.seenKeycodes = { 61 };
    // Copied after the seen codes are filled in, so the two contexts differ only in allowUnseen.
    // F13 (105) is not in { 61 }: it is refused with the first and ok with the second.
    LegalityContext seenAllowed = seen;
    seenAllowed.allowUnseen = true;

    // Several candidates break or trigger more than one rule, and these rows fix which one is
    // reported. Caps Lock with A is both forbidden and typing, and must come out as
    // illegalForbidden. Right Command beside a held right Option is a pair of bare modifier holds
    // as well as a pair of neighbours, and must come out as adjacentTo. Subset clashes are refused
    // from either side, whether the candidate is the larger or the smaller chord.
    const Row rows[] = {
        { "empty push to talk", ShortcutBinding::empty(ShortcutGesture::hold),
          context(ShortcutAction::pushToTalk), V::make(V::Kind::illegalEmpty) },
        { "empty hands-free", ShortcutBinding::empty(ShortcutGesture::doubleTap),
          context(ShortcutAction::handsFree), V::ok() },
        { "empty cancel", ShortcutBinding::empty(ShortcutGesture::press),
          context(ShortcutAction::cancel), V::ok() },
        { "forbidden wins over typing", hold({ KeyRef::key(57), KeyRef::key(0) }),
          context(ShortcutAction::pushToTalk), V::make(V::Kind::illegalForbidden) },
        { "lone function low", f1, context(ShortcutAction::pushToTalk),
          V::make(V::Kind::illegalFunctionLow) },
        { "lone letter", hold({ KeyRef::key(0) }), context(ShortcutAction::pushToTalk),
          V::make(V::Kind::illegalTyping) },
        { "unknown key", hold({ KeyRef::key(10) }), context(ShortcutAction::pushToTalk),
          V::make(V::Kind::illegalTyping) },
        { "letter and F1", hold({ KeyRef::key(0), KeyRef::key(122) }),
          context(ShortcutAction::pushToTalk), V::make(V::Kind::illegalTyping) },
        { "control F1 without suppression", hold({ leftControl, KeyRef::key(122) }),
          context(ShortcutAction::voiceEdit, {}, false), V::make(V::Kind::needsSuppression) },
        { "control F1 with suppression", hold({ leftControl, KeyRef::key(122) }),
          context(ShortcutAction::voiceEdit), V::ok() },
        { "control A held without suppression", hold({ leftControl, KeyRef::key(0) }),
          context(ShortcutAction::voiceEdit, {}, false), V::make(V::Kind::needsSuppression) },
        { "control A pressed without suppression",
          ShortcutBinding({ leftControl, KeyRef::key(0) }, ShortcutGesture::press),
          context(ShortcutAction::cancel, {}, false), V::ok() },
        { "duplicate ignores gesture",
          ShortcutBinding({ rightOption, rightCommand }, ShortcutGesture::doubleTap),
          context(ShortcutAction::handsFree, voiceEditChord),
          V::illegalDuplicate(ShortcutAction::voiceEdit) },
        { "cancel never duplicates",
          ShortcutBinding({ rightOption, rightCommand }, ShortcutGesture::press),
          context(ShortcutAction::cancel, voiceEditChord), V::ok() },
        { "subset: voice edit grows push to talk", hold({ rightOption, rightCommand }),
          context(ShortcutAction::voiceEdit,
                  { { ShortcutAction::pushToTalk, hold({ rightOption }) } }),
          V::illegalSubset(ShortcutAction::pushToTalk) },
        { "subset: the other way round", hold({ rightOption }),
          context(ShortcutAction::pushToTalk, voiceEditChord),
          V::illegalSubset(ShortcutAction::voiceEdit) },
        { "no subset for double taps", ShortcutBinding({ rightOption }, ShortcutGesture::doubleTap),
          context(ShortcutAction::handsFree, voiceEditChord),
          V::okWarned(W::simple(W::Kind::bareModifierPress)) },
        { "unseen key", hold({ KeyRef::key(105) }), seen, V::make(V::Kind::illegalUnseen) },
        { "unseen allowed", hold({ KeyRef::key(105) }), seenAllowed, V::ok() },
        { "either side counts as seen", hold({ mod(Modifier::option, KeySide::either) }), seen,
          V::okWarned(W::simple(W::Kind::eitherSideModifier)) },
        { "fn warning", hold({ KeyRef::key(63) }), context(ShortcutAction::pushToTalk),
          V::okWarned(W::simple(W::Kind::fnMayNeverArrive)) },
        // The desktop keeps no shortcut on these: nothing is said of them.
        { "a lone Control", hold({ rightControl }), context(ShortcutAction::pushToTalk), V::ok() },
        { "Super with Space",
          ShortcutBinding({ rightCommand, KeyRef::key(49) }, ShortcutGesture::press),
          context(ShortcutAction::cancel), V::ok() },
        { "adjacent", hold({ rightCommand }),
          context(ShortcutAction::voiceEdit,
                  { { ShortcutAction::pushToTalk, hold({ rightOption }) } }),
          V::okWarned(W::adjacentTo(ShortcutAction::pushToTalk)) },
        { "both holds bare", hold({ rightOption }),
          context(ShortcutAction::pushToTalk,
                  { { ShortcutAction::voiceEdit, hold({ leftControl }) } }),
          V::okWarned(W::simple(W::Kind::bothHoldsAreBareModifiers)) },
        { "bare modifier double tap", ShortcutBinding({ rightOption }, ShortcutGesture::doubleTap),
          context(ShortcutAction::handsFree), V::okWarned(W::simple(W::Kind::bareModifierPress)) },
        { "F13 plain", hold({ KeyRef::key(105) }), context(ShortcutAction::pushToTalk), V::ok() },
    };
    for (const Row &row : rows) {
        // The row name goes into any failure message, and EXPECT_EQ lets the remaining rows run
        // after a mismatch.
        SCOPED_TRACE(row.name);
        EXPECT_EQ(BindingLegality::judge(row.candidate, row.context), row.expected);
    }
}

TEST(BindingLegality, CancelIsNeverTheOtherSideOfAClash)
{
    // The table lets cancel take keys that another action holds. This is the reverse: push to talk
    // takes F13 while cancel has it, and the verdict is a plain ok without a warning.
    const auto verdict = BindingLegality::judge(
        ShortcutBinding({ KeyRef::key(105) }, ShortcutGesture::hold),
        context(ShortcutAction::pushToTalk,
                { { ShortcutAction::cancel,
                    ShortcutBinding({ KeyRef::key(105) }, ShortcutGesture::press) } }));
    EXPECT_EQ(verdict, V::ok());
}

TEST(BindingLegality, ClashesNameTheFirstActionByRawName)
{
    const ShortcutBinding f13 = ShortcutBinding({ KeyRef::key(105) }, ShortcutGesture::hold);
    // Two other actions hold the same key, so one has to be picked. Hands-free is expected
    // although voice edit is written first; the writing order is lost anyway, as std::map sorts by
    // its key.
    const auto c
        = context(ShortcutAction::pushToTalk,
                  { { ShortcutAction::voiceEdit, f13 }, { ShortcutAction::handsFree, f13 } });
    EXPECT_EQ(BindingLegality::duplicate(f13, c), ShortcutAction::handsFree);
}

TEST(BindingLegality, UnseenKeysAreSortedByToken)
{
    // The seen set { 1 } contains none of the three keys, so all of them come back. Their tokens
    // sort as f13, left-control, right-option, which differs from the order passed in.
    const auto keys
        = BindingLegality::unseenKeys(hold({ rightOption, KeyRef::key(105), leftControl }), { 1 });
    EXPECT_EQ(keys, (std::vector<KeyRef> { KeyRef::key(105), leftControl, rightOption }));
}

TEST(BindingLegality, ADesktopShortcutIsNamedInTheDesktopsOwnWords)
{
    LegalityContext c = context(ShortcutAction::pushToTalk);
    // The record matches the chord judged below, and its name must reach the warning unchanged. A
    // desktop hotkey warns but does not refuse.
    c.systemHotkeys
        = { SystemHotkeyRecord { 0, 49, 0x100000, true, u"GNOME's “Switch input source”"_s } };
    EXPECT_EQ(BindingLegality::judge(hold({ rightCommand, KeyRef::key(49) }), c),
              V::okWarned(W::systemHotkey(u"GNOME's “Switch input source”"_s)));
    EXPECT_EQ(BindingLegality::judge(hold({ control }), context(ShortcutAction::pushToTalk)),
              V::okWarned(W::simple(W::Kind::eitherSideModifier)));
}

} // namespace
