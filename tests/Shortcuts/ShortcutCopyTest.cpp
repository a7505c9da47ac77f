/*
 * Pins the exact sentences and button labels that the shortcut settings show. A verdict is turned
 * into a line by ShortcutCopy::line and into an offered remedy by ShortcutCopy::repair; the
 * remaining functions build notices from actions, bindings and names. The strings are compared in
 * full, so a change of wording has to be made here too.
 */
#include "Shortcuts/ShortcutCopy.h"

#include <gtest/gtest.h>

using namespace Quillora;
using namespace Qt::StringLiterals;

namespace {

using V = BindingVerdict;
using W = BindingWarning;

// The sentences below call this key AltGr, not right Option.
const ShortcutBinding rightOptionHold({ KeyRef::modifier(Modifier::option, KeySide::right) },
                                      ShortcutGesture::hold);

TEST(ShortcutCopy, VerdictLines)
{
    const ShortcutBinding f1({ KeyRef::key(122) }, ShortcutGesture::hold);
    // The gesture is separate from the binding because it alone picks the closing words: the
    // second row passes a hold binding with doubleTap and must end in "Press it once to confirm."
    struct Row {
        BindingVerdict verdict;
        ShortcutBinding binding;
        ShortcutGesture gesture;
        QString line;
    };
    // An ok verdict ends with how to confirm, and a warning puts its own sentence first and adds
    // "anyway". Refusals leave the confirm instruction out. They take the key name from the
    // binding, or the action name from the verdict when another action is in the way.
    const Row rows[] = {
        { V::ok(), rightOptionHold, ShortcutGesture::hold, u"Good. Hold it to confirm."_s },
        { V::ok(), rightOptionHold, ShortcutGesture::doubleTap,
          u"Good. Press it once to confirm."_s },
        { V::okWarned(W::simple(W::Kind::bareModifierPress)), rightOptionHold,
          ShortcutGesture::press,
          u"A bare modifier is easy to press by accident. Press it once to confirm anyway."_s },
        { V::okWarned(W::systemHotkey(u"Spotlight"_s)), rightOptionHold, ShortcutGesture::hold,
          u"This is also Spotlight. Hold it to confirm anyway."_s },
        { V::make(V::Kind::needsSuppression), rightOptionHold, ShortcutGesture::hold,
          u"AltGr would also reach the app you're typing in. Turn on Keyboard access and Quillora can absorb it."_s },
        { V::make(V::Kind::illegalFunctionLow), f1, ShortcutGesture::hold,
          u"Apps use F1 for their own commands, so it would reach them too. Try F13, or add a "
          u"modifier."_s },
        { V::make(V::Kind::illegalForbidden),
          ShortcutBinding({ KeyRef::key(57) }, ShortcutGesture::hold), ShortcutGesture::hold,
          u"The desktop keeps Caps Lock for itself."_s },
        { V::make(V::Kind::illegalUnseen), f1, ShortcutGesture::hold,
          u"We've never seen F1 on your keyboard. Set it anyway?"_s },
        { V::illegalSubset(ShortcutAction::voiceEdit), rightOptionHold, ShortcutGesture::hold,
          u"Voice edit already uses part of this, so this can never be reached."_s },
        { V::illegalDuplicate(ShortcutAction::pushToTalk), rightOptionHold, ShortcutGesture::hold,
          u"Push to talk already uses this."_s },
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.line.toStdString());
        EXPECT_EQ(ShortcutCopy::line(row.verdict, row.binding, row.gesture), row.line);
    }
    // The bare prompt has no full stop, unlike the same words at the end of a verdict line.
    EXPECT_EQ(ShortcutCopy::confirmPrompt(ShortcutGesture::hold), u"Hold it to confirm"_s);
}

TEST(ShortcutCopy, Repairs)
{
    // With nothing to repair there is no label at all, rather than an empty one.
    EXPECT_EQ(ShortcutCopy::repair(V::ok()).label(), std::nullopt);
    EXPECT_EQ(ShortcutCopy::repair(V::make(V::Kind::needsSuppression)).label(),
              u"Open Keyboard access"_s);
    // For a typing key the repair carries a complete replacement, F13 with the hold gesture, and
    // its label is just that key's name.
    const ShortcutRepair f13 = ShortcutCopy::repair(V::make(V::Kind::illegalTyping));
    EXPECT_EQ(f13.label(), u"F13"_s);
    EXPECT_EQ(f13.binding(), ShortcutBinding({ KeyRef::key(105) }, ShortcutGesture::hold));
    // A subset clash is repaired with a different chord, whereas the duplicate below is repaired
    // by swapping keys with the action that holds them.
    EXPECT_EQ(ShortcutCopy::repair(V::illegalSubset(ShortcutAction::pushToTalk)).label(),
              u"left Ctrl + left Super"_s);
    // Compares the whole repair, so the swap must also carry the right action.
    EXPECT_EQ(ShortcutCopy::repair(V::illegalDuplicate(ShortcutAction::voiceEdit)),
              ShortcutRepair::swap(ShortcutAction::voiceEdit));
    EXPECT_EQ(ShortcutCopy::repair(V::make(V::Kind::illegalUnseen)).label(), u"Set it anyway"_s);
    EXPECT_EQ(ShortcutCopy::repair(V::make(V::Kind::illegalEmpty)).kind(),
              ShortcutRepair::Kind::none);
}

TEST(ShortcutCopy, SentencesWithVariableParts)
{
    // Zero and negative ages share one wording, so no sentence can show a negative number of
    // seconds. Counting starts at 1.
    EXPECT_EQ(ShortcutCopy::lastUsed(0), u"Live. Used just now"_s);
    EXPECT_EQ(ShortcutCopy::lastUsed(-4), u"Live. Used just now"_s);
    EXPECT_EQ(ShortcutCopy::lastUsed(1), u"Live. Last used 1s ago"_s);
    // An empty binding has no name to put into "is still set", so it gets a sentence of its own.
    EXPECT_EQ(ShortcutCopy::timedOut(ShortcutBinding::empty(ShortcutGesture::hold)),
              u"Nothing recorded. No key is set."_s);
    EXPECT_EQ(ShortcutCopy::timedOut(rightOptionHold), u"Nothing recorded. AltGr is still set."_s);
    // The first action is the one that lost its key, the second the one that kept it. The empty
    // binding is what the first ended up with, hence "now unset".
    EXPECT_EQ(ShortcutCopy::collidedWith(ShortcutAction::cancel, ShortcutAction::pushToTalk,
                                         ShortcutBinding::empty(ShortcutGesture::press)),
              u"Cancel dictation shared a key with Push to talk, so it's now unset."_s);
    // Inside a sentence the action name is in lower case, while at the start it keeps its capital.
    EXPECT_EQ(ShortcutCopy::sentence(W::adjacentTo(ShortcutAction::pushToTalk)),
              u"This sits right next to the key push to talk uses."_s);
    // The missing key arrives as ready text, and the place moved to is read from the binding.
    EXPECT_EQ(ShortcutCopy::movedForMissingKey(ShortcutAction::voiceEdit, u"right Ctrl"_s,
                                               BindingSet::defaults()[ShortcutAction::voiceEdit]),
              u"Voice edit moved to left Ctrl + left Super — this keyboard has no right Ctrl."_s);
    EXPECT_EQ(ShortcutCopy::pinned(u"QUILLORA_PTT_KEY"_s),
              u"Pinned by QUILLORA_PTT_KEY for this run."_s);
    EXPECT_EQ(ShortcutCopy::unseenSavedKey(ShortcutAction::pushToTalk, rightOptionHold),
              u"Push to talk is set to AltGr, and this keyboard has never sent it."_s);
}

} // namespace
