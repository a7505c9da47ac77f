#include "Base/Clock.h"
#include "Commands/CommandPreferences.h"
#include "app/History/HistoryRoom.h"
#include "Interface/PreferenceStore.h"
#include "Interface/ThemeStore.h"
#include "Notebook/NotebookModel.h"
#include "app/Notebook/NotebookRoom.h"
#include "app/Notebook/NotebookStates.h"
#include "Notes/NotesPreferences.h"
#include "Onboarding/ReadinessStore.h"
#include "app/Registry/RoomRegistry.h"
#include "app/Registry/SettingsPages.h"
#include "app/Settings/SettingsPageView.h"
#include "app/Shell/AppModels.h"
#include "app/Shell/RoomView.h"
#include "app/Shell/WindowModels.h"
#include "support/RunTask.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QTemporaryDir>
#include <QtWidgets/QLineEdit>

#include <gtest/gtest.h>

#include <memory>

using namespace Quillora;
using namespace Qt::StringLiterals;

TEST(Registry, EveryRoomHasAViewOfItsOwn)
{
    MemoryPreferenceStore preferences;
    WindowModels window(preferences);
    const AppModels app;
    QWidget parent;
    for (const Room room : allRooms) {
        SCOPED_TRACE(Rooms::rawValue(room).toStdString());
        RoomView *view = RoomRegistry::makeRoom(room, app, window, &parent);
        ASSERT_NE(view, nullptr);
        EXPECT_EQ(view->room(), room);
        EXPECT_EQ(view->parent(), &parent);
        EXPECT_FALSE(view->titleForWindow().isEmpty());
    }
}

// The window's search command, while the history room is current, puts the keyboard in the
// history's own search field, which keeps its text; in any other room, and once the history room
// is gone, the window answers it.
TEST(Registry, TheSearchCommandInTheHistoryRoomFocusesItsSearchField)
{
    MemoryPreferenceStore preferences;
    WindowModels window(preferences);
    WindowActions &actions = window.actions();
    int windowSearches = 0;
    actions.addWindowAction(u"searchAllNotes:"_s, { [&] { ++windowSearches; }, {}, {} });
    const AppModels app;
    QWidget frame;
    auto *view
        = qobject_cast<HistoryRoom *>(RoomRegistry::makeRoom(Room::history, app, window, &frame));
    ASSERT_NE(view, nullptr);
    auto *elsewhere = new QLineEdit(&frame);
    frame.show();
    elsewhere->setFocus();
    ASSERT_EQ(frame.focusWidget(), elsewhere);
    view->searchField()->setText(u"invoice"_s);
    elsewhere->setFocus();

    actions.setCurrentRoom(Room::history);
    EXPECT_TRUE(actions.state(u"searchAllNotes:"_s).isEnabled);
    EXPECT_TRUE(actions.trigger(u"searchAllNotes:"_s));
    EXPECT_EQ(frame.focusWidget(), view->searchField());
    EXPECT_EQ(view->searchField()->text(), u"invoice"_s);
    EXPECT_EQ(windowSearches, 0);

    actions.setCurrentRoom(Room::home);
    elsewhere->setFocus();
    EXPECT_TRUE(actions.trigger(u"searchAllNotes:"_s));
    EXPECT_EQ(windowSearches, 1);
    EXPECT_EQ(frame.focusWidget(), elsewhere);

    delete view;
    actions.setCurrentRoom(Room::history);
    EXPECT_TRUE(actions.trigger(u"searchAllNotes:"_s));
    EXPECT_EQ(windowSearches, 2);
}

TEST(Registry, EveryPageIsInTheTableOnceAndMakesItsOwnView)
{
    const AppModels app;
    QWidget parent;
    EXPECT_EQ(SettingsPages::all().size(), allSettingsPages.size());
    for (const SettingsPage page : allSettingsPages) {
        SCOPED_TRACE(SettingsPages::rawValue(page).toStdString());
        int entries = 0;
        for (const SettingsPageEntry &entry : SettingsPages::all())
            entries += entry.page == page ? 1 : 0;
        EXPECT_EQ(entries, 1);
        const std::optional<SettingsPageEntry> entry = SettingsPages::entry(page);
        ASSERT_TRUE(entry);
        SettingsPageView *view = entry->make(app, &parent);
        ASSERT_NE(view, nullptr);
        EXPECT_EQ(view->page(), page);
    }
}

// The index values read from the models the pages edit, through the same table the index uses.
class RegistryValues : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(folder.isValid());
        notes
            = std::make_unique<NotesPreferences>(NotesSettingsStore(folder.path()), folder.path());
        commands = std::make_unique<CommandPreferences>(CommandSettingsStore(folder.path()));
        themes = std::make_unique<ThemeStore>(preferences);
        probe = FakeReadinessProbe::allGranted();
        readiness = std::make_unique<ReadinessStore>(probe, OnboardingProgressFile(folder.path()),
                                                     true, Clock::system());
        Tests::runTask(readiness->refreshAll());
        models.notesPreferences = notes.get();
        models.commands = commands.get();
        models.themes = themes.get();
        models.readiness = readiness.get();
    }

    QString value(SettingsPage page) const
    {
        const std::optional<SettingsValue> v = SettingsPages::value(page, models);
        if (!v)
            return u"(none)"_s;
        return v->isFault ? v->text + u" !"_s : v->text;
    }

    QTemporaryDir folder;
    MemoryPreferenceStore preferences;
    std::unique_ptr<NotesPreferences> notes;
    std::unique_ptr<CommandPreferences> commands;
    std::unique_ptr<ThemeStore> themes;
    std::shared_ptr<FakeReadinessProbe> probe;
    std::unique_ptr<ReadinessStore> readiness;
    AppModels models;
};

TEST_F(RegistryValues, FollowTheModelsThePagesEdit)
{
    EXPECT_EQ(value(SettingsPage::sound), u"Normal cue"_s);
    EXPECT_EQ(value(SettingsPage::voiceCommands), u"Off"_s);
    EXPECT_EQ(value(SettingsPage::notes), u"Quillora Notes"_s);
    EXPECT_EQ(value(SettingsPage::history), u"Keep forever"_s);
    EXPECT_EQ(value(SettingsPage::permissions), u"All granted"_s);
    EXPECT_EQ(value(SettingsPage::about), u"Light"_s);
    EXPECT_EQ(value(SettingsPage::connectors), u"Not live yet"_s);
    EXPECT_EQ(value(SettingsPage::account), u"Required"_s);
    EXPECT_EQ(value(SettingsPage::dataAndPrivacy), u"Your account and usage"_s);

    NotesSettings settings = notes->settings();
    settings.cueLoudness = CueLoudness::faint;
    settings.retention = RetentionPolicy::days90;
    settings.rootPath = u"/home/ada/Writing/"_s;
    notes->setSettings(settings);
    readiness->progress().showsDock = false;
    CommandSettings commandSettings = commands->settings();
    commandSettings.isEnabled = true;
    commands->setSettings(commandSettings);
    themes->setTheme(AppTheme::Dark);

    EXPECT_EQ(value(SettingsPage::sound), u"Faint cue, no pill"_s);
    EXPECT_EQ(value(SettingsPage::voiceCommands), u"On"_s);
    EXPECT_EQ(value(SettingsPage::notes), u"Writing"_s);
    EXPECT_EQ(value(SettingsPage::history), u"Keep for 90 days"_s);
    EXPECT_EQ(value(SettingsPage::about), u"Dark"_s);
}

TEST_F(RegistryValues, PermissionsRowCountsProblemsAsAFault)
{
    probe->set(Requirement::microphone, RequirementStatus::denied());
    probe->set(Requirement::accessibility, RequirementStatus::notDetermined());
    Tests::runTask(readiness->refreshAll());
    EXPECT_EQ(value(SettingsPage::permissions), u"2 need you !"_s);
    probe->set(Requirement::accessibility, RequirementStatus::granted());
    Tests::runTask(readiness->refreshAll());
    EXPECT_EQ(value(SettingsPage::permissions), u"1 needs you !"_s);
}

TEST_F(RegistryValues, PagesWhoseModelIsMissingShowNoValue)
{
    const AppModels none;
    for (const SettingsPage page :
         { SettingsPage::sound, SettingsPage::voiceCommands, SettingsPage::notes,
           SettingsPage::history, SettingsPage::permissions, SettingsPage::about,
           SettingsPage::language }) {
        EXPECT_EQ(SettingsPages::value(page, none), std::nullopt)
            << SettingsPages::rawValue(page).toStdString();
    }
}

namespace {

// A window's models over a notes folder of its own, recorded in the notes preferences, with the
// index beside the per-user files.
struct NotesWindow {
    NotesWindow()
    {
        app.dataFolder = folder.filePath(QStringLiteral("data"));
        QDir().mkpath(notes);
        QDir().mkpath(app.dataFolder);
        recorded = preferences.setRoot(notes);
        app.notesPreferences = &preferences;
    }
    QTemporaryDir folder;
    const QString notes = folder.filePath(QStringLiteral("Notes"));
    NotesPreferences preferences { NotesSettingsStore(folder.filePath(QStringLiteral("settings"))),
                                   folder.path() };
    bool recorded = false;
    MemoryPreferenceStore store;
    WindowModels window { store };
    AppModels app;
};

} // namespace

// The notes room the registry makes is the notebook on the preferences' folder: the window's New
// Note reaches it and writes a note there, the pill's notebook end opens it for writing, and the
// room's commands leave with the room.
TEST(Registry, TheNotesRoomIsTheNotebookOnTheChosenFolder)
{
    NotesWindow setting;
    ASSERT_TRUE(setting.recorded);
    const QString &notes = setting.notes;
    WindowModels &window = setting.window;
    AppModels &app = setting.app;
    int settings = 0;
    window.actions().addWindowAction(u"openSettingsFromMenu:"_s, { [&] { ++settings; }, {}, {} });
    QWidget parent;
    auto *room
        = qobject_cast<NotebookRoom *>(RoomRegistry::makeRoom(Room::notes, app, window, &parent));
    ASSERT_NE(room, nullptr);
    window.actions().setCurrentRoom(Room::notes);
    room->activate();
    ASSERT_TRUE(Tests::processEventsUntil([&] { return room->model().isIdle(); }));
    EXPECT_EQ(room->model().root(), notes);

    ASSERT_TRUE(window.actions().trigger(u"newNote:"_s));
    ASSERT_TRUE(Tests::processEventsUntil(
        [&] { return room->model().isIdle() && room->model().notes().size() == 1; }));
    EXPECT_EQ(QDir(notes).entryList({ u"*.md"_s }, QDir::Files).size(), 1);
    room->model().setSelection(std::nullopt);
    ASSERT_TRUE(window.actions().trigger(u"openLastNoteForWriting"_s));
    ASSERT_TRUE(Tests::processEventsUntil([&] { return room->model().selection().has_value(); }));
    // The folder-trouble block's way to settings is the window's "Settings…".
    room->folderTrouble()->onFix();
    EXPECT_EQ(settings, 1);
    // The index sits beside the other per-user files.
    EXPECT_TRUE(QFile::exists(app.dataFolder + u"/notes.sqlite"_s));

    delete room;
    EXPECT_FALSE(window.actions().state(u"duplicateNote:"_s).isHandled);
}

// "Save as note" in the history room makes the note in the window's notebook, which the notes
// room then shows selected: one notebook per window, whichever room made it first.
TEST(Registry, SaveAsNoteFromHistoryLandsInTheNotesRoomsNotebook)
{
    NotesWindow setting;
    ASSERT_TRUE(setting.recorded);
    const QString &notes = setting.notes;
    WindowModels &window = setting.window;
    AppModels &app = setting.app;
    QWidget parent;
    auto *history
        = qobject_cast<HistoryRoom *>(RoomRegistry::makeRoom(Room::history, app, window, &parent));
    ASSERT_NE(history, nullptr);
    EXPECT_EQ(window.notebook(), nullptr) << "the notebook is made when first needed";
    Q_EMIT history->noteRequested(u"Call the plumber about the boiler."_s);
    NotebookModel *notebook = window.notebook();
    ASSERT_NE(notebook, nullptr);
    ASSERT_TRUE(Tests::processEventsUntil(
        [&] { return notebook->isIdle() && notebook->notes().size() == 1; }));
    const QStringList files = QDir(notes).entryList({ u"*.md"_s }, QDir::Files);
    ASSERT_EQ(files.size(), 1);
    QFile file(QDir(notes).filePath(files.first()));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_TRUE(
        QString::fromUtf8(file.readAll()).contains(u"Call the plumber about the boiler."_s));

    auto *room
        = qobject_cast<NotebookRoom *>(RoomRegistry::makeRoom(Room::notes, app, window, &parent));
    ASSERT_NE(room, nullptr);
    EXPECT_EQ(&room->model(), notebook);
    room->activate();
    ASSERT_TRUE(Tests::processEventsUntil([&] { return notebook->isIdle(); }));
    ASSERT_TRUE(notebook->selection().has_value());
    EXPECT_EQ(notebook->selection(), notebook->notes().first().id);
}

// A first run has recorded no folder and has no "Documents/Quillora Notes" yet: the notebook makes
// it, so the user meets an empty notebook rather than a folder said to have gone missing.
TEST(Registry, AFirstRunFindsItsDefaultNotesFolderMade)
{
    QTemporaryDir home;
    ASSERT_TRUE(home.isValid());
    NotesPreferences preferences(NotesSettingsStore(home.filePath(u"settings"_s)), home.path());
    const QString notes = home.filePath(u"Documents/Quillora Notes"_s);
    ASSERT_EQ(preferences.root(), notes);
    ASSERT_FALSE(QFileInfo::exists(notes));
    MemoryPreferenceStore store;
    WindowModels window(store);
    AppModels app;
    app.notesPreferences = &preferences;
    QWidget parent;
    auto *room
        = qobject_cast<NotebookRoom *>(RoomRegistry::makeRoom(Room::notes, app, window, &parent));
    ASSERT_NE(room, nullptr);
    EXPECT_TRUE(QFileInfo(notes).isDir());
    room->activate();
    ASSERT_TRUE(Tests::processEventsUntil([&] { return room->model().isIdle(); }));
    EXPECT_EQ(preferences.folderState(), NotesFolderState::ready);
    EXPECT_TRUE(room->folderTrouble()->isHidden());
}
