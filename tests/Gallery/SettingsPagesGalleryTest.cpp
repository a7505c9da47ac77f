/*
 * Renders the connectors, privacy, sound, voice commands and permissions pages in named states for
 * each interface language and look, then checks their rows, rules and wording. A fixture holds the
 * folder, the scripted readiness probe, its store, the notes preferences and a recording desktop.
 * These are shared by all the rounds of one test, so a state sets what it depends on before its
 * page is built. The shared shoot step stages a page, saves its picture and hands the page back
 * detached; the test then inspects and deletes it. Some pages are constructed directly, others
 * through the settings registry with seeded models.
 */
#include "GalleryFixture.h"
#include "ViewChecks.h"

#include "Base/Clock.h"
#include "Commands/CommandPreferences.h"
#include "History/HistoryService.h"
#include "History/HistoryStore.h"
#include "app/Kit/Cards.h"
#include "app/Kit/IconButtons.h"
#include "app/Kit/Rules.h"
#include "app/Kit/Style/KitStyle.h"
#include "Notes/NotesPreferences.h"
#include "app/Onboarding/ReadinessCard.h"
#include "Onboarding/ReadinessStore.h"
#include "app/Onboarding/RequirementRowView.h"
#include "app/Registry/SettingsPages.h"
#include "app/Settings/Pages/ConnectorsSettingsView.h"
#include "app/Settings/Pages/PermissionsSettingsPage.h"
#include "app/Shell/AppModels.h"
#include "app/Shell/WindowDialogs.h"
#include "support/SeededModels.h"
#include "app/Kit/Buttons.h"
#include "app/Settings/Pages/PageBlocks.h"
#include "app/Settings/Pages/PrivacySettingsPage.h"
#include "app/Settings/Pages/SoundSettingsView.h"
#include "app/Settings/Pages/VoiceCommandsSettingsPage.h"
#include "app/Settings/Pages/ExcludedAppList.h"
#include "Base/KnownApplications.h"
#include "Commands/CommandSettings.h"
#include "app/Settings/SettingsSegment.h"
#include "Usage/UsageModel.h"
#include "support/RunTask.h"
#include "support/ScriptedApplications.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QGraphicsOpacityEffect>

using namespace Quillora;
using namespace Quillora::Gallery;
using namespace Qt::StringLiterals;

namespace {

// Builds the ending of a shot's name from state, look and language: "ready" with paper true gives
// "ready-light-" and then the locale's raw value. All three parts must be present, or shots of
// different rounds would overwrite one another.
QString variant(const char *state, bool paper, InterfaceLocale locale)
{
    return u"%1-%2-%3"_s.arg(QLatin1String(state), paper ? u"light"_s : u"dark"_s,
                             InterfaceLocales::rawValue(locale));
}

// Google Test makes a new fixture for each test, but the loops over languages, looks and states
// inside a test share this one. Whatever a state changes in the probe, the store or the notes
// stays until it is set again.
class PagesGallery : public GalleryTest {
protected:
    void SetUp() override
    {
        GalleryTest::SetUp();
        // A fatal failure in SetUp keeps the test body from running, so the tests can rely on the
        // folder.
        ASSERT_TRUE(folder.isValid());
        probe = FakeReadinessProbe::allGranted();
        // The store reads the same probe the fixture keeps, so a test changes a status on the
        // probe and then refreshes the store.
        store = std::make_unique<ReadinessStore>(probe, OnboardingProgressFile(folder.path()), true,
                                                 Clock::system());
        // Run to the end here, so the store already holds the granted statuses when a test builds
        // its first page.
        Tests::runTask(store->refreshAll());
        notes
            = std::make_unique<NotesPreferences>(NotesSettingsStore(folder.path()), folder.path());
    }

    // Renders `page` on a stage as the settings room shows it and saves it under `name`.
    static QImage shoot(QWidget *page, const QString &name)
    {
        // Declared before the stage and so destroyed after it: the style outlives the stage that
        // is drawn with it.
        KitStyle kitStyle;
        Stage stage(page, 48);
        const QImage image = shootStyled(stage, kitStyle, name, 696);
        EXPECT_LE(page->width(), 600) << name.toStdString();
        // Takes the page off the stage before the stage is destroyed, since a Qt parent deletes
        // its children. The page stays valid for the caller, who must delete it.
        page->setParent(nullptr);
        return image;
    }

    // Members are destroyed in reverse order, so the folder goes last, after the store and the
    // preferences that were given its path.
    QTemporaryDir folder;
    std::shared_ptr<FakeReadinessProbe> probe;
    std::unique_ptr<ReadinessStore> store;
    std::unique_ptr<NotesPreferences> notes;
    // The tests also drive pages through it: the sound test fills its device list, and the
    // permissions test emits its said signal.
    Tests::RecordingDesktopActions desktopActions;
    // The rest of the application's models, for the pages the registry makes.
    Tests::SeededModels seeded;
};

} // namespace

TEST_F(PagesGallery, SettingsConnectorsPage)
{
    forEachLanguageAndLook([&](InterfaceLocale locale, bool paper) {
        for (const bool copied : { false, true }) {
            auto clock = std::make_shared<ManualClock>();
            // The callback drops the string it is handed. The clock is never moved on, so nothing
            // the view times by it can run out between the click and the check for the checkmark.
            auto *page = new ConnectorsSettingsView(clock, [](const QString &) {});
            if (copied)
                page->copyButton()->click();
            shoot(page,
                  u"settings-connectors-"_s + variant(copied ? "copied" : "ready", paper, locale));
            // Three rows of 56 with two inset rules; the address in its well.
            ASSERT_EQ(page->toolsCard()->rows().size(), 3);
            for (QWidget *row : page->toolsCard()->rows())
                EXPECT_EQ(row->height(), 56);
            EXPECT_EQ(page->toolsCard()->ruleCount(), 2);
            EXPECT_EQ(page->copyButton()->symbol(), copied ? u"checkmark"_s : u"doc.on.doc"_s);
            EXPECT_EQ(page->addressLabel()->text(), u"http://127.0.0.1:7331/mcp"_s);
            delete page;
        }
    });
}

TEST_F(PagesGallery, SettingsPrivacyPage)
{
    UsageModel usage(folder.filePath(u"usage.json"_s));
    // One record dated now, which the page must count as "1 day".
    usage.record(40, 12.0, QDateTime::currentDateTime());
    {
        // The block closes the file, so all 12400 bytes are written before a page measures it.
        // That is 12.4 thousand bytes, or 12.1 times 1024, and either way "12 KB".
        QFile log(folder.filePath(u"diag.log"_s));
        ASSERT_TRUE(log.open(QIODevice::WriteOnly));
        log.write(QByteArray(12400, 'x'));
    }
    const QString historyPath = folder.filePath(u"history.sqlite"_s);
    {
        // Seeds two entries and lets this service go at the end of the block, before another one
        // is made on the same file.
        HistoryService service(historyPath);
        HistoryStore *opened = Tests::runTask(service.store());
        ASSERT_NE(opened, nullptr);
        for (int i = 0; i < 2; ++i)
            Tests::runTask(opened->insert({ QUuid::createUuid(), u"text"_s, u"text"_s,
                                            QDateTime::currentDateTimeUtc(), u"Editor"_s,
                                            std::nullopt, false }));
    }
    HistoryService history(historyPath);
    // A history that cannot be opened: a folder stands where its file would be.
    const QString closedPath = folder.filePath(u"closed-history"_s);
    ASSERT_TRUE(QDir().mkpath(closedPath));
    // Made on the directory's path, this service has no database file to open, which gives the
    // "Not open" wording.
    HistoryService closed(closedPath);
    // One row of the table: the environment the privacy facts are read from, which of the two
    // histories the page gets, and whether the polish engine is in trouble.
    struct State {
        const char *name;
        Environment environment;
        bool historyOpen;
        bool polishTrouble;
    };
    // Only "local" has on-device speech with no polish, a closed history and polish trouble, so it
    // alone covers the absent notice, the "Not open" line and the visible strip.
    const State states[] = {
        { "service", {}, true, false },
        { "assemblyai", Environment({ { u"QUILLORA_STT"_s, u" AssemblyAI "_s } }), true, false },
        { "local",
          Environment(
              { { u"QUILLORA_STT"_s, u"onDevice"_s }, { u"QUILLORA_POLISH"_s, u"none"_s } }),
          false, true },
    };
    forEachLanguageAndLook([&](InterfaceLocale locale, bool paper) {
        for (const State &state : states) {
            // Set in both cases, not just on trouble: the probe is shared, and the trouble of
            // "local" would otherwise remain for the next look's first state.
            probe->set(Requirement::polishEngine,
                       state.polishTrouble
                           ? RequirementStatus::unavailable(u"Cannot reach Quillora"_s)
                           : RequirementStatus::granted());
            Tests::runTask(store->refreshAll());
            DesktopDialogs dialogs;
            // Both arms of the conditional are services of the same type, so it picks one of them
            // and makes no copy.
            PrivacySettingsPage::Models models {
                desktopActions, *store, *notes, usage, state.historyOpen ? history : closed, dialogs
            };
            models.facts = PrivacyFacts::from(state.environment);
            // The same path in all states, also where the page gets the closed service; that
            // difference has to come from the service and not from this path.
            models.historyPath = historyPath;
            models.diagnosticsPath = folder.filePath(u"diag.log"_s);
            auto *page = new PrivacySettingsPage(std::move(models));
            // The entries are counted after the page is built, so the shot and the checks wait for
            // the number.
            ASSERT_TRUE(Tests::processEventsUntil([&] { return page->historyCounted(); }));
            shoot(page, u"settings-privacy-"_s + variant(state.name, paper, locale));
            EXPECT_EQ(page->claimCard()->rows().size(), 3);
            EXPECT_EQ(page->claimCard()->ruleCount(), 2);
            ASSERT_EQ(page->kept().size(), 4);
            EXPECT_EQ(page->keptCard()->ruleCount(), 3);
            // The kept rows are checked by position: history is at 1, usage at 2 and the
            // diagnostics log at 3.
            EXPECT_EQ(page->kept()[1].state, state.historyOpen ? u"2 entries"_s : u"Not open"_s);
            EXPECT_EQ(page->kept()[2].state, u"1 day"_s);
            EXPECT_EQ(page->kept()[3].state, u"12 KB"_s);
            EXPECT_EQ(page->notice() != nullptr, std::string(state.name) != "local");
            EXPECT_EQ(!page->polishStrip()->isHidden(), state.polishTrouble);
            delete page;
        }
    });
}

TEST_F(PagesGallery, SettingsSoundPage)
{
    // One row of the table: the devices on offer, the stored microphone, if any, and the two signs
    // of a running dictation, cues and pill.
    struct State {
        const char *name;
        QList<AudioDeviceFacts> devices;
        std::optional<QString> chosen;
        bool cues;
        bool pill;
    };
    const QList<AudioDeviceFacts> two { { u"alsa_input.pci"_s, u"Built-in Audio"_s, 2, true },
                                        { u"alsa_input.usb"_s, u"USB Headset"_s, 1, false } };
    // The microphone of "unplugged" is in neither device entry, so the picker has to show a choice
    // it cannot find. "silent" is the only state with both cues and pill off.
    const State states[] = {
        { "default", two, std::nullopt, true, true },
        { "unplugged", two, u"usb-Blue_Yeti_Stereo_Microphone_REV8-00.analog-stereo"_s, true,
          true },
        { "silent", two, u"alsa_input.usb"_s, false, false },
        { "no-devices", {}, std::nullopt, true, true },
    };
    forEachLanguageAndLook([&](InterfaceLocale locale, bool paper) {
        for (const State &state : states) {
            // Starts from the settings the previous state left and overwrites each field the
            // states vary, so no earlier choice shows through. A nullopt microphone clears the
            // stored one.
            NotesSettings settings = notes->settings();
            settings.microphoneUID = state.chosen;
            settings.playsDictationCues = state.cues;
            // The same in all states: the second loudness segment must be the current one, even
            // while the control is dimmed.
            settings.cueLoudness = CueLoudness::soft;
            notes->setSettings(settings);
            // The pill's flag lives in the readiness store's progress and not in the notes, so it
            // is set separately.
            store->progress().showsDock = state.pill;
            SoundSettingsView::Models models { desktopActions, *notes, *store };
            // Filled in before the page is built, because the picker's entries are checked against
            // this list.
            desktopActions.devices = state.devices;
            auto *page = new SoundSettingsView(models);
            shoot(page, u"settings-sound-"_s + variant(state.name, paper, locale));
            EXPECT_LE(page->picker()->width(), 260);
            // The notice is for having neither sign: with cues or pill on, it stays hidden.
            EXPECT_EQ(!page->silenceNotice()->isHidden(), !state.cues && !state.pill);
            // The cast is unchecked, so the control must carry an opacity effect in all states;
            // with cues on it is still there, at 1.0.
            const auto *dim
                = static_cast<QGraphicsOpacityEffect *>(page->loudnessControl()->graphicsEffect());
            EXPECT_DOUBLE_EQ(dim->opacity(), state.cues ? 1.0 : 0.4);
            EXPECT_TRUE(page->loudness()->segments()[1]->isCurrent());
            if (std::string(state.name) == "unplugged") {
                EXPECT_TRUE(page->picker()->currentText().endsWith(u"(not connected)"_s));
            }
            if (std::string(state.name) == "no-devices") {
                // One entry remains although there is no device to list.
                EXPECT_EQ(page->picker()->count(), 1);
            }
            for (QWidget *row : page->findChildren<RowCard *>().first()->rows())
                EXPECT_GE(row->height(), 56);
            delete page;
        }
    });
}

TEST_F(PagesGallery, SettingsVoiceCommandsPage)
{
    forEachLanguageAndLook([&](InterfaceLocale locale, bool paper) {
        for (const char *name : { "off", "on", "unsaved" }) {
            QTemporaryDir data;
            // Unsaved: the data folder's place is taken by a file, so nothing can be written.
            const QString where = data.path() + u"/settings"_s;
            if (std::string(name) == "unsaved") {
                QFile blocker(where);
                // Opening creates the file, and it stays in place, empty, when the block ends. It
                // has to exist before the preferences below are made on that path.
                ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
            }
            CommandPreferences preferences { CommandSettingsStore(where) };
            // "off" stores nothing and shows the settings as they come. The other two switch
            // commands on; in "unsaved" the save fails but the setting holds, so the sections and
            // the error line are visible together.
            if (std::string(name) != "off") {
                CommandSettings settings = preferences.settings();
                settings.isEnabled = true;
                preferences.setSettings(settings);
            }
            auto *page = new VoiceCommandsSettingsPage(preferences, {});
            shoot(page, u"settings-voice-commands-"_s + variant(name, paper, locale));
            EXPECT_EQ(!page->sections()->isHidden(), std::string(name) != "off");
            // The boxes exist in "off" as well, where the sections that follow the switch are
            // hidden.
            EXPECT_EQ(page->phraseBoxes().size(), 10);
            // No state touches this value, so the page shows the default one.
            EXPECT_EQ(page->stepper()->label()->text(), u"0.08 s"_s);
            EXPECT_EQ(!page->errorLine()->isHidden(), std::string(name) == "unsaved");
            delete page;
        }
    });
}

TEST_F(PagesGallery, SettingsPermissionsPage)
{
    // A state lists only the requirements that differ from granted; the focused one, if any, is
    // handed to the store.
    struct State {
        const char *name;
        std::map<Requirement, RequirementStatus> statuses;
        std::optional<Requirement> focused;
    };
    const State states[] = {
        { "granted", {}, std::nullopt },
        { "problems",
          { { Requirement::speechModel, RequirementStatus::unavailable(u"Not installed"_s) },
            { Requirement::accessibility, RequirementStatus::denied() } },
          Requirement::accessibility },
        { "checking",
          { { Requirement::inputMonitoring, RequirementStatus::unknown() } },
          std::nullopt },
        // "Turn on" pressed: what the desktop's step said stands under the rows.
        { "turned-on",
          { { Requirement::accessibility, RequirementStatus::denied() } },
          std::nullopt },
    };
    forEachLanguageAndLook([&](InterfaceLocale locale, bool paper) {
        for (const State &state : states) {
            // All go back to granted before the state's own statuses are laid over them. Without
            // this, a denial from one state would still stand in the next, as the probe is shared.
            for (const Requirement requirement : allRequirements)
                probe->set(requirement, RequirementStatus::granted());
            for (const auto &[requirement, status] : state.statuses)
                probe->set(requirement, status);
            Tests::runTask(store->refreshAll());
            // Set in each round, also when empty, so that the focus of "problems" is cleared
            // again.
            store->setFocusedRequirement(state.focused);
            // Takes the seeded owners and swaps in the recording desktop and the fixture's store,
            // so the page shows the statuses set above and its requests reach the recorder. The
            // swap comes before the models are made from them.
            Tests::SeededModels::Owners owners = seeded.owners();
            owners.desktop = &desktopActions;
            owners.readiness = store.get();
            AppModels models = seeded.models(owners);
            models.settingsWords.locations = {
                { Requirement::microphone, u"Linux · Settings › Sound › Input"_s },
                { Requirement::speechModel, u"Linux · the pocketsphinx-en-us package"_s },
                { Requirement::accessibility,
                  u"Linux · the accessibility bus (the at-spi2-core package)"_s },
                { Requirement::inputMonitoring, u"Linux · an X11 desktop session"_s },
            };
            models.settingsWords.deniedNote
                = u"You'll need to turn this on yourself in your desktop's settings."_s;
            const bool turnedOn = std::string(state.name) == "turned-on";
            // The registry returns a general page. The cast gives null if the entry makes another
            // type, which the next line turns into a failure.
            auto *page = qobject_cast<PermissionsSettingsPage *>(
                SettingsPages::entry(SettingsPage::permissions)
                    ->make(models, seeded.window, nullptr));
            ASSERT_NE(page, nullptr);
            if (std::string(state.name) == "checking")
                store->checkNow();
            if (turnedOn) {
                auto *card = qobject_cast<ReadinessCard *>(page->card());
                ASSERT_NE(card, nullptr);
                // Presses the row's button as a user would, then the test itself emits the
                // desktop's answer. The page has to exist by then, since a signal reaches only
                // what is connected when it is emitted.
                card->row(Requirement::accessibility)->actionButton()->click();
                Q_EMIT desktopActions.said(u"Accessibility is on. "_s
                                           + LinuxReadiness::restartSentence());
                // Lets a check that is under way finish, so that the button is back to "Run a
                // check now" in this state's shot.
                Tests::processEventsUntil([&] { return !store->isChecking(); });
            }
            shoot(page, u"settings-permissions-"_s + variant(state.name, paper, locale));
            const bool problems = std::string(state.name) == "problems";
            // Denied accessibility alone, as in "turned-on", leaves three rows and the test button
            // enabled. Four rows and a disabled button belong to "problems", which adds an
            // unavailable speech model and a focus.
            EXPECT_EQ(page->shownRequirements().size(), problems ? 4U : 3U);
            EXPECT_EQ(page->testButton()->isEnabled(), !problems);
            EXPECT_EQ(page->checkButton()->text(),
                      std::string(state.name) == "checking" ? u"Checking…"_s
                                                            : u"Run a check now"_s);
            EXPECT_LE(page->card()->width(), 600);
            EXPECT_EQ(!page->messageLabel()->isHidden(), turnedOn);
            if (turnedOn) {
                // The sentence wraps within the page's measure, whole.
                EXPECT_LE(page->messageLabel()->width(), 600);
                EXPECT_GE(page->messageLabel()->height(),
                          page->messageLabel()->heightForWidth(page->messageLabel()->width()));
            }
            // The store outlives this page, so a check still running, as in "checking", ends
            // before the page is deleted and the next state begins with an idle store.
            Tests::processEventsUntil([&] { return !store->isChecking(); });
            delete page;
        }
    });
}

TEST_F(PagesGallery, SettingsVoiceCommandsPageWithItsApplicationLists)
{
    CommandPreferences preferences { CommandSettingsStore(folder.path()) };
    CommandSettings settings = preferences.settings();
    // Voice commands are switched on, as in the "on" state of the test above, so the sections show
    // in the shot.
    settings.isEnabled = true;
    preferences.setSettings(settings);
    Tests::SeededModels::Owners owners = seeded.owners();
    // Only the command preferences are replaced; the other owners stay as seeded.
    owners.commands = &preferences;
    AppModels models = seeded.models(owners);
    // Slack is the one application this script knows by name; the other names come from the table
    // of known applications. The fallback in the last check relies on that.
    models.applications
        = Tests::ScriptedApplications::known({ { u"com.slack.Slack"_s, u"Slack"_s } });
    forEachLanguageAndLook([&](InterfaceLocale locale, bool paper) {
        auto *page = qobject_cast<VoiceCommandsSettingsPage *>(
            SettingsPages::entry(SettingsPage::voiceCommands)
                ->make(models, seeded.window, nullptr));
        ASSERT_NE(page, nullptr);
        shoot(page, u"settings-voice-commands-lists-"_s + variant("on", paper, locale));
        EXPECT_NE(page->blockedList(), nullptr);
        EXPECT_NE(page->chatList(), nullptr);
        // Each list names its applications, each once: the default terminals of this desktop
        // and the chat applications by the names a user reads.
        struct ListCase {
            // The name is for the failure trace, identifiers holds the default entries whose names
            // are checked, and some lists names that must appear in the list.
            const char *name;
            ExcludedAppList *list;
            QSet<QString> identifiers;
            QStringList some;
        };
        // A list of another type turns into null in these casts and is caught by the assertion at
        // the top of the loop.
        const ListCase lists[] = {
            { "never in these apps",
              qobject_cast<ExcludedAppList *>(page->blockedList()),
              CommandPolicy::defaultBlockedBundleIDs(),
              { u"GNOME Terminal"_s, u"Konsole"_s, u"xterm"_s, u"Alacritty"_s, u"kitty"_s,
                u"Tilix"_s, u"Terminator"_s, u"WezTerm"_s, u"foot"_s, u"Xfce Terminal"_s,
                u"KWalletManager"_s, u"Proton Pass"_s } },
            { "apps where Return sends",
              qobject_cast<ExcludedAppList *>(page->chatList()),
              CommandPolicy::defaultChatBundleIDs(),
              { u"Slack"_s, u"Discord"_s, u"Signal"_s, u"Telegram"_s, u"Element"_s } },
        };
        for (const ListCase &c : lists) {
            SCOPED_TRACE(c.name);
            ASSERT_NE(c.list, nullptr);
            // The names as the list shows them, one per identifier, so two identifiers with the
            // same name would appear here as a repeated name.
            QStringList names;
            for (const QString &identifier : c.list->shownIdentifiers())
                names.append(c.list->shownName(identifier));
            // A count of one asks for two things: the application is listed, and it has no second
            // row.
            for (const QString &name : c.some)
                EXPECT_EQ(names.count(name), 1) << name.toStdString();
            // Covers the names that are not spelled out above. It can only find repeats, since
            // each name here is taken from the list itself.
            for (const QString &name : std::as_const(names))
                EXPECT_EQ(names.count(name), 1)
                    << "one row per application: " << name.toStdString();
            for (const QString &identifier : c.identifiers) {
                EXPECT_FALSE(c.list->shownName(identifier).isEmpty()) << identifier.toStdString();
                // An identifier without an entry in the known applications must read "Slack", the
                // scripted name. Any other default without a known name fails here, so a new
                // default needs its name added as well.
                EXPECT_EQ(c.list->shownName(identifier),
                          KnownApplications::nameOf(identifier).value_or(u"Slack"_s))
                    << identifier.toStdString();
            }
        }
        // Deleted in each round, while the models it was made from are still alive; the next look
        // gets a page of its own.
        delete page;
    });
}
