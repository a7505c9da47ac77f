/*
 * Drives a complete KeyPath with raw key events on a manual clock and checks what it signals,
 * stores, swallows and logs. makePath joins the path to a file store in a temporary folder and
 * turns its trigger, cancel and hands-free signals into log entries stamped with seconds since the
 * start. Tests feed keys through handle and move time with advanceTo, which also runs the event
 * loop. Signals reach the log only once that loop has run, whereas handle's return value tells at
 * once whether the key was swallowed. load reads through the store that makePath creates, so
 * makePath has to come first.
 */
#include "Hotkeys/KeyPath.h"

#include "Base/Files.h"
#include "Base/FilesTestHooks.h"
#include "Diagnostics/DiagnosticsLog.h"
#include "support/RunTask.h"
#include "support/Files.h"

#include "KeyCodes.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>

#include <gtest/gtest.h>

#include <cmath>

// Readable failure output for the trigger logs.
static void PrintTo(const QString &text, std::ostream *out)
{
    *out << '"' << text.toStdString() << '"';
}

using namespace Quillora;
using namespace Qt::StringLiterals;

namespace {

using namespace Tests::KeyCodes;
// The uptime at which each test starts. Step times and log entries are offsets from it, so an
// uptime of 1000.06 is logged as 0.060.
constexpr double base = 1000.0;

// A private data folder per test, so the shortcut files of one test never leak into another.
class KeyPathFixture : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(folder.isValid()); }
    // The hook lives outside the fixture, so it is cleared here even when a test fails before
    // clearing it itself; otherwise later tests could not keep files aside.
    void TearDown() override { Files::Internal::setKeepAsideHook({}); }

    // A key path whose owner keeps its shortcut files in the test's folder, as the application's
    // owner does in the data folder.
    std::unique_ptr<KeyPath> makePath(QHash<QString, QString> env = {})
    {
        auto path = std::make_unique<KeyPath>(clock, Environment(std::move(env)));
        // The lambdas below reach the store through the fixture, so they write to whichever store
        // the latest makePath call created.
        store = std::make_unique<ShortcutFileStore>(folder.path());
        // These connections name no receiver and last as long as the path. The path is a local of
        // the test body, so it is gone before the fixture members that the lambdas use.
        QObject::connect(path.get(), &KeyPath::storedBindingsChanged,
                         [this](const BindingSet &stored) { store->saveBindings(stored); });
        QObject::connect(path.get(), &KeyPath::seenKeysChanged,
                         [this](const SeenKeyRegistry &seen) { store->saveSeenKeys(seen); });
        // The time is read when the signal arrives, not when the key was pressed, so an event left
        // undelivered while the clock moves is stamped late.
        QObject::connect(path.get(), &KeyPath::triggered, [this](DictationTrigger t) {
            log.push_back(dictationTriggerName(t) + u'@'
                          + QString::number(clock->uptime() - base, 'f', 3));
        });
        QObject::connect(path.get(), &KeyPath::cancelRequested, [this] {
            log.push_back(u"cancel@"_s + QString::number(clock->uptime() - base, 'f', 3));
        });
        QObject::connect(path.get(), &KeyPath::handsFreeEngaged, [this] {
            log.push_back(u"handsFree@"_s + QString::number(clock->uptime() - base, 'f', 3));
        });
        return path;
    }

    // Moves the clock to `offset`, stopping at every timer's deadline so that posted callbacks
    // are delivered (and logged) at the time they were made.
    void advanceTo(double offset)
    {
        // The deadline is read anew on each pass, because a delivered callback may start another
        // timer. The guard bounds the loop should a timer keep rearming at the same instant.
        for (int guard = 0; guard < 10000; ++guard) {
            const double now = clock->uptime() - base;
            // The tolerance absorbs the rounding left by adding and subtracting base, which could
            // otherwise leave a tiny remainder to step over.
            if (now + 1e-9 >= offset)
                break;
            double target = offset;
            // Going from 0 to 1.0 with a timer due at 0.060, the first pass stops at 0.060 and the
            // next goes on from there. A deadline already past is raised to now, so the clock is
            // not asked to move backwards.
            if (const auto deadline = clock->nextDeadline(); deadline && *deadline - base < target)
                target = std::max(*deadline - base, now);
            clock->advance(target - now);
            Tests::processPendingEvents();
        }
        // Still needed when the clock already stands at the offset and the loop stops at once, as
        // with a first step at 0.
        Tests::processPendingEvents();
    }

    void load(KeyPath &path) { path.load(store->load()); }

    QTemporaryDir folder;
    std::unique_ptr<ShortcutFileStore> store;
    std::shared_ptr<ManualClock> clock = std::make_shared<ManualClock>(base);
    QStringList log;
};

struct KeyStep {
    double at;
    KeyCode keycode;
    bool down;
};

struct KeyScript {
    const char *name;
    std::vector<KeyStep> steps;
    // Compared whole and in order, so an unexpected extra entry fails the script as well.
    QStringList expected;
    // Replaces the hands-free binding among the defaults. Scripts without it run on the bindings a
    // new path starts with, since Replay does not call load.
    std::optional<ShortcutBinding> handsFree = std::nullopt;
};

void PrintTo(const KeyScript &script, std::ostream *out)
{
    *out << script.name;
}

class KeyPathScripts : public KeyPathFixture, public ::testing::WithParamInterface<KeyScript> { };

TEST_P(KeyPathScripts, Replay)
{
    auto path = makePath();
    if (GetParam().handsFree) {
        BindingSet set = BindingSet::defaults();
        set.set(ShortcutAction::handsFree, *GetParam().handsFree);
        path->install(set, false);
    }
    for (const KeyStep &s : GetParam().steps) {
        advanceTo(s.at);
        path->handle(s.keycode, s.down ? RawKeyEvent::Phase::down : RawKeyEvent::Phase::up, false);
        // Delivers what this key caused before the clock moves to the next step, so that a release
        // at 1.0 is logged as 1.000.
        Tests::processPendingEvents();
    }
    // A single tap ends its dictation 0.65 s after the release, so the log is read well after the
    // last step; stray late triggers would show up too. The script must have at least one step for
    // back() to be valid.
    advanceTo(GetParam().steps.back().at + 3.0);
    EXPECT_EQ(log, GetParam().expected);
}

// A bound key waits 0.06 s for others to join before its action begins, or until its release if
// that comes first, hence 0.030 for the short tap. The wait runs from the first bound key: control
// at 0 and command at 0.03 begin voice edit at 0.060, not 0.090, while an unbound letter at 0
// leaves option, pressed at 0.1, to begin at 0.160. Releasing one key of the chord ends it. Cancel
// skips the wait and is only a request, so releasing the held key still logs endDictation.
INSTANTIATE_TEST_SUITE_P(
    Gestures, KeyPathScripts,
    ::testing::Values(
        KeyScript { "hold",
                    { { 0, rightOption, true }, { 1.0, rightOption, false } },
                    { u"beginDictation@0.060"_s, u"endDictation@1.000"_s } },
        KeyScript { "tapWithinTheWindowStartsAtTheRelease",
                    { { 0, rightOption, true }, { 0.03, rightOption, false } },
                    { u"beginDictation@0.030"_s, u"endDictation@0.680"_s } },
        KeyScript { "singleTapEndsAfterTheDoubleTapWindow",
                    { { 0, rightOption, true }, { 0.1, rightOption, false } },
                    { u"beginDictation@0.060"_s, u"endDictation@0.750"_s } },
        KeyScript { "doubleTapLocksUntilTheNextPress",
                    { { 0, rightOption, true },
                      { 0.1, rightOption, false },
                      { 0.4, rightOption, true },
                      { 0.45, rightOption, false },
                      { 3.0, rightOption, true },
                      { 3.2, rightOption, false } },
                    { u"beginDictation@0.060"_s, u"handsFree@0.450"_s, u"endDictation@3.060"_s } },
        KeyScript { "chordGrowsIntoVoiceEdit",
                    { { 0, leftControl, true },
                      { 0.03, leftCommand, true },
                      { 1.0, leftCommand, false },
                      { 1.1, leftControl, false } },
                    { u"beginEdit@0.060"_s, u"endEdit@1.000"_s } },
        KeyScript { "straySlipIsLatchedOut",
                    { { 0, rightOption, true },
                      { 0.02, letterA, true },
                      { 0.3, letterA, false },
                      { 1.0, rightOption, false } },
                    { u"beginDictation@0.060"_s, u"endDictation@1.000"_s } },
        KeyScript { "unboundKeyFirstDoesNotStartTheWindow",
                    { { 0, letterA, true },
                      { 0.1, rightOption, true },
                      { 1.0, rightOption, false },
                      { 1.1, letterA, false } },
                    { u"beginDictation@0.160"_s, u"endDictation@1.000"_s } },
        KeyScript { "cancelKeyWhileDictating",
                    { { 0, rightOption, true },
                      { 0.5, escape, true },
                      { 0.6, escape, false },
                      { 1.0, rightOption, false } },
                    { u"beginDictation@0.060"_s, u"cancel@0.500"_s, u"endDictation@1.000"_s } },
        KeyScript {
            "cancelKeyWhileIdleIsIgnored", { { 0, escape, true }, { 0.1, escape, false } }, {} },
        KeyScript {
            "handsFreeKeyToggles",
            { { 0, 105, true }, { 0.2, 105, false }, { 2.0, 105, true }, { 2.2, 105, false } },
            { u"beginDictation@0.060"_s, u"endDictation@2.060"_s },
            ShortcutBinding({ KeyRef::key(105) }, ShortcutGesture::doubleTap) }),
    [](const auto &info) { return std::string(info.param.name); });

TEST_F(KeyPathFixture, FirstStartWritesDefaultsAndRecordsSeenKeys)
{
    auto path = makePath();
    load(*path);
    EXPECT_EQ(path->bindings(), BindingSet::defaults());
    // Parses the file itself instead of asking the path, which shows that the defaults were
    // written and not merely used.
    EXPECT_EQ(ShortcutStore::load(Tests::readFile(folder.filePath(ShortcutStore::filename)),
                                  std::nullopt, {})
                  .bindings,
              BindingSet::defaults());
    // No event loop runs between these calls and the read below, so the registry has to be saved
    // within handle. The press and release of key 61 leave a single entry.
    path->handle(rightOption, RawKeyEvent::Phase::down, false);
    path->handle(rightOption, RawKeyEvent::Phase::up, false);
    EXPECT_EQ(Tests::readFile(folder.filePath(SeenKeyRegistry::fileName)),
              QByteArray(R"({"byKeyboard":{"":[61]}})"));
}

TEST_F(KeyPathFixture, PinnedBindingsNeverReachTheFile)
{
    auto path = makePath({ { u"QUILLORA_PTT_KEY"_s, u"f13"_s } });
    load(*path);
    const ShortcutBinding f13({ KeyRef::key(105) }, ShortcutGesture::hold);
    EXPECT_EQ(path->bindings()[ShortcutAction::pushToTalk], f13);
    // The pinned map names the variable that fixed the action, not the key it was fixed to.
    EXPECT_EQ(path->pinned().at(ShortcutAction::pushToTalk), u"QUILLORA_PTT_KEY"_s);

    // A recorder commit for voice edit must not write the pinned push-to-talk key.
    auto recorder = path->recorder(ShortcutAction::voiceEdit);
    path->perform(
        recorder->chooseSuggestion(ShortcutBinding({ KeyRef::key(107) }, ShortcutGesture::hold), 1),
        ShortcutAction::voiceEdit);
    const BindingSet onDisk
        = ShortcutStore::load(Tests::readFile(folder.filePath(ShortcutStore::filename)),
                              std::nullopt, {})
              .bindings;
    EXPECT_EQ(onDisk[ShortcutAction::pushToTalk],
              BindingSet::defaults()[ShortcutAction::pushToTalk]);
    EXPECT_EQ(onDisk[ShortcutAction::voiceEdit],
              ShortcutBinding({ KeyRef::key(107) }, ShortcutGesture::hold));
    EXPECT_EQ(path->bindings()[ShortcutAction::pushToTalk], f13)
        << "the pin stays in force for the run";

    // Swapping exchanges the keys while each action keeps its own gesture: key 107 goes from hold
    // to press under cancel, and Escape from press to hold under voice edit.
    path->swap(ShortcutAction::voiceEdit, ShortcutAction::cancel);
    const BindingSet swapped
        = ShortcutStore::load(Tests::readFile(folder.filePath(ShortcutStore::filename)),
                              std::nullopt, {})
              .bindings;
    // A swap saves the bindings by another route than the recorder, and the pin has to stay out of
    // that save too.
    EXPECT_EQ(swapped[ShortcutAction::pushToTalk],
              BindingSet::defaults()[ShortcutAction::pushToTalk]);
    EXPECT_EQ(swapped[ShortcutAction::cancel],
              ShortcutBinding({ KeyRef::key(107) }, ShortcutGesture::press));
    EXPECT_EQ(swapped[ShortcutAction::voiceEdit],
              ShortcutBinding({ KeyRef::key(escape) }, ShortcutGesture::hold));
}

TEST_F(KeyPathFixture, UnusableShortcutsFileIsKeptAsideBeforeDefaultsAreWritten)
{
    // The first body is not JSON at all; the second is well formed but carries schema 7. Both must
    // be handled alike.
    const char *bodies[]
        = { "{ not json",
            R"({"schema":7,"bindings":{"pushToTalk":{"keys":["f19"],"gesture":"hold"}}})" };
    for (const char *body : bodies) {
        SCOPED_TRACE(body);
        // Each case starts without a kept copy (a second one would be numbered ".2").
        QFile::remove(folder.filePath(ShortcutStore::filename + u".unreadable"_s));
        Tests::writeFile(folder.filePath(ShortcutStore::filename), QByteArray(body));
        auto path = makePath();
        load(*path);
        EXPECT_EQ(path->bindings(), BindingSet::defaults());
        EXPECT_EQ(path->announcements().size(), 4);
        // Finding the old body here, with the defaults under the original name, shows that the
        // file was moved before anything was written.
        EXPECT_EQ(Tests::readFile(folder.filePath(ShortcutStore::filename + u".unreadable"_s)),
                  QByteArray(body));
        EXPECT_EQ(ShortcutStore::load(Tests::readFile(folder.filePath(ShortcutStore::filename)),
                                      std::nullopt, {})
                      .bindings,
                  BindingSet::defaults());
    }
}

// A file that cannot be moved out of the way is never written over: the bindings stay in memory
// until a later save manages to keep the file aside first.
TEST_F(KeyPathFixture, UnusableFileThatCannotBeKeptAsideIsNotOverwritten)
{
    const QByteArray newer
        = R"({"schema":7,"bindings":{"pushToTalk":{"keys":["f19"],"gesture":"hold"}}})";
    // The keycode is a string, where the registry itself writes numbers, so this file counts as
    // unusable too.
    const QByteArray seenBody = R"({"byKeyboard":{"":["61"]}})";
    Tests::writeFile(folder.filePath(ShortcutStore::filename), newer);
    Tests::writeFile(folder.filePath(SeenKeyRegistry::fileName), seenBody);
    // Keeping aside fails until the seam is removed.
    Files::Internal::setKeepAsideHook(
        [](const QString &) { throw Files::FileError(u"refused for the test"_s); });

    auto path = makePath();
    load(*path);
    // The binding changes in memory although its save is refused, and the FileError must not
    // escape from commit, or the test would fail here.
    path->commit(ShortcutAction::cancel,
                 ShortcutBinding({ KeyRef::key(107) }, ShortcutGesture::press));
    // A newly seen key asks for a save of the other file, which is refused in the same way.
    path->handle(rightCommand, RawKeyEvent::Phase::down, false);
    EXPECT_EQ(Tests::readFile(folder.filePath(ShortcutStore::filename)), newer);
    EXPECT_EQ(Tests::readFile(folder.filePath(SeenKeyRegistry::fileName)), seenBody);
    EXPECT_EQ(path->bindings()[ShortcutAction::cancel],
              ShortcutBinding({ KeyRef::key(107) }, ShortcutGesture::press));

    Files::Internal::setKeepAsideHook({});
    // Key 53 with a press is the default for cancel, so a save that succeeds now leaves exactly
    // the defaults on disk.
    path->commit(ShortcutAction::cancel,
                 ShortcutBinding({ KeyRef::key(53) }, ShortcutGesture::press));
    path->handle(leftCommand, RawKeyEvent::Phase::down, false);
    EXPECT_EQ(Tests::readFile(folder.filePath(ShortcutStore::filename + u".unreadable"_s)), newer);
    EXPECT_EQ(ShortcutStore::load(Tests::readFile(folder.filePath(ShortcutStore::filename)),
                                  std::nullopt, {})
                  .bindings,
              BindingSet::defaults());
    EXPECT_EQ(Tests::readFile(folder.filePath(SeenKeyRegistry::fileName + u".unreadable"_s)),
              seenBody);
    // Key 54 was seen while saving was refused. It stayed in the registry and is written together
    // with 55, so the failed save lost nothing.
    EXPECT_EQ(Tests::readFile(folder.filePath(SeenKeyRegistry::fileName)),
              QByteArray(R"({"byKeyboard":{"":[54,55]}})"));
}

TEST_F(KeyPathFixture, MalformedSeenKeysFileIsKeptAsideBeforeTheFirstNewKey)
{
    Tests::writeFile(folder.filePath(SeenKeyRegistry::fileName),
                     QByteArray(R"({"byKeyboard":{"":["61"]}})"));
    auto path = makePath();
    load(*path);
    // The string entry is not converted to key 61: the registry starts empty, and the old content
    // survives only in the file kept aside.
    EXPECT_TRUE(path->seenKeys().allKeycodes().empty());
    path->handle(rightCommand, RawKeyEvent::Phase::down, false);
    EXPECT_EQ(Tests::readFile(folder.filePath(SeenKeyRegistry::fileName + u".unreadable"_s)),
              QByteArray(R"({"byKeyboard":{"":["61"]}})"));
    EXPECT_EQ(Tests::readFile(folder.filePath(SeenKeyRegistry::fileName)),
              QByteArray(R"({"byKeyboard":{"":[54]}})"));
}

TEST_F(KeyPathFixture, NewBindingsEndAHeldDictationAndLatchTheKey)
{
    auto path = makePath();
    load(*path);
    path->handle(rightOption, RawKeyEvent::Phase::down, false);
    advanceTo(1.0);
    BindingSet set = BindingSet::defaults();
    // Only the cancel key changes, yet the push-to-talk dictation in progress is ended all the
    // same, at the moment of the install.
    set.set(ShortcutAction::cancel, ShortcutBinding({ KeyRef::key(105) }, ShortcutGesture::press));
    path->install(set, true);
    // Logs the end at 1.000. Without this the signal would be delivered after the clock had moved
    // and carry a later time.
    Tests::processPendingEvents();
    advanceTo(1.5);
    // This release adds no second endDictation, but it frees the latched key, so the press at 2.0
    // can begin a new dictation at 2.060.
    path->handle(rightOption, RawKeyEvent::Phase::up, false);
    advanceTo(2.0);
    EXPECT_EQ(log, (QStringList { u"beginDictation@0.060"_s, u"endDictation@1.000"_s }));
    path->handle(rightOption, RawKeyEvent::Phase::down, false);
    advanceTo(3.0);
    EXPECT_EQ(log.last(), u"beginDictation@2.060"_s);
}

TEST_F(KeyPathFixture, LegacyOnboardingKeysAreMigrated)
{
    // The folder holds no shortcuts file, only the onboarding one: its dictate key becomes
    // push-to-talk and its edit key voice edit, both as holds.
    Tests::writeFile(folder.filePath(OnboardingProgress::fileName),
                     QByteArray(R"({"dictateKeyName":"f13","editKeyName":"rightCommand"})"));
    auto path = makePath();
    load(*path);
    EXPECT_EQ(path->bindings()[ShortcutAction::pushToTalk],
              ShortcutBinding({ KeyRef::key(105) }, ShortcutGesture::hold));
    EXPECT_EQ(path->bindings()[ShortcutAction::voiceEdit],
              ShortcutBinding({ KeyRef::modifier(Modifier::command, KeySide::right) },
                              ShortcutGesture::hold));
    // Loading also writes a shortcuts file in this case, instead of keeping the migrated keys in
    // memory alone.
    EXPECT_FALSE(Tests::readFile(folder.filePath(ShortcutStore::filename)).isEmpty());
}

TEST_F(KeyPathFixture, RecordingSuspendsTheLiveBindings)
{
    auto path = makePath();
    load(*path);
    auto recorder = path->recorder(ShortcutAction::voiceEdit);
    // What the recorder returns takes effect through perform, both here and when recording is
    // cancelled below. In between, even a hold of 0.5 s, far beyond the 0.06 s wait, must begin
    // nothing.
    path->perform(recorder->beginRecording(clock->uptime(), {}), ShortcutAction::voiceEdit);
    path->handle(rightOption, RawKeyEvent::Phase::down, false);
    advanceTo(0.5);
    path->handle(rightOption, RawKeyEvent::Phase::up, false);
    advanceTo(2.0);
    EXPECT_TRUE(log.isEmpty());
    path->perform(recorder->cancel(), ShortcutAction::voiceEdit);
    // Pressed at 2.0, after recording has ended, the same key begins a dictation at 2.060, so the
    // suspension leaves nothing latched.
    path->handle(rightOption, RawKeyEvent::Phase::down, false);
    advanceTo(2.5);
    EXPECT_EQ(log, QStringList { u"beginDictation@2.060"_s });
}

TEST_F(KeyPathFixture, SwallowsOnlyWhenAllowedAndCompletingABinding)
{
    auto path = makePath({ { u"QUILLORA_EDIT_KEY"_s, u"left-control+a"_s } });
    load(*path);
    // Control alone does not complete the chord, so it passes. The chord stays half pressed for
    // the letter that follows.
    EXPECT_FALSE(path->handle(leftControl, RawKeyEvent::Phase::down, false));
    EXPECT_FALSE(path->handle(letterA, RawKeyEvent::Phase::down, false))
        << "a listen-only tap swallows nothing";
    // Releasing the letter makes the next down a fresh press, which is then decided under the new
    // setting.
    path->handle(letterA, RawKeyEvent::Phase::up, false);
    path->setCanSuppress(true);
    EXPECT_TRUE(path->handle(letterA, RawKeyEvent::Phase::down, false));
    EXPECT_TRUE(path->handle(letterA, RawKeyEvent::Phase::down, true))
        << "a repeat of a swallowed press is swallowed too";
    EXPECT_TRUE(path->handle(letterA, RawKeyEvent::Phase::up, false));
}

TEST_F(KeyPathFixture, ASwallowedKeyStaysSwallowedUntilReleasedAndOthersPass)
{
    auto path = makePath({ { u"QUILLORA_EDIT_KEY"_s, u"left-control+a"_s } });
    load(*path);
    path->setCanSuppress(true);
    path->handle(leftControl, RawKeyEvent::Phase::down, false);
    ASSERT_TRUE(path->handle(letterA, RawKeyEvent::Phase::down, false));
    // Held long enough to repeat: none of the repeats, nor the release, reaches the application.
    for (int i = 0; i < 5; ++i)
        EXPECT_TRUE(path->handle(letterA, RawKeyEvent::Phase::down, true));
    EXPECT_TRUE(path->handle(letterA, RawKeyEvent::Phase::up, false));
    // With control up, the letter alone completes no binding, so the next press passes although
    // suppression is still on.
    path->handle(leftControl, RawKeyEvent::Phase::up, false);

    // A press the application saw keeps its repeats and its release.
    ASSERT_FALSE(path->handle(letterA, RawKeyEvent::Phase::down, false));
    EXPECT_FALSE(path->handle(letterA, RawKeyEvent::Phase::down, true));
    EXPECT_FALSE(path->handle(letterA, RawKeyEvent::Phase::up, false));
}

// The key source could not wait for the main thread and let a bound press through to the focused
// application: the gesture still counts it, as a heard key, and neither its repeats nor its
// release are taken for swallowed. The next press is swallowed again.
TEST_F(KeyPathFixture, APressTheSourceLetThroughIsHeardAndNeverHeldAsSwallowed)
{
    auto path = makePath(
        { { u"QUILLORA_EDIT_KEY"_s, u"left-control+a"_s }, { u"QUILLORA_PTT_KEY"_s, u"f13"_s } });
    load(*path);
    path->setCanSuppress(true);
    // Builds the whole event so that a press can be marked as let through, and runs the event loop
    // at once, so log times match the moment of each key.
    const auto key = [&](KeyCode keycode, bool down, bool isRepeat, bool letThrough) {
        const bool swallowed = path->handle(
            RawKeyEvent { keycode, down ? RawKeyEvent::Phase::down : RawKeyEvent::Phase::up,
                          path->uptime(), isRepeat, letThrough });
        Tests::processPendingEvents();
        return swallowed;
    };

    key(leftControl, true, false, false);
    EXPECT_FALSE(key(letterA, true, false, true)) << "the application already has the press";
    // The chord pressed at 0 begins voice edit at 0.060 on the way, and the release further down
    // ends it at 0.500.
    advanceTo(0.5);
    EXPECT_FALSE(key(letterA, true, true, false));
    EXPECT_FALSE(key(letterA, true, true, true));
    EXPECT_FALSE(key(letterA, false, false, false));
    key(leftControl, false, false, false);

    advanceTo(1.0);
    key(leftControl, true, false, false);
    EXPECT_TRUE(key(letterA, true, false, false));
    EXPECT_TRUE(key(letterA, true, true, false));
    // Press, repeat and release all happen at 1.0, inside the 0.06 s wait, so the edit begins at
    // the release and ends with it: both entries read 1.000.
    EXPECT_TRUE(key(letterA, false, false, false));
    key(leftControl, false, false, false);

    // The cancel key during a dictation, let through, still cancels.
    advanceTo(1.5);
    // This key is not released before the log is compared, so the log ends with the cancel and has
    // no endDictation after it.
    key(f13, true, false, false);
    advanceTo(2.0);
    ASSERT_TRUE(path->isDictating());
    EXPECT_FALSE(key(escape, true, false, true));
    EXPECT_FALSE(key(escape, false, false, false));
    // The press let through still counted for the gesture.
    EXPECT_EQ(log,
              (QStringList { u"beginEdit@0.060"_s, u"endEdit@0.500"_s, u"beginEdit@1.000"_s,
                             u"endEdit@1.000"_s, u"beginDictation@1.560"_s, u"cancel@2.000"_s }));
}

// Suppression is a fact of each key: the cancel key held by the window manager is only heard
// (it still cancels, and the front window gets it), while the chord nobody else holds is still
// kept from the front application.
TEST_F(KeyPathFixture, AListenOnlyKeyIsHeardWhileTheOtherBoundKeysAreStillSwallowed)
{
    auto path = makePath({ { u"QUILLORA_EDIT_KEY"_s, u"left-control+a"_s } });
    load(*path);
    path->setCanSuppress(true);
    path->setListenOnlyKeys({ escape });
    EXPECT_TRUE(path->canSuppress()) << "one key held elsewhere leaves the tap able to swallow";
    EXPECT_FALSE(path->canSuppress(escape));
    EXPECT_TRUE(path->canSuppress(letterA));

    path->handle(rightOption, RawKeyEvent::Phase::down, false);
    advanceTo(0.5);
    ASSERT_TRUE(path->isDictating());
    EXPECT_FALSE(path->handle(escape, RawKeyEvent::Phase::down, false))
        << "a key another application holds cannot be kept from it";
    EXPECT_FALSE(path->handle(escape, RawKeyEvent::Phase::up, false));
    // The cancel key went down at 0.5, but the event loop has not run since. The signal is
    // therefore delivered after this move and logged as 0.600.
    advanceTo(0.6);
    EXPECT_EQ(log, (QStringList { u"beginDictation@0.060"_s, u"cancel@0.600"_s }))
        << "the heard key still cancels";
    path->handle(rightOption, RawKeyEvent::Phase::up, false);
    advanceTo(1.0);

    path->handle(leftControl, RawKeyEvent::Phase::down, false);
    EXPECT_TRUE(path->handle(letterA, RawKeyEvent::Phase::down, false));
    EXPECT_TRUE(path->handle(letterA, RawKeyEvent::Phase::up, false));
    path->handle(leftControl, RawKeyEvent::Phase::up, false);

    // When the other application lets go, the cancel key is swallowed again.
    path->setListenOnlyKeys({});
    path->handle(rightOption, RawKeyEvent::Phase::down, false);
    advanceTo(2.0);
    // Cancel counts only while a dictation is running, so the checks below would mean nothing
    // without one.
    ASSERT_TRUE(path->isDictating());
    EXPECT_TRUE(path->handle(escape, RawKeyEvent::Phase::down, false));
    EXPECT_TRUE(path->handle(escape, RawKeyEvent::Phase::up, false));
}

TEST_F(KeyPathFixture, RecorderKeysNeverCancelAHandsFreeDictation)
{
    auto path = makePath();
    load(*path);
    BindingSet set = path->storedBindings();
    set.set(ShortcutAction::handsFree,
            ShortcutBinding({ KeyRef::key(105) }, ShortcutGesture::doubleTap));
    path->install(set, false);
    // With this binding one press begins the dictation and the release does not end it, unlike a
    // held push-to-talk key.
    path->handle(105, RawKeyEvent::Phase::down, false);
    advanceTo(0.1);
    path->handle(105, RawKeyEvent::Phase::up, false);
    advanceTo(0.5);
    ASSERT_EQ(log, QStringList { u"beginDictation@0.060"_s });
    ASSERT_TRUE(path->handsFreeIsLive());

    auto recorder = path->recorder(ShortcutAction::voiceEdit);
    path->perform(recorder->beginRecording(clock->uptime(), {}), ShortcutAction::voiceEdit);
    path->handle(escape, RawKeyEvent::Phase::down, false);
    advanceTo(0.6);
    path->handle(escape, RawKeyEvent::Phase::up, false);
    advanceTo(1.0);
    path->perform(recorder->cancel(), ShortcutAction::voiceEdit);
    // The clock is now past 0.750, when a push-to-talk tap released at 0.1 would have ended. The
    // single entry thus shows that opening the recorder did not end the dictation either.
    EXPECT_EQ(log, QStringList { u"beginDictation@0.060"_s })
        << "the recorder's Escape cancels nothing";

    // Outside the recorder the cancel key works as before.
    path->handle(escape, RawKeyEvent::Phase::down, false);
    // Runs the event loop without moving the clock, so the cancel is logged at 1.000.
    Tests::processPendingEvents();
    EXPECT_EQ(log, (QStringList { u"beginDictation@0.060"_s, u"cancel@1.000"_s }));
}

TEST_F(KeyPathFixture, AcceptingTheAdjacencyOfferMovesTheKeysAndClearsSlips)
{
    auto path = makePath();
    load(*path);
    BindingSet set = BindingSet::defaults();
    set.set(ShortcutAction::voiceEdit,
            ShortcutBinding({ KeyRef::modifier(Modifier::command, KeySide::right) },
                            ShortcutGesture::hold));
    path->install(set, true);
    // A count above zero is needed for the reset below to be visible.
    path->arbiter().setSlipCount(3);
    const auto offer = ShortcutSuggestions::adjacencyOffer(path->bindings());
    // The offer is optional and depends on the bindings installed above; the assertion stops the
    // test before an empty one is dereferenced.
    ASSERT_TRUE(offer);
    path->acceptAdjacencyOffer(*offer);
    EXPECT_EQ(path->arbiter().slipCount(), 0);
    EXPECT_EQ(path->storedBindings()[ShortcutAction::voiceEdit], ShortcutCopy::suggestedChord());
}

} // namespace

// The key path's own lines in the diagnostics log: the bindings installed, the source started and
// its power to swallow, and each press and release of a bound key (others stay out of the log).
TEST_F(KeyPathFixture, WritesItsDiagnosticLinesAndRemembersWhenEachActionLastFired)
{
    const QString logFile = folder.filePath(u"diag.log"_s);
    // Not handed to the path, yet the path's lines land in its file, so it must exist before load
    // installs the bindings. Being declared first, it also outlives the path.
    DiagnosticsLog diagnostics(DiagnosticsLog::Configuration { true, logFile, clock });
    auto path = makePath({ { u"QUILLORA_EDIT_KEY"_s, u"left-control+a"_s } });
    load(*path);
    EXPECT_TRUE(path->lastFired().empty());
    path->tapStarted(u"X11 record"_s, true);

    // lastFired holds wall-clock times, so the moments to compare are taken from now() and not
    // from the uptime used by the log.
    const QDateTime pressedAt = clock->now();
    path->handle(rightOption, RawKeyEvent::Phase::down, false);
    advanceTo(1.0);
    const QDateTime releasedAt = clock->now();
    path->handle(rightOption, RawKeyEvent::Phase::up, false);
    advanceTo(2.0);
    path->handle(leftControl, RawKeyEvent::Phase::down, false);
    path->handle(letterA, RawKeyEvent::Phase::down, false);
    advanceTo(3.0);
    const QDateTime chordAt = clock->now();
    path->handle(letterA, RawKeyEvent::Phase::up, false);
    path->handle(leftControl, RawKeyEvent::Phase::up, false);
    // This key belongs to no binding, so its press must leave no line in the expected list.
    path->handle(letterB, RawKeyEvent::Phase::down, false);
    // This call and the next each write a line about the tap. The first names the listen-only
    // keys, A before Esc though given the other way round; the second names none, since without
    // suppression the whole tap only listens.
    path->setListenOnlyKeys({ escape, letterA });
    path->setCanSuppress(false);
    advanceTo(4.0);

    const BindingSet &bound = path->bindings();
    // Takes the glyphs from the installed bindings, so the expected line follows them instead of
    // repeating their symbols here.
    const QString keysLine = u"keys · pushToTalk "_s + bound.glyph(ShortcutAction::pushToTalk)
        + u" · voiceEdit "_s + bound.glyph(ShortcutAction::voiceEdit) + u" · handsFree "_s
        + bound.glyph(ShortcutAction::handsFree) + u" · cancel "_s
        + bound.glyph(ShortcutAction::cancel);
    QStringList lines;
    for (const QString &line :
         QString::fromUtf8(Tests::readFile(folder.filePath(u"diag.log"_s))).split(u'\n')) {
        // Drops everything up to the first space, so the comparison covers the message alone.
        const QString message = line.section(u' ', 1);
        // The prefix "key" matches both the bindings line, which starts with "keys", and the line
        // for each press or release.
        if (message.startsWith(u"key"_s) || message.startsWith(u"event tap"_s))
            lines.append(message);
    }
    // Only the letter is marked absorbed, because it completes the chord; control and the
    // push-to-talk modifier pass on to the application even while the tap can suppress.
    EXPECT_EQ(
        lines,
        (QStringList { keysLine, u"event tap · X11 record · can suppress"_s, u"key · 61 DOWN"_s,
                       u"key · 61 up"_s, u"key · 59 DOWN"_s, u"key · 0 DOWN · absorbed"_s,
                       u"key · 0 up · absorbed"_s, u"key · 59 up"_s,
                       u"event tap · X11 record · can suppress · listen only: A, Esc"_s,
                       u"event tap · X11 record · listen only"_s }));

    // Each action's last press or release, on the wall clock; hands-free never fired.
    ASSERT_TRUE(path->lastFired().count(ShortcutAction::pushToTalk));
    EXPECT_EQ(path->lastFired().at(ShortcutAction::pushToTalk), releasedAt);
    // If both times were equal, the check above could not tell a recorded release from a recorded
    // press.
    EXPECT_NE(releasedAt, pressedAt);
    ASSERT_TRUE(path->lastFired().count(ShortcutAction::voiceEdit));
    EXPECT_EQ(path->lastFired().at(ShortcutAction::voiceEdit), chordAt);
    // An action that has not fired has no entry at all, so callers must look it up before using
    // at().
    EXPECT_FALSE(path->lastFired().count(ShortcutAction::handsFree));
}

// With no key source, a line goes to the system log even with diagnostics off: nothing else
// would ever explain why no key works.
TEST_F(KeyPathFixture, ASourceThatCannotStartSaysNoHotkeyWhateverTheSwitch)
{
    // Qt takes the handler as a plain function pointer, so the lambda cannot capture and needs a
    // static list. The list outlives one run of the test and is therefore cleared first.
    static QStringList warnings;
    warnings.clear();
    const QtMessageHandler previous
        = qInstallMessageHandler([](QtMsgType type, const QMessageLogContext &, const QString &m) {
              if (type == QtWarningMsg)
                  warnings.append(m);
          });
    auto path = makePath();
    load(*path);
    path->tapFailed(u"No X display is reachable."_s, false);
    // Put back before the assertions: a failing ASSERT returns from the test, and the handler
    // would otherwise stay in place for later ones.
    qInstallMessageHandler(previous);
    // Exactly one warning also means that loading the defaults wrote none of its own.
    ASSERT_EQ(warnings.size(), 1);
    EXPECT_TRUE(warnings[0].startsWith(u"Quillora: NO HOTKEY — "_s)) << warnings[0].toStdString();
    EXPECT_TRUE(warnings[0].contains(u"No X display is reachable."_s));
    // The second argument of tapFailed appears in the message as the false in this ending.
    EXPECT_TRUE(warnings[0].endsWith(u"(Trusted for Accessibility: false.)"_s));
    EXPECT_FALSE(path->canSuppress());
}
