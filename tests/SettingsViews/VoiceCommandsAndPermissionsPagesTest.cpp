/*
 * Works the voice commands and permissions pages through their own controls and checks both what
 * they show and what they leave behind. The voice command tests save into a temporary folder and
 * often read back through a new CommandSettingsStore, so a value counts only once it is on disk.
 * The permissions tests run on a fake probe, a clock moved by hand and a desktop that records its
 * calls. There a change to the probe is followed by refresh(), which lets the store take it in
 * before the page is checked.
 */
#include "SettingsPagesFixture.h"

using namespace Quillora;
using namespace Qt::StringLiterals;
using namespace Quillora::SettingsPagesTests;

// Voice commands ---------------------------------------------------------------------------------

namespace {

// Reads the raw JSON, so a test can check the key as written and not only what the store makes of
// it. A file that is missing or does not parse gives an empty object, in which every toBool() is
// false.
QJsonObject commandsFile(const QString &folder)
{
    QFile file(folder + u"/commands.json"_s);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QJsonDocument::fromJson(file.readAll()).object();
}

} // namespace

TEST_F(Pages, EveryVoiceCommandControlWritesTheFileAtOnce)
{
    // Preferences and the stores made later share this folder, which is how a later load() sees
    // what the page saved.
    CommandPreferences preferences { CommandSettingsStore(folder.path()) };
    QSignalSpy changes(&preferences, &CommandPreferences::settingsChanged);
    // The empty second argument means no factory for application lists, so the page has to work
    // without them.
    VoiceCommandsSettingsPage page(preferences, {});
    EXPECT_FALSE(page.enabledSwitch()->isChecked());
    EXPECT_TRUE(page.sections()->isHidden());
    Tests::SeededModels::Owners owners = seeded.owners();
    // Points the index at the same preferences the page edits; otherwise its value would come from
    // the seeded ones and not follow the clicks.
    owners.commands = &preferences;
    const AppModels index = seeded.models(owners);
    EXPECT_EQ(SettingsPages::value(SettingsPage::voiceCommands, index)->text, u"Off"_s);

    page.enabledSwitch()->click();
    // The spy's count runs on through the whole test, and each single click must add exactly one:
    // a control that saved twice would break every count after it.
    EXPECT_EQ(changes.size(), 1);
    EXPECT_TRUE(commandsFile(folder.path())[u"isEnabled"_s].toBool());
    EXPECT_FALSE(page.sections()->isHidden());
    EXPECT_EQ(SettingsPages::value(SettingsPage::voiceCommands, index)->text, u"On"_s);

    ASSERT_EQ(page.phraseBoxes().size(), 10);
    EXPECT_EQ(page.phraseTexts().first(), u"\"press enter\""_s);
    for (QCheckBox *box : page.phraseBoxes())
        EXPECT_TRUE(box->isChecked());
    // Texts, boxes and vocabulary entries share one order, so a position found in the texts also
    // picks the box and the saved entry.
    const qsizetype sendIt = page.phraseTexts().indexOf(u"\"send it\""_s);
    ASSERT_GE(sendIt, 0);
    page.phraseBoxes()[sendIt]->click();
    EXPECT_EQ(changes.size(), 2);
    EXPECT_FALSE(CommandSettingsStore(folder.path()).load().vocabulary.entries[sendIt].isEnabled);
    page.restoreButton()->click();
    EXPECT_EQ(changes.size(), 3);
    EXPECT_EQ(preferences.settings().vocabulary, CommandVocabulary::defaultVocabulary());
    EXPECT_TRUE(page.phraseBoxes()[sendIt]->isChecked());

    page.contextSwitch()->click();
    EXPECT_EQ(changes.size(), 4);
    EXPECT_FALSE(CommandSettingsStore(folder.path()).load().requiresMinimumContext);

    EXPECT_EQ(page.stepper()->label()->text(), u"0.08 s"_s);
    page.stepper()->upButton()->click();
    EXPECT_EQ(changes.size(), 5);
    // Compared exactly: one press adds 0.02 to 0.08, and the saved number must read back as 0.1
    // with no rounding error left in it.
    EXPECT_EQ(CommandSettingsStore(folder.path()).load().settleDelay, 0.1);
    EXPECT_EQ(page.stepper()->label()->text(), u"0.10 s"_s);
    // Four presses take 0.10 down to the lowest value, 0.02; the other 56 must leave it there.
    for (int i = 0; i < 60; ++i)
        page.stepper()->downButton()->click();
    EXPECT_EQ(preferences.settings().settleDelay, 0.02);
    EXPECT_EQ(page.stepper()->label()->text(), u"0.02 s"_s);
    // Pressing at the end saves nothing: the value is the same.
    const qsizetype before = changes.size();
    page.stepper()->downButton()->click();
    EXPECT_EQ(changes.size(), before);

    // Turning it off hides the sections and keeps their values.
    page.enabledSwitch()->click();
    EXPECT_TRUE(page.sections()->isHidden());
    EXPECT_EQ(preferences.settings().settleDelay, 0.02);
}

TEST_F(Pages, ASettleDelayOutOfRangeShowsAsItIsAndTheFirstPressClampsIt)
{
    {
        // The inner scope closes the file, so its text is on disk before the preferences load it.
        QFile file(folder.filePath(u"commands.json"_s));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(R"({"isEnabled": true, "settleDelay": 1.5})");
    }
    CommandPreferences preferences { CommandSettingsStore(folder.path()) };
    VoiceCommandsSettingsPage page(preferences, {});
    EXPECT_EQ(page.stepper()->label()->text(), u"1.50 s"_s);
    // Even a press upwards lowers this value: 1.5 lies above the range, so the result is held to
    // the top, 1.00.
    page.stepper()->upButton()->click();
    EXPECT_EQ(page.stepper()->label()->text(), u"1.00 s"_s);
    EXPECT_EQ(CommandSettingsStore(folder.path()).load().settleDelay, 1.0);
}

TEST_F(Pages, AnUnwritableCommandsFileSaysSoUntilASaveWorks)
{
    // The data folder's place is taken by a file: nothing can be written there, even by root.
    const QString blocked = folder.filePath(u"blocked"_s);
    {
        QFile blocker(blocked);
        ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    }
    CommandPreferences preferences { CommandSettingsStore(blocked) };
    VoiceCommandsSettingsPage page(preferences, {});
    EXPECT_TRUE(page.errorLine()->isHidden());
    page.enabledSwitch()->click();
    EXPECT_TRUE(preferences.settings().isEnabled) << "the change is in force for the run";
    EXPECT_FALSE(page.errorLine()->isHidden());
    EXPECT_TRUE(page.errorLine()->text().startsWith(u"That setting could not be saved — "_s));
    // The fixed opening is 34 characters long, so more than 36 means that some reason follows the
    // dash.
    EXPECT_GT(page.errorLine()->text().size(), 36);
    // This save fails too, yet the delay still moves from 0.08 to 0.10 in memory, which the last
    // check of this test relies on.
    page.stepper()->upButton()->click();
    EXPECT_FALSE(page.errorLine()->isHidden()) << "until a save works";
    // With the file out of the way the path is free, and the next save has to create the folder
    // itself.
    ASSERT_TRUE(QFile::remove(blocked));
    page.stepper()->upButton()->click();
    EXPECT_TRUE(page.errorLine()->isHidden());
    // A save writes all the settings, so the switch whose own save failed reaches the disk with
    // this later one.
    EXPECT_TRUE(CommandSettingsStore(blocked).load().isEnabled);
    // Both presses count, the failed one and the one that worked: 0.08 + 0.02 + 0.02 = 0.12.
    EXPECT_EQ(CommandSettingsStore(blocked).load().settleDelay, 0.12);
}

TEST_F(Pages, TheApplicationListsAreBoundToTheirSets)
{
    CommandPreferences preferences { CommandSettingsStore(folder.path()) };
    QStringList prompts;
    std::function<void(const QSet<QString> &)> setBlocked;
    std::function<QSet<QString>()> getBlocked;
    int refreshes = 0;
    // Stands in for the real list maker and keeps what the page hands it. It captures locals by
    // reference, which holds because the page is declared after them and so is destroyed first.
    VoiceCommandsSettingsPage::AppListFactory factory
        = [&](std::function<QSet<QString>()> get, std::function<void(const QSet<QString> &)> set,
              const QString &prompt) -> VoiceCommandsSettingsPage::AppList {
        prompts << prompt;
        // The first call is for the blocked apps, the second for the other list; only the first
        // pair of functions is kept.
        if (prompts.size() == 1) {
            getBlocked = get;
            setBlocked = set;
        }
        return { new QWidget, [&] { ++refreshes; } };
    };
    VoiceCommandsSettingsPage page(preferences, factory);
    EXPECT_EQ(prompts, (QStringList { u"Block an app"_s, u"Add"_s }));
    EXPECT_EQ(getBlocked(), preferences.settings().scope.blocked);
    // Building the page may already have redrawn the lists, so the test compares with this count
    // and not with zero.
    const int before = refreshes;
    // Calls the setter as a list would after its last app is removed: the empty set must be saved
    // as it is, not replaced by the defaults.
    setBlocked({});
    EXPECT_TRUE(CommandSettingsStore(folder.path()).load().scope.blocked.isEmpty());
    EXPECT_GT(refreshes, before) << "the lists redraw when the settings change";
}

// Permissions -----------------------------------------------------------------------------------

namespace {

// Sets up the permissions page with a probe, clock and desktop the tests can steer. Pages are made
// inside the tests, so they are gone before the store and desktop they use.
class PermissionsPage : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(folder.isValid());
        // Kept by the fixture as well as given to the store, so a test can change its answers
        // later.
        probe = FakeReadinessProbe::allGranted();
        store = std::make_unique<ReadinessStore>(probe, OnboardingProgressFile(folder.path()), true,
                                                 clock);
        refresh();
    }

    // Starts a full check and runs events until its task is done. Call it after changing the probe
    // and before expecting the store or page to show the change.
    void refresh()
    {
        auto task = store->refreshAll();
        Tests::processEventsUntil([&] { return task.isReady(); });
    }

    // Makes the page through its registry entry, so the tests also cover how the registry wires
    // it. Ownership passes from view to the returned pointer; without release() both would delete
    // the same page.
    std::unique_ptr<PermissionsSettingsPage> make()
    {
        std::unique_ptr<SettingsPageView> view(SettingsPages::entry(SettingsPage::permissions)
                                                   ->make(models(), seeded.window, nullptr));
        auto *page = qobject_cast<PermissionsSettingsPage *>(view.get());
        EXPECT_NE(page, nullptr);
        view.release();
        return std::unique_ptr<PermissionsSettingsPage>(page);
    }

    QTemporaryDir folder;
    std::shared_ptr<ManualClock> clock = std::make_shared<ManualClock>();
    std::shared_ptr<FakeReadinessProbe> probe;
    std::unique_ptr<ReadinessStore> store;
    Tests::RecordingDesktopActions desktop;
    Tests::SeededModels seeded;
    // The application's models with this fixture's desktop and readiness.
    AppModels models()
    {
        Tests::SeededModels::Owners owners = seeded.owners();
        owners.desktop = &desktop;
        // A plain pointer to the fixture's store, so SetUp() must have made the store before
        // models() is called.
        owners.readiness = store.get();
        return seeded.models(owners);
    }
};

} // namespace

TEST_F(PermissionsPage, ListsWhatThisDesktopHasLiveWithTheFocusedOneSingledOut)
{
    auto page = make();
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(page->shownRequirements(),
              (std::vector<Requirement> { Requirement::microphone, Requirement::accessibility,
                                          Requirement::inputMonitoring }));
    auto *card = qobject_cast<ReadinessCard *>(page->card());
    ASSERT_NE(card, nullptr);
    EXPECT_EQ(card->requirements(), page->shownRequirements());
    // Three rows, so two rules: one between each pair of neighbours.
    EXPECT_EQ(card->rules().size(), 2);
    EXPECT_TRUE(page->testButton()->isEnabled());
    EXPECT_EQ(SettingsPages::value(SettingsPage::permissions, models()),
              (SettingsValue { u"All granted"_s, false }));

    // A missing model package appears, and dictation cannot work: no practice.
    probe->set(Requirement::speechModel, RequirementStatus::unavailable(u"Not installed"_s));
    probe->set(Requirement::accessibility, RequirementStatus::denied());
    refresh();
    EXPECT_EQ(
        page->shownRequirements(),
        (std::vector<Requirement> { Requirement::microphone, Requirement::speechModel,
                                    Requirement::accessibility, Requirement::inputMonitoring }));
    // The card was fetched before the change, so it has to rebuild its rows itself and stay the
    // same widget.
    EXPECT_EQ(card->requirements(), page->shownRequirements());
    EXPECT_FALSE(page->testButton()->isEnabled());
    EXPECT_TRUE(SettingsPages::value(SettingsPage::permissions, models())->isFault);

    // No refresh() follows: the focus must reach the row straight from the store.
    store->setFocusedRequirement(Requirement::accessibility);
    EXPECT_TRUE(card->row(Requirement::accessibility)->isFocused());
    EXPECT_FALSE(card->row(Requirement::microphone)->isFocused());
}

TEST_F(PermissionsPage, ACheckReadsCheckingAndCannotBePressedUntilItEnds)
{
    auto page = make();
    page->checkButton()->click();
    EXPECT_EQ(page->checkButton()->text(), u"Checking…"_s);
    EXPECT_FALSE(page->checkButton()->isEnabled());
    page->checkButton()->click(); // pressed again: nothing
    // Time moves only by hand here. 0.44 s is just short of the 0.45 s minimum, and the 0.02 s
    // added below makes 0.46 s, just past it.
    clock->advance(0.44);
    Tests::processPendingEvents();
    EXPECT_EQ(page->checkButton()->text(), u"Checking…"_s) << "at least 0.45 s";
    clock->advance(0.02);
    // Passing the minimum only lets the check go on; events must still run until the store says it
    // has ended.
    ASSERT_TRUE(Tests::processEventsUntil([&] { return !store->isChecking(); }));
    EXPECT_EQ(page->checkButton()->text(), u"Run a check now"_s);
    EXPECT_TRUE(page->checkButton()->isEnabled());
}

TEST_F(PermissionsPage, TestDictationGoesToThePracticeAndRowsLeadWhereTheyCan)
{
    auto page = make();
    page->testButton()->click();
    EXPECT_EQ(store->step(), OnboardingStep::tryIt);
    // The page only asks for another page through this signal, so the spy can check the target
    // without a room around it.
    QSignalSpy opened(page.get(), &SettingsPageView::openRequested);
    page->perform(Requirement::microphone, RequirementAction::chooseMicrophone);
    page->perform(Requirement::polishEngine, RequirementAction::setUpPolish);
    ASSERT_EQ(opened.size(), 2);
    EXPECT_EQ(opened[0][0].value<SettingsPage>(), SettingsPage::sound);
    EXPECT_EQ(opened[1][0].value<SettingsPage>(), SettingsPage::privacy);
    // This one leads to no settings page: it marks the requirement in the store as the one to
    // guide the user through.
    page->perform(Requirement::accessibility, RequirementAction::openSystemSettings);
    EXPECT_EQ(store->guideRequirement(), Requirement::accessibility);
}

// "Turn on" and "Restart Quillora" reach the root's desktop steps (the ones onboarding takes),
// and what a step says, at once or later, shows under the rows.
TEST_F(PermissionsPage, TurnOnAndRestartReachTheDesktopsStepsAndWhatTheySayShows)
{
    using Step = Tests::RecordingDesktopActions::RequirementStep;
    // A reference and not a copy, so steps recorded later show up in it.
    const std::vector<Step> &calls = desktop.requirementSteps;
    // The two states are chosen for their buttons: a denied requirement offers "Turn on", one
    // granted but broken offers the restart.
    probe->set(Requirement::accessibility, RequirementStatus::denied());
    probe->set(Requirement::inputMonitoring, RequirementStatus::grantedButBroken());
    refresh();
    auto page = make();
    auto *card = qobject_cast<ReadinessCard *>(page->card());
    ASSERT_NE(card, nullptr);
    TextButton *turnOn = card->row(Requirement::accessibility)->actionButton();
    TextButton *restart = card->row(Requirement::inputMonitoring)->actionButton();
    ASSERT_EQ(turnOn->text(), u"Turn on"_s);
    ASSERT_EQ(restart->text(), u"Restart Quillora"_s);
    EXPECT_TRUE(page->messageLabel()->isHidden());
    // What a step another view asked for says is not this page's.
    Q_EMIT desktop.said(u"Someone else's sentence."_s);
    EXPECT_TRUE(page->messageLabel()->isHidden());

    // The click makes this page the one that asked, so the next sentence the desktop says belongs
    // to it.
    turnOn->click();
    Q_EMIT desktop.said(u"Accessibility is on."_s);
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].requirement, Requirement::accessibility);
    EXPECT_EQ(calls[0].action, RequirementAction::turnOn);
    // The step is anchored to the card as a whole, not to the button that was pressed.
    EXPECT_EQ(calls[0].anchor, page->card());
    EXPECT_FALSE(page->messageLabel()->isHidden());
    EXPECT_EQ(page->messageLabel()->text(), u"Accessibility is on."_s);

    // The restart clears the last sentence; one that fails says so when it has.
    restart->click();
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_EQ(calls[1].requirement, Requirement::inputMonitoring);
    EXPECT_EQ(calls[1].action, RequirementAction::restartApplication);
    EXPECT_TRUE(page->messageLabel()->isHidden());
    Q_EMIT desktop.said(u"The new copy stopped at once."_s);
    EXPECT_EQ(page->messageLabel()->text(), u"The new copy stopped at once."_s);
    // A page that has gone hears nothing.
    page.reset();
    // There is nothing left to check, so the test passes if this does no harm: the page's
    // connection must have ended with the page.
    Q_EMIT desktop.said(u"Too late."_s);
}

TEST_F(Pages, TheRegistrysVoiceCommandListsNameTheAppsAndSaveEachRemoval)
{
    CommandPreferences preferences { CommandSettingsStore(folder.path()) };
    Tests::SeededModels::Owners owners = seeded.owners();
    owners.commands = &preferences;
    AppModels models = seeded.models(owners);
    // Only Konsole is known by name; the other blocked identifier has no known application and
    // must be listed all the same.
    models.applications = Tests::ScriptedApplications::known(
        { { u"org.kde.konsole"_s, u"Konsole"_s } }, { { u"org.kde.konsole"_s, u"Konsole"_s } });
    CommandSettings settings = preferences.settings();
    settings.isEnabled = true;
    settings.scope.blocked = { u"org.kde.konsole"_s, u"org.example.Shell"_s };
    // Saved before the page and the spy exist, so the page opens with both apps and the spy counts
    // the removal alone.
    preferences.setSettings(settings);
    std::unique_ptr<SettingsPageView> view(
        SettingsPages::entry(SettingsPage::voiceCommands)->make(models, seeded.window, nullptr));
    auto *page = qobject_cast<VoiceCommandsSettingsPage *>(view.get());
    ASSERT_NE(page, nullptr);
    auto *blocked = qobject_cast<ExcludedAppList *>(page->blockedList());
    ASSERT_NE(blocked, nullptr);
    // A QSet has no fixed order, so the list must bring its own for this comparison to hold on
    // every run.
    EXPECT_EQ(blocked->shownIdentifiers(),
              (QStringList { u"org.example.Shell"_s, u"org.kde.konsole"_s }));
    EXPECT_EQ(blocked->shownName(u"org.kde.konsole"_s), u"Konsole"_s);
    QSignalSpy changes(&preferences, &CommandPreferences::settingsChanged);
    blocked->removeButton(u"org.kde.konsole"_s)->click();
    EXPECT_EQ(changes.size(), 1);
    EXPECT_EQ(CommandSettingsStore(folder.path()).load().scope.blocked,
              QSet<QString> { u"org.example.Shell"_s });
    // The row has to leave the open list too, not just the saved set.
    EXPECT_EQ(blocked->shownIdentifiers(), QStringList { u"org.example.Shell"_s });
    ASSERT_NE(qobject_cast<ExcludedAppList *>(page->chatList()), nullptr);
}
