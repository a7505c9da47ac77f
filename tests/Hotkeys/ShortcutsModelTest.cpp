/*
 * Runs the shortcuts model against a real key path on a manual clock and checks what the model
 * shows, what is saved and who receives the keys. A test makes a path, reports its key source as
 * started or failed, attaches a model, then applies bindings or asks for a recording. A recording
 * routes the keys to itself and suspends the live bindings until it is stopped, cancelled,
 * replaced or destroyed. Time moves when a test advances the clock, and what timers post or
 * signals defer arrives in processEvents, so tests that wait for a trigger need both steps.
 */
#include "Hotkeys/KeyPath.h"
#include "Hotkeys/KeyRecording.h"
#include "Hotkeys/ShortcutsModel.h"

#include <QtTest/QSignalSpy>

#include "KeyCodes.h"

#include <gtest/gtest.h>

using namespace Quillora;
using namespace Qt::StringLiterals;

namespace {

using namespace Tests::KeyCodes;

ShortcutBinding held(std::initializer_list<KeyRef> keys)
{
    return ShortcutBinding(KeySet(keys), ShortcutGesture::hold);
}

// The clock is shared with the path, so a test's advance moves the path's timers too. The saved
// list grows by one entry each time a path made here reports changed stored bindings, in order,
// which lets tests count saves as well as read them.
class ShortcutsModelFixture : public ::testing::Test {
protected:
    // Takes environment variables as a map, which is how a test pins a key. The listener is
    // connected before the path is returned, so saves made by a later load or install are caught
    // too. It captures the fixture, so the path must not outlive it.
    std::unique_ptr<KeyPath> makePath(QHash<QString, QString> env = {})
    {
        auto path = std::make_unique<KeyPath>(clock, Environment(std::move(env)));
        QObject::connect(path.get(), &KeyPath::storedBindingsChanged,
                         [this](const BindingSet &stored) { saved.push_back(stored); });
        return path;
    }

    std::shared_ptr<ManualClock> clock = std::make_shared<ManualClock>();
    std::vector<BindingSet> saved;
};

} // namespace

// A model with no path attached must still answer every question asked here. Changes are dropped
// without a signal, so a view bound to it sees the defaults and no false update.
TEST_F(ShortcutsModelFixture, WithoutAKeyPathItShowsTheDefaultsAndChangesNothing)
{
    ShortcutsModel model;
    EXPECT_EQ(model.bindings(), BindingSet::defaults());
    EXPECT_FALSE(model.isTapLive());
    EXPECT_FALSE(model.diagnosis());
    QSignalSpy changed(&model, &ShortcutsModel::bindingsChanged);
    model.apply({ { ShortcutAction::pushToTalk, held({ KeyRef::key(f13) }) } });
    model.resetToDefaults();
    model.refresh();
    EXPECT_EQ(changed.count(), 0);
    EXPECT_EQ(model.bindings(), BindingSet::defaults());
}

// Attaching takes the messages out of the path rather than copying them. That is why the second
// model finds none, and a message about loading isn't shown twice.
TEST_F(ShortcutsModelFixture, TheLoadMessagesMoveToTheModelOnceAndInOrder)
{
    auto path = makePath();
    StoredShortcuts stored;
    stored.bindings.bindings = BindingSet::defaults();
    stored.bindings.announcements = { u"first"_s, u"second"_s };
    path->load(stored);
    ShortcutsModel model;
    model.attach(path.get());
    EXPECT_EQ(model.announcements(), (QStringList { u"first"_s, u"second"_s }));
    EXPECT_TRUE(path->announcements().isEmpty());
    ShortcutsModel again;
    again.attach(path.get());
    EXPECT_TRUE(again.announcements().isEmpty());
}

// One change must give one signal and one save, and the save holds the full set, not just the
// changed action: the expected value is the defaults with hands-free replaced.
TEST_F(ShortcutsModelFixture, ApplyingOneActionKeepsTheOthersAndSavesOnce)
{
    auto path = makePath();
    ShortcutsModel model;
    model.attach(path.get());
    QSignalSpy changed(&model, &ShortcutsModel::bindingsChanged);
    const ShortcutBinding doubleF13(KeySet { KeyRef::key(f13) }, ShortcutGesture::doubleTap);
    model.apply({ { ShortcutAction::handsFree, doubleF13 } });
    EXPECT_EQ(changed.count(), 1);
    // Must hold before back() is called, which is undefined on an empty vector.
    ASSERT_EQ(saved.size(), 1u);
    BindingSet expected = BindingSet::defaults();
    expected.set(ShortcutAction::handsFree, doubleF13);
    EXPECT_EQ(saved.back(), expected);
    EXPECT_EQ(model.bindings(), expected);
    model.resetToDefaults();
    EXPECT_EQ(saved.back(), BindingSet::defaults());
    EXPECT_EQ(model.bindings(), BindingSet::defaults());
}

// A key pinned from the environment holds for the run only: whatever is saved afterwards (a change
// of another action, a reset) carries the user's own push-to-talk key, never the pin.
TEST_F(ShortcutsModelFixture, APinnedKeyIsInForceButNeverSaved)
{
    auto path = makePath({ { u"QUILLORA_PTT_KEY"_s, u"f13"_s } });
    path->install(BindingSet::defaults(), false);
    ShortcutsModel model;
    model.attach(path.get());
    // The bindings in force differ from the stored ones here: the installed set was the defaults,
    // yet the model shows F13 because the pin is laid over them.
    EXPECT_EQ(model.bindings()[ShortcutAction::pushToTalk].keys(), KeySet { KeyRef::key(f13) });
    model.apply({ { ShortcutAction::voiceEdit, held({ KeyRef::key(letterA) }) } });
    model.resetToDefaults();
    // One save for the change and one for the reset. The install before them added none.
    ASSERT_EQ(saved.size(), 2u);
    for (const BindingSet &set : saved) {
        EXPECT_EQ(set[ShortcutAction::pushToTalk],
                  BindingSet::defaults()[ShortcutAction::pushToTalk]);
    }
    // The reset rewrote the stored set but did not lift the pin, so F13 is still the key in force.
    EXPECT_EQ(model.bindings()[ShortcutAction::pushToTalk].keys(), KeySet { KeyRef::key(f13) });
}

// The spies are set up after attaching, so its own signals don't count. Counts can't be negative,
// so a sum of zero proves that each of the three stayed silent.
TEST_F(ShortcutsModelFixture, RepublishingTheSameStateTellsNobody)
{
    auto path = makePath();
    path->tapStarted(u"test"_s, true);
    ShortcutsModel model;
    model.attach(path.get());
    QSignalSpy bindings(&model, &ShortcutsModel::bindingsChanged);
    QSignalSpy tap(&model, &ShortcutsModel::isTapLiveChanged);
    QSignalSpy diagnosis(&model, &ShortcutsModel::diagnosisChanged);
    model.refresh();
    path->install(path->storedBindings(), false);
    EXPECT_EQ(bindings.count() + tap.count() + diagnosis.count(), 0);
}

// A failed source shows up in two places: the model reports no tap along with a sentence to
// display, and the path's recorders refuse to start. The single effect counted below is the
// announcement; a start with a live tap returns three effects.
TEST_F(ShortcutsModelFixture, AMissingKeySourceIsNoTapWithItsSentence)
{
    auto path = makePath();
    path->tapFailed(u"no display"_s, false);
    ShortcutsModel model;
    model.attach(path.get());
    EXPECT_FALSE(model.isTapLive());
    ASSERT_TRUE(model.diagnosis());
    EXPECT_TRUE(model.diagnosis()->startsWith(u"The keyboard tap could not be created"_s));
    // A recording begun now is blocked at once.
    EXPECT_EQ(path->recorder(ShortcutAction::pushToTalk)->beginRecording(1000, {}).size(), 1u);
    // The source may come up later. The same model picks that up on a refresh, without being
    // attached again, and its sentence disappears.
    path->tapStarted(u"X11 record"_s, true);
    model.refresh();
    EXPECT_TRUE(model.isTapLive());
    EXPECT_FALSE(model.diagnosis());
}

// A refused request returns a null pointer, so callers must check the result. Two causes are
// covered: no path attached, and a push-to-talk key pinned by the environment, where pinnedBy
// names the variable to show to the user.
TEST_F(ShortcutsModelFixture, ARecordingNeedsAKeyPathAndAKeyThatIsNotPinned)
{
    ShortcutsModel model;
    EXPECT_FALSE(model.record(ShortcutAction::pushToTalk));
    auto path = makePath({ { u"QUILLORA_PTT_KEY"_s, u"f13"_s } });
    path->install(BindingSet::defaults(), false);
    path->tapStarted(u"test"_s, true);
    model.attach(path.get());
    EXPECT_FALSE(model.record(ShortcutAction::pushToTalk));
    EXPECT_EQ(model.pinnedBy(ShortcutAction::pushToTalk), u"QUILLORA_PTT_KEY"_s);
    // The refusal must leave no trace: no action marked as recording and no keys routed away from
    // the live bindings.
    EXPECT_FALSE(model.recordingAction());
    EXPECT_FALSE(path->routesToRecorder());
    // The pin blocks its own action only; voice edit can still be recorded.
    std::unique_ptr<KeyRecording> edit = model.record(ShortcutAction::voiceEdit);
    ASSERT_TRUE(edit);
    EXPECT_FALSE(model.pinnedBy(ShortcutAction::voiceEdit));
}

TEST_F(ShortcutsModelFixture, OnlyOneActionRecordsAtATime)
{
    auto path = makePath();
    path->tapStarted(u"test"_s, true);
    ShortcutsModel model;
    model.attach(path.get());
    std::unique_ptr<KeyRecording> first = model.record(ShortcutAction::pushToTalk);
    ASSERT_TRUE(first);
    QSignalSpy firstFinished(first.get(), &KeyRecording::finished);
    EXPECT_TRUE(first->isRouting());
    EXPECT_TRUE(first->isTicking());
    EXPECT_EQ(model.recordingAction(), ShortcutAction::pushToTalk);

    // The same action again stops the first: two recordings never share the keys.
    std::unique_ptr<KeyRecording> again = model.record(ShortcutAction::pushToTalk);
    // The first recording ends inside the second record call, with no event processing in between,
    // so its owner hears of it before the new one is used.
    EXPECT_EQ(firstFinished.count(), 1);
    EXPECT_FALSE(first->isRouting());
    EXPECT_FALSE(first->isTicking());
    // Asking for a different action displaces the running recording just as asking for the same
    // one does.
    std::unique_ptr<KeyRecording> cancel = model.record(ShortcutAction::cancel);
    EXPECT_FALSE(again->isRouting());
    EXPECT_EQ(model.recordingAction(), ShortcutAction::cancel);

    // A stopped recording's late end cannot end its successor, nor give its keys back.
    first.reset();
    // By now this recording has lost the keys to its successor. Stopping it, and then destroying
    // it, must not clear the model's action or the path's routing, since both belong to the newer
    // one.
    again->stop();
    again.reset();
    EXPECT_EQ(model.recordingAction(), ShortcutAction::cancel);
    EXPECT_TRUE(path->routesToRecorder());
    EXPECT_TRUE(path->arbiter().isSuspended());
    // Ending the recording that does hold the keys gives everything back at once: the action is
    // cleared, the routing removed and the suspension lifted.
    cancel->cancel();
    EXPECT_FALSE(model.recordingAction());
    EXPECT_FALSE(path->routesToRecorder());
    EXPECT_FALSE(path->arbiter().isSuspended());
    EXPECT_FALSE(cancel->isTicking());
}

// Whenever a recording goes mid-way (its row torn down with the window), the key path is as it
// was before it began: nothing routed, nothing suspended, no binding changed or saved, and the
// live keys start a dictation again. The model tells of the end once the teardown is over.
TEST_F(ShortcutsModelFixture, ARecordingDestroyedMidWayLeavesTheKeyPathAsBefore)
{
    // Each case lists the key events that bring a recording to the state in which it is destroyed.
    // The last one also holds F13 for up to 0.3 seconds, half of the 0.6 a confirm takes, so it is
    // caught before anything is committed.
    struct Case {
        const char *name;
        std::vector<std::pair<KeyCode, bool>> keys; // key, down
        double heldFor; // then ticked this long
        RecorderState::Kind reached;
    };
    const Case cases[] = {
        { "listening", {}, 0, RecorderState::Kind::listening },
        { "building", { { f13, true } }, 0, RecorderState::Kind::building },
        { "judged", { { f13, true }, { f13, false } }, 0, RecorderState::Kind::judged },
        { "confirming",
          { { f13, true }, { f13, false }, { f13, true } },
          0.3,
          RecorderState::Kind::confirming },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // All cases run within one test and share the fixture, so saves from an earlier case must
        // be removed before the check that this one saved nothing.
        saved.clear();
        auto path = makePath();
        path->tapStarted(u"test"_s, true);
        // Seen before, so the recording judges F13 a key this keyboard sends.
        path->handle(f13, RawKeyEvent::Phase::down, false);
        path->handle(f13, RawKeyEvent::Phase::up, false);
        ShortcutsModel model;
        model.attach(path.get());
        const BindingSet before = path->bindings();
        QStringList triggers;
        QObject::connect(path.get(), &KeyPath::triggered, [&](DictationTrigger trigger) {
            triggers.push_back(dictationTriggerName(trigger));
        });

        std::unique_ptr<KeyRecording> recording = model.record(ShortcutAction::voiceEdit);
        ASSERT_TRUE(recording);
        QSignalSpy finished(recording.get(), &KeyRecording::finished);
        for (const auto &[code, down] : c.keys) {
            clock->advance(0.05);
            path->handle(code, down ? RawKeyEvent::Phase::down : RawKeyEvent::Phase::up, false);
        }
        // Ticks by hand at thirty a second for as long as a full step still fits. With heldFor at
        // 0 the condition fails at once and no tick runs; with 0.3 there are at most nine.
        for (double t = 0; t + 1.0 / 30 <= c.heldFor; t += 1.0 / 30) {
            clock->advance(1.0 / 30);
            recording->tick();
        }
        // Makes sure the events led where the case claims; otherwise the teardown checks below
        // would pass without having tested that state.
        ASSERT_EQ(recording->state().kind, c.reached);
        ASSERT_TRUE(path->arbiter().isSuspended());
        // Created after the recording began, so it counts the end alone and not the start.
        QSignalSpy recordingChanged(&model, &ShortcutsModel::recordingActionChanged);

        recording.reset();
        EXPECT_EQ(finished.count(), 0) << "a recording being destroyed signals nothing";
        EXPECT_FALSE(path->routesToRecorder());
        EXPECT_FALSE(path->arbiter().isSuspended());
        EXPECT_FALSE(model.recordingAction());
        // The model's answer has already changed, but its signal waits for the event loop.
        // Listeners therefore run after the teardown and not in the middle of it, and they get
        // exactly one signal.
        EXPECT_EQ(recordingChanged.count(), 0);
        QCoreApplication::processEvents();
        EXPECT_EQ(recordingChanged.count(), 1);
        EXPECT_EQ(path->bindings(), before);
        EXPECT_TRUE(saved.empty());

        // A key still held for the recording is let go; push to talk works as it always did.
        if (!c.keys.empty() && c.keys.back().second)
            path->handle(c.keys.back().first, RawKeyEvent::Phase::up, false);
        path->handle(rightOption, RawKeyEvent::Phase::down, false);
        // Dictation starts when the key's timer runs out, not on the press, so the clock moves in
        // small steps and the posted events are handled after each. The loop stops at the first
        // trigger and gives up after 20 steps, one second in all.
        for (int i = 0; i < 20 && triggers.isEmpty(); ++i) {
            clock->advance(0.05);
            QCoreApplication::processEvents();
        }
        EXPECT_EQ(triggers, QStringList { u"beginDictation"_s });
        path->handle(rightOption, RawKeyEvent::Phase::up, false);
    }
}

// The key path may go first (the application quitting): a recording left behind touches it no
// more, and neither does one whose model went.
TEST_F(ShortcutsModelFixture, ARecordingOutlivingItsKeyPathOrModelIsHarmless)
{
    auto path = makePath();
    path->tapStarted(u"test"_s, true);
    auto model = std::make_unique<ShortcutsModel>();
    model->attach(path.get());
    std::unique_ptr<KeyRecording> recording = model->record(ShortcutAction::voiceEdit);
    ASSERT_TRUE(recording);
    // The model goes while its recording is still running. Once the recording has been stopped as
    // well, the path must have its keys and live bindings back.
    model.reset();
    recording->stop();
    EXPECT_FALSE(path->routesToRecorder());
    EXPECT_FALSE(path->arbiter().isSuspended());

    model = std::make_unique<ShortcutsModel>();
    model->attach(path.get());
    recording = model->record(ShortcutAction::voiceEdit);
    // Now the path goes first. The tick and the destruction that follow both happen with no path
    // left, so the recording has to notice that by itself, and the model must no longer report an
    // action.
    path.reset();
    recording->tick();
    recording.reset();
    EXPECT_FALSE(model->recordingAction());
}

// While a row records, every key event goes to it (repeats too), and the suspended bindings
// start no dictation.
TEST_F(ShortcutsModelFixture, TheKeyPathHandsEveryKeyToTheRecorderAndTriggersNothing)
{
    auto path = makePath();
    path->tapStarted(u"test"_s, true);
    int triggers = 0;
    QObject::connect(path.get(), &KeyPath::triggered, [&] { ++triggers; });
    std::vector<std::tuple<KeyRef, RawKeyEvent::Phase, double>> routed;
    // Sets a handler directly on the path, with no model or KeyRecording involved, so the test
    // sees exactly what the path passes on.
    path->setRecorderKeyHandler([&](const KeyRef &key, RawKeyEvent::Phase phase, double time) {
        routed.emplace_back(key, phase, time);
    });
    auto recorder = path->recorder(ShortcutAction::pushToTalk);
    // The recorder only returns effects; perform carries them out. Without this call the bindings
    // would not be suspended, and the right Option press below could start a dictation.
    path->perform(recorder->beginRecording(clock->uptime(), {}), ShortcutAction::pushToTalk);
    path->handle(rightOption, RawKeyEvent::Phase::down, false);
    path->handle(rightOption, RawKeyEvent::Phase::down, true);
    clock->advance(1.0);
    path->handle(rightOption, RawKeyEvent::Phase::up, false);
    QCoreApplication::processEvents();
    // Press, repeat and release each arrive once. The size is asserted first because the lines
    // below index into the list.
    ASSERT_EQ(routed.size(), 3u);
    // The handler gets the key already translated from its keycode, with the side kept, so left
    // and right Option stay distinct in a recording.
    EXPECT_EQ(std::get<0>(routed[0]), KeyRef::modifier(Modifier::option, KeySide::right));
    EXPECT_EQ(std::get<1>(routed[2]), RawKeyEvent::Phase::up);
    // The release carries the clock's time after the one-second advance, which is the time base
    // the recorder was started with.
    EXPECT_DOUBLE_EQ(std::get<2>(routed[2]), clock->uptime());
    EXPECT_EQ(triggers, 0);
}
