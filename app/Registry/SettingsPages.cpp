#include "app/Registry/SettingsPages.h"

#include "Commands/CommandPreferences.h"
#include "Interface/ThemeStore.h"
#include "Language/LanguagesModel.h"
#include "Notes/NotesPreferences.h"
#include "Onboarding/ReadinessStore.h"
#include "Account/AccountStore.h"
#include "Base/Environment.h"
#include "Service/QuilloraSession.h"
#include "app/Settings/Pages/AboutSettingsPage.h"
#include "app/Settings/Pages/AccountSettingsPage.h"
#include "app/Settings/Pages/ConnectorsSettingsView.h"
#include "app/Settings/Pages/ExcludedAppList.h"
#include "app/Settings/Pages/PermissionsSettingsPage.h"
#include "app/Settings/Pages/PrivacySettingsPage.h"
#include "app/Onboarding/ReadinessCard.h"
#include "Onboarding/PermissionReport.h"
#include <QtGui/QClipboard>
#include "app/Settings/Pages/SoundSettingsView.h"
#include "app/Settings/Pages/VoiceCommandsSettingsPage.h"
#include "app/Settings/Pages/DataAndPrivacySettingsPage.h"
#include "app/Settings/Pages/HistorySettingsPage.h"
#include "app/Settings/Pages/LanguagesSettingsPage.h"
#include "app/Settings/Pages/KeysSettingsPage.h"
#include "app/Settings/Pages/NotesSettingsPage.h"
#include "Hotkeys/ShortcutsModel.h"
#include "app/Settings/SettingsPageView.h"
#include "app/Settings/SettingsRoomView.h"
#include "app/Shell/AppModels.h"
#include "SettingsRoom/AboutRules.h"
#include "Updates/Version.h"
#include "History/HistoryService.h"
#include "History/HistoryStore.h"
#include "SettingsRoom/PrivacyFacts.h"
#include "Usage/UsageLedger.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QDir>
#include <QtCore/QSysInfo>
#include <QtGui/QDesktopServices>
#include <QtGui/QGuiApplication>

#include <array>

namespace Quillora {

namespace {

template<SettingsPage page> SettingsPageView *placeholder(const AppModels &, QWidget *parent)
{
    return new SettingsPagePlaceholder(page, parent);
}

SettingsPageView *makeAbout(const AppModels &models, QWidget *parent)
{
    AboutSettingsPage::Models about;
    about.readiness = models.readiness;
    about.themes = models.themes;
    about.updates = models.updates;
    about.loginItemEnabled = models.loginItemEnabled;
    about.setLoginItem = models.setLoginItem;
    about.version = BuildIdentity::version();
    about.executablePath = QCoreApplication::applicationFilePath();
    about.homeFolder = QDir::homePath();
    about.system = QSysInfo::prettyProductName();
    if (const QString desktop = QGuiApplication::desktopFileName(); !desktop.isEmpty())
        about.desktopIdentifier = desktop;
    if (ReadinessStore *store = models.readiness) {
        QPointer<ReadinessStore> guard(store);
        about.resetOnboarding = [guard] {
            if (!guard)
                return;
            guard->resetOnboarding();
        };
    }
    return new AboutSettingsPage(std::move(about), parent);
}

SettingsPageView *makeAccount(const AppModels &models, QWidget *parent)
{
    if (!models.account)
        return new SettingsPagePlaceholder(SettingsPage::account, parent);
    return new AccountSettingsPage(
        *models.account, PrivacyFacts::from(models.environment),
        QuilloraSession::defaultAccountURL(Environment::system()),
        [](const QUrl &url) { QDesktopServices::openUrl(url); }, parent);
}

SettingsPageView *makeConnectors(const AppModels &, QWidget *parent)
{
    return new ConnectorsSettingsView(Clock::system(), {}, parent);
}

SettingsPageView *makePrivacy(const AppModels &models, QWidget *parent)
{
    PrivacySettingsPage::Models privacy;
    privacy.readiness = models.readiness;
    privacy.notes = models.notesPreferences;
    privacy.history = models.history;
    privacy.facts = PrivacyFacts::from(models.environment);
    const QDir folder(models.dataFolder);
    privacy.historyPath = models.history && models.history->path()
        ? *models.history->path()
        : folder.filePath(HistoryStore::filename());
    privacy.usagePath = folder.filePath(UsageLedger::filename());
    privacy.diagnosticsPath = folder.filePath(QStringLiteral("diag.log"));
    privacy.reveal = models.revealInFileManager;
    return new PrivacySettingsPage(std::move(privacy), parent);
}

SettingsPageView *makeSound(const AppModels &models, QWidget *parent)
{
    SoundSettingsView::Models sound;
    sound.notes = models.notesPreferences;
    sound.readiness = models.readiness;
    sound.devices = models.inputDevices;
    sound.previewCue = models.previewCue;
    return new SoundSettingsView(std::move(sound), parent);
}

SettingsPageView *makeVoiceCommands(const AppModels &models, QWidget *parent)
{
    if (!models.commands)
        return new SettingsPagePlaceholder(SettingsPage::voiceCommands, parent);
    InstalledApplications applications = models.applications;
    return new VoiceCommandsSettingsPage(
        *models.commands,
        [applications](std::function<QSet<QString>()> get,
                       std::function<void(const QSet<QString> &)> set,
                       const QString &prompt) -> VoiceCommandsSettingsPage::AppList {
            auto *list
                = new ExcludedAppList({ std::move(get), std::move(set) }, applications, prompt);
            return { list, [list] { list->refresh(); } };
        },
        parent);
}

SettingsPageView *makePermissions(const AppModels &models, QWidget *parent)
{
    PermissionsSettingsPage::Models permissions;
    permissions.readiness = models.readiness;
    ReadinessStore *store = models.readiness;
    const SettingsWords words = models.settingsWords;
    permissions.card = [store, words](PermissionsSettingsPage::Perform perform) {
        auto *card = new ReadinessCard(
            {},
            [store](Requirement requirement) {
                return store ? store->readiness()[requirement] : RequirementStatus::unknown();
            },
            std::nullopt, words, std::move(perform));
        return PermissionsSettingsPage::Card { card,
                                               [card](const std::vector<Requirement> &requirements,
                                                      std::optional<Requirement> focused) {
                                                   card->setFocused(focused);
                                                   card->setRequirements(requirements);
                                               } };
    };
    PermissionReport::Facts facts { BuildIdentity::version(), std::nullopt,
                                    QCoreApplication::applicationFilePath(),
                                    QSysInfo::prettyProductName() };
    if (const QString desktop = QGuiApplication::desktopFileName(); !desktop.isEmpty())
        facts.bundleIdentifier = desktop;
    permissions.copyDiagnostics = [facts](Requirement requirement) {
        QGuiApplication::clipboard()->setText(PermissionReport::diagnostics(requirement, facts));
    };
    // The steps of this desktop's own, as onboarding takes them; without the root's, the
    // install command still goes to the clipboard.
    if (models.requirementAction) {
        permissions.desktopAction = models.requirementAction;
    } else {
        permissions.desktopAction = [](Requirement requirement, RequirementAction action, QWidget *,
                                       const PermissionsSettingsPage::Said &) {
            if (action == RequirementAction::copyInstallCommand)
                QGuiApplication::clipboard()->setText(LinuxReadiness::installCommand(requirement));
        };
    }
    return new PermissionsSettingsPage(std::move(permissions), parent);
}

SettingsPageView *makeDataAndPrivacy(const AppModels &, QWidget *parent)
{
    return new DataAndPrivacySettingsPage(parent);
}

SettingsPageView *makeLanguages(const AppModels &models, QWidget *parent)
{
    if (!models.languages)
        return new SettingsPagePlaceholder(SettingsPage::language, parent);
    return new LanguagesSettingsPage(*models.languages, SpokenLanguage::system(QLocale()),
                                     models.readiness, parent);
}

SettingsPageView *makeHistory(const AppModels &models, QWidget *parent)
{
    if (!models.notesPreferences)
        return new SettingsPagePlaceholder(SettingsPage::history, parent);
    return new HistorySettingsPage(*models.notesPreferences, models.history, {},
                                   models.applications, parent);
}

SettingsPageView *makeNotes(const AppModels &models, QWidget *parent)
{
    if (!models.notesPreferences)
        return new SettingsPagePlaceholder(SettingsPage::notes, parent);
    NotesSettingsPage::Actions actions;
    actions.adoptFolder = models.adoptNotesFolder;
    actions.reveal = models.revealInFileManager;
    return new NotesSettingsPage(*models.notesPreferences, std::move(actions), parent);
}

SettingsPageView *makeKeys(const AppModels &models, QWidget *parent)
{
    if (!models.shortcuts)
        return new SettingsPagePlaceholder(SettingsPage::keys, parent);
    return new KeysSettingsPage(*models.shortcuts, models.readiness, {}, parent);
}

std::optional<SettingsValue> keysValue(const AppModels &models)
{
    if (!models.shortcuts)
        return std::nullopt;
    return KeysSettingsPage::indexValue(models.shortcuts->bindings());
}

std::optional<SettingsValue> languageValue(const AppModels &models)
{
    if (!models.languages)
        return std::nullopt;
    const std::optional<SpokenLanguage> &pinned = models.languages->settings().selection().pinned();
    if (!pinned)
        return SettingsValues::language(std::nullopt);
    const QString name = pinned->displayName();
    return SettingsValues::language(SettingsValues::PinnedLanguage {
        pinned->identifier(),
        name == pinned->identifier() ? std::nullopt : std::optional<QString>(name) });
}

std::optional<SettingsValue> soundValue(const AppModels &models)
{
    if (!models.notesPreferences || !models.readiness)
        return std::nullopt;
    const NotesSettings &settings = models.notesPreferences->settings();
    return SettingsValues::sound(settings.playsDictationCues, settings.cueLoudness,
                                 models.readiness->progress().showsDock);
}

std::optional<SettingsValue> voiceCommandsValue(const AppModels &models)
{
    if (!models.commands)
        return std::nullopt;
    return SettingsValues::voiceCommands(models.commands->settings().isEnabled);
}

std::optional<SettingsValue> notesValue(const AppModels &models)
{
    if (!models.notesPreferences)
        return std::nullopt;
    return SettingsValues::notes(models.notesPreferences->settings().rootPath);
}

std::optional<SettingsValue> historyValue(const AppModels &models)
{
    if (!models.notesPreferences)
        return std::nullopt;
    const NotesSettings &settings = models.notesPreferences->settings();
    return SettingsValues::history(settings.capturesEveryDictation, settings.retention);
}

// What leaves this computer follows the providers of the launch environment.
std::optional<SettingsValue> privacyValue(const AppModels &models)
{
    const PrivacyFacts facts = PrivacyFacts::from(models.environment);
    return SettingsValues::privacy(facts.speechLeaves(), facts.textLeaves());
}

std::optional<SettingsValue> permissionsValue(const AppModels &models)
{
    if (!models.readiness)
        return std::nullopt;
    return SettingsValues::permissions(int(models.readiness->readiness().problems().size()));
}

std::optional<SettingsValue> connectorsValue(const AppModels &)
{
    return SettingsValues::connectors();
}

std::optional<SettingsValue> aboutValue(const AppModels &models)
{
    if (!models.themes)
        return std::nullopt;
    return SettingsValues::about(models.themes->theme());
}

std::optional<SettingsValue> accountValue(const AppModels &)
{
    return SettingsValues::account();
}

std::optional<SettingsValue> dataAndPrivacyValue(const AppModels &)
{
    return SettingsValues::dataAndPrivacy();
}

constexpr std::array<SettingsPageEntry, 12> kEntries { {
    { SettingsPage::connectors, makeConnectors, connectorsValue },
    { SettingsPage::sound, makeSound, soundValue },
    { SettingsPage::keys, makeKeys, keysValue },
    { SettingsPage::language, makeLanguages, languageValue },
    { SettingsPage::voiceCommands, makeVoiceCommands, voiceCommandsValue },
    { SettingsPage::notes, makeNotes, notesValue },
    { SettingsPage::history, makeHistory, historyValue },
    { SettingsPage::privacy, makePrivacy, privacyValue },
    { SettingsPage::permissions, makePermissions, permissionsValue },
    { SettingsPage::about, makeAbout, aboutValue },
    { SettingsPage::account, makeAccount, accountValue },
    { SettingsPage::dataAndPrivacy, makeDataAndPrivacy, dataAndPrivacyValue },
} };

} // namespace

namespace SettingsPages {

std::span<const SettingsPageEntry> all()
{
    return kEntries;
}

std::optional<SettingsPageEntry> entry(SettingsPage page)
{
    for (const SettingsPageEntry &entry : kEntries) {
        if (entry.page == page)
            return entry;
    }
    return std::nullopt;
}

std::optional<SettingsValue> value(SettingsPage page, const AppModels &models)
{
    const std::optional<SettingsPageEntry> found = entry(page);
    if (!found)
        return std::nullopt;
    const bool urgent = models.readiness && models.readiness->readiness().mostUrgent().has_value();
    return SettingsValues::forIndex(page, found->value(models), urgent);
}

SettingsRoomView *makeRoom(const AppModels &models, QWidget *parent)
{
    SettingsRoomView::Sources sources;
    sources.readiness = models.readiness;
    sources.value = [models](SettingsPage page) { return value(page, models); };
    sources.makePage = [models](SettingsPage page, QWidget *pageParent) -> SettingsPageView * {
        const std::optional<SettingsPageEntry> found = entry(page);
        return found ? found->make(models, pageParent) : nullptr;
    };
    sources.version = BuildIdentity::version();
    auto *room = new SettingsRoomView(std::move(sources), parent);
    // The index's values follow the settings they show while it is open.
    const auto refresh = [room] { room->refreshValues(); };
    if (models.readiness)
        QObject::connect(models.readiness, &ReadinessStore::readinessChanged, room, refresh);
    if (models.notesPreferences)
        QObject::connect(models.notesPreferences, &NotesPreferences::settingsChanged, room,
                         refresh);
    if (models.languages)
        QObject::connect(models.languages, &LanguagesModel::settingsChanged, room, refresh);
    if (models.commands)
        QObject::connect(models.commands, &CommandPreferences::settingsChanged, room, refresh);
    if (models.themes)
        QObject::connect(models.themes, &ThemeStore::themeChanged, room, refresh);
    if (models.shortcuts)
        QObject::connect(models.shortcuts, &ShortcutsModel::bindingsChanged, room, refresh);
    return room;
}

} // namespace SettingsPages

} // namespace Quillora
