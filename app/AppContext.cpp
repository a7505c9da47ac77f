#include "AppContext.h"

#include "Account/AccountStore.h"
#include "Base/DataFolder.h"
#include "Browser.h"
#include "Commands/CommandPreferences.h"
#include "Coordinator/Coordinator.h"
#include "Insertion/SelectionSender.h"
#include "Insertion/TextInserter.h"
#include "Kit/KeyCaps.h"
#include "Diagnostics/DiagnosticsLog.h"
#include "History/HistoryService.h"
#include "History/HistoryStore.h"
#include "Hotkeys/KeyPath.h"
#include "Hotkeys/ShortcutsModel.h"
#include "Language/LanguagesModel.h"
#include "LoginItem.h"
#include "Notes/NotesSettings.h"
#include "Onboarding/ApplicationRestart.h"
#include "Onboarding/BundleIntegrity.h"
#include "Onboarding/OnboardingProgress.h"
#include "Onboarding/PermissionReport.h"
#include "Onboarding/PracticeBridge.h"
#include "Onboarding/ReadinessStore.h"
#include "PillLanguagesAdapter.h"
#include "Pill/HUDPanelController.h"
#include "Pill/PillPanel.h"
#include "Readiness/DesktopRequirementActions.h"
#include "Readiness/SystemReadinessProbe.h"
#include "Pill/Notices.h"
#include "Polish/ProviderSelection.h"
#include "Polish/QuilloraPolisher.h"
#include "Polish/RawCleanupPolisher.h"
#include "Interface/ThemeStore.h"
#include "Service/FileTokenStore.h"
#include "Shell/AppModels.h"
#include "Shell/DictationKeyLabel.h"
#include "Storage/PreferenceFile.h"
#include "Service/QuilloraSession.h"
#include "Shortcuts/ShortcutStore.h"
#include "Speech/BackEndLanguages.h"
#include "TrayLanguageMenu.h"
#include "TrayMenu.h"
#include "Shell/WindowActions.h"
#include "Speech/OnDeviceTranscriber.h"
#include "Speech/RecognizerModels.h"
#include "Style/StyleProfile.h"
#include "Transcription/AssemblyAITranscriber.h"
#include "Transcription/QuilloraTranscriber.h"
#include "Transcription/TranscriptionSocket.h"
#include "Words/Snippet.h"
#include "Words/VocabularyExchange.h"
#include "Words/VocabularySync.h"
#include "Words/WordList.h"
#include "Words/WordsModel.h"
#include "Updates/UpdateCopy.h"
#include "Updates/UpdateMemoryFile.h"
#include "Updates/UpdateNotifier.h"
#include "Updates/UpdateWindow.h"
#include "Updates/Version.h"
#include "WordsRoom/WordsRoute.h"
#include "FileManagerReveal.h"
#include "Audio/CueSound.h"
#include "Notes/NotesPreferences.h"
#include "InstalledApps.h"
#include "Interface/Strings.h"
#include "StyleRoom/StyleModel.h"
#include "StyleRoom/StylePreviewEngine.h"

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

// Every key of every binding: the keys the key source may be asked to swallow.
KeyCodeSet boundKeys(const BindingSet &bindings)
{
    KeyCodeSet keys;
    for (const auto &[action, binding] : bindings.bindings()) {
        const KeyCodeSet codes = binding.allKeycodes();
        keys.insert(codes.begin(), codes.end());
    }
    return keys;
}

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

// Removes the history rows older than the retention allows. It runs beside the start-up on the
// database's own thread; a history that cannot be opened or swept only keeps its old rows.
QCoro::Task<> sweepHistory(HistoryService *history, RetentionPolicy retention, QDateTime now)
{
    try {
        HistoryStore *store = co_await history->store();
        if (!store)
            co_return;
        const int removed = co_await store->sweep(retention, now);
        DiagnosticsLog::diag(u"history · swept "_s + QString::number(removed) + u" row(s)"_s);
    } catch (const std::exception &error) {
        DiagnosticsLog::diag(u"history · the sweep failed — "_s + QString::fromUtf8(error.what()));
    }
}

// "QUILLORA_NO_STREAM" set to 1, true or yes (in any case, not trimmed) turns the socket off.
bool streamingDisabled(const Environment &environment)
{
    const QString value = environment.value(u"QUILLORA_NO_STREAM"_s).value_or(QString()).toLower();
    return value == u"1"_s || value == u"true"_s || value == u"yes"_s;
}

// Whether a provider's key is there, and whether the chosen provider uses it.
QString keyState(bool present, bool used)
{
    if (present)
        return used ? u"present"_s : u"present (unused)"_s;
    return used ? u"MISSING"_s : u"absent (unused)"_s;
}

// The first diagnostics line of a run: which back ends transcribe and polish, and their keys.
QString launchLine(const ResolvedProviders &providers, const Environment &environment,
                   const QUrl &serviceURL)
{
    const bool assemblyKey
        = !environment.value(u"ASSEMBLYAI_API_KEY"_s).value_or(QString()).isEmpty();
    const bool anthropicKey
        = !environment.value(u"ANTHROPIC_API_KEY"_s).value_or(QString()).isEmpty();
    QString line = u"launch · STT "_s + toString(providers.transcription) + u" · polish "_s
        + toString(providers.polish);
    if (providers.polish == PolishProvider::none)
        line += u" (raw insert only)"_s;
    line += u" · AssemblyAI key "_s
        + keyState(assemblyKey, providers.transcription == TranscriptionProvider::assemblyAI);
    line += u" · Anthropic key "_s
        + keyState(anthropicKey, providers.polish == PolishProvider::anthropic);
    if (providers.polish == PolishProvider::quillora)
        line += u" · Quillora "_s + serviceURL.toString();
    return line;
}

// The reason of a language choice as the diagnostics line writes it.
QString reasonName(const LanguageReason &reason)
{
    switch (reason.kind()) {
    case LanguageReason::Kind::usedHere:
        return u"usedHere("_s + reason.bundleID() + u")"_s;
    case LanguageReason::Kind::picked:
        return u"picked"_s;
    case LanguageReason::Kind::usedLast:
        return u"usedLast"_s;
    case LanguageReason::Kind::systemDefault:
        return u"systemDefault"_s;
    case LanguageReason::Kind::firstCandidate:
        break;
    }
    return u"firstCandidate"_s;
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
    m_preferences = std::make_unique<FilePreferenceStore>(m_dataFolder);
    m_themes = std::make_unique<ThemeStore>(*m_preferences);
    m_dictationKey = std::make_unique<DictationKeyLabel>();
    // The speech-to-text back end is chosen once, at start; a context given its own transcriber
    // uses that one.
    const ResolvedProviders providers = ProviderSelection::resolve(m_environment);
    DictationController::TranscriberFactory transcriberFactory
        = std::move(options.transcriberFactory);
    const bool givenTranscriber = bool(transcriberFactory);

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
    if (!givenTranscriber && providers.transcription != TranscriptionProvider::onDevice) {
        auto heard = std::make_shared<BackEndLanguages>(
            BackEndLanguages::heardBy(providers.transcription));
        languages.speech = heard;
        languages.supportedTags = [heard] { return heard->supportedTags(); };
    }
    languages.clock = m_clock;
    m_languages = std::make_unique<LanguagesModel>(std::move(languages));
    if (!transcriberFactory) {
        switch (providers.transcription) {
        case TranscriptionProvider::onDevice:
            m_usesOnDeviceSpeech = true;
            transcriberFactory = [this] { return makeOnDeviceTranscriber(); };
            break;
        case TranscriptionProvider::assemblyAI:
            transcriberFactory
                = [key = m_environment.value(u"ASSEMBLYAI_API_KEY"_s).value_or(QString())]()
                -> std::shared_ptr<TranscriptionService> {
                return std::make_shared<AssemblyAITranscriber>(key);
            };
            break;
        case TranscriptionProvider::quillora:
            transcriberFactory = [this]() -> std::shared_ptr<TranscriptionService> {
                QuilloraSession *session = m_session.get();
                const QUrl base = session->baseURL();
                const std::optional<QString> language = sessionLanguageCode();
                // Without streaming the whole recording is uploaded when the dictation ends.
                QuilloraTranscriber::SocketFactory socketFactory;
                if (!streamingDisabled(m_environment)) {
                    socketFactory
                        = [session, base, language]() -> std::shared_ptr<TranscriptionSocket> {
                        return std::make_shared<WebTranscriptionSocket>(session, base, language);
                    };
                }
                return std::make_shared<QuilloraTranscriber>(
                    session, base, language, m_network.get(), socketFactory, m_clock);
            };
            break;
        }
    }
    DiagnosticsLog::diag(launchLine(providers, m_environment, m_session->baseURL()));
    // A context that neither transcribes nor polishes through the service needs no account.
    // "none" asks for the raw words only: no polisher at all, as the launch line says.
    const bool polishesWithService
        = options.polishWithService && providers.polish != PolishProvider::none;
    const bool usesService
        = (!givenTranscriber && providers.transcription == TranscriptionProvider::quillora)
        || (!options.polisherFactory && polishesWithService);
    std::optional<DictationController::PolisherFactory> polisherFactory
        = std::move(options.polisherFactory);
    m_onboardingProviders.hearing = m_usesOnDeviceSpeech
        ? OnboardingProviders::Hearing::onThisComputer
        : providers.transcription == TranscriptionProvider::assemblyAI
        ? OnboardingProviders::Hearing::assemblyAI
        : OnboardingProviders::Hearing::quillora;
    m_onboardingProviders.polishing = polishesWithService || options.polisherFactory
        ? OnboardingProviders::Polishing::quillora
        : OnboardingProviders::Polishing::off;
    if (!polisherFactory && polishesWithService) {
        polisherFactory = [this]() -> std::shared_ptr<PolishService> {
            // The register "off" asks for no model at all, only the raw clean-up.
            if (m_coordinator && !runsModel(m_coordinator->sessionStyle().style))
                return std::make_shared<RawCleanupPolisher>();
            return std::make_shared<QuilloraPolisher>(m_session.get(), m_session->baseURL(),
                                                      m_network.get());
        };
    }
    m_dictation = std::make_unique<DictationController>(
        std::move(transcriberFactory), std::move(polisherFactory), [this] {
            return m_coordinator ? m_coordinator->sessionContext()
                                 : PolishContext { StyleProfile::clean(),
                                                   SpokenLanguage(QStringLiteral("en-US")),
                                                   std::nullopt,
                                                   {},
                                                   {},
                                                   std::nullopt,
                                                   false };
        });
    // The words model writes the same files the stores read; its edits ask for a sync.
    m_wordsModel = std::make_unique<WordsModel>(m_dataFolder, m_clock);
    // An edit in the dictionary or snippets room costs the main thread no encoding or disk.
    m_wordsModel->setWritesInBackground(true);
    m_vocabularySync = std::make_unique<VocabularySyncService>(
        m_wordsModel.get(), std::make_shared<QuilloraVocabularyExchange>(m_session.get()),
        m_dataFolder, m_clock);
    m_wordsRoute = std::make_unique<WordsRoute>(*m_wordsModel);
    m_account = makeAccountStore(options);

    // Opened at the first write; a database that cannot be opened costs only the history rows.
    m_history = std::make_unique<HistoryService>(m_dataFolder + u"/"_s + HistoryStore::filename());
    StyleModel::Dependencies style { StyleSettingsStore(m_dataFolder), m_history.get(),
                                     installedAppFinder(m_platform.applications),
                                     [languages = m_languages.get()] {
                                         return languages->settings().candidates();
                                     },
                                     InterfaceLocales::rawValue(Strings::current()) };
    m_styleModel = std::make_unique<StyleModel>(std::move(style));
    m_stylePreviews = std::make_unique<StylePreviewEngine>(StylePreviewEngine::Configuration {
        m_environment, m_network.get(), OllamaPolisher::defaultBaseURL(), m_clock, m_dataFolder });
    m_noticeBudgets = std::make_unique<NoticeBudgetStore>(m_dataFolder);

    std::shared_ptr<ReadinessProbe> probe = std::move(options.readinessProbe);
    if (!probe) {
        SystemReadinessProbe::Dependencies probing;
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
    m_quit = std::move(options.quit);
    if (!m_quit)
        m_quit = [] { QCoreApplication::quit(); };
    m_presentNotice = std::move(options.presentNotice);

    m_dictationKeyState = std::make_unique<DictationKeyState>();
    m_practice = std::make_unique<PracticeBridge>();
    Coordinator::Parts parts;
    parts.practice = m_practice.get();
    parts.clock = m_clock;
    parts.controller = m_dictation.get();
    parts.keyPath = m_keyPath.get();
    parts.platform = m_platform;
    parts.dataFolder = m_dataFolder;
    // A dictation reads what the owners hold, an edit whose file could not be written included.
    WordsModel *words = m_wordsModel.get();
    parts.words = [words] { return words->list(); };
    parts.snippets = [words] { return words->snippets(); };
    StyleModel *styleModel = m_styleModel.get();
    parts.styleSettings = [styleModel] { return styleModel->settings(); };
    NotesPreferences *notes = m_notesPreferences.get();
    parts.notesSettings = [notes]() -> std::shared_ptr<const NotesSettings> {
        return std::make_shared<const NotesSettings>(notes->settings());
    };
    parts.commands = m_commands.get();
    parts.history = m_history.get();
    parts.noticeBudgets = m_noticeBudgets.get();
    LanguagesModel *languageModel = m_languages.get();
    parts.resolveLanguage = [languageModel, system](const std::optional<QString> &bundleID) {
        const ResolvedLanguage resolved = languageModel->settings().resolved(bundleID, system);
        return Coordinator::LanguageChoice { resolved.language, reasonName(resolved.reason) };
    };
    parts.recordLanguage
        = [languageModel](const SpokenLanguage &language, const std::optional<QString> &bundleID) {
              languageModel->record(language, bundleID);
          };
    parts.outputLanguage = [languageModel] { return languageModel->settings().output(); };
    parts.formatsStructure
        = [readiness = m_readiness.get()] { return readiness->progress().formatsStructure; };
    parts.requirementFailed = [readiness = m_readiness.get()](Requirement requirement) {
        readiness->recheck(requirement);
    };
    parts.setDictationKeyDown
        = [key = m_dictationKeyState.get()](bool down) { key->setKeyDown(down); };
    if (m_usesOnDeviceSpeech) {
        parts.prepareSpeechAsset = [assets = m_speechAssets](const SpokenLanguage &language) {
            return assets->prepare(language);
        };
    }
    parts.isInstallSane = [readiness = m_readiness.get()] { return readiness->isBundleSane(); };
    parts.showOnboarding = [this] {
        if (m_windowEntries.showOnboarding)
            m_windowEntries.showOnboarding();
    };
    parts.hasAccount = std::move(options.hasAccount);
    if (!parts.hasAccount && usesService)
        parts.hasAccount = [this] { return m_session->isSignedIn(); };
    if (options.showsPill) {
        m_pill = std::make_unique<HUDPanelController>(
            HUDPanelController::Dependencies::system(m_clock, m_dataFolder, m_noticeBudgets.get()));
        HUDPanelController *pill = m_pill.get();
        m_pillLanguages = std::make_unique<PillLanguagesAdapter>(*m_languages, system);
        pill->setLanguageSource(m_pillLanguages.get());
        parts.pill.setDictation = [pill](const DictationState &state) { pill->update(state); };
        parts.pill.isHandsFree = [pill] { return pill->handsFree(); };
        parts.pill.setHandsFree = [pill](bool handsFree) { pill->setHandsFree(handsFree); };
        parts.pill.pushLevel = [pill](float rms, double time) { pill->pushLevel(rms, time); };
        parts.pill.show = [pill] {
            pill->place();
            pill->orderFront();
        };
        parts.pill.hide = [pill] { pill->panel()->hide(); };
        parts.pill.isAllowedOnScreen = [pill] { return pill->isAllowedOnScreen(); };
        parts.pill.isPersistent = [pill] { return pill->isPersistent(); };
        parts.pill.setNoteTarget = [pill](bool isNote) { pill->setNoteTarget(isNote); };
        if (!m_presentNotice)
            m_presentNotice = [pill](const QString &text) { pill->showNotice(text); };
        if (!parts.hideNotice)
            parts.hideNotice = [pill] { pill->hideNotice(); };
    }
    parts.presentNotice = [this](const QString &text) { presentNotice(text); };
    m_coordinator = std::make_unique<Coordinator>(std::move(parts));
    Coordinator *coordinator = m_coordinator.get();
    m_selectionSender = std::make_unique<SelectionSender>(
        SelectionSender::Parts { m_platform.workspace, m_clock, [coordinator](const QString &text) {
                                    return coordinator->inserter().insert(text).has_value();
                                } });
    makeUpdates(options);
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
    // A found version is announced once; a click on its notification shows the update window
    // with a fresh check, as the menu's "Check for Updates…" does.
    QObject::connect(
        m_updates.get(), &UpdateController::announce, m_updateNotifier.get(),
        [notifier = m_updateNotifier.get()](const QString &version) { notifier->post(version); });
    QObject::connect(m_updateNotifier.get(), &UpdateNotifier::activated, m_updates.get(),
                     [updates = m_updates.get()] { updates->checkForUpdates(); });
    QObject::connect(m_updates.get(), &UpdateController::userCheckFinished, m_updates.get(),
                     [this, openPage] {
                         if (!m_updateWindow)
                             m_updateWindow = std::make_unique<UpdateWindow>(*m_updates, openPage);
                         m_updateWindow->refresh();
                         m_updateWindow->show();
                         m_updateWindow->raise();
                         m_updateWindow->activateWindow();
                     });
    m_updates->start();
    m_updates->checkNowIfAsked(m_environment);
}

AppContext::~AppContext()
{
    // The sweep holds the history's database: it ends before the history goes.
    if (m_historySweep && !m_historySweep->isReady())
        QCoro::waitFor(*m_historySweep);
}

std::optional<QString> AppContext::sessionLanguageCode() const
{
    if (!m_coordinator)
        return std::nullopt;
    const QString code = m_coordinator->sessionLanguage().languageCode();
    if (code.isEmpty())
        return std::nullopt;
    return code;
}

// The recogniser on this machine listens in the dictation's language and expects the snippet
// triggers first, then the vocabulary, and applies the corrections to what it hears.
std::shared_ptr<TranscriptionService> AppContext::makeOnDeviceTranscriber() const
{
    const WordList list = m_wordsModel->list();
    QStringList triggers;
    for (const Snippet &snippet : m_wordsModel->snippets()) {
        if (snippet.isEnabled && snippet.isUsable() && !snippet.isDeleted())
            triggers.append(snippet.trigger);
    }
    OnDeviceTranscriber::Configuration configuration;
    configuration.language
        = m_coordinator ? m_coordinator->sessionLanguage() : SpokenLanguage::fallback();
    configuration.contextualStrings
        = list.contextualStrings(triggers, OnDeviceTranscriber::maximumContextualStrings);
    configuration.corrections = list.corrections;
    return std::make_shared<OnDeviceTranscriber>(
        std::move(configuration),
        OnDeviceTranscriber::Dependencies { m_platform.speech, m_platform.permissions,
                                            m_speechAssets, m_clock });
}

std::unique_ptr<AccountStore> AppContext::makeAccountStore(const Options &options)
{
    AccountStore::Hooks hooks;
    hooks.openBrowser = options.openBrowser;
    if (!hooks.openBrowser)
        hooks.openBrowser = [this](const QUrl &url, std::function<void(bool)> answer) {
            Browser::open(url, {}, m_account.get(), std::move(answer));
        };
    // Sign-out empties the words and forgets the last-synced vocabulary; a reply of the leaving
    // account still on its way is dropped, and rows that could not be cleared hold every later
    // sync back (the sync service says so in the log).
    VocabularySyncService *sync = m_vocabularySync.get();
    hooks.forgetLocalData = [sync] { sync->resetForSignOut(); };
    hooks.syncVocabularyNow = [sync] { sync->syncNow(); };
    return std::make_unique<AccountStore>(*m_session, m_environment, options.deviceName,
                                          options.fullName, std::move(hooks));
}

void AppContext::wire()
{
    KeyEventSource *keys = m_platform.keyEvents.get();
    KeyPath *path = m_keyPath.get();

    // The key source asks at once whether to swallow; everything else is a signal.
    keys->setHandler([path](const RawKeyEvent &event) {
        return path->handle(event.keycode, event.phase, event.isRepeat);
    });
    QObject::connect(keys, &KeyEventSource::canSuppressChanged, path, &KeyPath::setCanSuppress);
    QObject::connect(keys, &KeyEventSource::listenOnlyKeysChanged, path,
                     &KeyPath::setListenOnlyKeys);
    QObject::connect(keys, &KeyEventSource::livenessChanged, path, &KeyPath::setTapIsLive);
    QObject::connect(path, &KeyPath::bindingsChanged, keys, [keys](const BindingSet &bindings) {
        keys->setSwallowableKeys(boundKeys(bindings));
    });
    path->setCanSuppress(keys->canSuppress());
    path->setListenOnlyKeys(keys->listenOnlyKeys());
    path->setSystemHotkeys(m_platform.systemHotkeys->readSystemHotkeys());
    // A recording that begins with keys held waits for them to be let go.
    path->setHeldKeysReader([keys] { return keys->heldKeys(); });

    // Once onboarding is done, the log says at every start what the desktop allows; before, the
    // permissions are still being asked for and the line would only alarm.
    if (m_readiness->progress().hasCompletedOnboarding) {
        const Permissions &permissions = *m_platform.permissions;
        PermissionPreflightStatus status;
        status.mic = PermissionReport::preflightWord(requirementStatus(permissions.microphone()));
        status.speech
            = PermissionReport::preflightWord(requirementStatus(permissions.speechRecognition()));
        status.accessibility = permissions.isAccessibilityTrusted();
        status.inputMonitoring = permissions.isInputMonitoringAllowed();
        DiagnosticsLog::diag(status.reportLine());
    }

    // Old history rows go at every launch, when the user chose to keep them for a while only.
    const RetentionPolicy retention = m_notesPreferences->settings().retention;
    if (retention != RetentionPolicy::keepForever)
        m_historySweep.emplace(sweepHistory(m_history.get(), retention, m_clock->now()));

    // Triggers, audio and the controller's reports go through the coordinator.
    m_coordinator->start();
    if (m_pill) {
        wirePill();
        m_pill->start();
    }

    // The key path routes keys and reports changes; the shortcut files are written here.
    ShortcutFileStore *shortcuts = m_shortcuts.get();
    QObject::connect(path, &KeyPath::storedBindingsChanged, path,
                     [shortcuts](const BindingSet &stored) { shortcuts->saveBindings(stored); });
    QObject::connect(path, &KeyPath::seenKeysChanged, path,
                     [shortcuts](const SeenKeyRegistry &seen) { shortcuts->saveSeenKeys(seen); });
    path->load(shortcuts->load());
    // The home room names the dictation key as the keyboard labels it.
    DictationKeyLabel *keyLabel = m_dictationKey.get();
    const auto keyText = [](const BindingSet &bindings) {
        const ShortcutBinding &binding = bindings[ShortcutAction::pushToTalk];
        return binding.isEmpty() ? QString() : binding.glyph();
    };
    QObject::connect(path, &KeyPath::bindingsChanged, keyLabel,
                     [keyLabel, keyText](const BindingSet &b) { keyLabel->setText(keyText(b)); });
    keyLabel->setText(keyText(path->bindings()));
    keys->setSwallowableKeys(boundKeys(path->bindings()));
    bool live = false;
    if (keys->availability().available)
        live = keys->start() == ActionResult::ok;
    if (live)
        path->tapStarted(u"X11 record"_s, keys->canSuppress());
    else
        path->tapFailed(keys->availability().reason,
                        m_platform.permissions->isAccessibilityTrusted());
    m_tapIsLive->store(live);
    // The views see the keys once the key source has started (or said why it could not).
    m_shortcutsModel->attach(path);
    QObject::connect(keys, &KeyEventSource::livenessChanged, keys,
                     [tapIsLive = m_tapIsLive](bool isLive) { tapIsLive->store(isLive); });

    wireReadiness();
    wireAccount();
}

void AppContext::wireAccount()
{
    AccountStore *account = m_account.get();
    // A sign-in that cannot go on says why, whatever started it (the browser would not open,
    // the service turned the code down).
    QObject::connect(account, &AccountStore::problemChanged, account, [this] {
        if (const std::optional<QString> &problem = m_account->problem())
            presentNotice(*problem);
    });
    QObject::connect(account, &AccountStore::signInCompleted, account, [this] {
        if (m_account->isSignedIn())
            presentNotice(signedInNotice.toString());
    });
    QObject::connect(account, &AccountStore::sessionEnded, account,
                     [this] { presentNotice(signInNotice.toString()); });
    // Signing in or out changes what dictation can use (the polish engine needs the account).
    QObject::connect(account, &AccountStore::isSignedInChanged, account,
                     [readiness = m_readiness.get()] { readiness->refreshAll(); });
}

AppModels AppContext::models() const
{
    AppModels models;
    models.readiness = m_readiness.get();
    models.languages = m_languages.get();
    models.commands = m_commands.get();
    models.themes = m_themes.get();
    models.words = m_wordsModel.get();
    models.history = m_history.get();
    models.account = m_account.get();
    models.dictationKey = m_dictationKey.get();
    models.shortcuts = m_shortcutsModel.get();
    models.wordsRoute = m_wordsRoute.get();
    models.style = m_styleModel.get();
    models.stylePreviews = m_stylePreviews.get();
    models.revealInFileManager = [](const QString &path) { revealInFileManager(path); };
    models.updates = m_updates.get();
    if (std::shared_ptr<LoginItem> login = m_platform.loginItem;
        login && login->availability().available) {
        models.loginItemEnabled = [login] { return login->isEnabled(); };
        models.setLoginItem = [login](bool on) { return login->set(on) == ActionResult::ok; };
    }
    models.settingsWords = m_platform.permissions->words();
    models.dataFolder = m_dataFolder;
    models.applications = installedApplications(m_platform.applications);
    models.notesPreferences = m_notesPreferences.get();
    models.environment = m_environment;
    if (std::shared_ptr<AudioInput> input = m_platform.audioInput)
        models.inputDevices = [input] { return input->devices(); };
    if (std::shared_ptr<SoundPlayer> sounds = m_platform.sounds) {
        // The very player and volumes a dictation's start and stop use.
        models.previewCue = [sounds, clock = m_clock](CueLoudness loudness) {
            const float volume = CueSound::volume(loudness);
            sounds->play(CueSound::rising(), volume);
            clock->schedule(CueSound::previewGap, nullptr,
                            [sounds, volume] { sounds->play(CueSound::falling(), volume); });
        };
    }
    // The permissions page's "Turn on" and "Restart Quillora" do what onboarding's do.
    models.requirementAction =
        [actions = std::make_shared<DesktopRequirementActions>(m_platform.audioInput, m_dataFolder),
         clock = m_clock,
         quit = m_quit](Requirement requirement, RequirementAction action, QWidget *anchor,
                        const std::function<void(const QString &)> &said) {
            if (action != RequirementAction::restartApplication) {
                const std::optional<QString> sentence = actions->act(requirement, action, anchor);
                if (sentence && said)
                    said(*sentence);
                return;
            }
            // This copy quits only once the new one said it runs; otherwise it stays and says
            // why.
            auto *restart = new ApplicationRestart(clock, quit, QCoreApplication::instance());
            QCoro::connect(restart->restart(), restart,
                           [restart, said](const std::optional<QString> &why) {
                               if (why && said)
                                   said(*why);
                               restart->deleteLater();
                           });
        };
    models.onboardingProgressChanged = [this] { onboardingProgressChanged(); };
    Coordinator *coordinator = m_coordinator.get();
    models.lastInsertionApp = [coordinator]() -> std::optional<QString> {
        const auto last = coordinator->inserter().history().last();
        return last ? last->appBundleID : std::nullopt;
    };
    models.runningApps = [workspace = m_platform.workspace] {
        QHash<QString, QString> running;
        if (workspace) {
            for (const FrontApplication &app : workspace->runningApplications()) {
                if (app.bundleID)
                    running.insert(*app.bundleID, app.name);
            }
        }
        return running;
    };
    SelectionSender *sender = m_selectionSender.get();
    models.sendText
        = [sender](const QString &appID, const QString &text) { sender->send(appID, text); };
    return models;
}

bool AppContext::hasStoredAccount() const
{
    return m_tokens->load().has_value();
}

void AppContext::registerUpdateActions(WindowActions &actions)
{
    // The main menu's "Check for Updates…": titled by the status, enabled while a check can run.
    UpdateController *updates = m_updates.get();
    actions.addWindowAction(QStringLiteral("checkForUpdates:"),
                            { [updates] { updates->checkForUpdates(); },
                              [updates] { return updates->canCheck(); },
                              [updates] { return UpdateCopy::menuTitle(updates->status()); } });
}

void AppContext::wireTray(TrayMenu &tray)
{
    // The tray's entries lead to the main window; without one, where the pill's "Settings…"
    // does.
    QObject::connect(&tray, &TrayMenu::openAppRequested, &tray, [this] {
        if (m_windowEntries.present)
            m_windowEntries.present();
        else
            showSettings();
    });
    QObject::connect(&tray, &TrayMenu::newNoteRequested, &tray, [this] {
        if (m_windowEntries.newNote)
            m_windowEntries.newNote();
    });
    QObject::connect(&tray, &TrayMenu::settingsRequested, &tray, [this] {
        if (m_windowEntries.openSettingsFromMenu)
            m_windowEntries.openSettingsFromMenu();
        else
            showSettings();
    });
    QObject::connect(&tray, &TrayMenu::repairRequested, &tray,
                     [this] { showSettings(m_readiness->readiness().mostUrgent()); });
    auto *languages = new TrayLanguageMenu(*m_languages, SpokenLanguage::system(QLocale()));
    tray.setLanguageMenu(languages);
    QObject::connect(languages, &TrayLanguageMenu::settingsRequested, &tray,
                     [this] { showSettings(); });
    ReadinessStore *readiness = m_readiness.get();
    const auto followReadiness = [&tray, readiness] {
        tray.showReadiness(readiness->readiness());
        tray.setOnboardingComplete(readiness->progress().hasCompletedOnboarding);
    };
    // The readiness is probed again whenever the signed-in state changes (wireAccount()).
    QObject::connect(readiness, &ReadinessStore::readinessChanged, &tray, followReadiness);
    followReadiness();
    // The glyph carries a badge while a newer version waits; the update entry follows the
    // status and is enabled while a check can run.
    UpdateController *updates = m_updates.get();
    const auto followUpdates = [&tray, updates] {
        tray.setUpdateAvailable(UpdateCopy::showsBadge(updates->status()));
        tray.setUpdateEntry(UpdateCopy::menuTitle(updates->status()), updates->canCheck());
    };
    QObject::connect(updates, &UpdateController::statusChanged, &tray, followUpdates);
    QObject::connect(&tray, &TrayMenu::checkForUpdatesRequested, updates,
                     &UpdateController::checkForUpdates);
    followUpdates();
}

void AppContext::presentNotice(const QString &text) const
{
    if (m_presentNotice)
        m_presentNotice(text);
}

void AppContext::bringForward()
{
    DiagnosticsLog::diag(u"launch · a second start brings this copy forward"_s);
    if (m_pill && m_pill->isAllowedOnScreen()) {
        m_pill->place();
        m_pill->orderFront();
    }
    if (m_windowEntries.present) {
        m_windowEntries.present();
        return;
    }
    if (!m_account->isSignedIn()) {
        showSettings();
        return;
    }
    presentNotice(runningNotice.toString());
}

void AppContext::beginSignIn()
{
    if (!m_account->isSignedIn() && !m_account->isWorking())
        m_account->beginSignIn();
}

void AppContext::showSettings(std::optional<Requirement> focusing)
{
    if (m_windowEntries.showSettings) {
        m_windowEntries.showSettings(focusing);
        return;
    }
    if (!m_account->isSignedIn() && !m_account->isWorking())
        m_account->beginSignIn();
}

void AppContext::wirePill()
{
    HUDPanelController *pill = m_pill.get();
    Coordinator *coordinator = m_coordinator.get();
    KeyPath *keyPath = m_keyPath.get();
    ReadinessStore *readiness = m_readiness.get();
    pill->onPillClicked = [this, coordinator, keyPath, readiness](PillClickAction action) {
        DiagnosticsLog::diag(u"pill · "_s + pillClickActionName(action));
        switch (action) {
        case PillClickAction::startLocked:
            coordinator->beginDictation(true);
            break;
        case PillClickAction::promoteToLocked:
            keyPath->machine().lockHeldSession();
            break;
        case PillClickAction::stopAndInsert:
            coordinator->endDictation();
            break;
        case PillClickAction::openPermissionRepair:
            // The user sets about mending it: look at it often while they do.
            if (const auto urgent = readiness->readiness().mostUrgent())
                readiness->startHotPeriod(*urgent);
            showSettings(readiness->readiness().mostUrgent());
            break;
        }
    };
    pill->onNotebookClicked = [this] {
        DiagnosticsLog::diag(u"pill · notebook end"_s);
        if (m_windowEntries.openLastNote)
            m_windowEntries.openLastNote();
    };
    pill->onSettingsClicked = [this] { showSettings(); };
    m_pillMenu = makePillMenu();
    pill->setContextMenu(m_pillMenu.get());
}

std::unique_ptr<QMenu> AppContext::makePillMenu()
{
    auto menu = std::make_unique<QMenu>();
    QAction *settings = menu->addAction(u"Settings…"_s);
    settings->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Comma));
    QObject::connect(settings, &QAction::triggered, settings, [this] { showSettings(); });
    menu->addSeparator();
    QAction *quit = menu->addAction(u"Quit Quillora"_s);
    quit->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Q));
    QObject::connect(quit, &QAction::triggered, quit, [this] { m_quit(); });
    return menu;
}

void AppContext::wireReadiness()
{
    ReadinessStore *readiness = m_readiness.get();
    // Every readiness change may change both what blocks dictation and the pill setting (the
    // onboarding progress is saved and probed together).
    QObject::connect(readiness, &ReadinessStore::readinessChanged, readiness, [this] {
        trackBlocked();
        trackPillVisibility();
    });
    trackBlocked();
    trackPillVisibility();
    // There is no main window to poll for: what blocks dictation is polled while it does.
    readiness->setPollsWhileBlocked(true);
    readiness->attachFunctionalChecks(
        { [tapIsLive = m_tapIsLive] { return tapIsLive->load(); }, {} });
}

void AppContext::onboardingProgressChanged() const
{
    trackPillVisibility();
}

void AppContext::trackBlocked()
{
    if (m_pill)
        m_pill->setBlocked(!m_readiness->readiness().blocking().empty());
}

void AppContext::trackPillVisibility() const
{
    if (!m_pill)
        return;
    const bool shown = m_readiness->progress().showsDock;
    if (shown != m_pill->isAllowedOnScreen())
        m_pill->setAllowedOnScreen(shown);
}

} // namespace Quillora
