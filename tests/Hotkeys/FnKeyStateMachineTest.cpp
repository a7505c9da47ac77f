/*
 * Replays scripts of timed key events against the state machine and checks the trigger each step
 * returns. Times are passed in as plain numbers, so no clock runs: the script itself calls timeout
 * when the machine is to look at the time. A fresh machine serves each script, and steps run in
 * order, since what a press or release returns depends on those before it. Two further tests cover
 * the return value of locking and the voice edit key, which the scripts leave out.
 */
#include "Hotkeys/FnKeyStateMachine.h"

#include <gtest/gtest.h>

using namespace Quillora;

namespace {

using T = DictationTrigger;

struct Step {
    enum class Op { down, up, timeout, lock, cancel } op;
    double time;
    // Lock and cancel steps have to expect none, because Replay leaves the result empty for them.
    std::optional<T> expected;
};

struct Script {
    // Also becomes the suffix of the test's name, so it must be unique in the list and hold only
    // letters, digits and underscores.
    const char *name;
    std::vector<Step> steps;
    bool endsLocked;
};

// GoogleTest finds this overload through the argument's namespace and prints the name instead of
// the struct's raw bytes.
void PrintTo(const Script &script, std::ostream *out)
{
    *out << script.name;
}

class FnKeyScripts : public ::testing::TestWithParam<Script> { };

TEST_P(FnKeyScripts, Replay)
{
    // A release 0.3 s or more after the press ends a hold; a shorter press is a tap, which waits
    // 0.6 s from its release for a second one.
    FnKeyStateMachine machine(0.6, 0.3);
    int index = 0;
    for (const Step &step : GetParam().steps) {
        SCOPED_TRACE(index++);
        std::optional<T> result;
        switch (step.op) {
        case Step::Op::down:
            result = machine.fnDown(step.time);
            break;
        case Step::Op::up:
            result = machine.fnUp(step.time);
            break;
        case Step::Op::timeout:
            result = machine.timeout(step.time);
            break;
        case Step::Op::lock:
            machine.lockHeldSession();
            break;
        case Step::Op::cancel:
            machine.cancelSession();
            break;
        }
        EXPECT_EQ(result, step.expected);
    }
    EXPECT_EQ(machine.isLockedHandsFree(), GetParam().endsLocked);
}

using O = Step::Op;
const std::nullopt_t none = std::nullopt;

INSTANTIATE_TEST_SUITE_P(
    Gestures, FnKeyScripts,
    ::testing::Values(
        Script {
            "hold", { { O::down, 0, T::beginDictation }, { O::up, 1.0, T::endDictation } }, false },
        Script { "releaseAtExactlyMinHold",
                 { { O::down, 0, T::beginDictation }, { O::up, 0.3, T::endDictation } },
                 false },
        Script { "singleTapTimesOut",
                 { { O::down, 0, T::beginDictation },
                   { O::up, 0.2, none },
                   { O::timeout, 0.7, none },
                   { O::timeout, 0.85, T::endDictation } },
                 false },
        Script { "timeoutWithinGrace",
                 { { O::down, 0, T::beginDictation },
                   { O::up, 0.2, none },
                   { O::timeout, 0.7995, T::endDictation } },
                 false },
        Script { "doubleTapLocks",
                 { { O::down, 0, T::beginDictation },
                   { O::up, 0.25, none },
                   { O::down, 0.75, none },
                   { O::up, 0.9, none },
                   { O::timeout, 2.0, none } },
                 true },
        Script { "pressEndsTheLock",
                 { { O::down, 0, T::beginDictation },
                   { O::up, 0.25, none },
                   { O::down, 0.75, none },
                   { O::up, 0.9, none },
                   { O::down, 5.0, T::endDictation },
                   { O::up, 5.1, none } },
                 false },
        Script { "latePressBecomesAHold",
                 { { O::down, 0, T::beginDictation },
                   { O::up, 0.2, none },
                   { O::down, 0.85, none },
                   { O::up, 1.2, T::endDictation } },
                 false },
        Script { "latePressTappedRestartsTheTap",
                 { { O::down, 0, T::beginDictation },
                   { O::up, 0.2, none },
                   { O::down, 0.85, none },
                   { O::up, 0.9, none },
                   { O::timeout, 1.55, T::endDictation } },
                 false },
        Script { "secondDownWhileHolding",
                 { { O::down, 0, T::beginDictation },
                   { O::down, 0.1, none },
                   { O::up, 0.5, T::endDictation } },
                 false },
        Script {
            "lockWhileHolding",
            { { O::down, 0, T::beginDictation }, { O::lock, 0.1, none }, { O::up, 0.5, none } },
            true },
        Script { "cancelForgets",
                 { { O::down, 0, T::beginDictation },
                   { O::cancel, 0.1, none },
                   { O::up, 0.5, none },
                   { O::down, 1, T::beginDictation } },
                 false }),
    [](const auto &info) { return std::string(info.param.name); });

TEST(FnKeyStateMachine, LockWhileIdleIsRefused)
{
    FnKeyStateMachine machine(0.6, 0.3);
    EXPECT_FALSE(machine.lockHeldSession());
    EXPECT_FALSE(machine.isLockedHandsFree());
    machine.fnDown(0);
    EXPECT_TRUE(machine.lockHeldSession());
    // Locking a session that is already locked succeeds again instead of being refused or toggling
    // the lock.
    EXPECT_TRUE(machine.lockHeldSession());
}

TEST(FnKeyStateMachine, VoiceEditFlag)
{
    FnKeyStateMachine machine(0.6, 0.3);
    EXPECT_EQ(machine.rightCmdUp(0), std::nullopt);
    EXPECT_EQ(machine.rightCmdDown(0), T::beginEdit);
    // A second press without a release in between begins nothing new, just as a release without a
    // press ends nothing.
    EXPECT_EQ(machine.rightCmdDown(0.1), std::nullopt);
    machine.cancelSession();
    EXPECT_TRUE(machine.editHeld()) << "cancelling the gesture leaves voice edit alone";
    EXPECT_EQ(machine.rightCmdUp(0.2), T::endEdit);
    EXPECT_EQ(machine.rightCmdUp(0.3), std::nullopt);
}

} // namespace
