/*
 * Plays keyboard and timer to a recorder state machine and compares the effects each call returns,
 * in order, with a hand-written list. Calls that depend on time carry it in seconds, and a
 * scheduleTick effect names the absolute time of the next wanted tick, so no test waits. The usual
 * path runs from beginRecording through key presses and a first release to a judged binding, then
 * through a second hold or press to a commit. An extra, lacking or reordered effect fails a test,
 * because whole lists are compared.
 */
#include "Hotkeys/RecorderMachine.h"

#include "support/ShortcutKeys.h"

#include <gtest/gtest.h>

using namespace Quillora;
using namespace Qt::StringLiterals;

namespace {

using E = RecorderEffect;
using K = RecorderState::Kind;
using Effects = RecorderEffects;

using Tests::hold;
using Tests::mod;

// This key is also the binding machineFor puts in force by default, which is why texts below that
// name the current shortcut read AltGr.
const KeyRef rightOptionKey = mod(Modifier::option, KeySide::right);
const KeyRef leftControlKey = mod(Modifier::control, KeySide::left);
const KeyRef leftCommandKey = mod(Modifier::command, KeySide::left);
const KeyRef f13Key = KeyRef::key(105);
const KeyRef fnKey = KeyRef::key(63);

// Sets the same action on the machine and on its context, so the verdicts are for the action being
// recorded. A test whose action is pressed or double-tapped must pass its own current binding,
// since the default is a hold.
RecorderMachine machineFor(ShortcutAction action, bool tapIsLive = true,
                           ShortcutBinding current = hold({ rightOptionKey }))
{
    LegalityContext context;
    context.action = action;
    context.canSuppress = true;
    return RecorderMachine(action, std::move(current), std::move(context), tapIsLive);
}

// Starting to listen suspends the live bindings before it prompts, then asks for a tick six
// seconds on: t = 100 gives 106. The same three effects are expected when another key restarts a
// recording.
const Effects listeningEffects(double t)
{
    return { E::suspendBindings(), E::announce(u"Press the keys"_s), E::scheduleTick(t + 6) };
}

// With no live tap the start is answered by an announcement alone. Nothing was suspended, so no
// resume has to follow, and later key presses leave the state blocked.
TEST(RecorderMachine, WithoutATapRecordingIsBlocked)
{
    RecorderMachine m = machineFor(ShortcutAction::pushToTalk, false);
    EXPECT_EQ(m.beginRecording(0, {}),
              (Effects { E::announce(u"Quillora can't feel keys yet."_s) }));
    EXPECT_EQ(m.state().kind, K::blocked);
    EXPECT_EQ(m.keyDown(f13Key, 1), Effects {});
    EXPECT_EQ(m.state().kind, K::blocked);
    EXPECT_EQ(m.repair().kind(), ShortcutRepair::Kind::pickAnotherKey);
    EXPECT_EQ(m.wellText(), u"Quillora can't feel keys yet."_s);
}

// Keys already down at the start must not become part of the new binding. The wait ends on their
// release or after two seconds, whichever comes first, and the six seconds of listening count from
// that moment: a release at 100.5 gives 106.5.
TEST(RecorderMachine, WaitsForHeldKeysToBeLetGo)
{
    RecorderMachine m = machineFor(ShortcutAction::pushToTalk);
    EXPECT_EQ(
        m.beginRecording(100, { rightOptionKey }),
        (Effects { E::suspendBindings(), E::announce(u"Let go first."_s), E::scheduleTick(106) }));
    EXPECT_EQ(m.state().kind, K::waitingForRelease);
    EXPECT_EQ(m.keyUp(rightOptionKey, 100.5), (Effects { E::scheduleTick(106.5) }));
    EXPECT_EQ(m.state().kind, K::listening);

    // A second machine, because the first has already left the waiting state. Here the key is
    // never released: the tick at 101.9 is too early, the one at exactly 102.0 moves on and
    // schedules 102 + 6 = 108.
    RecorderMachine n = machineFor(ShortcutAction::pushToTalk);
    n.beginRecording(100, { rightOptionKey });
    EXPECT_EQ(n.tick(101.9), Effects {});
    EXPECT_EQ(n.tick(102.0), (Effects { E::scheduleTick(108) }));
    EXPECT_EQ(n.state().kind, K::listening);
}

// The deadline is inclusive: nothing at 105.99, the end at 106.0. The bindings are resumed before
// the announcement, and the well shows the old shortcut again because nothing was committed.
TEST(RecorderMachine, ListeningTimesOut)
{
    RecorderMachine m = machineFor(ShortcutAction::pushToTalk);
    EXPECT_EQ(m.beginRecording(100, {}), listeningEffects(100));
    EXPECT_EQ(m.tick(105.99), Effects {});
    EXPECT_EQ(
        m.tick(106.0),
        (Effects { E::resumeBindings(), E::announce(u"Nothing recorded. AltGr is still set."_s) }));
    EXPECT_EQ(m.state().kind, K::timedOut);
    EXPECT_EQ(m.wellText(), u"AltGr"_s);
}

TEST(RecorderMachine, TheLargestSetHeldTogetherIsJudgedAtTheFirstRelease)
{
    RecorderMachine m = machineFor(ShortcutAction::pushToTalk);
    m.beginRecording(0, {});
    m.keyDown(leftControlKey, 1);
    m.keyDown(leftCommandKey, 1.1);
    EXPECT_EQ(m.wellText(), u"left Ctrl + left Super"_s);
    // Left Ctrl is still down here, yet both keys end up in the binding: what counts is the set
    // that was held together, not what remains after the release. A good verdict returns no
    // resume, so the live bindings stay suspended until the confirming hold is over.
    EXPECT_EQ(m.keyUp(leftCommandKey, 1.2),
              (Effects { E::announce(u"Good. Hold it to confirm."_s) }));
    EXPECT_EQ(m.state().kind, K::judged);
    EXPECT_EQ(m.state().binding, hold({ leftControlKey, leftCommandKey }));

    RecorderMachine letters = machineFor(ShortcutAction::pushToTalk);
    letters.beginRecording(0, {});
    letters.keyDown(KeyRef::key(0), 1);
    letters.keyDown(KeyRef::key(11), 1.1);
    const Effects refused = letters.keyUp(KeyRef::key(11), 1.2);
    EXPECT_EQ(letters.state().binding, hold({ KeyRef::key(0), KeyRef::key(11) }));
    // Unlike a good verdict, a refusal gives the live bindings back at once, since no confirming
    // hold will follow. The refused set is still kept in the state.
    EXPECT_EQ(refused.front(), E::resumeBindings());
    EXPECT_EQ(letters.keyDown(KeyRef::key(0), 2), Effects {})
        << "a refused verdict ignores presses";
}

// Starts each test with F13 judged good and not yet committed, so the next press of F13 is the
// confirming hold. The tests press it at 200 to keep the hold's times apart from those of the
// recording.
class ConfirmingHold : public ::testing::Test {
protected:
    void SetUp() override
    {
        m.beginRecording(0, {});
        m.keyDown(f13Key, 1);
        m.keyUp(f13Key, 1.1);
    }
    RecorderMachine m = machineFor(ShortcutAction::pushToTalk);
};

// A confirming hold lasts 0.6 seconds. Pressed at 200, it asks for a tick at 200.6, and a tick at
// 200.3 puts progress at 0.3 / 0.6 = 0.5, compared with a tolerance because these times are not
// exact in binary.
TEST_F(ConfirmingHold, ProgressesAndConfirms)
{
    EXPECT_EQ(m.keyDown(f13Key, 200), (Effects { E::scheduleTick(200.6) }));
    EXPECT_EQ(m.state().kind, K::confirming);
    m.tick(200.3);
    EXPECT_NEAR(m.state().progress, 0.5, 1e-9);
    EXPECT_EQ(m.messageLine(), u"Hold it to confirm"_s);
    // Held for 0.5995 seconds, which is short of 0.6 by less than the millisecond allowed, so the
    // release itself commits. The commit comes before the resume, so the bindings that come back
    // to life already include the new key.
    EXPECT_EQ(m.keyUp(f13Key, 200.5995),
              (Effects { E::commit(hold({ f13Key })), E::resumeBindings(),
                         E::announce(u"Confirmed, F13 is live"_s) }));
    EXPECT_EQ(m.state().kind, K::armed);
    EXPECT_EQ(m.current(), hold({ f13Key }));
    EXPECT_EQ(m.failedConfirms(), 0);
}

// Each hold cut short adds to failedConfirms, and the count picks the message: the second failure
// gets a different one. A successful confirm sets the count back to zero.
TEST_F(ConfirmingHold, EarlyReleasesEscalate)
{
    m.keyDown(f13Key, 200);
    EXPECT_EQ(m.keyUp(f13Key, 200.598), (Effects { E::announce(ShortcutCopy::releasedTooSoon) }));
    // A failed hold returns to judged with the verdict kept and progress at 0, so the user can try
    // again without recording the key anew, and the next hold is timed from its own press.
    EXPECT_EQ(m.state(), (RecorderState { K::judged, hold({ f13Key }), BindingVerdict::ok(), 0 }));
    m.keyDown(f13Key, 201);
    EXPECT_EQ(m.keyUp(f13Key, 201.3),
              (Effects { E::announce(ShortcutCopy::releasedTooSoonTwice) }));
    EXPECT_EQ(m.failedConfirms(), 2);
    m.keyDown(f13Key, 202);
    EXPECT_EQ(m.tick(202.6),
              (Effects { E::commit(hold({ f13Key })), E::resumeBindings(),
                         E::announce(u"Confirmed, F13 is live"_s) }));
    EXPECT_EQ(m.failedConfirms(), 0);
}

// The millisecond of allowance lets a timer that fires a hair early still confirm.
TEST_F(ConfirmingHold, TickUsesTheSameAllowanceAsTheRelease)
{
    m.keyDown(f13Key, 200);
    // A tick that comes too early returns no effects but still moves progress, here to about
    // 0.997, so the display can follow the hold.
    EXPECT_EQ(m.tick(200.598), Effects {});
    EXPECT_EQ(m.state().kind, K::confirming);
    EXPECT_NEAR(m.state().progress, 0.598 / 0.6, 1e-9);
    EXPECT_EQ(m.tick(200.5995),
              (Effects { E::commit(hold({ f13Key })), E::resumeBindings(),
                         E::announce(u"Confirmed, F13 is live"_s) }));
    EXPECT_EQ(m.state().kind, K::armed);
}

// Presses during a confirming hold change nothing, but any release ends it, also of a key that
// is not part of the binding.
TEST_F(ConfirmingHold, PressesAreIgnoredAndAnyReleaseCounts)
{
    m.keyDown(f13Key, 200);
    EXPECT_EQ(m.keyDown(KeyRef::key(107), 200.1), Effects {});
    EXPECT_EQ(m.state().kind, K::confirming);
    // F13 is still down at this point, but the hold has lasted 0.2 of its 0.6 seconds, so letting
    // go of the other key counts as a failed confirm.
    EXPECT_EQ(m.keyUp(KeyRef::key(107), 200.2),
              (Effects { E::announce(ShortcutCopy::releasedTooSoon) }));
    EXPECT_EQ(m.state(), (RecorderState { K::judged, hold({ f13Key }), BindingVerdict::ok(), 0 }));
    EXPECT_EQ(m.failedConfirms(), 1);
}

// Three short presses of the same key. With F13 the third release would announce
// releasedTooSoonTwice; for this key the sequence ends in fnRefused instead.
TEST(RecorderMachine, FnThatNeverSurvivesIsRefused)
{
    RecorderMachine m = machineFor(ShortcutAction::pushToTalk);
    m.beginRecording(0, {});
    m.keyDown(fnKey, 1);
    m.keyUp(fnKey, 1.1);
    m.keyDown(fnKey, 2);
    m.keyUp(fnKey, 2.1);
    m.keyDown(fnKey, 3);
    EXPECT_EQ(m.keyUp(fnKey, 3.1), (Effects { E::announce(ShortcutCopy::fnRefused) }));
}

// An action whose gesture is a press has nothing to hold: the second press of the recorded key
// commits on keyDown, with no tick scheduled and no confirming state in between.
TEST(RecorderMachine, PressActionsConfirmOnThePress)
{
    RecorderMachine m = machineFor(ShortcutAction::cancel, true,
                                   ShortcutBinding({ KeyRef::key(53) }, ShortcutGesture::press));
    m.beginRecording(0, {});
    m.keyDown(f13Key, 1);
    m.keyUp(f13Key, 1.1);
    const ShortcutBinding pressed({ f13Key }, ShortcutGesture::press);
    EXPECT_EQ(m.keyDown(f13Key, 2),
              (Effects { E::commit(pressed), E::resumeBindings(),
                         E::announce(u"Confirmed, F13 is live"_s) }));
    EXPECT_EQ(m.state().kind, K::armed);
    EXPECT_EQ(m.accessibilityLabel(), u"Cancel dictation shortcut, currently press F13"_s);
}

// A key outside the judged binding starts the recording over, with a fresh deadline at 3 + 6 = 9.
// The press itself is not lost: the state is already building with that key in it, and the earlier
// verdict is gone.
TEST_F(ConfirmingHold, AnotherKeyRestartsTheRecording)
{
    Effects effects = m.keyDown(KeyRef::key(107), 3);
    EXPECT_EQ(effects, listeningEffects(3));
    EXPECT_EQ(m.state(),
              (RecorderState { K::building, hold({ KeyRef::key(107) }), std::nullopt, 0 }));
}

// No commit appears among the effects and the current binding stays, so push to talk can't be left
// without a key.
TEST(RecorderMachine, ClearingPushToTalkIsARefusalThatResumes)
{
    RecorderMachine m = machineFor(ShortcutAction::pushToTalk);
    m.beginRecording(0, {});
    EXPECT_EQ(
        m.clear(1),
        (Effects { E::resumeBindings(),
                   E::announce(u"Push to talk needs a key — it is how Quillora starts."_s) }));
    EXPECT_EQ(m.state().kind, K::judged);
    EXPECT_EQ(m.current(), hold({ rightOptionKey }));
}

// What is committed is an empty binding that keeps the double-tap gesture, not the absence of a
// binding.
TEST(RecorderMachine, ClearingOtherActionsCommitsAnEmptyBinding)
{
    RecorderMachine m = machineFor(ShortcutAction::handsFree, true,
                                   ShortcutBinding({ f13Key }, ShortcutGesture::doubleTap));
    EXPECT_EQ(m.accessibilityLabel(), u"Hands-free shortcut, currently press F13"_s);
    const ShortcutBinding empty = ShortcutBinding::empty(ShortcutGesture::doubleTap);
    // No recording was begun, yet the effects include a resume. Whoever carries them out must
    // accept a resume that no suspend came before.
    EXPECT_EQ(m.clear(1),
              (Effects { E::commit(empty), E::resumeBindings(),
                         E::announce(u"Hands-free has no key."_s) }));
    EXPECT_EQ(m.wellText(), u"Not set"_s);
    EXPECT_EQ(m.accessibilityLabel(), u"Hands-free shortcut, not set"_s);
}

// The half-built set is dropped without a commit or an announcement, but the resume must still be
// returned, or the live bindings would stay suspended.
TEST(RecorderMachine, CancelOnlyResumes)
{
    RecorderMachine m = machineFor(ShortcutAction::pushToTalk);
    m.beginRecording(0, {});
    m.keyDown(f13Key, 1);
    EXPECT_EQ(m.cancel(), (Effects { E::resumeBindings() }));
    EXPECT_EQ(m.state().kind, K::rest);
}

// F13 has keycode 105 and only 61 is listed as seen, so the verdict is illegalUnseen. The override
// applies to such a verdict alone, which is why the call before any recording returns nothing.
TEST(RecorderMachine, UnseenKeysCanBeSetAnyway)
{
    LegalityContext context;
    context.action = ShortcutAction::pushToTalk;
    context.seenKeycodes = { 61 };
    RecorderMachine m(ShortcutAction::pushToTalk, hold({ rightOptionKey }), context, true);
    EXPECT_EQ(m.overrideUnseen(0), Effects {});
    m.beginRecording(0, {});
    m.keyDown(f13Key, 1);
    m.keyUp(f13Key, 1.1);
    EXPECT_EQ(m.state().verdict, BindingVerdict::make(BindingVerdict::Kind::illegalUnseen));
    EXPECT_EQ(m.repair().label(), u"Set it anyway"_s);
    // Overriding lifts the refusal but commits nothing; the key must still be held to confirm. The
    // permission stays in the machine's context afterwards.
    EXPECT_EQ(m.overrideUnseen(2), (Effects { E::announce(u"Good. Hold it to confirm."_s) }));
    EXPECT_TRUE(m.context().allowUnseen);
}

// A suggestion skips the recording and the confirming hold, so the verdict is the one check
// between choosing it and committing it. F13 is refused here because push to talk is listed among
// the others as holding it.
TEST(RecorderMachine, SuggestionsAreJudgedBeforeTheyAreArmed)
{
    LegalityContext context;
    context.action = ShortcutAction::voiceEdit;
    context.canSuppress = true;
    context.others = { { ShortcutAction::pushToTalk, hold({ f13Key }) } };
    RecorderMachine m(ShortcutAction::voiceEdit, hold({ leftControlKey, leftCommandKey }), context,
                      true);
    const Effects refused = m.chooseSuggestion(hold({ f13Key }), 1);
    EXPECT_EQ(refused,
              (Effects { E::resumeBindings(), E::announce(u"Push to talk already uses this."_s) }));
    EXPECT_EQ(m.state().kind, K::judged);
    // Taken straight from the refused state, with no new recording: a legal suggestion is
    // committed by this one call.
    EXPECT_EQ(m.chooseSuggestion(hold({ KeyRef::key(107) }), 2),
              (Effects { E::commit(hold({ KeyRef::key(107) })), E::resumeBindings(),
                         E::announce(u"Confirmed, F14 is live"_s) }));
    EXPECT_EQ(m.state().kind, K::armed);
    EXPECT_EQ(m.messageLine(), u"Live. Not used yet"_s);
}

TEST(RecorderMachine, ARepairBindingTakesTheActionsGesture)
{
    // The F13 repair is offered as a held binding; for cancel it must still be pressed.
    RecorderMachine m = machineFor(ShortcutAction::cancel, true,
                                   ShortcutBinding({ KeyRef::key(53) }, ShortcutGesture::press));
    const auto repair
        = ShortcutCopy::repair(BindingVerdict::make(BindingVerdict::Kind::illegalTyping));
    const Effects effects = m.chooseSuggestion(*repair.binding(), 1);
    // Stops the test before front() is called on an empty list.
    ASSERT_FALSE(effects.empty());
    EXPECT_EQ(effects.front(), E::commit(ShortcutBinding({ f13Key }, ShortcutGesture::press)));
}

TEST(RecorderMachine, LosingTheTapWhileCapturingBlocks)
{
    RecorderMachine m = machineFor(ShortcutAction::pushToTalk);
    m.beginRecording(0, {});
    // Passes the machine's own context back unchanged, so the lost tap is the one thing that can
    // cause the block.
    LegalityContext context = m.context();
    m.update(context, false);
    EXPECT_EQ(m.state().kind, K::blocked);
}

// These states carry no verdict, so the flags follow from the kind alone. Capturing ends once a
// set is judged, but the live bindings stay suspended through the confirming hold; otherwise
// pressing the key to confirm it could also trigger an action.
TEST(RecorderState, SuspensionFlags)
{
    for (K kind : { K::waitingForRelease, K::listening, K::building }) {
        RecorderState s { kind, {}, std::nullopt, 0 };
        EXPECT_TRUE(s.isCapturing());
        EXPECT_TRUE(s.suspendsLiveBindings());
    }
    for (K kind : { K::judged, K::confirming, K::cleared }) {
        RecorderState s { kind, {}, std::nullopt, 0 };
        EXPECT_FALSE(s.isCapturing());
        EXPECT_TRUE(s.suspendsLiveBindings());
    }
    for (K kind : { K::rest, K::armed, K::timedOut, K::blocked }) {
        RecorderState s { kind, {}, std::nullopt, 0 };
        EXPECT_FALSE(s.suspendsLiveBindings());
    }
}

} // namespace
