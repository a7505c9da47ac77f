#include "Base/Clock.h"
#include "Hotkeys/KeyPath.h"
#include "Hotkeys/ShortcutsModel.h"
#include "app/KeyRecorder/ShortcutRecorderView.h"
#include "app/Kit/Appearance.h"
#include "app/Kit/Buttons.h"
#include "app/Kit/Cards.h"
#include "app/Kit/Fade.h"
#include "app/Kit/Rules.h"
#include "app/Kit/fake/FakeDesktopSettings.h"
#include "Onboarding/ReadinessStore.h"
#include "Onboarding/RequirementCopy.h"
#include "app/Registry/SettingsPages.h"
#include "app/Settings/Pages/KeysSettingsPage.h"
#include "app/Shell/AppModels.h"
#include "support/SeededModels.h"
#include "support/RunTask.h"
#include "support/DesktopTheme.h"

#include <QtCore/QDeadlineTimer>
#include <QtCore/QEasingCurve>
#include <QtCore/QVariantAnimation>
#include <QtCore/QTemporaryDir>
#include <QtGui/QAccessible>
#include <QtGui/QAction>
#include <QtTest/QSignalSpy>
#include <QtTest/QTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QBoxLayout>
#include <QtWidgets/QGraphicsEffect>
#include <QtWidgets/QPushButton>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <utility>

// Readable failure output for texts.
static void PrintTo(const QString &text, std::ostream *out)
{
    *out << '"' << text.toStdString() << '"';
}

using namespace Quillora;
using namespace Qt::StringLiterals;

namespace {

constexpr KeyCode f13 = 105, f14 = 107, rightOption = 61, leftControl = 59, leftCommand = 55,
                  escape = 53, backspace = 51, letterA = 0;

class KeysPage : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(folder.isValid());
        probe = FakeReadinessProbe::allGranted();
        store = std::make_unique<ReadinessStore>(probe, OnboardingProgressFile(folder.path()), true,
                                                 clock);
        Tests::runTask(store->refreshAll());
        path = std::make_unique<KeyPath>(clock, Environment(env));
        QObject::connect(path.get(), &KeyPath::storedBindingsChanged,
                         [this](const BindingSet &stored) { saved.push_back(stored); });
        path->tapStarted(u"test"_s, true);
        model.attach(path.get());
    }

    // A key as the key source delivers it, `seconds` after the previous one.
    void key(KeyCode code, bool down, double seconds = 0.05)
    {
        clock->advance(seconds);
        path->handle(code, down ? RawKeyEvent::Phase::down : RawKeyEvent::Phase::up, false);
    }
    void tap(KeyCode code)
    {
        key(code, true);
        key(code, false, 0.2);
    }
    // Holds `code` for `seconds`, ticking the row as its ticker would.
    void hold(ShortcutRecorderView &row, KeyCode code, double seconds)
    {
        key(code, true);
        for (double t = 0; t + 1.0 / 30 <= seconds; t += 1.0 / 30) {
            clock->advance(1.0 / 30);
            row.tick();
        }
    }

    bool suspended() const { return path->arbiter().isSuspended(); }

    QHash<QString, QString> env;
    QTemporaryDir folder;
    std::shared_ptr<ManualClock> clock = std::make_shared<ManualClock>();
    std::shared_ptr<FakeReadinessProbe> probe;
    std::unique_ptr<ReadinessStore> store;
    std::unique_ptr<KeyPath> path;
    ShortcutsModel model;
    std::vector<BindingSet> saved;
};

QString message(const ShortcutRecorderView &row)
{
    return row.messageLabel()->isHidden() || row.messageLabel()->parentWidget()->isHidden()
        ? QString()
        : row.messageLabel()->text();
}

} // namespace

// Click the well, press and release F13, then hold it: the ring fills over 0.6 s and the key is
// live and saved at once.
TEST_F(KeysPage, ANewPushToTalkKeyIsRecordedJudgedAndConfirmedByHolding)
{
    ShortcutRecorderView row(model, ShortcutAction::pushToTalk, true);
    row.show();
    row.toggle();
    EXPECT_TRUE(row.isCapturing());
    EXPECT_TRUE(row.isTicking());
    EXPECT_TRUE(suspended());
    EXPECT_FALSE(row.dot()->isHidden());
    tap(f13);
    EXPECT_EQ(row.state().kind, RecorderState::Kind::judged);
    EXPECT_EQ(row.wellKeys(), QStringList { u"F13"_s });
    EXPECT_TRUE(suspended()) << "an accepted judgement waits for its confirmation";

    hold(row, f13, 0.3);
    EXPECT_EQ(row.state().kind, RecorderState::Kind::confirming);
    EXPECT_FALSE(row.ring()->isHidden());
    EXPECT_NEAR(row.ring()->progress(), 0.5, 0.06);
    EXPECT_TRUE(saved.empty());
    for (int i = 0; i < 12; ++i) {
        clock->advance(1.0 / 30);
        row.tick();
    }
    ASSERT_EQ(saved.size(), 1u);
    EXPECT_EQ(saved.back()[ShortcutAction::pushToTalk].keys(), KeySet { KeyRef::key(f13) });
    EXPECT_EQ(model.bindings()[ShortcutAction::pushToTalk].keys(), KeySet { KeyRef::key(f13) });
    // Once the model republishes, the row is idle with the new key and no message.
    EXPECT_EQ(row.state().kind, RecorderState::Kind::rest);
    EXPECT_FALSE(row.isTicking());
    EXPECT_FALSE(model.recordingAction());
    EXPECT_FALSE(path->routesToRecorder());
    EXPECT_FALSE(suspended());
    EXPECT_EQ(row.wellKeys(), QStringList { u"F13"_s });
    EXPECT_EQ(message(row), QString());
    EXPECT_EQ(row.lastAnnouncement(), u"Confirmed, F13 is live"_s);
    key(f13, false);
}

TEST_F(KeysPage, EscapeCancelsAndDeleteClearsWhileCapturing)
{
    ShortcutRecorderView ptt(model, ShortcutAction::pushToTalk, true);
    ptt.toggle();
    key(escape, true);
    EXPECT_EQ(ptt.state().kind, RecorderState::Kind::rest);
    EXPECT_FALSE(ptt.isTicking());
    EXPECT_FALSE(suspended());
    EXPECT_FALSE(model.recordingAction());
    EXPECT_EQ(ptt.wellKeys(), QStringList { u"AltGr"_s });
    key(escape, false);

    // Push to talk cannot be left without a key: a refusal, nothing saved, keys live again.
    ptt.toggle();
    key(backspace, true);
    EXPECT_TRUE(message(ptt).startsWith(u"Push to talk needs a key"_s))
        << message(ptt).toStdString();
    EXPECT_TRUE(saved.empty());
    EXPECT_FALSE(suspended());
    key(backspace, false);
    ptt.stop();

    ShortcutRecorderView cancel(model, ShortcutAction::cancel, true);
    cancel.toggle();
    key(backspace, true);
    ASSERT_EQ(saved.size(), 1u);
    EXPECT_TRUE(saved.back()[ShortcutAction::cancel].isEmpty());
    EXPECT_EQ(cancel.wellText(), u"Not set"_s);
    EXPECT_FALSE(suspended());
}

// Whatever ends a row before the user confirms (the page going, another row starting, the row
// hidden), the live keys are never left suspended behind it.
TEST_F(KeysPage, AnAcceptedButUnconfirmedRecordingNeverLeavesTheKeysSuspended)
{
    {
        auto row = std::make_unique<ShortcutRecorderView>(model, ShortcutAction::voiceEdit, true);
        row->toggle();
        tap(f13);
        ASSERT_EQ(row->state().kind, RecorderState::Kind::judged);
        ASSERT_TRUE(suspended());
        row.reset();
        EXPECT_FALSE(suspended());
        EXPECT_FALSE(path->routesToRecorder());
        EXPECT_FALSE(model.recordingAction());
    }
    {
        QWidget window;
        auto *row = new ShortcutRecorderView(model, ShortcutAction::voiceEdit, true);
        (new QVBoxLayout(&window))->addWidget(row);
        window.show();
        row->toggle();
        tap(f13);
        ASSERT_TRUE(suspended());
        window.hide();
        EXPECT_FALSE(suspended());
        EXPECT_FALSE(row->isTicking());
    }
    // A second row starting stops the first; keys go to the second only.
    ShortcutRecorderView edit(model, ShortcutAction::voiceEdit, true);
    ShortcutRecorderView ptt(model, ShortcutAction::pushToTalk, true);
    edit.toggle();
    tap(f13);
    ASSERT_EQ(edit.state().kind, RecorderState::Kind::judged);
    ptt.toggle();
    EXPECT_FALSE(edit.isTicking());
    EXPECT_EQ(model.recordingAction(), ShortcutAction::pushToTalk);
    tap(f14);
    EXPECT_EQ(ptt.state().kind, RecorderState::Kind::judged);
    EXPECT_EQ(edit.state().binding.keys(), KeySet { KeyRef::key(f13) });
    ptt.toggle();
}

// A card around the row that follows the recording, as onboarding's key screen does; it notes
// whether anything reached it once its own destructor had run (with its children still to go).
struct Teardown {
    bool cardGone = false;
    int heardAfterwards = 0;
};

class ListeningCard final : public QWidget {
public:
    ListeningCard(ShortcutsModel &model, Teardown &teardown)
        : m_teardown(teardown)
    {
        connect(&model, &ShortcutsModel::recordingActionChanged, this, [&teardown] {
            if (teardown.cardGone)
                ++teardown.heardAfterwards;
        });
    }
    ~ListeningCard() override { m_teardown.cardGone = true; }

private:
    Teardown &m_teardown;
};

// The card around a recording row is torn down mid-recording: nothing reaches the half-destroyed
// card, the keys are live again at once, and the model tells of the end afterwards.
TEST_F(KeysPage, TearingDownTheCardAroundARecordingRowReachesNoHalfDestroyedParent)
{
    Teardown teardown;
    QWidget window;
    auto *card = new ListeningCard(model, teardown);
    auto *row = new ShortcutRecorderView(model, ShortcutAction::voiceEdit, true, card);
    (new QVBoxLayout(card))->addWidget(row);
    (new QVBoxLayout(&window))->addWidget(card);
    window.show();
    row->toggle();
    tap(f13);
    ASSERT_EQ(row->state().kind, RecorderState::Kind::judged);
    ASSERT_TRUE(suspended());
    QSignalSpy changed(&model, &ShortcutsModel::recordingActionChanged);

    delete card;
    EXPECT_EQ(teardown.heardAfterwards, 0);
    EXPECT_FALSE(suspended());
    EXPECT_FALSE(path->routesToRecorder());
    EXPECT_FALSE(model.recordingAction());
    QCoreApplication::processEvents();
    EXPECT_EQ(changed.count(), 1);
    EXPECT_EQ(teardown.heardAfterwards, 0);
    EXPECT_TRUE(saved.empty());
}

// A widget hidden before the row as their window is destroyed, which lets events run there (as a
// blocking call to the accessibility bus does under load): the recording's ticker fires then.
class SpinsWhileHiding final : public QWidget {
public:
    std::function<void()> onHide;

protected:
    void hideEvent(QHideEvent *event) override
    {
        QWidget::hideEvent(event);
        if (onHide)
            std::exchange(onHide, nullptr)();
    }
};

// The window is destroyed while a row listens and its recording's tick is due: the tick settles
// the row with the window half gone (it has left its own focus chain), and the row makes no
// widget there; the keys are handed back all the same.
TEST_F(KeysPage, ARecordingThatSettlesWhileItsWindowIsDestroyedMakesNoWidget)
{
    auto window = std::make_unique<QWidget>();
    auto *layout = new QVBoxLayout(window.get());
    auto *spinner = new SpinsWhileHiding;
    layout->addWidget(spinner);
    auto *row = new ShortcutRecorderView(model, ShortcutAction::pushToTalk, true);
    layout->addWidget(row);
    window->show();
    row->toggle();
    ASSERT_EQ(row->state().kind, RecorderState::Kind::listening);
    ASSERT_TRUE(row->isTicking());
    // Timed out, the row would show the action's key again: caps to make.
    clock->advance(RecorderMachine::listenTimeout + 1);
    bool settled = false;
    qsizetype made = -1;
    spinner->onHide = [&] {
        const QWidgetList before = QApplication::allWidgets();
        settled = QTest::qWaitFor(
            [&] { return row->state().kind == RecorderState::Kind::timedOut; }, 60000);
        const QWidgetList after = QApplication::allWidgets();
        made = std::count_if(after.begin(), after.end(),
                             [&](QWidget *widget) { return !before.contains(widget); });
    };

    window.reset();
    EXPECT_TRUE(settled) << "the recording's tick never came";
    EXPECT_EQ(made, 0);
    EXPECT_FALSE(suspended());
    EXPECT_FALSE(path->routesToRecorder());
    EXPECT_FALSE(model.recordingAction());
}

// The model may go before the rows that show it (the application's own teardown): a row going
// afterwards, recording or not, touches neither the model nor the key path it no longer has.
TEST_F(KeysPage, ARowOutlivingItsModelGoesQuietly)
{
    auto owned = std::make_unique<ShortcutsModel>();
    owned->attach(path.get());
    auto recording
        = std::make_unique<ShortcutRecorderView>(*owned, ShortcutAction::voiceEdit, true);
    auto idle = std::make_unique<ShortcutRecorderView>(*owned, ShortcutAction::cancel, true);
    recording->toggle();
    tap(f13);
    ASSERT_EQ(recording->state().kind, RecorderState::Kind::judged);
    owned.reset();
    idle.reset();
    recording.reset();
    EXPECT_FALSE(suspended());
    EXPECT_FALSE(path->routesToRecorder());
}

// Keys pressed for the recorder never act on this application: Return does not press the focused
// button, Ctrl+Q does not quit. Afterwards both work again.
TEST_F(KeysPage, WhileARowRecordsNoKeyActsOnTheApplication)
{
    QWidget window;
    auto *layout = new QVBoxLayout(&window);
    auto *row = new ShortcutRecorderView(model, ShortcutAction::pushToTalk, true);
    auto *button = new QPushButton(u"Other"_s);
    button->setAutoDefault(true);
    layout->addWidget(row);
    layout->addWidget(button);
    auto *quit = new QAction(u"Quit"_s, &window);
    quit->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Q));
    quit->setShortcutContext(Qt::ApplicationShortcut);
    window.addAction(quit);
    window.show();
    QApplication::setActiveWindow(&window);
    button->setFocus();
    QSignalSpy clicked(button, &QAbstractButton::clicked);
    QSignalSpy quits(quit, &QAction::triggered);

    row->toggle();
    QTest::keyClick(button, Qt::Key_Return);
    QTest::keyClick(button, Qt::Key_Space);
    QTest::keyClick(&window, Qt::Key_Q, Qt::ControlModifier);
    EXPECT_EQ(clicked.count(), 0);
    EXPECT_EQ(quits.count(), 0);
    EXPECT_TRUE(row->isCapturing());

    row->toggle();
    QTest::keyClick(button, Qt::Key_Space);
    QTest::keyClick(&window, Qt::Key_Q, Qt::ControlModifier);
    EXPECT_EQ(clicked.count(), 1);
    EXPECT_EQ(quits.count(), 1);
}

TEST_F(KeysPage, SuggestionsAreAtMostThreeAndChoosingOneSavesIt)
{
    for (KeyCode code : { rightOption, leftControl, leftCommand, f13, f14 }) {
        tap(code);
    }
    ShortcutRecorderView row(model, ShortcutAction::pushToTalk, true);
    const QList<QAbstractButton *> offers = row.suggestionButtons();
    ASSERT_FALSE(offers.isEmpty());
    EXPECT_LE(offers.size(), 3);
    // Ctrl + Super belongs to voice edit, so the first offer is the next key of the pool.
    EXPECT_EQ(offers.first()->accessibleName(), u"Use F13 for Push to talk"_s);
    QAbstractButton *last = offers.last();
    const QString name = last->accessibleName();
    last->click();
    ASSERT_EQ(saved.size(), 1u);
    EXPECT_TRUE(name.contains(saved.back()[ShortcutAction::pushToTalk].glyph()));
    EXPECT_FALSE(suspended());
    EXPECT_FALSE(model.recordingAction());
}

// Recording voice edit on push to talk's key offers "Swap them": both change in one save.
TEST_F(KeysPage, SwapThemExchangesTwoActionsKeysInOneSave)
{
    tap(rightOption);
    ShortcutRecorderView row(model, ShortcutAction::voiceEdit, true);
    row.toggle();
    tap(rightOption);
    ASSERT_EQ(row.state().kind, RecorderState::Kind::judged);
    ASSERT_EQ(row.repairButton()->text(), u"Swap them"_s);
    row.repairButton()->click();
    ASSERT_EQ(saved.size(), 1u);
    EXPECT_EQ(saved.back()[ShortcutAction::voiceEdit].keys(),
              KeySet { KeyRef::modifier(Modifier::option, KeySide::right) });
    EXPECT_EQ(saved.back()[ShortcutAction::pushToTalk].keys(),
              BindingSet::defaults()[ShortcutAction::voiceEdit].keys());
    EXPECT_EQ(saved.back()[ShortcutAction::pushToTalk].gesture(), ShortcutGesture::hold);
    EXPECT_EQ(row.state().kind, RecorderState::Kind::rest);
    EXPECT_FALSE(suspended());
    EXPECT_FALSE(model.recordingAction());
}

// The keys held when a recording begins come from the key source: the recording waits for them.
TEST_F(KeysPage, KeysHeldAtTheStartAreWaitedFor)
{
    path->setHeldKeysReader([] { return KeyCodeSet { rightOption, letterA }; });
    ShortcutRecorderView row(model, ShortcutAction::pushToTalk, true);
    row.toggle();
    EXPECT_EQ(row.state().kind, RecorderState::Kind::waitingForRelease);
    EXPECT_EQ(row.wellText(), u"Let go first."_s);
    key(rightOption, false);
    EXPECT_EQ(row.state().kind, RecorderState::Kind::listening);
    row.toggle();
}

TEST_F(KeysPage, WithoutAKeySourceTheWellSaysSoAndFixThisLeadsToPermissions)
{
    path->tapFailed(u"no display"_s, false);
    model.refresh();
    KeysSettingsPage page(model, *store, {});
    QSignalSpy opened(&page, &SettingsPageView::openRequested);
    ASSERT_EQ(page.recorders().size(), 4);
    ShortcutRecorderView *row = page.recorders().first();
    row->toggle();
    EXPECT_EQ(row->state().kind, RecorderState::Kind::blocked);
    EXPECT_EQ(row->wellText(), u"Quillora can't feel keys yet."_s);
    EXPECT_FALSE(row->isTicking());
    EXPECT_FALSE(model.recordingAction());
    ASSERT_EQ(row->repairButton()->text(), u"Fix this"_s);
    row->repairButton()->click();
    ASSERT_EQ(opened.count(), 1);
    EXPECT_EQ(opened.first().first().value<SettingsPage>(), SettingsPage::permissions);
    EXPECT_EQ(store->focusedRequirement(), Requirement::inputMonitoring);
}

TEST_F(KeysPage, OneFaultRowAtATimeFollowingThePoll)
{
    probe->set(Requirement::accessibility, RequirementStatus::denied());
    probe->set(Requirement::inputMonitoring, RequirementStatus::denied());
    probe->set(Requirement::microphone, RequirementStatus::denied());
    Tests::runTask(store->refreshAll());
    KeysSettingsPage page(model, *store, {});
    ASSERT_EQ(page.notices().size(), 1u);
    EXPECT_EQ(page.notices().front().requirement, Requirement::accessibility);
    EXPECT_EQ(page.notices().front().text,
              RequirementCopy::headline(Requirement::accessibility,
                                        store->readiness()[Requirement::accessibility]));
    EXPECT_FALSE(page.noticeCard()->isHidden());

    probe->set(Requirement::accessibility, RequirementStatus::granted());
    Tests::runTask(store->refreshAll());
    ASSERT_EQ(page.notices().size(), 1u);
    EXPECT_EQ(page.notices().front().text,
              RequirementCopy::headline(Requirement::inputMonitoring,
                                        store->readiness()[Requirement::inputMonitoring]));

    QSignalSpy opened(&page, &SettingsPageView::openRequested);
    TextButton *fix
        = page.noticeButton(u"fault-"_s + requirementTitle(Requirement::inputMonitoring));
    ASSERT_TRUE(fix);
    EXPECT_EQ(fix->text(), u"Fix in Permissions"_s);
    fix->click();
    EXPECT_EQ(store->focusedRequirement(), Requirement::inputMonitoring);
    ASSERT_EQ(opened.count(), 1);

    probe->set(Requirement::inputMonitoring, RequirementStatus::restricted());
    Tests::runTask(store->refreshAll());
    EXPECT_EQ(page.notices().front().text,
              RequirementCopy::headline(Requirement::inputMonitoring,
                                        store->readiness()[Requirement::inputMonitoring]));
    probe->set(Requirement::inputMonitoring, RequirementStatus::granted());
    Tests::runTask(store->refreshAll());
    EXPECT_TRUE(page.notices().empty());
    EXPECT_TRUE(page.noticeCard()->isHidden());
}

TEST_F(KeysPage, UnseenKeysAnnouncementsAndTheAdjacencyOfferAreListed)
{
    StoredShortcuts stored;
    stored.bindings.bindings = BindingSet::defaults();
    stored.bindings.announcements = { u"Loaded with a repair."_s };
    for (KeyCode code : { letterA, leftControl, leftCommand, KeyCode(54) })
        stored.seenKeys.record(code);
    path->load(stored);
    ShortcutsModel fresh;
    fresh.attach(path.get());
    KeysSettingsPage page(fresh, *store, {});
    std::vector<QString> texts;
    for (const KeyNotice &notice : page.notices())
        texts.push_back(notice.text);
    ASSERT_GE(texts.size(), 2u);
    EXPECT_EQ(texts[0], u"Loaded with a repair."_s);
    EXPECT_EQ(texts[1], u"Push to talk is set to AltGr, and this keyboard has never sent it."_s);

    // Push to talk on AltGr beside voice edit on Super: three slips bring the offer.
    BindingSet neighbours = BindingSet::defaults();
    neighbours.set(ShortcutAction::voiceEdit,
                   ShortcutBinding({ KeyRef::modifier(Modifier::command, KeySide::right) },
                                   ShortcutGesture::hold));
    path->arbiter().setSlipCount(2);
    fresh.apply({ { ShortcutAction::voiceEdit, neighbours[ShortcutAction::voiceEdit] } });
    EXPECT_FALSE(page.noticeButton(u"offer"_s));
    path->arbiter().setSlipCount(3);
    fresh.refresh();
    store->setFocusedRequirement(std::nullopt);
    Q_EMIT store->readinessChanged();
    TextButton *move = page.noticeButton(u"offer"_s);
    ASSERT_TRUE(move);
    move->click();
    EXPECT_EQ(path->arbiter().slipCount(), 0);
    EXPECT_EQ(saved.back()[ShortcutAction::voiceEdit].keys(),
              (KeySet { KeyRef::modifier(Modifier::control, KeySide::left),
                        KeyRef::modifier(Modifier::command, KeySide::left) }));
    EXPECT_FALSE(page.noticeButton(u"offer"_s));
}

TEST_F(KeysPage, ResetRestoresAllFourAndTheIndexValueFollows)
{
    KeysSettingsPage page(model, *store, {});
    BindingSet changed;
    changed.set(ShortcutAction::pushToTalk, ShortcutBinding::empty(ShortcutGesture::hold));
    model.apply({ { ShortcutAction::pushToTalk, ShortcutBinding::empty(ShortcutGesture::hold) },
                  { ShortcutAction::cancel, ShortcutBinding::empty(ShortcutGesture::press) } });
    EXPECT_EQ(KeysSettingsPage::indexValue(model.bindings()),
              (SettingsValue { u"No key"_s, true }));
    page.resetButton()->click();
    EXPECT_EQ(saved.back(), BindingSet::defaults());
    EXPECT_EQ(page.recorders().first()->wellKeys(), QStringList { u"AltGr"_s });
    EXPECT_EQ(page.recorders().last()->wellKeys(), QStringList { u"Esc"_s });
    EXPECT_EQ(KeysSettingsPage::indexValue(model.bindings()),
              (SettingsValue { u"AltGr hold"_s, false }));
}

// "Live. Not used yet" until the key fires; then when, advancing on the second while on screen.
TEST_F(KeysPage, TheProofLineSaysWhenTheKeyLastFired)
{
    ShortcutRecorderView row(model, ShortcutAction::pushToTalk, true);
    row.show();
    EXPECT_EQ(row.proofLabel()->text(), u"Live. Not used yet"_s);
    key(rightOption, true);
    key(rightOption, false, 0.4);
    QCoreApplication::processEvents();
    EXPECT_EQ(row.proofLabel()->text(), u"Live. Used just now"_s);
    clock->advance(12.2);
    // The line moves on by itself, on the next whole second.
    QDeadlineTimer deadline(30000);
    while (row.proofLabel()->text() != u"Live. Last used 12s ago"_s && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    EXPECT_EQ(row.proofLabel()->text(), u"Live. Last used 12s ago"_s);
    // Onboarding's row shows no proof line at all.
    ShortcutRecorderView bare(model, ShortcutAction::pushToTalk, false);
    EXPECT_TRUE(bare.proofLabel()->isHidden());
}

// An open keys page with nothing recording and no key fired runs no timer at all; the ticker
// runs only from the start of a recording to its end.
TEST_F(KeysPage, AnIdlePageRunsNoTimer)
{
    QWidget window;
    auto *page = new KeysSettingsPage(model, *store);
    (new QVBoxLayout(&window))->addWidget(page);
    window.show();
    QCoreApplication::processEvents();
    for (ShortcutRecorderView *row : page->recorders()) {
        EXPECT_FALSE(row->isTicking());
        EXPECT_FALSE(row->isProofTimerRunning());
    }
    ShortcutRecorderView *ptt = page->recorders().first();
    ptt->toggle();
    EXPECT_TRUE(ptt->isTicking());
    key(escape, true);
    EXPECT_FALSE(ptt->isTicking());
    key(escape, false);
    // Once the key has fired, its line is refreshed once a second while on screen, and not when
    // the page is hidden.
    tap(rightOption);
    QCoreApplication::processEvents();
    EXPECT_TRUE(ptt->isProofTimerRunning());
    window.hide();
    EXPECT_FALSE(ptt->isProofTimerRunning());
}

// The settings index reads the push-to-talk key from the shortcuts model the root owns.
TEST_F(KeysPage, TheIndexRowShowsThePushToTalkKey)
{
    Tests::SeededModels seeded;
    Tests::SeededModels::Owners owners = seeded.owners();
    owners.shortcuts = &model;
    const AppModels models = seeded.models(owners);
    EXPECT_EQ(SettingsPages::value(SettingsPage::keys, models),
              (SettingsValue { u"AltGr hold"_s, false }));
    model.apply({ { ShortcutAction::pushToTalk, ShortcutBinding::empty(ShortcutGesture::hold) } });
    EXPECT_EQ(SettingsPages::value(SettingsPage::keys, models),
              (SettingsValue { u"No key"_s, true }));
}

// The well is one control for assistive technology: its name says the keys, its help how to
// record.
TEST_F(KeysPage, TheWellNamesItsKeysForAssistiveTechnology)
{
    ShortcutRecorderView ptt(model, ShortcutAction::pushToTalk, true);
    EXPECT_EQ(ptt.well()->accessibleName(), u"Push to talk shortcut, currently AltGr"_s);
    EXPECT_EQ(ptt.well()->whatsThis(), u"Press Return, then press the keys you want."_s);
    ShortcutRecorderView hands(model, ShortcutAction::handsFree, true);
    EXPECT_EQ(hands.well()->accessibleName(),
              u"Hands-free shortcut, currently "_s
                  + model.bindings().glyph(ShortcutAction::handsFree));
    ptt.toggle();
    EXPECT_EQ(ptt.well()->whatsThis(),
              u"Press Return, then press the keys you want and hold them for a moment."_s);
    ptt.toggle();
}

// A row whose key changes fades the new keys in over 0.18 s on the quick curve, 0.108 s under
// reduce motion, and not at all with the kit's animations off; a change of another action's key
// moves nothing, a key the row recorded itself does not blink, and at rest the well carries no
// effect.
TEST_F(KeysPage, ANewKeyFadesInForItsTimeAndOnlyWhereItChanged)
{
    FakeDesktopSettings desktop;
    Tests::DesktopTheme theme;
    Appearance appearance(desktop, theme);
    const bool animated = Look::animationsEnabled();
    QWidget window;
    auto *column = new QVBoxLayout(&window);
    auto *ptt = new ShortcutRecorderView(model, ShortcutAction::pushToTalk, true);
    auto *cancel = new ShortcutRecorderView(model, ShortcutAction::cancel, true);
    column->addWidget(ptt);
    column->addWidget(cancel);
    window.show();
    const auto fading = [](const ShortcutRecorderView &row) {
        const QVariantAnimation *animation = row.keyChange()->animation();
        return animation && animation->state() == QAbstractAnimation::Running;
    };
    const auto keysEffect = [](const ShortcutRecorderView &row) {
        return row.well()->findChild<QGraphicsOpacityEffect *>();
    };
    const ShortcutBinding f13Hold(KeySet { KeyRef::key(f13) }, ShortcutGesture::hold);
    const ShortcutBinding f14Hold(KeySet { KeyRef::key(f14) }, ShortcutGesture::hold);

    struct Case {
        const char *name;
        bool animations;
        bool reduceMotion;
        ShortcutBinding binding;
        int ms; // 0: no fade at all
    };
    const Case cases[] = {
        { "animated", true, false, f13Hold, 180 },
        { "reduce motion", true, true, f14Hold, 108 },
        { "animations off", false, false, f13Hold, 0 },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Look::setAnimationsEnabled(c.animations);
        DisplayOptions options;
        options.reduceMotion = c.reduceMotion;
        desktop.setDisplayOptions(options);
        model.apply({ { ShortcutAction::pushToTalk, c.binding } });
        QStringList glyphs;
        for (const KeyRef &key : c.binding.orderedKeys())
            glyphs.append(key.glyph());
        EXPECT_EQ(ptt->wellKeys(), glyphs);
        EXPECT_FALSE(fading(*cancel));
        if (c.ms == 0) {
            EXPECT_FALSE(fading(*ptt));
            EXPECT_EQ(ptt->keyChange()->value(), 1.0);
            EXPECT_EQ(keysEffect(*ptt), nullptr);
            continue;
        }
        ASSERT_TRUE(fading(*ptt));
        EXPECT_EQ(ptt->keyChange()->animation()->duration(), c.ms);
        QEasingCurve quick(QEasingCurve::BezierSpline);
        quick.addCubicBezierSegment(QPointF(0.22, 0.61), QPointF(0.36, 1.0), QPointF(1, 1));
        EXPECT_EQ(ptt->keyChange()->animation()->easingCurve(), quick);
        EXPECT_LT(ptt->keyChange()->value(), 1.0);
        ASSERT_NE(keysEffect(*ptt), nullptr);
        EXPECT_LT(keysEffect(*ptt)->opacity(), 1.0);
        ASSERT_TRUE(Tests::processEventsUntil([&] { return !fading(*ptt); }));
        EXPECT_EQ(ptt->keyChange()->value(), 1.0);
        EXPECT_EQ(keysEffect(*ptt), nullptr) << "at rest the well draws without an effect";
    }
    // The same key again is no change.
    Look::setAnimationsEnabled(true);
    desktop.setDisplayOptions({});
    model.apply({ { ShortcutAction::pushToTalk, f13Hold } });
    EXPECT_FALSE(fading(*ptt));
    // A key recorded in the row itself is on show from the first press: its commit does not
    // make it blink.
    ptt->toggle();
    tap(f14);
    ASSERT_EQ(ptt->wellKeys(), QStringList { KeyRef::key(f14).glyph() });
    hold(*ptt, f14, 0.7);
    ASSERT_EQ(model.bindings()[ShortcutAction::pushToTalk].keys(), KeySet { KeyRef::key(f14) });
    EXPECT_EQ(ptt->wellKeys(), QStringList { KeyRef::key(f14).glyph() });
    EXPECT_FALSE(fading(*ptt));
    EXPECT_EQ(keysEffect(*ptt), nullptr);
    key(f14, false);
    Look::setAnimationsEnabled(animated);
}

// F8 held alone is refused for what is true on any desktop, and the way out offered is a key this
// keyboard has sent: F13 where it has one, else a right-hand modifier it has, else none. Taking
// the offer never ends in "We've never seen …".
TEST_F(KeysPage, ARefusedKeyOffersOnlyAKeyThisKeyboardHas)
{
    constexpr KeyCode f8 = 100, rightControl = 62;
    const QString rightCtrl = KeyRef::modifier(Modifier::control, KeySide::right).glyph();
    struct Case {
        const char *name;
        std::vector<KeyCode> typedBefore;
        QString offered; // empty: nothing offered
    };
    const Case cases[] = {
        { "a keyboard with F13", { rightControl, f13 }, u"F13"_s },
        { "a laptop without F13", { rightControl, letterA }, rightCtrl },
        { "nothing it has would do", { letterA }, QString() },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        SetUp();
        for (KeyCode code : c.typedBefore)
            tap(code);
        ShortcutRecorderView row(model, ShortcutAction::pushToTalk, true);
        row.show();
        row.toggle();
        tap(f8);
        ASSERT_EQ(row.state().kind, RecorderState::Kind::judged);
        const QString said = message(row);
        EXPECT_FALSE(said.contains(u"desktop"_s)) << said.toStdString();
        EXPECT_TRUE(said.contains(u"F8"_s)) << said.toStdString();
        TextButton *repair = row.repairButton();
        if (c.offered.isEmpty()) {
            EXPECT_TRUE(repair->isHidden()) << repair->text().toStdString();
            EXPECT_FALSE(said.contains(u"Try "_s)) << said.toStdString();
            continue;
        }
        EXPECT_TRUE(said.contains(u"Try "_s + c.offered)) << said.toStdString();
        ASSERT_FALSE(repair->isHidden());
        EXPECT_EQ(repair->text(), c.offered);
        repair->click();
        EXPECT_FALSE(message(row).contains(u"never seen"_s)) << message(row).toStdString();
        EXPECT_EQ(row.wellKeys(), QStringList { c.offered });
    }
}
