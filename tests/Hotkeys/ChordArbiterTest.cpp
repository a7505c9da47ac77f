/*
 * Feeds hand-timed key events to the chord arbiter and compares the events it emits. A press that
 * completes a binding is held pending until 0.06 s after the first bound key went down, so that a
 * larger chord can still form. A flush, a release or a late press then commits it, and it stays
 * live until one of its keys is released or the session is ended. Keys that don't belong are
 * latched out until they are let go. Times are plain seconds passed in with each call, so no test
 * waits.
 */
#include "Hotkeys/ChordArbiter.h"

#include "KeyCodes.h"
#include "support/ShortcutKeys.h"

#include <gtest/gtest.h>

using namespace Quillora;

namespace {

using A = ShortcutAction;
using P = ArbiterEvent::Phase;

using namespace Tests::KeyCodes;
using Tests::hold;

RawKeyEvent down(KeyCode k, double t)
{
    // The last field marks a key repeat, which is false for these real presses.
    return { k, RawKeyEvent::Phase::down, t, false };
}
RawKeyEvent up(KeyCode k, double t)
{
    return { k, RawKeyEvent::Phase::up, t, false };
}

using Events = std::vector<ArbiterEvent>;

class ChordArbiterTest : public ::testing::Test {
protected:
    // In the default bindings used here, right Option is push to talk, and left Control with left
    // Command is voice edit.
    ChordArbiter arbiter { BindingSet::defaults() };
};

TEST_F(ChordArbiterTest, SingleKeyCommitsWhenItsWindowRunsOut)
{
    EXPECT_EQ(arbiter.handle(down(rightOption, 10.0)), Events {});
    ASSERT_TRUE(arbiter.pendingDeadline());
    EXPECT_DOUBLE_EQ(*arbiter.pendingDeadline(), 10.06);
    // At 10.059 a whole millisecond is left before 10.06, so nothing happens. At 10.0596 only 0.4
    // ms is left, which is close enough, and the event carries the time of the flush, not the
    // deadline.
    EXPECT_EQ(arbiter.flush(10.059), Events {});
    EXPECT_EQ(arbiter.flush(10.0596), (Events { { A::pushToTalk, P::down, 10.0596 } }));
    EXPECT_EQ(arbiter.liveAction(), A::pushToTalk);
    EXPECT_EQ(arbiter.handle(up(rightOption, 11.0)), (Events { { A::pushToTalk, P::up, 11.0 } }));
    EXPECT_EQ(arbiter.liveAction(), std::nullopt);
}

TEST_F(ChordArbiterTest, QuickReleasePressesAndReleasesAtOnce)
{
    arbiter.handle(down(rightOption, 1.0));
    // Released after 30 ms, half the window, the key still counts as a press. Both events carry
    // the release time, down before up.
    EXPECT_EQ(arbiter.handle(up(rightOption, 1.03)),
              (Events { { A::pushToTalk, P::down, 1.03 }, { A::pushToTalk, P::up, 1.03 } }));
}

TEST_F(ChordArbiterTest, WindowRunsFromTheFirstBoundKey)
{
    EXPECT_EQ(arbiter.handle(down(leftControl, 0.0)), Events {});
    // Control alone completes no binding, so nothing is pending, yet the window already runs from
    // it.
    EXPECT_EQ(arbiter.pendingDeadline(), std::nullopt);
    EXPECT_EQ(arbiter.handle(down(leftCommand, 0.10)), Events {});
    // Counted from Control at 0.0, not from Command at 0.10, the deadline had passed before the
    // chord was complete. The next flush commits it without a further wait.
    EXPECT_DOUBLE_EQ(*arbiter.pendingDeadline(), 0.06);
    EXPECT_EQ(arbiter.flush(0.10), (Events { { A::voiceEdit, P::down, 0.10 } }));
}

TEST_F(ChordArbiterTest, ReleasingTheLastBoundKeyClearsInterest)
{
    arbiter.handle(down(leftControl, 0.0));
    // No bound key is held any more, so the old start is dropped. The next Control, at 5.0, starts
    // a new window that ends at 5.06.
    arbiter.handle(up(leftControl, 0.5));
    arbiter.handle(down(leftControl, 5.0));
    arbiter.handle(down(leftCommand, 5.01));
    EXPECT_DOUBLE_EQ(*arbiter.pendingDeadline(), 5.06);
}

TEST(ChordArbiter, PendingChordGrowsAndKeepsItsStart)
{
    BindingSet set = BindingSet::defaults();
    // Voice edit now contains right Option, which is push to talk by itself, so the first key is a
    // complete binding and the start of a larger one.
    set.set(A::voiceEdit,
            hold({ KeyRef::modifier(Modifier::option, KeySide::right),
                   KeyRef::modifier(Modifier::command, KeySide::right) }));
    ChordArbiter arbiter(set);
    arbiter.handle(down(rightOption, 1.0));
    arbiter.handle(down(rightCommand, 1.02));
    // The second key changes the action but not the deadline: 1.0 + 0.06, not 1.02 + 0.06.
    EXPECT_DOUBLE_EQ(*arbiter.pendingDeadline(), 1.06);
    EXPECT_EQ(arbiter.flush(1.06), (Events { { A::voiceEdit, P::down, 1.06 } }));
    // Releasing one key releases the chord; the other, still held, is latched out.
    EXPECT_EQ(arbiter.handle(up(rightCommand, 2.0)), (Events { { A::voiceEdit, P::up, 2.0 } }));
    EXPECT_EQ(arbiter.latchedOut(), KeyCodeSet { rightOption });
    // A latched key stays silent when it is released and doesn't fall back to push to talk.
    EXPECT_EQ(arbiter.handle(up(rightOption, 2.1)), Events {});
}

TEST(ChordArbiter, EqualCandidatesGoInDeclarationOrder)
{
    const ShortcutBinding f13 = hold({ KeyRef::key(105) });
    BindingSet set;
    // Hands-free has the same key but was set first, and still loses to voice edit: the order of
    // the actions decides, not the order of the set calls.
    set.set(A::handsFree, ShortcutBinding({ KeyRef::key(105) }, ShortcutGesture::doubleTap));
    set.set(A::voiceEdit, f13);
    {
        ChordArbiter arbiter(set);
        arbiter.handle(down(105, 0));
        EXPECT_EQ(arbiter.flush(1), (Events { { A::voiceEdit, P::down, 1 } }));
    }
    // Set last, push to talk nevertheless wins over voice edit on the same key.
    set.set(A::pushToTalk, f13);
    ChordArbiter arbiter(set);
    arbiter.handle(down(105, 0));
    EXPECT_EQ(arbiter.flush(1), (Events { { A::pushToTalk, P::down, 1 } }));
}

TEST_F(ChordArbiterTest, StrayKeysAreLatchedOutAndNeighboursCountAsSlips)
{
    arbiter.handle(down(rightOption, 0.0));
    arbiter.handle(down(0, 0.01)); // A: not adjacent
    EXPECT_EQ(arbiter.latchedOut(), KeyCodeSet { 0 });
    EXPECT_EQ(arbiter.slipCount(), 0);
    // Three taps of the key beside right Option, all within the 0.06 s window, count as three
    // slips, enough for the fix to be offered.
    for (int i = 0; i < 3; ++i) {
        arbiter.handle(down(rightCommand, 0.02 + i * 0.001));
        arbiter.handle(up(rightCommand, 0.021 + i * 0.001));
    }
    EXPECT_EQ(arbiter.slipCount(), 3);
    EXPECT_TRUE(arbiter.shouldOfferAdjacencyFix());
    arbiter.clearSlips();
    EXPECT_FALSE(arbiter.shouldOfferAdjacencyFix());
    // Released stray keys take part normally again.
    EXPECT_FALSE(arbiter.latchedOut().count(rightCommand));
}

TEST_F(ChordArbiterTest, RepeatsChangeNothing)
{
    EXPECT_EQ(arbiter.handle({ rightOption, RawKeyEvent::Phase::down, 0.0, true }), Events {});
    // A repeat isn't even recorded as held, so it can't start a chord whose first press was never
    // seen.
    EXPECT_TRUE(arbiter.heldKeycodes().empty());
    EXPECT_EQ(arbiter.pendingDeadline(), std::nullopt);
}

TEST_F(ChordArbiterTest, NewBindingsReleaseAndLatchTheHeldKey)
{
    arbiter.handle(down(rightOption, 0.0));
    arbiter.flush(0.06);
    // Applying bindings ends the live action even when they equal the old ones. The key is still
    // down, so it is latched, and its release below says nothing.
    EXPECT_EQ(arbiter.apply(BindingSet::defaults(), 0.5),
              (Events { { A::pushToTalk, P::up, 0.5 } }));
    EXPECT_EQ(arbiter.handle(up(rightOption, 0.6)), Events {});
    arbiter.handle(down(rightOption, 1.0));
    // Once released, the key is free again, and a fresh press works as usual.
    EXPECT_EQ(arbiter.flush(1.06), (Events { { A::pushToTalk, P::down, 1.06 } }));
}

TEST_F(ChordArbiterTest, ForgetSessionSilencesTheRelease)
{
    arbiter.handle(down(rightOption, 0.0));
    arbiter.flush(0.06);
    arbiter.forgetSession();
    // The session was dropped without an up event, and the later release must not send one either.
    EXPECT_EQ(arbiter.handle(up(rightOption, 1.0)), Events {});
    EXPECT_EQ(arbiter.liveAction(), std::nullopt);
}

TEST_F(ChordArbiterTest, LateKeyCommitsFirstAndIsOnlyHeld)
{
    arbiter.handle(down(rightOption, 0.0));
    // At 0.2 the window, which ended at 0.06, is long over, so the waiting action is committed
    // before the new key is looked at. That key is then merely held: neither latched out nor able
    // to end the action.
    EXPECT_EQ(arbiter.handle(down(0, 0.2)), (Events { { A::pushToTalk, P::down, 0.2 } }));
    EXPECT_FALSE(arbiter.latchedOut().count(0));
    EXPECT_EQ(arbiter.handle(up(0, 0.3)), Events {});
    EXPECT_EQ(arbiter.liveAction(), A::pushToTalk);
}

TEST_F(ChordArbiterTest, SuspendedArbiterEmitsAndConsumesNothing)
{
    BindingSet set = BindingSet::defaults();
    set.set(A::voiceEdit,
            hold({ KeyRef::modifier(Modifier::control, KeySide::left), KeyRef::key(0) }));
    arbiter.apply(set, 0);
    arbiter.handle(down(leftControl, 0.0));
    // With Control held, this key would complete voice edit, so it is to be kept from other
    // programs.
    EXPECT_TRUE(arbiter.consumes(0));
    EXPECT_FALSE(arbiter.consumes(leftOption)) << "modifiers are never swallowed";
    EXPECT_EQ(arbiter.suspend(0.1), Events {});
    EXPECT_FALSE(arbiter.consumes(0));
    // While suspended, the arbiter emits nothing but goes on noting which keys are down, which
    // resume() needs.
    EXPECT_EQ(arbiter.handle(down(0, 0.2)), Events {});
    EXPECT_EQ(arbiter.flush(5), Events {});
    arbiter.resume();
    // Both keys were down when work resumed. Latching them keeps a chord pressed during the
    // suspension from firing now.
    EXPECT_EQ(arbiter.latchedOut(), (KeyCodeSet { 0, leftControl }));
    EXPECT_EQ(arbiter.handle(up(0, 1)), Events {});
}

TEST_F(ChordArbiterTest, SuspendReleasesTheLiveAction)
{
    arbiter.handle(down(rightOption, 0.0));
    arbiter.flush(0.06);
    EXPECT_EQ(arbiter.suspend(0.2), (Events { { A::pushToTalk, P::up, 0.2 } }));
    EXPECT_TRUE(arbiter.isSuspended());
    // The first suspend has already released the action, so a second one has nothing left to
    // report.
    EXPECT_EQ(arbiter.suspend(0.3), Events {});
}

TEST(ChordArbiter, ConsumesOnlyTypingNavigationAndLowFunctionKeys)
{
    BindingSet set;
    // The two chords differ only in their function key, so the different answers below come from
    // the key, not from the modifier.
    set.set(A::pushToTalk,
            hold({ KeyRef::modifier(Modifier::control, KeySide::left), KeyRef::key(122) }));
    set.set(A::voiceEdit,
            hold({ KeyRef::modifier(Modifier::control, KeySide::left), KeyRef::key(105) }));
    set.set(A::handsFree, ShortcutBinding({ KeyRef::key(123) }, ShortcutGesture::doubleTap));
    ChordArbiter arbiter(set);
    EXPECT_FALSE(arbiter.consumes(122)) << "Control is not held yet";
    arbiter.handle(down(leftControl, 0));
    EXPECT_TRUE(arbiter.consumes(122));
    EXPECT_FALSE(arbiter.consumes(105)) << "a high function key types nothing";
    // This binding has no modifier, so the key is taken whatever else is held.
    EXPECT_TRUE(arbiter.consumes(123));
    EXPECT_FALSE(arbiter.consumes(0));
}

} // namespace

// Only a flush or a key release may commit a hair early (a timer can fire half a millisecond
// before its deadline); a key press commits only once the window has fully run out.
TEST(ChordArbiter, EarlyCommitToleranceAppliesToFlushAndReleaseOnly)
{
    // Neither letter belongs to a default binding, so its events can only act on the waiting chord
    // through their time.
    constexpr KeyCode letterA = 0, letterB = 11;
    struct Row {
        const char *name;
        double at;
        enum class Via { flush, unrelatedRelease, unrelatedPress } via;
        bool commits;
    };
    using Via = Row::Via;
    const Row rows[] = {
        { "flush just inside the tolerance", 10.0596, Via::flush, true },
        { "flush too early", 10.059, Via::flush, false },
        { "release just inside the tolerance", 10.0596, Via::unrelatedRelease, true },
        { "release too early", 10.059, Via::unrelatedRelease, false },
        { "press inside the tolerance", 10.0596, Via::unrelatedPress, false },
        { "press once the window has run out", 10.0601, Via::unrelatedPress, true },
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        ChordArbiter arbiter { BindingSet::defaults() };
        // An unbound key held since before the chord: its release is unrelated to the chord.
        arbiter.handle(down(letterA, 9.0));
        // Starts the window that ends at 10.06, against which the times in the table are measured.
        EXPECT_EQ(arbiter.handle(down(rightOption, 10.0)), Events {});
        Events events;
        switch (row.via) {
        case Via::flush:
            events = arbiter.flush(row.at);
            break;
        case Via::unrelatedRelease:
            events = arbiter.handle(up(letterA, row.at));
            break;
        case Via::unrelatedPress:
            events = arbiter.handle(down(letterB, row.at));
            break;
        }
        if (row.commits) {
            EXPECT_EQ(events, (Events { { A::pushToTalk, P::down, row.at } }));
            EXPECT_EQ(arbiter.liveAction(), A::pushToTalk);
            EXPECT_EQ(arbiter.pendingDeadline(), std::nullopt);
        } else {
            EXPECT_EQ(events, Events {});
            EXPECT_EQ(arbiter.liveAction(), std::nullopt);
            // An event that comes too early must leave the chord waiting with its deadline
            // unchanged, neither cancelled nor extended.
            ASSERT_TRUE(arbiter.pendingDeadline());
            EXPECT_DOUBLE_EQ(*arbiter.pendingDeadline(), 10.06);
        }
    }
}

// The tap asks before handing a release over, while the key still counts as held, so the release
// of a key that completes a binding is swallowed like its press.
TEST(ChordArbiter, ConsumesTheReleaseOfACompletingKey)
{
    BindingSet set = BindingSet::defaults();
    set.set(A::voiceEdit,
            hold({ KeyRef::modifier(Modifier::control, KeySide::left), KeyRef::key(0) }));
    ChordArbiter arbiter(set);
    arbiter.handle(down(leftControl, 0.0));
    arbiter.handle(down(0, 0.01));
    // The window ran from Control at 0.0, so at 0.06 the chord is due and voice edit becomes live.
    arbiter.flush(0.06);
    // Asked before the release is handled, since afterwards the key would no longer count as held.
    EXPECT_TRUE(arbiter.consumes(0));
    EXPECT_EQ(arbiter.handle(up(0, 0.5)), (Events { { A::voiceEdit, P::up, 0.5 } }));
    EXPECT_FALSE(arbiter.consumes(leftControl)) << "modifiers are never swallowed";
}
