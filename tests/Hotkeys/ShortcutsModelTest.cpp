#include "Hotkeys/KeyPath.h"
#include "Hotkeys/ShortcutsModel.h"

#include <QtTest/QSignalSpy>

#include <gtest/gtest.h>

using namespace Quillora;
using namespace Qt::StringLiterals;

namespace {

constexpr KeyCode rightOption = 61, letterA = 0, f13 = 105;

ShortcutBinding held(std::initializer_list<KeyRef> keys)
{
    return ShortcutBinding(KeySet(keys), ShortcutGesture::hold);
}

class ShortcutsModelFixture : public ::testing::Test {
protected:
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

TEST_F(ShortcutsModelFixture, ApplyingOneActionKeepsTheOthersAndSavesOnce)
{
    auto path = makePath();
    ShortcutsModel model;
    model.attach(path.get());
    QSignalSpy changed(&model, &ShortcutsModel::bindingsChanged);
    const ShortcutBinding doubleF13(KeySet { KeyRef::key(f13) }, ShortcutGesture::doubleTap);
    model.apply({ { ShortcutAction::handsFree, doubleF13 } });
    EXPECT_EQ(changed.count(), 1);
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
    EXPECT_EQ(model.bindings()[ShortcutAction::pushToTalk].keys(), KeySet { KeyRef::key(f13) });
    model.apply({ { ShortcutAction::voiceEdit, held({ KeyRef::key(letterA) }) } });
    model.resetToDefaults();
    ASSERT_EQ(saved.size(), 2u);
    for (const BindingSet &set : saved) {
        EXPECT_EQ(set[ShortcutAction::pushToTalk],
                  BindingSet::defaults()[ShortcutAction::pushToTalk]);
    }
    EXPECT_EQ(model.bindings()[ShortcutAction::pushToTalk].keys(), KeySet { KeyRef::key(f13) });
}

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
    path->tapStarted(u"X11 record"_s, true);
    model.refresh();
    EXPECT_TRUE(model.isTapLive());
    EXPECT_FALSE(model.diagnosis());
}

TEST_F(ShortcutsModelFixture, OnlyOneActionRecordsAtATime)
{
    ShortcutsModel model;
    int pttStops = 0, pttSecondStops = 0;
    model.beginRecording(ShortcutAction::pushToTalk, [&] {
        ++pttStops;
        model.endRecording(ShortcutAction::pushToTalk);
    });
    // The same action again: the new callback replaces the old, which is not called.
    model.beginRecording(ShortcutAction::pushToTalk, [&] {
        ++pttSecondStops;
        model.endRecording(ShortcutAction::pushToTalk);
    });
    EXPECT_EQ(pttStops, 0);
    model.beginRecording(ShortcutAction::cancel, [] {});
    EXPECT_EQ(pttStops, 0);
    EXPECT_EQ(pttSecondStops, 1);
    EXPECT_EQ(model.recordingAction(), ShortcutAction::cancel);
    // A stopped recorder's late end cannot end its successor.
    model.endRecording(ShortcutAction::pushToTalk);
    EXPECT_EQ(model.recordingAction(), ShortcutAction::cancel);
    model.endRecording(ShortcutAction::cancel);
    EXPECT_FALSE(model.recordingAction());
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
    path->setRecorderKeyHandler([&](const KeyRef &key, RawKeyEvent::Phase phase, double time) {
        routed.emplace_back(key, phase, time);
    });
    auto recorder = path->recorder(ShortcutAction::pushToTalk);
    path->perform(recorder->beginRecording(clock->uptime(), {}), ShortcutAction::pushToTalk);
    path->handle(rightOption, RawKeyEvent::Phase::down, false);
    path->handle(rightOption, RawKeyEvent::Phase::down, true);
    clock->advance(1.0);
    path->handle(rightOption, RawKeyEvent::Phase::up, false);
    QCoreApplication::processEvents();
    ASSERT_EQ(routed.size(), 3u);
    EXPECT_EQ(std::get<0>(routed[0]), KeyRef::modifier(Modifier::option, KeySide::right));
    EXPECT_EQ(std::get<1>(routed[2]), RawKeyEvent::Phase::up);
    EXPECT_DOUBLE_EQ(std::get<2>(routed[2]), clock->uptime());
    EXPECT_EQ(triggers, 0);
}
