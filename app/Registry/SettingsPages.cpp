/*
 * Holds a table that joins settings pages to a function that makes the view and one that computes
 * the index value, and builds the settings room from it. The room gets two callbacks: one looks a
 * page up and calls its maker, the other computes its row through value(). Makers pack what their
 * page needs out of the application and window models, while value functions read the models
 * afresh at every call, so no value is cached here. Signals from six models only tell the room to
 * ask again. The window and the stores are held by reference, so they must outlive the room.
 */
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
#include "app/Shell/DesktopActions.h"
#include "app/Shell/WindowModels.h"
#include "app/Shell/NotesFolderAdoption.h"
#include "app/Registry/RoomRegistry.h"
#include "Notebook/NotebookModel.h"
#include "SettingsRoom/AboutRules.h"
#include "Updates/Version.h"
#include "History/HistoryService.h"
#include "History/HistoryStore.h"
#include "SettingsRoom/PrivacyFacts.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QDir>
#include <QtCore/QSysInfo>
#include <QtGui/QGuiApplication>

#include <array>

namespace Quillora {

namespace {

SettingsPageView *makeAbout(const AppModels &models, WindowModels &window, QWidget *parent)
{
    AboutSettingsPage::Models about { models.desktop, models.readiness, models.themes,
                                      models.updates, window.dialogs() };
    about.version = BuildIdentity::version();
    about.executablePath = QCoreApplication::applicationFilePath();
    about.homeFolder = QDir::homePath();
    about.system = QSysInfo::prettyProductName();
    // Without a desktop file name the field stays as it was made, instead of carrying an empty
    // string.
    if (const QString desktop = QGuiApplication::desktopFileName(); !desktop.isEmpty())
        about.desktopIdentifier = desktop;
    return new AboutSettingsPage(std::move(about), parent);
}

SettingsPageView *makeAccount(const AppModels &models, WindowModels &, QWidget *parent)
{
    // The callback captures the desktop actions themselves and not models, because the reference
    // to models need not last as long as the page.
    return new AccountSettingsPage(
        models.account, PrivacyFacts::from(models.environment),
        QuilloraSession::defaultAccountURL(Environment::system()),
        [&desktop = models.desktop](const QUrl &url) { desktop.openPage(url); }, parent);
}

SettingsPageView *makeConnectors(const AppModels &models, WindowModels &, QWidget *parent)
{
    return new ConnectorsSettingsView(models.clock, {}, parent);
}

SettingsPageView *makePrivacy(const AppModels &models, WindowModels &window, QWidget *parent)
{
    PrivacySettingsPage::Models privacy { models.desktop, models.readiness, models.notesPreferences,
                                          models.usage,   models.history,   window.dialogs() };
    privacy.facts = PrivacyFacts::from(models.environment);
    const QDir folder(models.dataFolder);
    // The path the history reports wins; when it reports none, the page names the default history
    // file in the data folder.
    privacy.historyPath = models.history.path().value_or(folder.filePath(HistoryStore::filename()));
    privacy.diagnosticsPath = folder.filePath(QStringLiteral("diag.log"));
    return new PrivacySettingsPage(std::move(privacy), parent);
}

SettingsPageView *makeSound(const AppModels &models, WindowModels &, QWidget *parent)
{
    SoundSettingsView::Models sound { models.desktop, models.notesPreferences, models.readiness };
    return new SoundSettingsView(std::move(sound), parent);
}

SettingsPageView *makeVoiceCommands(const AppModels &models, WindowModels &, QWidget *parent)
{
    // Copied so that the factory below holds the applications by value and does not depend on
    // models after this call.
    InstalledApplications applications = models.applications;
    return new VoiceCommandsSettingsPage(
        models.commands,
        [applications](std::function<QSet<QString>()> get,
                       std::function<void(const QSet<QString> &)> set,
                       const QString &prompt) -> VoiceCommandsSettingsPage::AppList {
            // The list is made without a parent and returned together with a function that
            // refreshes it. That function holds a bare pointer, so it may be called only while the
            // list exists.
            auto *list
                = new ExcludedAppList({ std::move(get), std::move(set) }, applications, prompt);
            return { list, [list] { list->refresh(); } };
        },
        parent);
}

SettingsPageView *makePermissions(const AppModels &models, WindowModels &, QWidget *parent)
{
    ReadinessStore *store = &models.readiness;
    const SettingsWords words = models.settingsWords;
    // The page calls this to get a card: it supplies the action to perform and receives the widget
    // with a function that updates it. The card asks the store for a requirement's state at the
    // moment it needs it, not from a snapshot, so the store has to outlive the card. The words are
    // captured by value.
    auto card = [store, words](PermissionsSettingsPage::Perform perform) {
        auto *card = new ReadinessCard(
            {}, [store](Requirement requirement) { return store->readiness()[requirement]; },
            std::nullopt, words, std::move(perform));
        return PermissionsSettingsPage::Card { card,
                                               [card](const std::vector<Requirement> &requirements,
                                                      std::optional<Requirement> focused) {
                                                   card->setFocused(focused);
                                                   card->setRequirements(requirements);
                                               } };
    };
    // These facts are fixed when the page is made and copied into the callback below; only the
    // requirement is chosen at the time of copying. The second field starts unset and is filled in
    // just below when the application has a desktop file name.
    PermissionReport::Facts facts { BuildIdentity::version(), std::nullopt,
                                    QCoreApplication::applicationFilePath(),
                                    QSysInfo::prettyProductName() };
    if (const QString desktop = QGuiApplication::desktopFileName(); !desktop.isEmpty())
        facts.bundleIdentifier = desktop;
    auto copyDiagnostics = [facts, &desktop = models.desktop](Requirement requirement) {
        desktop.copy(PermissionReport::diagnostics(requirement, facts));
    };
    return new PermissionsSettingsPage(
        { models.desktop, models.readiness, std::move(card), std::move(copyDiagnostics) }, parent);
}

SettingsPageView *makeDataAndPrivacy(const AppModels &, WindowModels &, QWidget *parent)
{
    return new DataAndPrivacySettingsPage(parent);
}

SettingsPageView *makeLanguages(const AppModels &models, WindowModels &, QWidget *parent)
{
    // The system language is worked out once, when the page is made, from the default locale at
    // that moment.
    return new LanguagesSettingsPage(models.languages, SpokenLanguage::system(QLocale()),
                                     models.readiness, parent);
}

SettingsPageView *makeHistory(const AppModels &models, WindowModels &, QWidget *parent)
{
    return new HistorySettingsPage(models.notesPreferences, models.history, {}, models.applications,
                                   parent);
}

namespace {

// The notes page's change of folder, carried out by the window's notebook. A window that has not
// made its notebook yet makes it to bring the notes across: left to the notes room, they would
// stay behind in the old folder, out of the notebook, until the room was first opened. Without
// notes to bring, the notebook made later opens the recorded folder by itself.
class NotebookFolderAdoption final : public QObject, public NotesFolderAdoption {
public:
    // The window is kept by reference and must outlive this object, while the models are copied.
    NotebookFolderAdoption(const AppModels &models, WindowModels &window)
        : m_models(models)
        , m_window(window)
    {
    }
    void adoptNotesFolder(const QString &folder, const QString &previous, bool moving) override
    {
        // With nothing to move and no notebook made, there is nothing to do. With nothing to move
        // but a notebook present, that notebook is given the new folder. When notes are to be
        // moved the call below goes ahead in both cases, and makes the notebook first if the
        // window has none.
        if (!moving && !m_window.notebook())
            return;
        RoomRegistry::notebook(m_models, m_window).adoptFolder(folder, previous, moving);
    }

private:
    // Held by value because this object lives as long as its page, longer than the call that
    // passed the models in. The copy still refers to the same stores, so it sees later changes to
    // the settings.
    const AppModels m_models;
    WindowModels &m_window;
};

} // namespace

SettingsPageView *makeNotes(const AppModels &models, WindowModels &window, QWidget *parent)
{
    auto *adoption = new NotebookFolderAdoption(models, window);
    // The page's constructor takes the adoption by reference, so the adoption has to exist first
    // and can get its parent only afterwards. As a child object it is deleted by the page's
    // QObject base, after the page's own members are gone.
    auto *page = new NotesSettingsPage(models.notesPreferences, models.desktop, *adoption,
                                       window.dialogs(), parent);
    // It lives as long as the page that asks it.
    adoption->setParent(page);
    return page;
}

SettingsPageView *makeKeys(const AppModels &models, WindowModels &, QWidget *parent)
{
    return new KeysSettingsPage(models.shortcuts, models.readiness, parent);
}

// The value functions from here on run again whenever the index refreshes, so they only read the
// models and build a short value, without changing a setting or making a widget.
std::optional<SettingsValue> keysValue(const AppModels &models)
{
    return KeysSettingsPage::indexValue(models.shortcuts.bindings());
}

std::optional<SettingsValue> languageValue(const AppModels &models)
{
    const std::optional<SpokenLanguage> &pinned = models.languages.settings().selection().pinned();
    if (!pinned)
        return SettingsValues::language(std::nullopt);
    const QString name = pinned->displayName();
    // A display name equal to the identifier adds nothing, so it is passed as no name at all. A
    // language whose identifier and name are both "xx" gives "xx" and nullopt; one named "Example"
    // gives "xx" and "Example".
    return SettingsValues::language(SettingsValues::PinnedLanguage {
        pinned->identifier(),
        name == pinned->identifier() ? std::nullopt : std::optional<QString>(name) });
}

std::optional<SettingsValue> soundValue(const AppModels &models)
{
    const NotesSettings &settings = models.notesPreferences.settings();
    // This row draws on two stores: the cue settings come from the notes preferences, but the dock
    // choice is kept with the readiness progress.
    return SettingsValues::sound(settings.playsDictationCues, settings.cueLoudness,
                                 models.readiness.progress().showsDock);
}

std::optional<SettingsValue> voiceCommandsValue(const AppModels &models)
{
    return SettingsValues::voiceCommands(models.commands.settings().isEnabled);
}

std::optional<SettingsValue> notesValue(const AppModels &models)
{
    return SettingsValues::notes(models.notesPreferences.settings().rootPath);
}

std::optional<SettingsValue> historyValue(const AppModels &models)
{
    const NotesSettings &settings = models.notesPreferences.settings();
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
    // Passes the number of problems, 0 when there are none. Whether the row counts as a fault is
    // settled separately, by the urgent flag that value() passes on.
    return SettingsValues::permissions(int(models.readiness.readiness().problems().size()));
}

std::optional<SettingsValue> connectorsValue(const AppModels &)
{
    // No model is read here; the parameter is there so that the function fits the pointer type in
    // SettingsPageEntry. The account and data pages do the same.
    return SettingsValues::connectors();
}

std::optional<SettingsValue> aboutValue(const AppModels &models)
{
    return SettingsValues::about(models.themes.theme());
}

std::optional<SettingsValue> accountValue(const AppModels &)
{
    return SettingsValues::account();
}

std::optional<SettingsValue> dataAndPrivacyValue(const AppModels &)
{
    return SettingsValues::dataAndPrivacy();
}

// Adding a page means adding a row and raising the count. Too many rows do not compile, but too
// few do: the remaining entries are then zero-filled with null function pointers, and a lookup
// that hits one would call through null. Lookups go by the page field, so the order of rows
// matters only to callers that walk all().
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
    // The first match wins, so a second row for the same page would never be reached. The entry is
    // returned by value, which costs little as it holds just the page and two function pointers.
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
    // The flag is computed whichever page is asked for and passed on along with the page, leaving
    // it to forIndex to decide where it applies. An entry's unset value is passed on the same way.
    const bool urgent = models.readiness.readiness().mostUrgent().has_value();
    return SettingsValues::forIndex(page, found->value(models), urgent);
}

SettingsRoomView *makeRoom(const AppModels &models, WindowModels &window, QWidget *parent)
{
    // Both callbacks capture their own copy of models, since they are called after this function
    // has returned. The copy refers to the same stores, so later calls see current settings. The
    // window is captured by reference.
    SettingsRoomView::Sources sources {
        models.readiness,
        [models, &window](SettingsPage page, QWidget *pageParent) -> SettingsPageView * {
            const std::optional<SettingsPageEntry> found = entry(page);
            // A page missing from the table gives a null view, so the room must be ready for one.
            return found ? found->make(models, window, pageParent) : nullptr;
        }
    };
    sources.value = [models](SettingsPage page) { return value(page, models); };
    sources.version = BuildIdentity::version();
    auto *room = new SettingsRoomView(std::move(sources), parent);
    // The index's values follow the settings they show while it is open.
    const auto refresh = [room] { room->refreshValues(); };
    QObject::connect(&models.readiness, &ReadinessStore::readinessChanged, room, refresh);
    QObject::connect(&models.notesPreferences, &NotesPreferences::settingsChanged, room, refresh);
    QObject::connect(&models.languages, &LanguagesModel::settingsChanged, room, refresh);
    QObject::connect(&models.commands, &CommandPreferences::settingsChanged, room, refresh);
    QObject::connect(&models.themes, &ThemeStore::themeChanged, room, refresh);
    QObject::connect(&models.shortcuts, &ShortcutsModel::bindingsChanged, room, refresh);
    return room;
}

} // namespace SettingsPages

} // namespace Quillora
