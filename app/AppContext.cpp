/*
 * Builds the long-lived objects of the application, joins them and starts them. The caller fills
 * an Options; the constructor's initialiser list makes the clock, folder, session and platform,
 * its body adds the back ends, owners, coordinator and the optional pill and tray, and
 * makeUpdates() adds the update check. wire() then connects these objects and starts the
 * coordinator, pill and keys, and the Parts record is made last. Objects reach one another by
 * reference or plain pointer, so a step may move up only if what it passes on already exists.
 * Windows come later: attachWindow() and makeWindowRoot() join them to the same owners through a
 * fresh models().
 */
#include "app/AppContext.h"
#include "app/Shell/AppOwnersRecipe.h"

#include "Account/AccountStore.h"
#include "Base/DataFolder.h"
#include "Browser.h"
#include "Commands/CommandPreferences.h"
#include "app/Engines/Coordinator/Coordinator.h"
#include "app/Engines/Coordinator/RecordingRetry.h"
#include "Diagnostics/DiagnosticsLog.h"
#include "History/HistoryService.h"
#include "History/HistoryStore.h"
#include "Hotkeys/KeyPath.h"
#include "Hotkeys/ShortcutsModel.h"
#include "app/Wiring/InstalledApps.h"
#include "app/Engines/Insertion/SelectionSender.h"
#include "app/Engines/Insertion/TextInserter.h"
#include "Interface/InterfaceLanguage.h"
#include "Interface/Strings.h"
#include "Interface/ThemeStore.h"
#include "app/Kit/KeyCaps.h"
#include "app/Wiring/LinuxDesktopActions.h"
#include "Language/LanguagesModel.h"
#include "Notes/NotesFolder.h"
#include "Notes/NotesPreferences.h"
#include "Notes/NotesSettings.h"
#include "Onboarding/BundleIntegrity.h"
#include "Onboarding/OnboardingProgress.h"
#include "Onboarding/PracticeBridge.h"
#include "Onboarding/ReadinessStore.h"
#include "app/Pill/HUDPanelController.h"
#include "WindowUnderPointer.h"
#include "Pill/Notices.h"
#include "app/Wiring/PillLanguagesAdapter.h"
#include "app/Wiring/Spelling.h"
#include "Spelling/Speller.h"
#include "Polish/OllamaPolisher.h"
#include "Polish/ProviderSelection.h"
#include "app/Wiring/DesktopRequirementActions.h"
#include "Recordings/KeptRecordings.h"
#include "app/Engines/Readiness/SystemReadinessProbe.h"
#include "Service/FileTokenStore.h"
#include "Service/QuilloraSession.h"
#include "app/Shell/AppModels.h"
#include "app/Shell/DictationKeyLabel.h"
#include "app/Shell/WindowActions.h"
#include "Shortcuts/ShortcutStore.h"
#include "app/Engines/Speech/RecognizerModels.h"
#include "Storage/PreferenceFile.h"
#include "StyleRoom/StyleModel.h"
#include "StyleRoom/StylePreviewEngine.h"
#include "app/Shell/TrayMenu.h"
#include "Updates/UpdateMemoryFile.h"
#include "app/Updates/UpdateNotifier.h"
#include "app/Updates/UpdateWindow.h"
#include "Updates/Version.h"
#include "Usage/UsageLedger.h"
#include "Usage/UsageModel.h"
#include "app/Wiring/Account.h"
#include "app/Wiring/CoordinatorJoins.h"
#include "app/Wiring/DictationBackEnds.h"
#include "app/Wiring/Keys.h"
#include "app/Wiring/Launch.h"
#include "app/Wiring/Pill.h"
#include "app/Wiring/Readiness.h"
#include "app/Wiring/Tray.h"
#include "app/Wiring/Updates.h"
#include "app/Wiring/Window.h"
#include "app/Wiring/WindowRoot.h"
#include "Words/VocabularyExchange.h"
#include "Words/VocabularySync.h"
#include "Words/WordsModel.h"
#include "WordsRoom/WordsRoute.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QDir>
#include <QtCore/QSysInfo>
#include <QtNetwork/QNetworkAccessManager>
#include <QtWidgets/QMenu>

#include <pwd.h>
#include <unistd.h>
using namespace Qt::StringLiterals;

namespace Quillora {

namespace {

// The full name of the user's login entry: the first field of its comment.
std::optional<QString> systemFullName()
{
    // The entry lies in storage owned by the C library, which a later lookup may overwrite.
    // Nothing here frees it or keeps a pointer to it, and the name is copied into a QString below.
    const passwd *entry = ::getpwuid(::getuid());
    // Null means there is no entry for this user or the lookup failed; both count as having no
    // name.
    if (!entry || !entry->pw_gecos)
        return std::nullopt;
    // The comment field holds several values parted by commas: "First Last,Room 4,555" gives
    // "First Last", and a field without a comma is taken whole. An empty first value, as in ",,,",
    // gives an empty name, which the next check turns into none.
    const QString name = QString::fromLocal8Bit(entry->pw_gecos).section(QLatin1Char(','), 0, 0);
    if (name.trimmed().isEmpty())
        return std::nullopt;
    // Trimming serves only the test for blankness; the name is returned with whatever spaces it
    // had.
    return name;
}

// The name the service shows for this computer among the user's devices: its host name, or a
// plain description when it has none.
QString deviceNameOf(const AppContext::Options &options)
{
    // Trimming comes before the test, so a host name of nothing but spaces also gets the plain
    // description. The session and the account store both call this, and so show the same name.
    const QString name = options.deviceName.trimmed();
    return name.isEmpty() ? QStringLiteral("Linux computer") : name;
}

// Every capability is always there: a context made without its platform cannot run, and says so
// where it is made instead of later, at the first key or sound.
const Platform &givenPlatform(const AppContext::Options &options)
{
    // qFatal() ends the process, so the dereference below is not reached without a value. The
    // returned reference points into `options` and is good only while that object lives; the
    // context keeps its own copy in `m_platform`.
    if (!options.platform)
        qFatal("Quillora: the application context was made without a platform");
    return *options.platform;
}

} // namespace

// Fills in what depends on the running machine. Fields not set here keep the defaults of Options:
// the back-end factories, `openBrowser`, `quit` and `hasAccount` stay empty, and the constructor
// then picks its own for them.
AppContext::Options AppContext::systemOptions()
{
    Options options;
    options.environment = Environment::system();
    options.dataFolder = Quillora::dataFolder();
    options.platform = createPlatform();
    options.deviceName = QSysInfo::machineHostName();
    options.fullName = systemFullName();
    options.showsPill = true;
    options.showsTray = true;
    options.interfaceLocale = InterfaceLocales::fromSystem(QLocale::system().uiLanguages());
    // Qt knows the program's path only once the application object exists, so that object has to
    // be made before this is called.
    options.installIsSane
        = BundleIntegrity::isInstallSane(QCoreApplication::applicationFilePath(), {});
    return options;
}

// The initialisers run in the order the members are declared, whatever order is written here. The
// clock, folder and environment are moved out of `options` first, so everything after them reads
// the members and no longer the options. The token store is the first to need the platform, so a
// context without one ends there, before a session is made.
AppContext::AppContext(Options options)
    : m_clock(std::move(options.clock))
    , m_dataFolder(std::move(options.dataFolder))
    , m_environment(std::move(options.environment))
    , m_diagnostics(std::make_unique<DiagnosticsLog>(
          DiagnosticsLog::fromEnvironment(m_environment, m_dataFolder)))
    , m_network(std::make_unique<QNetworkAccessManager>())
    , m_tokens(std::make_shared<FileTokenStore>(
          m_dataFolder, legacySessionItem(givenPlatform(options).legacySecrets)))
    , m_session(std::make_unique<QuilloraSession>(
          options.serviceURL.isEmpty() ? QuilloraSession::defaultBaseURL(m_environment)
                                       : options.serviceURL,
          m_tokens, deviceNameOf(options), m_network.get(), m_clock))
    , m_shortcuts(std::make_unique<ShortcutFileStore>(m_dataFolder))
    , m_onboarding(std::make_unique<OnboardingProgressFile>(m_dataFolder))
    , m_platform(givenPlatform(options))
    , m_keyPath(std::make_unique<KeyPath>(m_clock, m_environment))
{
    // Made early because the owners and the account store below both receive it.
    m_interfaceLanguage = std::make_unique<InterfaceLanguage>(options.interfaceLocale);
    m_preferences = std::make_unique<FilePreferenceStore>(m_dataFolder);
    // The room, the window's frame and the appearance are stored as the user changes them; the
    // disk is never waited for on the interface thread.
    m_preferences->writeInBackground();
    // The speech-to-text back end is chosen once, at start; a context given its own transcriber
    // uses that one.
    const ResolvedProviders providers = ProviderSelection::resolve(m_environment);
    // Noted now because the factory is moved away when the back ends are chosen; asked after that,
    // this could answer false for a context that did bring its own transcriber.
    const bool givenTranscriber = bool(options.transcriberFactory);
    // This one answer is handed to the readiness probe, the dictation sources and Parts, so that
    // they agree on where speech is recognised.
    m_usesOnDeviceSpeech = Wiring::hearsOnThisComputer(providers, givenTranscriber);

    // The spoken languages: the settings in "language.json" and what the back end hears, which
    // for the on-device recogniser is what its models offer.
    const SpokenLanguage system = SpokenLanguage::system(QLocale());
    // The asset catalog and the languages environment share these models, so the tags offered and
    // the assets prepared come from the same object.
    m_speechModels = std::make_shared<RecognizerModels>(m_platform.speech);
    m_speechAssets = std::make_shared<SpeechAssetCatalog>(m_speechModels, m_clock);
    LanguagesModelEnvironment languages;
    languages.system = system;
    languages.speech = m_speechModels;
    // The closure holds its own share of the models instead of `this`, so it stays valid wherever
    // the environment is moved to. The tags are asked for at each call, not fixed at start.
    languages.supportedTags = [models = m_speechModels] { return models->supportedTags(); };
    // Has to come before `languages` is moved into the owners' recipe below.
    Wiring::hearWithBackEnd(languages, providers, givenTranscriber);

    m_appFinder = std::make_unique<CatalogAppFinder>(m_platform.applications);
    std::shared_ptr<ReadinessProbe> probe = std::move(options.readinessProbe);
    // A probe given in the options replaces the desktop's whole; the two are not merged.
    if (!probe) {
        // The default probe works on this context's own session, network manager and clock, which
        // the initialiser list has already made.
        SystemReadinessProbe::Parts probing {
            .permissions = m_platform.permissions,
            .recognizer = m_platform.speech,
            .session = std::make_shared<DesktopProbeSession>(*m_session),
            .serviceBaseURL = m_session->baseURL(),
            .network = *m_network,
            .clock = m_clock,
            .usesOnDeviceSpeech = m_usesOnDeviceSpeech,
            .isWaylandSession = LinuxReadiness::isWaylandSession(m_environment),
        };
        probe = std::make_shared<SystemReadinessProbe>(std::move(probing), QString(), QUrl());
    }
    // The recipe takes references to the preferences, application finder, interface language and
    // network manager. These are declared before `m_owners` in the class, so they are destroyed
    // after it; keep that order when adding another. `languages` and `probe` are moved in and must
    // not be used below.
    m_owners = std::make_unique<AppOwners>(AppOwners::Recipe {
        .dataFolder = m_dataFolder,
        .homeFolder = QDir::homePath(),
        .clock = m_clock,
        .environment = m_environment,
        .preferences = *m_preferences,
        .languages = std::move(languages),
        .probe = std::move(probe),
        .installIsSane = options.installIsSane,
        .installedApps = *m_appFinder,
        .interfaceLanguage = *m_interfaceLanguage,
        .network = *m_network,
        .previewsURL = OllamaPolisher::defaultBaseURL(),
        .previewsFolder = m_dataFolder,
    });
    // The standard notes folder is made at start, as the notebook makes it when it first opens:
    // a page about it shown before the first note finds it ready rather than "not there any more".
    if (m_owners->notes().root() == NotesFolder::defaultRoot(QDir::homePath()))
        NotesFolderAccess::ensureDefaultFolderExists(QDir::homePath());
    m_speller = std::make_unique<Speller>(*m_platform.spelling,
                                          Wiring::personalSpellingList(m_dataFolder));
    // Needs both the speller and the owners' languages, so it can't move above either.
    Wiring::followLanguages(*m_speller, m_owners->languages());
    // An edit in the dictionary or snippets room costs the main thread no encoding or disk.
    m_owners->words().setWritesInBackground(true);
    // Takes the transcriber and polisher factories out of `options`, which must not be asked for
    // them afterwards. The result is used up piece by piece below: the onboarding texts, the
    // polishers, the two factories for the controller, and whether the service is used.
    Wiring::DictationBackEnds backEnds = Wiring::chooseDictationBackEnds(
        { *m_session, *m_network, m_environment, m_clock, m_platform, m_speechAssets }, providers,
        { std::move(options.transcriberFactory), std::move(options.polisherFactory),
          options.polishWithService });
    m_onboardingProviders = backEnds.onboardingProviders;
    // The permissions line comes first: the launch line follows what the process may do.
    Wiring::logPermissions(m_owners->readiness(), *m_platform.permissions);
    DiagnosticsLog::diag(Wiring::launchLine(providers, m_environment, m_session->baseURL()));
    // Kept as a member because the recording retry, made further down, dereferences it as well.
    m_polishers = std::move(backEnds.polishers);
    m_dictation = std::make_unique<DictationController>(std::move(backEnds.transcriber),
                                                        std::move(backEnds.polisher));
    // The exchange holds a plain pointer to the session, which is declared earlier in the class
    // and so outlives the sync.
    m_vocabularySync = std::make_unique<VocabularySyncService>(
        &m_owners->words(), std::make_shared<QuilloraVocabularyExchange>(m_session.get()),
        m_dataFolder, m_clock);
    // Made after the vocabulary sync because it takes a reference to it. `openBrowser` is passed
    // on without being moved, since makeUpdates() reads it again later.
    m_account = Wiring::makeAccountStore(
        *m_session, m_environment, *m_vocabularySync, *m_interfaceLanguage, m_owners->readiness(),
        options.openBrowser, deviceNameOf(options), options.fullName);

    m_noticeBudgets = std::make_unique<NoticeBudgetStore>(m_dataFolder);

    m_dictationKeyState = std::make_unique<DictationKeyState>();
    m_practice = std::make_unique<PracticeBridge>();
    // The order of the two tests matters: a given function wins, then the session's sign-in where
    // the service is used, and only what is left over needs no account. With the tests swapped, a
    // service context would count as signed in before anyone had signed in.
    std::function<bool()> hasAccount = std::move(options.hasAccount);
    // The closure asks the session at each call, so signing in or out after launch counts from the
    // next question on.
    if (!hasAccount && backEnds.usesService)
        hasAccount = [this] { return m_session->isSignedIn(); };
    if (!hasAccount)
        hasAccount = [] { return true; };
    m_dictationStatus = std::make_unique<DictationStatus>();
    m_notebookSlot = std::make_unique<NotebookSlot>();
    // The coordinator reaches the words, style, notes, history and the rest through this one
    // object, so it must be made first. It also takes over `hasAccount`, which is empty from here
    // on.
    m_dictationSources = std::make_unique<Wiring::OwnersDictationSources>(
        Wiring::OwnersDictationSources::Owners {
            m_owners->words(), m_owners->style(), m_owners->notes(), m_owners->commands(),
            m_owners->usage(), m_owners->history(), *m_noticeBudgets, m_owners->languages(),
            m_owners->readiness(), *m_practice, *m_speechAssets },
        system, m_usesOnDeviceSpeech, std::move(hasAccount));
    m_coordinator = std::make_unique<Coordinator>(*m_dictationSources, *m_dictation, *m_keyPath,
                                                  m_platform, m_clock, *m_dictationStatus,
                                                  m_owners->kept(), *m_notebookSlot);
    // The closures below capture this plain pointer. It stays good because `m_coordinator` is set
    // once and not replaced.
    Coordinator *coordinator = m_coordinator.get();
    // The pointer, languages and menu come before the pill, which is built from references to
    // them. Without a pill all four stay null, and later steps either test for that or pass the
    // null on.
    if (options.showsPill) {
        m_pillPointer = std::make_unique<ScreenPointer>(createWindowUnderPointer());
        m_pillLanguages = std::make_unique<PillLanguagesAdapter>(m_owners->languages(), system);
        m_pillMenu = std::make_unique<Wiring::PillMenu>();
        m_pill = std::make_unique<HUDPanelController>(HUDPanelController::Parts::system(
            m_clock, m_dataFolder, *m_noticeBudgets, *m_pillPointer, *m_platform.compositing,
            m_pillMenu->menu, *m_pillLanguages));
        // Joined before wire() starts the coordinator, so the pill is already listening when
        // dictation can begin.
        Wiring::showDictationOnPill(*coordinator, *m_pill);
    }
    // An empty function is replaced here, so the entry points are handed one that can be called.
    std::function<void()> quit = std::move(options.quit);
    if (!quit)
        quit = [] { QCoreApplication::quit(); };
    // The pill pointer may be null here.
    m_entries = std::make_unique<Wiring::EntryPoints>(*m_account, m_pill.get(), std::move(quit),
                                                      std::move(options.presentNotice));
    Wiring::followCoordinator(*coordinator, m_owners->readiness(), *m_dictationKeyState,
                              *m_entries);
    m_recordingRetry = std::make_unique<RecordingRetry>(RecordingRetry::Parts {
        *m_session, *m_network, m_owners->kept(), *coordinator, *m_polishers });
    // The sender is also the connection's context object, so the connection ends with it. A retry
    // that leaves the recording kept comes back through presentKeptNotice(), and so offers another
    // try.
    QObject::connect(
        m_recordingRetry.get(), &RecordingRetry::stillKept, m_recordingRetry.get(),
        [this](const QString &id, const QString &text) { presentKeptNotice(id, text); });
    QObject::connect(m_recordingRetry.get(), &RecordingRetry::noticeWanted, m_recordingRetry.get(),
                     [this](const QString &text) { m_entries->presentNotice(text); });
    // Connected after the retry object exists, because presentKeptNotice() hands that object's
    // pointer to the notice's button.
    QObject::connect(
        coordinator, &Coordinator::recordingKept, coordinator,
        [this](const QString &id, const QString &text) { presentKeptNotice(id, text); });
    m_selectionSender = std::make_unique<SelectionSender>(
        SelectionSender::Parts { m_platform.workspace, m_clock, [coordinator](const QString &text) {
                                    // The inserter is asked for at each send, not stored. The
                                    // sender learns only whether the insertion worked; the reason
                                    // for a failure is dropped here.
                                    return coordinator->inserter().insert(text).has_value();
                                } });
    m_desktop = std::make_unique<LinuxDesktopActions>(
        LinuxDesktopActions::Parts { m_platform, m_clock, m_dataFolder, *coordinator,
                                     *m_selectionSender, *m_entries, options.fileManagerBus });
    // By now several options have been moved from. makeUpdates() reads just `updates` and
    // `openBrowser`, which are still whole; an option it newly needs must not be moved above this
    // line.
    makeUpdates(options);
    if (options.showsTray)
        m_tray = std::make_unique<TrayMenu>();
    // Comes after the last object is made, since it uses the pill, coordinator, entry points,
    // account, updates and tray. It must not call parts(), which has nothing to return until the
    // next statement.
    wire();
    // The initialisers have to keep the order in which Parts declares its fields. `pill`,
    // `pillMenu` and `tray` are plain pointers, null where the options turned them off, and
    // `usesOnDeviceSpeech` is a copy of the choice made above.
    m_parts = std::make_unique<const Parts>(Parts {
        .clock = m_clock,
        .dataFolder = m_dataFolder,
        .environment = m_environment,
        .network = *m_network,
        .session = *m_session,
        .commands = m_owners->commands(),
        .shortcuts = *m_shortcuts,
        .onboarding = *m_onboarding,
        .platform = m_platform,
        .usesOnDeviceSpeech = m_usesOnDeviceSpeech,
        .onboardingProviders = m_onboardingProviders,
        .keyPath = *m_keyPath,
        .shortcutsModel = m_owners->shortcuts(),
        .dictation = *m_dictation,
        .account = *m_account,
        .coordinator = *m_coordinator,
        .notebookSlot = *m_notebookSlot,
        .dictationKeyState = *m_dictationKeyState,
        .dictationKey = m_owners->dictationKey(),
        .practice = *m_practice,
        .history = m_owners->history(),
        .usage = m_owners->usage(),
        .notesPreferences = m_owners->notes(),
        .languages = m_owners->languages(),
        .interfaceLanguage = *m_interfaceLanguage,
        .wordsModel = m_owners->words(),
        .vocabularySync = *m_vocabularySync,
        .wordsRoute = m_owners->wordsRoute(),
        .speller = *m_speller,
        .styleModel = m_owners->style(),
        .stylePreviews = m_owners->stylePreviews(),
        .pill = m_pill.get(),
        .pillMenu = m_pillMenu ? &m_pillMenu->menu : nullptr,
        .readiness = m_owners->readiness(),
        .tapIsLive = m_tapIsLive,
        .speechAssets = m_speechAssets,
        .noticeBudgets = *m_noticeBudgets,
        .tray = m_tray.get(),
        .updates = *m_updates,
        .updateNotifier = *m_updateNotifier,
        .preferences = *m_preferences,
        .themes = m_owners->themes(),
        .desktop = *m_desktop,
        .entries = *m_entries,
        .keptRecordings = m_owners->kept(),
        .recordingRetry = *m_recordingRetry,
    });
}

// Makes the update objects from the bottom up: memory, controller, notifier, then the connections
// between them, and starts the controller last.
void AppContext::makeUpdates(const Options &options)
{
    const UpdateConfiguration configuration
        = options.updates.value_or(UpdateConfiguration::fromBuild());
    // Without an available feed the client stays null, but the controller is still made, so the
    // references to it in Parts, the models and the tray always have an object behind them.
    std::unique_ptr<UpdateFeedClient> client;
    if (configuration.isAvailable())
        client = std::make_unique<UpdateFeedClient>(m_clock, configuration);
    m_updateMemory = std::make_unique<UpdateMemoryFile>(m_dataFolder);
    m_updates = std::make_unique<UpdateController>(*m_updateMemory, Version::current(),
                                                   std::move(client), m_clock);
    m_updateNotifier = std::make_unique<UpdateNotifier>();
    // Copied, because `options` is const here.
    UpdateWindow::OpenPage openPage = options.openBrowser;
    // Captures the notifier's plain pointer, so the notifier has to be made before this. The
    // caller's `answer` is passed along to report how the opening went.
    if (!openPage)
        openPage = [notifier = m_updateNotifier.get()](const QUrl &url,
                                                       std::function<void(bool)> answer) {
            Browser::open(url, {}, notifier, std::move(answer));
        };
    // `m_updateWindow` is still null at this point, and so is what updateWindow() returns. The
    // connections are made before start(), so a change of status during the start finds them in
    // place.
    Wiring::followUpdates(*m_updates, *m_updateNotifier, std::move(openPage), m_updateWindow);
    m_updates->start();
    m_updates->checkNowIfAsked(m_environment);
}

// The body runs before any member is destroyed, so the owners and their history are still whole
// while it waits. The wait runs an event loop of its own, so other events can still be handled
// during shutdown.
AppContext::~AppContext()
{
    // The sweep holds the history's database: it ends before the history goes.
    if (m_historySweep && !m_historySweep->isReady())
        QCoro::waitFor(*m_historySweep);
}

// Joins the finished objects and sets them going. The listeners are connected and the coordinator
// and pill started before startKeys(), so a key pressed early finds them ready.
void AppContext::wire()
{
    Wiring::connectKeySource(m_platform, *m_keyPath);
    // The task is kept in a member because the sweep may outlast this call; the destructor looks
    // there to see whether it still has to wait.
    m_historySweep = Wiring::sweepOldHistory(m_owners->notes(), m_owners->history(), *m_clock);
    // Recordings older than a week go at start, not only when they are next looked at.
    m_owners->kept().recordings();
    // Triggers, audio and the controller's reports go through the coordinator.
    m_coordinator->start();
    // A context without a pill skips this and still dictates through the coordinator.
    if (m_pill) {
        // The menu and the coordinator are joined to the pill before it starts.
        Wiring::wirePill(*m_pill, *m_pillMenu, *m_coordinator, *m_keyPath, m_owners->readiness(),
                         *m_entries);
        m_pill->start();
    }
    // Shares `m_tapIsLive` with the readiness step below. It is an atomic behind a shared pointer,
    // so other threads can read it while this side changes it.
    Wiring::startKeys({ m_platform, *m_keyPath, *m_shortcuts, m_owners->dictationKey(),
                        m_owners->shortcuts(), m_tapIsLive });
    // Called with or without a pill, since readiness also concerns the key source; the pill
    // pointer may be null.
    Wiring::followReadiness(m_owners->readiness(), m_pill.get(), m_tapIsLive);
    Wiring::followAccount(*m_account, m_owners->readiness(), *m_entries);
    Wiring::followTokenStorage(*m_session, *m_entries);
    if (m_tray)
        wireTray(*m_tray);
}

// Builds a new bundle at each call, and attachWindow() and makeWindowRoot() each take their own.
// The list of installed applications is asked for again each time, so the call is not a plain read
// of fields. The models inside still belong to this context, and a bundle must not be used after
// it is gone.
AppModels AppContext::models() const
{
    return AppModels {
        .desktop = *m_desktop,
        .readiness = m_owners->readiness(),
        .notesPreferences = m_owners->notes(),
        .languages = m_owners->languages(),
        .commands = m_owners->commands(),
        .themes = m_owners->themes(),
        .words = m_owners->words(),
        .wordsRoute = m_owners->wordsRoute(),
        .speller = *m_speller,
        .history = m_owners->history(),
        .usage = m_owners->usage(),
        .keptRecordings = m_owners->kept(),
        .account = *m_account,
        .dictationKey = m_owners->dictationKey(),
        .shortcuts = m_owners->shortcuts(),
        .style = m_owners->style(),
        .stylePreviews = m_owners->stylePreviews(),
        .clock = m_clock,
        .keptRecordingsRetry = *m_recordingRetry,
        .updates = *m_updates,
        .settingsWords = m_platform.permissions->words(),
        .dataFolder = m_dataFolder,
        .applications = installedApplications(m_platform.applications),
        .environment = m_environment,
    };
}

// Says only that the token store could load something. The service is not asked, so a stored
// session it would no longer accept still counts.
bool AppContext::hasStoredAccount() const
{
    return m_tokens->load().has_value();
}

void AppContext::registerUpdateActions(WindowActions &actions)
{
    Wiring::addUpdateAction(*m_updates, actions);
}

// Also called from wire() for the context's own tray, before Parts exists, so it must go on using
// the members directly.
void AppContext::wireTray(TrayMenu &tray)
{
    Wiring::wireTray(tray, *m_entries, m_owners->readiness(), m_owners->languages(), *m_updates);
}

// The tray pointer is null where the context shows no icon of its own, even if a caller has wired
// another through wireTray().
void AppContext::attachWindow(AppShell &shell)
{
    Wiring::attachWindow(shell, models(), *m_entries, m_tray.get());
}

// The caller owns the result, but it works on this context's entry points, notebook slot,
// preferences and token store, none of which it keeps alive.
std::unique_ptr<Wiring::WindowRoot> AppContext::makeWindowRoot(WindowHints *hints)
{
    return std::make_unique<Wiring::WindowRoot>(
        Wiring::WindowOwners { models(), *m_entries, *m_notebookSlot, *m_preferences, *m_practice,
                               *m_tokens, m_onboardingProviders, m_tray.get() },
        hints);
}

void AppContext::presentKeptNotice(const QString &id, const QString &text)
{
    // The button may be pressed long after this call returns. The closure therefore copies the id,
    // which came in as a reference, and holds the retry object's pointer, which lives as long as
    // the context.
    RecordingRetry *retry = m_recordingRetry.get();
    m_entries->presentNotice(
        text,
        NoticeAction { Strings::get(Strings::Key::tryAgain), [retry, id] { retry->retry(id); } });
}

} // namespace Quillora
