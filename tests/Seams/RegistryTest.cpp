#include "Base/Clock.h"
#include "support/ScriptedWindowModels.h"
#include "Commands/CommandPreferences.h"
#include "app/History/HistoryRoom.h"
#include "app/Home/HomeRoom.h"
#include "Interface/PreferenceStore.h"
#include "app/Kit/Buttons.h"
#include "Interface/ThemeStore.h"
#include "Notebook/NotebookModel.h"
#include "app/Notebook/NotebookRoom.h"
#include "app/Notebook/NotebookStates.h"
#include "Notes/NotesPreferences.h"
#include "Onboarding/ReadinessStore.h"
#include "app/Registry/RoomRegistry.h"
#include "app/Registry/SettingsPages.h"
#include "app/Settings/Pages/PrivacySettingsPage.h"
#include "app/Settings/SettingsPageView.h"
#include "app/Shell/AppModels.h"
#include "app/Shell/DictationKeyLabel.h"
#include "app/Shell/RoomView.h"
#include "app/Shell/WindowModels.h"
#include "support/RegistryViews.h"
#include "support/SeededModels.h"
#include "Usage/UsageModel.h"
#include "support/RunTask.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QTemporaryDir>
#include <QtCore/QTimer>
#include <QtWidgets/QApplication>
#include <QtWidgets/QLabel>
#include <QtWidgets/QMessageBox>
#include <QtWidgets/QAbstractButton>
#include <QtWidgets/QLineEdit>

#include <gtest/gtest.h>

#include <memory>

using namespace Quillora;
using namespace Qt::StringLiterals;

TEST(Registry, EveryRoomHasAViewOfItsOwn)
{
    Tests::SeededModels seeded;
    const AppModels app = seeded.models();
    MemoryPreferenceStore preferences;
    Tests::ScriptedWindowModels window(preferences);
    QWidget parent;
    for (const Room room : allRooms) {
        SCOPED_TRACE(Rooms::rawValue(room).toStdString());
        RoomView *view = RoomRegistry::makeRoom(room, app, window, &parent);
        ASSERT_NE(view, nullptr);
        EXPECT_EQ(view->room(), room);
        EXPECT_EQ(QByteArray(view->metaObject()->className()), Tests::roomViewClass(room));
        EXPECT_EQ(view->parent(), &parent);
        // With no note open the notes room leaves the window its own name.
        EXPECT_EQ(view->titleForWindow().isEmpty(), room == Room::notes);
    }
}

// The window's search command, while the history room is current, puts the keyboard in the
// history's own search field, which keeps its text; in any other room, and once the history room
// is gone, the window answers it.
TEST(Registry, TheSearchCommandInTheHistoryRoomFocusesItsSearchField)
{
    Tests::SeededModels seeded;
    const AppModels app = seeded.models();
    MemoryPreferenceStore preferences;
    Tests::ScriptedWindowModels window(preferences);
    WindowActions &actions = window.actions();
    int windowSearches = 0;
    actions.addWindowAction(MenuCommand::searchAllNotes, { [&] { ++windowSearches; }, {}, {} });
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
    EXPECT_TRUE(actions.state(MenuCommand::searchAllNotes).isEnabled);
    EXPECT_TRUE(actions.trigger(MenuCommand::searchAllNotes));
    EXPECT_EQ(frame.focusWidget(), view->searchField());
    EXPECT_EQ(view->searchField()->text(), u"invoice"_s);
    EXPECT_EQ(windowSearches, 0);

    actions.setCurrentRoom(Room::home);
    elsewhere->setFocus();
    EXPECT_TRUE(actions.trigger(MenuCommand::searchAllNotes));
    EXPECT_EQ(windowSearches, 1);
    EXPECT_EQ(frame.focusWidget(), elsewhere);

    delete view;
    actions.setCurrentRoom(Room::history);
    EXPECT_TRUE(actions.trigger(MenuCommand::searchAllNotes));
    EXPECT_EQ(windowSearches, 2);
}

TEST(Registry, EveryPageIsInTheTableOnceAndMakesItsOwnView)
{
    Tests::SeededModels seeded;
    const AppModels app = seeded.models();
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
        SettingsPageView *view = entry->make(app, seeded.window, &parent);
        ASSERT_NE(view, nullptr);
        EXPECT_EQ(QByteArray(view->metaObject()->className()), Tests::pageViewClass(page));
        EXPECT_EQ(view->page(), page);
    }
}

// The index values read from the models the pages edit, through the same table the index uses.
class RegistryValues : public ::testing::Test {
protected:
    QString value(SettingsPage page) const
    {
        const std::optional<SettingsValue> v = SettingsPages::value(page, models);
        if (!v)
            return u"(none)"_s;
        return v->isFault ? v->text + u" !"_s : v->text;
    }

    Tests::SeededModels seeded { Tests::SeededModels::State::empty };
    NotesPreferences *notes = seeded.notes;
    CommandPreferences *commands = seeded.commands;
    ThemeStore *themes = seeded.themes;
    FakeReadinessProbe *probe = seeded.probe.get();
    ReadinessStore *readiness = seeded.readiness;
    const AppModels models = seeded.models();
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

namespace {

// The texts of the home room's figures, in order.
QStringList figures(const HomeRoom &home)
{
    QStringList texts;
    for (const QLabel *label : home.totals()->findChildren<QLabel *>())
        texts.append(label->text());
    return texts;
}

QString usageState(const PrivacySettingsPage &page)
{
    for (const KeptThing &thing : page.kept()) {
        if (thing.id == u"usage"_s)
            return thing.state;
    }
    return {};
}

} // namespace

// The home room and the privacy page the registry makes show the counts the one usage model
// holds, and follow it while they are open: a dictation counted shows in both at once, and
// erasing the counts on the privacy page empties the home room's figures without a new visit.
TEST_F(RegistryValues, TheHomeRoomAndThePrivacyPageFollowTheUsageCounts)
{
    UsageModel &usage = *seeded.usage;
    seeded.dictationKey->setText(u"F5"_s);
    MemoryPreferenceStore store;
    Tests::ScriptedWindowModels window(store);
    QWidget parent;
    auto *home
        = qobject_cast<HomeRoom *>(RoomRegistry::makeRoom(Room::home, models, window, &parent));
    ASSERT_NE(home, nullptr);
    home->activate();
    const std::optional<SettingsPageEntry> entry = SettingsPages::entry(SettingsPage::privacy);
    ASSERT_TRUE(entry);
    auto *privacy = qobject_cast<PrivacySettingsPage *>(entry->make(models, window, &parent));
    ASSERT_NE(privacy, nullptr);
    EXPECT_TRUE(home->totals()->isHidden());
    EXPECT_TRUE(home->usageCard()->isHidden());
    EXPECT_EQ(usageState(*privacy), u"Nothing counted yet"_s);

    const QDateTime now = QDateTime::currentDateTime();
    usage.record(1234, 30.0, now);
    EXPECT_FALSE(home->totals()->isHidden());
    EXPECT_FALSE(home->usageCard()->isHidden());
    EXPECT_TRUE(figures(*home).contains(QLocale().toString(1234)));
    EXPECT_EQ(home->usageDays(), usage.days());
    EXPECT_EQ(usageState(*privacy), u"1 day"_s);

    usage.record(6, 2.0, now.addDays(-1));
    EXPECT_TRUE(figures(*home).contains(QLocale().toString(1240)));
    EXPECT_EQ(usageState(*privacy), u"2 days"_s);

    // The page asks first (the real question, answered "Erase").
    QTimer::singleShot(0, [] {
        auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        ASSERT_NE(box, nullptr);
        for (QAbstractButton *button : box->buttons()) {
            if (button->text() == u"Erase"_s)
                button->click();
        }
    });
    privacy->erase(u"usage"_s);
    EXPECT_FALSE(QFile::exists(usage.path()));
    EXPECT_TRUE(usage.days().isEmpty());
    EXPECT_TRUE(home->totals()->isHidden());
    EXPECT_TRUE(home->usageCard()->isHidden());
    EXPECT_TRUE(home->footnote()->isHidden());
    EXPECT_EQ(usageState(*privacy), u"Nothing counted yet"_s);
    // The page counted the history while its question was open. The count's answer comes back
    // through the event loop: it lands before the models go, or its coroutine would wait for it
    // for good.
    EXPECT_TRUE(Tests::processEventsUntil([privacy] { return privacy->historyCounted(); }));
}

// Every page's index row has a value, in every state of the models.
TEST(Registry, EveryPageHasAValueInEveryState)
{
    for (const Tests::SeededModels::State state : Tests::SeededModels::allStates) {
        Tests::SeededModels seeded(state);
        const AppModels models = seeded.models();
        for (const SettingsPage page : allSettingsPages) {
            const std::optional<SettingsValue> value = SettingsPages::value(page, models);
            ASSERT_TRUE(value.has_value()) << SettingsPages::rawValue(page).toStdString() << " "
                                           << Tests::SeededModels::name(state);
            EXPECT_FALSE(value->text.isEmpty()) << SettingsPages::rawValue(page).toStdString();
        }
        // The permissions row is a fault exactly while something needs the user.
        EXPECT_EQ(SettingsPages::value(SettingsPage::permissions, models)->isFault,
                  state == Tests::SeededModels::State::faults);
    }
}

namespace {

// A window's models over a notes folder of its own, recorded in the notes preferences, with the
// index beside the per-user files.
struct NotesWindow {
    NotesWindow()
    {
        QDir().mkpath(notes);
        recorded = seeded.notes->setRoot(notes);
    }
    Tests::SeededModels seeded { Tests::SeededModels::State::empty };
    const QString notes = seeded.folder.filePath(QStringLiteral("Notes"));
    bool recorded = false;
    MemoryPreferenceStore store;
    Tests::ScriptedWindowModels window { store };
    AppModels app = seeded.models();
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
    window.actions().addWindowAction(MenuCommand::openSettingsFromMenu,
                                     { [&] { ++settings; }, {}, {} });
    QWidget parent;
    auto *room
        = qobject_cast<NotebookRoom *>(RoomRegistry::makeRoom(Room::notes, app, window, &parent));
    ASSERT_NE(room, nullptr);
    window.actions().setCurrentRoom(Room::notes);
    room->activate();
    ASSERT_TRUE(Tests::processEventsUntil([&] { return room->model().isIdle(); }));
    EXPECT_EQ(room->model().root(), notes);

    ASSERT_TRUE(window.actions().trigger(MenuCommand::newNote));
    ASSERT_TRUE(Tests::processEventsUntil(
        [&] { return room->model().isIdle() && room->model().notes().size() == 1; }));
    EXPECT_EQ(QDir(notes).entryList({ u"*.md"_s }, QDir::Files).size(), 1);
    room->model().setSelection(std::nullopt);
    ASSERT_TRUE(window.actions().trigger(MenuCommand::openLastNoteForWriting));
    ASSERT_TRUE(Tests::processEventsUntil([&] { return room->model().selection().has_value(); }));
    // The folder-trouble block's way to settings is the window's "Settings…".
    room->folderTrouble()->fixButton()->click();
    EXPECT_EQ(settings, 1);
    // The index sits beside the other per-user files.
    EXPECT_TRUE(QFile::exists(app.dataFolder + u"/notes.sqlite"_s));

    delete room;
    EXPECT_FALSE(window.actions().state(MenuCommand::duplicateNote).isHandled);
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
    Tests::SeededModels seeded(Tests::SeededModels::State::empty);
    NotesPreferences &preferences = *seeded.notes;
    const QString notes = QDir(seeded.homeFolder()).filePath(u"Documents/Quillora Notes"_s);
    ASSERT_EQ(preferences.root(), notes);
    ASSERT_FALSE(QFileInfo::exists(notes));
    MemoryPreferenceStore store;
    Tests::ScriptedWindowModels window(store);
    const AppModels app = seeded.models();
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
