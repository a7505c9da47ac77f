#include "app/AppContext.h"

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
#include "Pill/Notices.h"
#include "app/Wiring/PillLanguagesAdapter.h"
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
#include "app/Wiring/CoordinatorParts.h"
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
    const passwd *entry = ::getpwuid(::getuid());
    if (!entry || !entry->pw_gecos)
        return std::nullopt;
    const QString name = QString::fromLocal8Bit(entry->pw_gecos).section(QLatin1Char(','), 0, 0);
    if (name.trimmed().isEmpty())
        return std::nullopt;
    return name;
}

} // namespace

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
    options.installIsSane
        = BundleIntegrity::isInstallSane(QCoreApplication::applicationFilePath(), {});
    return options;
}

AppContext::AppContext(Options options)
    : m_clock(std::move(options.clock))
    , m_dataFolder(std::move(options.dataFolder))
    , m_environment(std::move(options.environment))
    , m_diagnostics(std::make_unique<DiagnosticsLog>(
          DiagnosticsLog::fromEnvironment(m_environment, m_dataFolder)))
    , m_network(std::make_unique<QNetworkAccessManager>())
    , m_tokens(std::make_shared<FileTokenStore>(m_dataFolder,
                                                legacySessionItem(options.platform.legacySecrets)))
    , m_session(std::make_unique<QuilloraSession>(
          options.serviceURL.isEmpty() ? QuilloraSession::defaultBaseURL(m_environment)
                                       : options.serviceURL,
          m_tokens, options.deviceName, m_network.get(), m_clock))
    , m_commands(std::make_unique<CommandPreferences>(CommandSettingsStore(m_dataFolder)))
    , m_shortcuts(std::make_unique<ShortcutFileStore>(m_dataFolder))
    , m_onboarding(std::make_unique<OnboardingProgressFile>(m_dataFolder))
    , m_notesPreferences(
          std::make_unique<NotesPreferences>(NotesSettingsStore(m_dataFolder), QDir::homePath()))
    , m_platform(std::move(options.platform))
    , m_keyPath(std::make_unique<KeyPath>(m_clock, m_environment))
    , m_shortcutsModel(std::make_unique<ShortcutsModel>())
{
    m_interfaceLanguage = std::make_unique<InterfaceLanguage>(options.interfaceLocale);
    // The standard notes folder is made at start, as the notebook makes it when it first opens:
    // a page about it shown before the first note finds it ready rather than "not there any more".
    if (m_notesPreferences->root() == NotesFolder::defaultRoot(QDir::homePath()))
        NotesFolderAccess::ensureDefaultFolderExists(QDir::homePath());
    m_preferences = std::make_unique<FilePreferenceStore>(m_dataFolder);
    m_themes = std::make_unique<ThemeStore>(*m_preferences);
    m_dictationKey = std::make_unique<DictationKeyLabel>();
    // The speech-to-text back end is chosen once, at start; a context given its own transcriber
    // uses that one.
    const ResolvedProviders providers = ProviderSelection::resolve(m_environment);
    const bool givenTranscriber = bool(options.transcriberFactory);

    // The spoken languages: the settings in "language.json" and what the back end hears, which
    // for the on-device recogniser is what its models offer.
    const SpokenLanguage system = SpokenLanguage::system(QLocale());
    m_speechModels = std::make_shared<RecognizerModels>(m_platform.speech);
    m_speechAssets = std::make_shared<SpeechAssetCatalog>(m_speechModels, m_clock);
    LanguagesModelEnvironment languages;
    languages.directory = m_dataFolder;
    languages.system = system;
    languages.speech = m_speechModels;
    languages.supportedTags = [models = m_speechModels] { return models->supportedTags(); };
    Wiring::hearWithBackEnd(languages, providers, givenTranscriber);
    languages.clock = m_clock;
    m_languages = std::make_unique<LanguagesModel>(std::move(languages));
    // The words model writes the same files the stores read; its edits ask for a sync.
    m_wordsModel = std::make_unique<WordsModel>(m_dataFolder, m_clock);
    // An edit in the dictionary or snippets room costs the main thread no encoding or disk.
    m_wordsModel->setWritesInBackground(true);
    Wiring::DictationBackEnds backEnds = Wiring::chooseDictationBackEnds(
        { *m_session, *m_network, m_environment, m_clock, m_platform, m_speechAssets, *m_wordsModel,
          m_coordinator },
        providers,
        { std::move(options.transcriberFactory), std::move(options.polisherFactory),
          options.polishWithService });
    m_usesOnDeviceSpeech = backEnds.usesOnDeviceSpeech;
    m_onboardingProviders = backEnds.onboardingProviders;
    DiagnosticsLog::diag(Wiring::launchLine(providers, m_environment, m_session->baseURL()));
    std::function<std::shared_ptr<PolishService>(const ResolvedStyle &)> retryPolisher
        = backEnds.polisherForStyle;
    m_dictation = std::make_unique<DictationController>(
        std::move(backEnds.transcriber), std::move(backEnds.polisher),
        [this] { return Wiring::sessionContext(m_coordinator.get()); });
    m_vocabularySync = std::make_unique<VocabularySyncService>(
        m_wordsModel.get(), std::make_shared<QuilloraVocabularyExchange>(m_session.get()),
        m_dataFolder, m_clock);
    m_wordsRoute = std::make_unique<WordsRoute>(*m_wordsModel);
    m_account = Wiring::makeAccountStore(*m_session, m_environment, *m_vocabularySync,
                                         *m_interfaceLanguage, options.openBrowser,
                                         options.deviceName, options.fullName);

    // Opened at the first write; a database that cannot be opened costs only the history rows.
    m_history = std::make_unique<HistoryService>(m_dataFolder + u"/"_s + HistoryStore::filename());
    m_usage = std::make_unique<UsageModel>(m_dataFolder + u"/"_s + UsageLedger::filename());
    StyleModel::Dependencies style { StyleSettingsStore(m_dataFolder), m_history.get(),
                                     installedAppFinder(m_platform.applications),
                                     [languages = m_languages.get()] {
                                         return languages->settings().candidates();
                                     },
                                     InterfaceLocales::rawValue(m_interfaceLanguage->locale()) };
    m_styleModel = std::make_unique<StyleModel>(std::move(style));
    m_stylePreviews = std::make_unique<StylePreviewEngine>(StylePreviewEngine::Configuration {
        m_environment, m_network.get(), OllamaPolisher::defaultBaseURL(), m_clock, m_dataFolder });
    m_noticeBudgets = std::make_unique<NoticeBudgetStore>(m_dataFolder);

    std::shared_ptr<ReadinessProbe> probe = std::move(options.readinessProbe);
    if (!probe) {
        SystemReadinessProbe::Parts probing;
        probing.permissions = m_platform.permissions;
        probing.recognizer = m_platform.speech;
        probing.usesOnDeviceSpeech = m_usesOnDeviceSpeech;
        probing.accessibilityWhenOff
            = [] { return DesktopRequirementActions::accessibilityOffStatus(); };
        probing.isWaylandSession = LinuxReadiness::isWaylandSession(m_environment);
        probing.isSignedIn = [session = m_session.get()] { return session->isSignedIn(); };
        probing.serviceBaseURL = m_session->baseURL();
        probing.network = m_network.get();
        probing.clock = m_clock;
        probe = std::make_shared<SystemReadinessProbe>(std::move(probing), QString(), QUrl());
    }
    m_readiness = std::make_unique<ReadinessStore>(
        std::move(probe), OnboardingProgressFile(m_dataFolder), options.installIsSane, m_clock);
    // A Linux "denied" is a capability missing now, never a switch applied to another copy.
    m_readiness->setReadsStaleGrants(false);

    m_dictationKeyState = std::make_unique<DictationKeyState>();
    m_practice = std::make_unique<PracticeBridge>();
    Coordinator::Parts parts = Wiring::coordinatorParts(
        { m_clock, m_platform, *m_dictation, *m_keyPath, *m_usage, *m_wordsModel, *m_styleModel,
          *m_notesPreferences, *m_commands, *m_history, *m_noticeBudgets, *m_languages,
          *m_readiness, *m_practice, m_usesOnDeviceSpeech ? m_speechAssets : nullptr },
        system);
    parts.hasAccount = std::move(options.hasAccount);
    if (!parts.hasAccount && backEnds.usesService)
        parts.hasAccount = [this] { return m_session->isSignedIn(); };
    m_dictationStatus = std::make_unique<DictationStatus>();
    m_keptRecordings = std::make_unique<KeptRecordings>(
        m_dataFolder + u"/"_s + KeptRecordings::folderName(), m_clock);
    m_coordinator
        = std::make_unique<Coordinator>(std::move(parts), *m_dictationStatus, *m_keptRecordings);
    Coordinator *coordinator = m_coordinator.get();
    if (options.showsPill) {
        m_pill = std::make_unique<HUDPanelController>(
            HUDPanelController::Parts::system(m_clock, m_dataFolder, *m_noticeBudgets));
        HUDPanelController *pill = m_pill.get();
        m_pillLanguages = std::make_unique<PillLanguagesAdapter>(*m_languages, system);
        pill->setLanguageSource(m_pillLanguages.get());
        Wiring::showDictationOnPill(*coordinator, *pill);
    }
    std::function<void()> quit = std::move(options.quit);
    if (!quit)
        quit = [] { QCoreApplication::quit(); };
    m_entries = std::make_unique<Wiring::EntryPoints>(*m_account, m_pill.get(), std::move(quit),
                                                      std::move(options.presentNotice));
    Wiring::followCoordinator(*coordinator, *m_readiness, *m_dictationKeyState, *m_entries);
    m_recordingRetry = std::make_unique<RecordingRetry>(RecordingRetry::Parts {
        *m_session, *m_network, *m_keptRecordings, *coordinator, std::move(retryPolisher) });
    QObject::connect(
        m_recordingRetry.get(), &RecordingRetry::stillKept, m_recordingRetry.get(),
        [this](const QString &id, const QString &text) { presentKeptNotice(id, text); });
    QObject::connect(m_recordingRetry.get(), &RecordingRetry::noticeWanted, m_recordingRetry.get(),
                     [this](const QString &text) { presentNotice(text); });
    QObject::connect(
        coordinator, &Coordinator::recordingKept, coordinator,
        [this](const QString &id, const QString &text) { presentKeptNotice(id, text); });
    m_selectionSender = std::make_unique<SelectionSender>(
        SelectionSender::Parts { m_platform.workspace, m_clock, [coordinator](const QString &text) {
                                    return coordinator->inserter().insert(text).has_value();
                                } });
    m_desktop = std::make_unique<LinuxDesktopActions>(LinuxDesktopActions::Parts {
        m_platform, m_clock, m_dataFolder, *coordinator, *m_selectionSender, *m_entries });
    makeUpdates(options);
    if (options.showsTray)
        m_tray = std::make_unique<TrayMenu>();
    wire();
}

void AppContext::makeUpdates(const Options &options)
{
    const UpdateConfiguration configuration
        = options.updates.value_or(UpdateConfiguration::fromBuild());
    std::unique_ptr<UpdateFeedClient> client;
    if (configuration.isAvailable())
        client = std::make_unique<UpdateFeedClient>(*m_network, m_clock, configuration);
    m_updateMemory = std::make_unique<UpdateMemoryFile>(m_dataFolder);
    m_updates = std::make_unique<UpdateController>(*m_updateMemory, Version::current(),
                                                   std::move(client), m_clock);
    m_updateNotifier = std::make_unique<UpdateNotifier>();
    UpdateWindow::OpenPage openPage = options.openBrowser;
    if (!openPage)
        openPage = [notifier = m_updateNotifier.get()](const QUrl &url,
                                                       std::function<void(bool)> answer) {
            Browser::open(url, {}, notifier, std::move(answer));
        };
    Wiring::followUpdates(*m_updates, *m_updateNotifier, std::move(openPage), m_updateWindow);
    m_updates->start();
    m_updates->checkNowIfAsked(m_environment);
}

AppContext::~AppContext()
{
    // The sweep holds the history's database: it ends before the history goes.
    if (m_historySweep && !m_historySweep->isReady())
        QCoro::waitFor(*m_historySweep);
}

void AppContext::wire()
{
    Wiring::connectKeySource(m_platform, *m_keyPath);
    Wiring::logPermissions(*m_readiness, *m_platform.permissions);
    m_historySweep = Wiring::sweepOldHistory(*m_notesPreferences, *m_history, *m_clock);
    // Recordings older than a week go at start, not only when they are next looked at.
    m_keptRecordings->recordings();
    // Triggers, audio and the controller's reports go through the coordinator.
    m_coordinator->start();
    if (m_pill) {
        m_pillMenu
            = Wiring::wirePill(*m_pill, *m_coordinator, *m_keyPath, *m_readiness, *m_entries);
        m_pill->start();
    }
    Wiring::startKeys(
        { m_platform, *m_keyPath, *m_shortcuts, *m_dictationKey, *m_shortcutsModel, m_tapIsLive });
    Wiring::followReadiness(*m_readiness, m_pill.get(), m_tapIsLive);
    Wiring::followAccount(*m_account, *m_readiness, *m_entries);
    if (m_tray)
        wireTray(*m_tray);
}

DesktopActions &AppContext::desktop() const
{
    return *m_desktop;
}

AppModels AppContext::models() const
{
    return AppModels {
        .desktop = *m_desktop,
        .readiness = *m_readiness,
        .notesPreferences = *m_notesPreferences,
        .languages = *m_languages,
        .commands = *m_commands,
        .themes = *m_themes,
        .words = *m_wordsModel,
        .wordsRoute = *m_wordsRoute,
        .history = *m_history,
        .usage = *m_usage,
        .keptRecordings = *m_keptRecordings,
        .account = *m_account,
        .dictationKey = *m_dictationKey,
        .shortcuts = *m_shortcutsModel,
        .style = *m_styleModel,
        .stylePreviews = *m_stylePreviews,
        .clock = m_clock,
        .retryKeptRecordings = [retry = m_recordingRetry.get()] { retry->retryAll(); },
        .updates = m_updates.get(),
        .settingsWords = m_platform.permissions->words(),
        .dataFolder = m_dataFolder,
        .adoptNotesFolder = {},
        .applications = installedApplications(m_platform.applications),
        .environment = m_environment,
    };
}

bool AppContext::hasStoredAccount() const
{
    return m_tokens->load().has_value();
}

void AppContext::registerUpdateActions(WindowActions &actions)
{
    Wiring::addUpdateAction(*m_updates, actions);
}

void AppContext::wireTray(TrayMenu &tray)
{
    Wiring::wireTray(tray, *m_entries, *m_readiness, *m_languages, *m_updates);
}

void AppContext::attachWindow(AppShell &shell)
{
    Wiring::attachWindow(shell, models(), *m_entries, m_tray.get());
}

std::unique_ptr<Wiring::WindowRoot> AppContext::makeWindowRoot(WindowHints *hints)
{
    return std::make_unique<Wiring::WindowRoot>(
        Wiring::WindowOwners { models(), *m_entries, *m_coordinator, *m_preferences, *m_practice,
                               *m_tokens, m_onboardingProviders, m_tray.get() },
        hints);
}

void AppContext::presentKeptNotice(const QString &id, const QString &text)
{
    presentNotice(text);
    if (m_pill) {
        RecordingRetry *retry = m_recordingRetry.get();
        m_pill->showNotice(text, NoticeAction { Strings::get(Strings::Key::tryAgain), [retry, id] {
                                                   retry->retry(id);
                                               } });
    }
}

} // namespace Quillora
