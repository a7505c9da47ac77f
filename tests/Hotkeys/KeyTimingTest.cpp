#include "Hotkeys/KeyPath.h"

#include "support/RunTask.h"

#include "KeyCodes.h"

#include <gtest/gtest.h>

#include <ostream>

using namespace Quillora;
using namespace Qt::StringLiterals;

namespace KeyTimingCases {

using namespace Tests::KeyCodes;
constexpr double base = 1000.0;

// One key as the source reports it: pressed or let go at `at`, reaching the key path only at
// `handledAt` (the main thread was busy until then).
struct TimedKey {
    KeyCode keycode;
    bool down;
    double at;
    double handledAt;
};

struct TimingCase {
    const char *name;
    std::vector<TimedKey> keys;
    // What the key path sent, in order, and when it reached the receiver, once every key and
    // timer had its turn.
    QStringList triggers;
    // Where the push-to-talk gestures stand after the last key.
    bool lockedHandsFree;

    friend void PrintTo(const TimingCase &c, std::ostream *out) { *out << c.name; }
};

class KeyTiming : public ::testing::TestWithParam<TimingCase> {
protected:
    std::shared_ptr<ManualClock> clock = std::make_shared<ManualClock>(base);
};

// Moves the clock to `offset` while the main thread is busy: the timers run out, but what they
// post waits behind the keys already queued.
void busyUntil(ManualClock &clock, double offset)
{
    if (clock.uptime() - base < offset)
        clock.advance(offset - (clock.uptime() - base));
}

// Moves the clock to `offset` on an idle main thread: every timer is handled at its deadline.
void idleUntil(ManualClock &clock, double offset)
{
    for (int guard = 0; guard < 1000; ++guard) {
        Tests::processPendingEvents();
        const double now = clock.uptime() - base;
        const auto deadline = clock.nextDeadline();
        if (!deadline || *deadline - base > offset)
            break;
        clock.advance(std::max(0.0, *deadline - base - now));
    }
    busyUntil(clock, offset);
    Tests::processPendingEvents();
}

// Each key is judged by when it was pressed, however long it waited for the main thread.
TEST_P(KeyTiming, GesturesAreJudgedByWhenTheKeysWerePressed)
{
    const TimingCase &c = GetParam();
    KeyPath path(clock, Environment(QHash<QString, QString> {}));
    QStringList triggers;
    const auto note = [&](const QString &what) {
        triggers.append(what + u'@' + QString::number(clock->uptime() - base, 'f', 2));
    };
    QObject::connect(&path, &KeyPath::triggered,
                     [&](DictationTrigger t) { note(dictationTriggerName(t)); });
    // The coordinator ends a cancelled dictation on its own path.
    QObject::connect(&path, &KeyPath::cancelRequested, [&] {
        note(u"cancel"_s);
        path.dictationFinished();
    });
    QObject::connect(&path, &KeyPath::handsFreeEngaged, [&] { note(u"handsFree"_s); });
    for (const TimedKey &key : c.keys) {
        idleUntil(*clock, key.at);
        busyUntil(*clock, key.handledAt);
        path.handle(RawKeyEvent { key.keycode,
                                  key.down ? RawKeyEvent::Phase::down : RawKeyEvent::Phase::up,
                                  base + key.at, false });
    }
    idleUntil(*clock, c.keys.back().handledAt + 2.0);
    EXPECT_EQ(triggers, c.triggers);
    EXPECT_EQ(path.machine().isLockedHandsFree(), c.lockedHandsFree);
}

INSTANTIATE_TEST_SUITE_P(
    BusyMainThread, KeyTiming,
    ::testing::Values(
        // The first press begins at once; the field probe holds the main thread while the user
        // lets go and taps again.
        TimingCase { "doubleTapBehindABusyBegin",
                     { { rightOption, true, 0.0, 0.0 },
                       { rightOption, false, 0.15, 1.0 },
                       { rightOption, true, 0.35, 1.0 },
                       { rightOption, false, 0.5, 1.0 } },
                     { u"beginDictation@0.06"_s, u"handsFree@1.00"_s },
                     true },
        // The whole double tap waits behind a busy start.
        TimingCase { "doubleTapHandledAllAtOnce",
                     { { rightOption, true, 0.0, 0.8 },
                       { rightOption, false, 0.15, 0.8 },
                       { rightOption, true, 0.35, 0.8 },
                       { rightOption, false, 0.5, 0.8 } },
                     { u"beginDictation@0.80"_s, u"handsFree@0.80"_s },
                     true },
        // A hold whose press and release both waited: heard as a hold, not as a tap whose
        // double-tap window then runs out.
        TimingCase { "holdHandledWithItsRelease",
                     { { rightOption, true, 0.0, 1.2 }, { rightOption, false, 1.0, 1.2 } },
                     { u"beginDictation@1.20"_s, u"endDictation@1.20"_s },
                     false },
        TimingCase { "holdReleasedBehindABusyBegin",
                     { { rightOption, true, 0.0, 0.0 }, { rightOption, false, 1.0, 1.5 } },
                     { u"beginDictation@0.06"_s, u"endDictation@1.50"_s },
                     false },
        // A single tap handled late still waits its double-tap window from the release.
        TimingCase { "tapHandledLateEndsAfterItsWindow",
                     { { rightOption, true, 0.0, 0.0 }, { rightOption, false, 0.15, 0.7 } },
                     { u"beginDictation@0.06"_s, u"endDictation@0.80"_s },
                     false },
        // Escape pressed once the dictation key's window had run out cancels the dictation the
        // key began, though the main thread reached the key's timer only after Escape.
        TimingCase { "cancelAfterTheWindowBehindABusyThread",
                     { { rightOption, true, 0.0, 0.0 },
                       { escape, true, 0.2, 0.5 },
                       { escape, false, 0.25, 0.5 },
                       { rightOption, false, 0.4, 0.5 } },
                     { u"beginDictation@0.06"_s, u"cancel@0.50"_s },
                     false },
        // Escape pressed within the window is no cancel: nothing was dictating yet.
        TimingCase { "escapeWithinTheWindowCancelsNothing",
                     { { rightOption, true, 0.0, 0.0 },
                       { escape, true, 0.03, 0.5 },
                       { escape, false, 0.05, 0.5 },
                       { rightOption, false, 1.0, 1.0 } },
                     { u"beginDictation@0.50"_s, u"endDictation@1.00"_s },
                     false },
        // A chord completes within its window though the main thread handles its second key
        // only after the window ran out: the chord, not its first key, fires.
        TimingCase { "chordCompletedBeforeTheTimerRan",
                     { { leftControl, true, 0.0, 0.0 },
                       { rightOption, true, 0.03, 0.3 },
                       { rightOption, false, 1.0, 1.0 },
                       { leftControl, false, 1.1, 1.1 } },
                     { u"beginDictation@0.30"_s, u"endDictation@1.00"_s },
                     false }),
    [](const ::testing::TestParamInfo<TimingCase> &info) { return std::string(info.param.name); });

// A source on another clock can neither put a key in the future nor before a key already judged.
TEST(KeyTimingClamp, KeysStampedOutsideTheKeyPathsClockAreJudgedWithinIt)
{
    auto clock = std::make_shared<ManualClock>(base);
    KeyPath path(clock, Environment(QHash<QString, QString> {}));
    QStringList triggers;
    QObject::connect(&path, &KeyPath::triggered,
                     [&](DictationTrigger t) { triggers.append(dictationTriggerName(t)); });
    // Stamped an hour ahead: pressed now, so it begins once its window runs out.
    path.handle(RawKeyEvent { rightOption, RawKeyEvent::Phase::down, base + 3600, false });
    idleUntil(*clock, 0.1);
    EXPECT_EQ(triggers, QStringList { u"beginDictation"_s });
    // Held a second, then let go: a hold, ended at once.
    idleUntil(*clock, 1.0);
    path.handle(RawKeyEvent { rightOption, RawKeyEvent::Phase::up, base + 1.0, false });
    Tests::processPendingEvents();
    EXPECT_EQ(triggers, (QStringList { u"beginDictation"_s, u"endDictation"_s }));
    // Stamped before the press it follows: judged as late as that press, so a tap.
    path.handle(RawKeyEvent { rightOption, RawKeyEvent::Phase::down, base + 1.0, false });
    idleUntil(*clock, 1.1);
    path.handle(RawKeyEvent { rightOption, RawKeyEvent::Phase::up, base - 5, false });
    Tests::processPendingEvents();
    EXPECT_TRUE(path.machine().isMaybeDouble());
}

} // namespace KeyTimingCases
