#pragma once

#include "Platform.h"
#include "app/Shell/AppModels.h"
#include "app/Shell/AppOwners.h"
#include "app/Wiring/EntryPoints.h"

#include "Base/Clock.h"
#include "Base/Environment.h"
#include "Interface/InterfaceLocale.h"
#include "Onboarding/OnboardingCopy.h"
#include "Onboarding/Requirement.h"
#include "Pipeline/DictationController.h"
#include "Updates/UpdateController.h"

#include <QtCore/QString>

#include <QCoro/QCoroTask>
#include <QtCore/QUrl>

#include <atomic>
#include <functional>
#include <memory>
#include <optional>

class QMenu;
class QNetworkAccessManager;

namespace Quillora {

class AppShell;
class WindowHints;
namespace Wiring {
class OwnersDictationSources;
struct PillMenu;
class WindowRoot;
} // namespace Wiring

class AccountStore;
class CatalogAppFinder;
class CommandPreferences;
class Coordinator;
class KeptRecordings;
class RecordingRetry;
class SelectionSender;
class DictationKeyState;
class DictationStatus;
class PracticeBridge;
class DiagnosticsLog;
class DesktopActions;
class DictationKeyLabel;
class LinuxDesktopActions;
class FilePreferenceStore;
class ThemeStore;
struct AppModels;
class HistoryService;
class HUDPanelController;
class PillPointer;
class NoticeBudgetStore;
class FileTokenStore;
class KeyPath;
class Polishers;
class NotebookSlot;
class InterfaceLanguage;
class LanguagesModel;
class NotesPreferences;
class PillLanguagesAdapter;
class RecognizerModels;
class SpeechAssetCatalog;
class TranscriptionService;
class OnboardingProgressFile;
class QuilloraSession;
class ReadinessProbe;
class ReadinessStore;
class ShortcutFileStore;
class ShortcutsModel;
class Speller;
class TrayMenu;
class UpdateMemoryFile;
class UsageModel;
class UpdateNotifier;
class UpdateWindow;
class WindowActions;
class VocabularySyncService;
class WordsModel;
class WordsRoute;
class StyleModel;
class StylePreviewEngine;

// The composition root: everything the application is made of, built once in main() and in
// this order, and torn down in the reverse one: the clock, the data folder, the diagnostics log,
// the network access manager, the session (with its token file), the stores, the platform bundle
// and the engines. Every store is handed the data folder.
// Nothing here is process-wide; tests build a small context with a temporary folder, a manual
// clock, the fake platform and fake engine makers.
class AppContext final {
public:
    struct Options {
        std::shared_ptr<Clock> clock = Clock::system();
        // The floating pill on screen; off where no windows may be made (tests of the wiring).
        bool showsPill = false;
        // The per-user folder every file lives in.
        QString dataFolder;
        Environment environment;
        // createPlatform() in the application; FakePlatform::platform() in tests. Always given:
        // a context made without one ends the process at once.
        std::optional<Platform> platform;
        QString deviceName;
        // The service; from the environment when empty.
        QUrl serviceURL;
        // Makes each dictation's transcriber; the service's when empty.
        DictationController::TranscriberFactory transcriberFactory;
        // Makes each dictation's polisher; the service's when none is given and
        // `polishWithService` holds, else polishing is off.
        std::optional<DictationController::PolisherFactory> polisherFactory;
        bool polishWithService = true;
        // The user's full name, offered to the account page at sign-in.
        std::optional<QString> fullName;
        // Opens a web page in the browser and reports whether it opened; the desktop's default
        // browser through xdg-open when empty.
        std::function<void(const QUrl &, std::function<void(bool opened)>)> openBrowser;
        // Whether an account is signed in, asked at every begin. When empty: the session's
        // sign-in, for a context that talks to the service; a context given its own transcriber
        // and no service polisher needs no account.
        std::function<bool()> hasAccount;
        // Says what dictation needs and whether it has it; the desktop's own answers when empty.
        std::shared_ptr<ReadinessProbe> readinessProbe;
        // The installed program is whole (its executable and data files are there).
        bool installIsSane = true;
        // Ends the application (the pill menu's "Quit Quillora"); the event loop's quit when
        // empty.
        std::function<void()> quit;
        // Shows a notice to the user; beside the pill when empty (and nowhere without one).
        std::function<void(const QString &)> presentNotice;
        // The address of the session bus the file manager is asked on; the process's own session
        // bus when empty.
        QString fileManagerBus;
        // The update feed; the build's configuration when none.
        std::optional<UpdateConfiguration> updates;
        // The icon in the desktop's panel; off in tests, which make and wire their own.
        bool showsTray = false;
        // The interface language until the account names one; the system's in the application.
        InterfaceLocale interfaceLocale = InterfaceLocale::English;
    };

    // What the application is made of, by reference, handed out once the context is built: the
    // clock, the folder and the environment, the owners, the engines and the entry points, for
    // what drives the application from outside its windows (main() and tests). Each lives as long
    // as the context. `pill` and `pillMenu` are none where the context shows no pill, `tray`
    // where it shows no icon.
    struct Parts {
        const std::shared_ptr<Clock> &clock;
        const QString &dataFolder;
        const Environment &environment;
        QNetworkAccessManager &network;
        QuilloraSession &session;
        CommandPreferences &commands;
        ShortcutFileStore &shortcuts;
        OnboardingProgressFile &onboarding;
        const Platform &platform;
        // The recogniser on this machine transcribes (chosen once, at start).
        const bool usesOnDeviceSpeech;
        // Where what the user says goes, for the onboarding texts.
        const OnboardingProviders &onboardingProviders;
        KeyPath &keyPath;
        // What every window shows of the keys, mirrored from the key path.
        ShortcutsModel &shortcutsModel;
        DictationController &dictation;
        AccountStore &account;
        Coordinator &coordinator;
        // Where the coordinator finds the window's notebook end, while the window's side lives.
        NotebookSlot &notebookSlot;
        // Whether the dictation key is held now, for the key caps of the views.
        DictationKeyState &dictationKeyState;
        // The dictation key as the keyboard labels it, for the home room.
        DictationKeyLabel &dictationKey;
        // What the onboarding practice run watches of every dictation.
        PracticeBridge &practice;
        HistoryService &history;
        // The per-day counts of dictation, which every dictation adds to.
        UsageModel &usage;
        // The notes and capture settings (microphone, cues, history keeping).
        NotesPreferences &notesPreferences;
        LanguagesModel &languages;
        // The language the interface speaks, which the application object wears.
        InterfaceLanguage &interfaceLanguage;
        // The one owner of the vocabulary while the application runs, and its sync.
        WordsModel &wordsModel;
        VocabularySyncService &vocabularySync;
        // The way into the dictionary and snippets rooms from anywhere in the application.
        WordsRoute &wordsRoute;
        Speller &speller;
        // The writing styles and their previews, shown by the style room.
        StyleModel &styleModel;
        StylePreviewEngine &stylePreviews;
        HUDPanelController *const pill;
        QMenu *const pillMenu;
        ReadinessStore &readiness;
        // Whether the key source delivers events; read from any thread by the readiness checks.
        const std::shared_ptr<std::atomic<bool>> &tapIsLive;
        // The speech models the on-device recogniser prepares before it listens.
        const std::shared_ptr<SpeechAssetCatalog> &speechAssets;
        // How often each kind of notice may still be shown.
        NoticeBudgetStore &noticeBudgets;
        TrayMenu *const tray;
        // The update status the tray, the main menu, the badge and the About page read.
        UpdateController &updates;
        UpdateNotifier &updateNotifier;
        // The small preferences (room, window frame, appearance) and the appearance choice.
        FilePreferenceStore &preferences;
        ThemeStore &themes;
        // What the desktop does when a view or onboarding asks.
        DesktopActions &desktop;
        // Where the entry points lead: the pill's and the tray's entries, a second start, "Quit
        // Quillora", the notices; to the main window once it is attached.
        Wiring::EntryPoints &entries;
        KeptRecordings &keptRecordings;
        RecordingRetry &recordingRetry;
    };

    static constexpr QStringView signedInNotice = Wiring::EntryPoints::signedInNotice;
    static constexpr QStringView signInNotice = Wiring::EntryPoints::signInNotice;
    static constexpr QStringView runningNotice = Wiring::EntryPoints::runningNotice;

    // The options of the running application: the system clock, the per-user folder, the
    // process environment and this machine's platform.
    static Options systemOptions();

    explicit AppContext(Options options);
    ~AppContext();
    AppContext(const AppContext &) = delete;
    AppContext &operator=(const AppContext &) = delete;

    const Parts &parts() const { return *m_parts; }
    // The process-wide models, as the registries hand them to rooms and pages.
    AppModels models() const;
    // Whether a session is stored on this computer, read afresh.
    bool hasStoredAccount() const;
    // The window with the result of a check the user asked for; none before the first.
    UpdateWindow *updateWindow() const { return m_updateWindow.get(); }

    // The tray follows readiness and onboarding, and its entries lead where the pill's do: while
    // signed out to the sign-in, once signed in no longer. The context's own tray (see
    // Options::showsTray) is wired so at construction.
    void wireTray(TrayMenu &tray);
    // Answers the window's "Check for Updates…".
    void registerUpdateActions(WindowActions &actions);
    // The main window's controller `shell` is where the entry points lead from now on (see
    // Wiring::attachWindow).
    void attachWindow(AppShell &shell);
    // The main window's side, joined to this context's owners; destroyed before the context.
    // `hints`: the window manager's; none where there is none to ask.
    std::unique_ptr<Wiring::WindowRoot> makeWindowRoot(WindowHints *hints);
    // Says that the recording `id` of a failed dictation is kept (`text`), with the pill's notice
    // offering to try it again.
    void presentKeptNotice(const QString &id, const QString &text);

private:
    void wire();
    void makeUpdates(const Options &options);

    // Declared in construction order.
    SharedNotNull<Clock> m_clock;
    QString m_dataFolder;
    Environment m_environment;
    std::unique_ptr<DiagnosticsLog> m_diagnostics;
    std::unique_ptr<QNetworkAccessManager> m_network;
    std::shared_ptr<FileTokenStore> m_tokens;
    std::unique_ptr<QuilloraSession> m_session;
    std::unique_ptr<ShortcutFileStore> m_shortcuts;
    std::unique_ptr<OnboardingProgressFile> m_onboarding;
    Platform m_platform;
    std::unique_ptr<KeyPath> m_keyPath;
    std::unique_ptr<InterfaceLanguage> m_interfaceLanguage;
    std::unique_ptr<FilePreferenceStore> m_preferences;
    // The recogniser on this machine transcribes (chosen once, at start).
    bool m_usesOnDeviceSpeech = false;
    std::shared_ptr<RecognizerModels> m_speechModels;
    std::shared_ptr<SpeechAssetCatalog> m_speechAssets;
    // The installed applications the style room names, from the platform's catalog.
    std::unique_ptr<CatalogAppFinder> m_appFinder;
    // The process-wide owners the rooms, pages and every dictation read.
    std::unique_ptr<AppOwners> m_owners;
    // The note page's spell checker, over this machine's dictionaries.
    std::unique_ptr<Speller> m_speller;
    OnboardingProviders m_onboardingProviders;
    // Who polishes each dictation's words, or that nobody does.
    std::shared_ptr<const Polishers> m_polishers;
    std::unique_ptr<DictationController> m_dictation;
    std::unique_ptr<VocabularySyncService> m_vocabularySync;
    std::unique_ptr<AccountStore> m_account;
    // The launch-time sweep of old history rows, while it runs.
    std::optional<QCoro::Task<>> m_historySweep;
    // The key source delivers events; read from any thread by the readiness checks.
    std::shared_ptr<std::atomic<bool>> m_tapIsLive = std::make_shared<std::atomic<bool>>(false);
    // The pill's languages, pointer and context menu; made with it, and outliving it.
    std::unique_ptr<PillLanguagesAdapter> m_pillLanguages;
    std::unique_ptr<PillPointer> m_pillPointer;
    std::unique_ptr<Wiring::PillMenu> m_pillMenu;
    std::unique_ptr<HUDPanelController> m_pill;
    std::unique_ptr<Wiring::EntryPoints> m_entries;
    std::unique_ptr<NoticeBudgetStore> m_noticeBudgets;
    std::unique_ptr<DictationKeyState> m_dictationKeyState;
    std::unique_ptr<PracticeBridge> m_practice;
    std::unique_ptr<DictationStatus> m_dictationStatus;
    // Where a dictation spoken into Quillora goes: the window's side plugs into it while it lives.
    std::unique_ptr<NotebookSlot> m_notebookSlot;
    // What every dictation reads and tells, over the owners above.
    std::unique_ptr<Wiring::OwnersDictationSources> m_dictationSources;
    std::unique_ptr<Coordinator> m_coordinator;
    std::unique_ptr<RecordingRetry> m_recordingRetry;
    // Types a note's selection into the application last dictated into.
    std::unique_ptr<SelectionSender> m_selectionSender;
    // What the desktop does when a view asks; it reads the coordinator and the sender above.
    std::unique_ptr<LinuxDesktopActions> m_desktop;
    std::unique_ptr<UpdateMemoryFile> m_updateMemory;
    std::unique_ptr<UpdateController> m_updates;
    std::unique_ptr<UpdateNotifier> m_updateNotifier;
    std::unique_ptr<UpdateWindow> m_updateWindow;
    std::unique_ptr<TrayMenu> m_tray;
    // Handed out by parts(), made last.
    std::unique_ptr<const Parts> m_parts;
};

} // namespace Quillora
