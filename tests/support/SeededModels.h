#pragma once

// Every process-wide owner the registries hand to rooms and pages, made as the composition root
// makes them but in a temporary folder, on a manual clock, with a recording desktop and no
// network, and filled to a named state. Tests that need the application's models take this set
// and change what they test; the gallery renders every room and page over each state.

#include "Account/AccountStore.h"
#include "Base/Clock.h"
#include "Commands/CommandPreferences.h"
#include "History/HistoryService.h"
#include "History/HistoryStore.h"
#include "Hotkeys/ShortcutsModel.h"
#include "Interface/InterfaceLanguage.h"
#include "Interface/PreferenceStore.h"
#include "Interface/Strings.h"
#include "Interface/ThemeStore.h"
#include "Language/LanguagesModel.h"
#include "Language/SpeechAssets.h"
#include "Notes/NotesPreferences.h"
#include "Onboarding/Readiness.h"
#include "Onboarding/ReadinessStore.h"
#include "Recordings/KeptRecordings.h"
#include "Service/FileTokenStore.h"
#include "Service/QuilloraSession.h"
#include "app/Shell/AppOwnersRecipe.h"
#include "app/Shell/AppModels.h"
#include "app/Shell/WindowModels.h"
#include "app/Shell/DictationKeyLabel.h"
#include "StyleRoom/StyleModel.h"
#include "StyleRoom/StylePreviewEngine.h"
#include "Updates/UpdateController.h"
#include "Usage/UsageLedger.h"
#include "Usage/UsageModel.h"
#include "Words/WordsModel.h"
#include "WordsRoom/WordsRoute.h"

#include "support/RecordingDesktopActions.h"
#include "support/ScriptedWindowModels.h"
#include "support/RunTask.h"
#include "support/TestSpeller.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>
#include <QtCore/QUuid>
#include <QtNetwork/QNetworkAccessManager>

#include <memory>

namespace Quillora::Tests {

class SeededModels {
public:
    enum class State {
        // A first run: nothing written yet, every requirement met.
        empty,
        // A user's ordinary day: words, snippets, a history, notes, the dictation key bound.
        everyday,
        // What goes wrong: requirements missing, the notes folder gone.
        faults,
    };

    static constexpr State allStates[] = { State::empty, State::everyday, State::faults };

    static const char *name(State state)
    {
        switch (state) {
        case State::empty:
            return "empty";
        case State::everyday:
            return "everyday";
        case State::faults:
            return "faults";
        }
        return "";
    }

    explicit SeededModels(State state = State::everyday)
        : state(state)
    {
        QDir().mkpath(dataFolder());
        QDir().mkpath(homeFolder());
        seedFolders();
        LanguagesModelEnvironment spoken;
        spoken.system = SpokenLanguage(QStringLiteral("en-US"));
        spoken.speech = recognizer;
        spoken.supportedTags = [] {
            return QStringList { QStringLiteral("en-US"), QStringLiteral("de-DE") };
        };
        // No model server answers: the style room shows the previews' outage.
        made = std::make_unique<AppOwners>(AppOwners::Recipe {
            .dataFolder = dataFolder(),
            .homeFolder = homeFolder(),
            .clock = clock,
            .environment = Environment(),
            .preferences = preferences,
            .languages = std::move(spoken),
            .probe = probe,
            .installIsSane = true,
            .installedApps = nothingInstalled,
            .interfaceLanguage = interfaceLanguage,
            .network = network,
            .previewsURL = QUrl(QStringLiteral("http://127.0.0.1:1")),
            .previewsFolder = folder.filePath(QStringLiteral("previews")),
        });
        readiness = &made->readiness();
        notes = &made->notes();
        languages = &made->languages();
        commands = &made->commands();
        themes = &made->themes();
        words = &made->words();
        wordsRoute = &made->wordsRoute();
        history = &made->history();
        usage = &made->usage();
        kept = &made->kept();
        dictationKey = &made->dictationKey();
        shortcuts = &made->shortcuts();
        style = &made->style();
        stylePreviews = &made->stylePreviews();
        // Signed out, and nowhere to sign in: no page asks the network for anything.
        session = std::make_unique<QuilloraSession>(QUrl(QStringLiteral("http://127.0.0.1:9")),
                                                    std::make_shared<FileTokenStore>(dataFolder()),
                                                    QStringLiteral("Test Box"), &network, clock);
        account
            = std::make_unique<AccountStore>(*session, Environment(), QStringLiteral("Test Box"),
                                             std::nullopt, AccountStore::Hooks {});
        seedModels();
        processEventsUntil([this] { return !languages->isChecking(); });
    }

    ~SeededModels()
    {
        words->flushWrites();
        processPendingEvents();
    }

    SeededModels(const SeededModels &) = delete;
    SeededModels &operator=(const SeededModels &) = delete;

    // The owners a set is made of; a test puts its own in place of one it tests.
    struct Owners {
        DesktopActions *desktop;
        ReadinessStore *readiness;
        NotesPreferences *notes;
        LanguagesModel *languages;
        CommandPreferences *commands;
        ThemeStore *themes;
        WordsModel *words;
        WordsRoute *wordsRoute;
        HistoryService *history;
        UsageModel *usage;
        KeptRecordings *kept;
        AccountStore *account;
        DictationKeyLabel *dictationKey;
        ShortcutsModel *shortcuts;
        StyleModel *style;
        StylePreviewEngine *stylePreviews;
    };

    Owners owners()
    {
        return Owners { &desktop,     readiness,  notes,   languages,    commands, themes,
                        words,        wordsRoute, history, usage,        kept,     account.get(),
                        dictationKey, shortcuts,  style,   stylePreviews };
    }

    // The set as the root hands it out.
    AppModels models() { return models(owners()); }

    // The set with the given owners.
    AppModels models(const Owners &owners)
    {
        return AppModels {
            .desktop = *owners.desktop,
            .readiness = *owners.readiness,
            .notesPreferences = *owners.notes,
            .languages = *owners.languages,
            .commands = *owners.commands,
            .themes = *owners.themes,
            .words = *owners.words,
            .wordsRoute = *owners.wordsRoute,
            .speller = spelling.speller,
            .history = *owners.history,
            .usage = *owners.usage,
            .keptRecordings = *owners.kept,
            .account = *owners.account,
            .dictationKey = *owners.dictationKey,
            .shortcuts = *owners.shortcuts,
            .style = *owners.style,
            .stylePreviews = *owners.stylePreviews,
            // The pages' own timers (a copy's confirmation) run on real time, as the desktop
            // tests that watch them expect; the stores keep the manual clock.
            .clock = Clock::system(),
            .keptRecordingsRetry = retries,
            .updates = updates,
            .settingsWords = settingsWords(),
            .dataFolder = dataFolder(),
            .applications = {},
            .environment = Environment(),
        };
    }

    QString dataFolder() const { return folder.filePath(QStringLiteral("data")); }
    QString homeFolder() const { return folder.filePath(QStringLiteral("home")); }
    // The notes folder the everyday state records (and the faults state records, then loses).
    QString notesFolder() const { return folder.filePath(QStringLiteral("home/Notes")); }

    // Where the desktop keeps each switch, as this desktop says it.
    static SettingsWords settingsWords()
    {
        SettingsWords words;
        words.locations = {
            { Requirement::microphone, QStringLiteral("Settings › Sound › Input") },
            { Requirement::accessibility, QStringLiteral("the accessibility bus") },
            { Requirement::inputMonitoring, QStringLiteral("an X11 desktop session") },
        };
        words.deniedNote
            = QStringLiteral("You'll need to turn this on yourself in your desktop's settings.");
        return words;
    }

    const State state;
    QTemporaryDir folder;
    std::shared_ptr<ManualClock> clock = std::make_shared<ManualClock>(1000.0);
    RecordingDesktopActions desktop;
    std::shared_ptr<FakeReadinessProbe> probe = FakeReadinessProbe::allGranted();
    MemoryPreferenceStore preferences;
    // One main window's models, for the rooms and pages made over these.
    ScriptedWindowModels window { preferences };
    const InstalledAppTable nothingInstalled;
    QNetworkAccessManager network;
    // The language the process speaks when the set is made; changing it changes the styles'
    // sample sentence as the application's does.
    InterfaceLanguage interfaceLanguage { Strings::current() };
    // The updater of a build without an update feed: it never asks the network.
    UpdateController updates { preferences, QStringLiteral("1.0.0"), nullptr, clock };
    // Counts the times the kept recordings were tried again.
    struct CountingRetry final : KeptRecordingsRetry {
        int count = 0;
        void retryAll() override { ++count; }
    } retries;
    // A speller without dictionaries: the pages made here check nothing.
    TestSpeller spelling;

    // The owners as the maker made them; each name below is one of them.
    std::unique_ptr<AppOwners> made;
    ReadinessStore *readiness = nullptr;
    NotesPreferences *notes = nullptr;
    LanguagesModel *languages = nullptr;
    CommandPreferences *commands = nullptr;
    ThemeStore *themes = nullptr;
    WordsModel *words = nullptr;
    WordsRoute *wordsRoute = nullptr;
    HistoryService *history = nullptr;
    UsageModel *usage = nullptr;
    KeptRecordings *kept = nullptr;
    DictationKeyLabel *dictationKey = nullptr;
    ShortcutsModel *shortcuts = nullptr;
    StyleModel *style = nullptr;
    StylePreviewEngine *stylePreviews = nullptr;
    std::unique_ptr<QuilloraSession> session;
    std::unique_ptr<AccountStore> account;

private:
    // A recogniser with English and German on this machine.
    class Recognizer final : public SpeechModelSource {
    public:
        bool hasRecognizer(const QString &) const override { return true; }
        bool supportsOnDevice(const QString &tag) const override
        {
            const QString language = SpokenLanguage(tag).identifier();
            return language == QStringLiteral("en-US") || language == QStringLiteral("de-DE");
        }
        void requestDownload(const QString &) override { }
    };

    // The files a state finds on disk before its owners read them.
    void seedFolders()
    {
        if (state == State::empty)
            return;
        QDir().mkpath(notesFolder());
        for (const auto &[name, text] :
             { std::pair { "Shopping.md", "# Shopping\nMilk\nEggs\nBread\n" },
               std::pair { "Letter to the landlord.md",
                           "# Letter to the landlord\nAbout the heating in the back room.\n" } }) {
            QFile note(notesFolder() + u'/' + QString::fromUtf8(name));
            if (note.open(QIODevice::WriteOnly))
                note.write(text);
        }
    }

    void seedModels()
    {
        if (state == State::empty) {
            runTask(readiness->refreshAll());
            return;
        }
        notes->setRoot(notesFolder());
        words->addWord(QStringLiteral("Tarnwick"));
        words->addWord(QStringLiteral("Brackwater"));
        words->addCorrection(QStringLiteral("quay side"), QStringLiteral("quayside"));
        words->addSnippet(QStringLiteral("my address"), QStringLiteral("12 Quay Street"));
        CommandSettings voice = commands->settings();
        voice.isEnabled = true;
        commands->setSettings(voice);
        dictationKey->setText(QStringLiteral("Right Ctrl"));
        const QDateTime today = QDateTime::currentDateTime();
        for (int day = 0; day < 21; day += 1 + day % 3)
            usage->record(40 + (day * 37) % 300, 20 + day, today.addDays(-day));
        HistoryStore *store = runTask(history->store());
        if (store) {
            const QDateTime now = QDateTime::currentDateTime();
            const std::pair<const char *, int> dictated[] = {
                { "Call the plumber about the boiler.", 600 },
                { "Dear Sam, meet me at the quay at noon.", 7200 },
                { "Buy green tea, forty tins.", 90000 },
            };
            for (const auto &[text, secondsAgo] : dictated) {
                const QString sentence = QString::fromUtf8(text);
                runTask(store->insert(Dictation {
                    QUuid::createUuid(), sentence, sentence, now.addSecs(-secondsAgo),
                    QStringLiteral("Mousepad"), QStringLiteral("org.xfce.mousepad"), false }));
            }
        }
        if (state == State::faults) {
            probe->set(Requirement::accessibility, RequirementStatus::denied());
            probe->set(Requirement::microphone, RequirementStatus::denied());
            // The recorded notes folder is gone.
            QDir(notesFolder()).removeRecursively();
        }
        runTask(readiness->refreshAll());
    }

    std::shared_ptr<Recognizer> recognizer = std::make_shared<Recognizer>();
};

} // namespace Quillora::Tests
