#include "app/Kit/Buttons.h"
#include "app/Kit/Appearance.h"
#include "app/Kit/Cards.h"
#include "app/Kit/Style/Tokens.h"
#include "Notes/NotesPreferences.h"
#include "app/Registry/SettingsPages.h"
#include "app/Settings/Pages/NotesSettingsPage.h"
#include "app/Shell/AppModels.h"
#include "app/Shell/NotesFolderAdoption.h"
#include "support/ScriptedDialogs.h"
#include "support/SeededModels.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QJsonDocument>
#include <QtCore/QJsonObject>
#include <QtCore/QTemporaryDir>
#include <QtTest/QTest>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QLabel>

#include <gtest/gtest.h>

#include <memory>

using namespace Quillora;
using namespace Qt::StringLiterals;

namespace {

void writeNotes(const QString &folder, int count)
{
    QDir().mkpath(folder);
    for (int i = 0; i < count; ++i) {
        QFile file(folder + u"/Note %1.md"_s.arg(i));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("# A note\n");
    }
}

struct Adoption {
    QString folder;
    QString previous;
    bool moving = false;
    // What the preferences held when the notebook was asked.
    std::optional<QString> recorded;
};

// A real notes preferences on a temporary settings folder, with the current notes folder
// "Quillora Notes" in a temporary "Documents", and the page's dialogs scripted. It stands for the
// window whose notebook adopts the folder.
class NotesPage : public ::testing::Test, public NotesFolderAdoption {
protected:
    void adoptNotesFolder(const QString &folder, const QString &previous, bool moving) override
    {
        adoptions.append({ folder, previous, moving, preferences->settings().rootPath });
    }

    void SetUp() override
    {
        ASSERT_TRUE(temp.isValid());
        documents = temp.path() + u"/Documents"_s;
        current = documents + u"/Quillora Notes"_s;
        QDir().mkpath(current);
        preferences
            = std::make_unique<NotesPreferences>(NotesSettingsStore(settingsFolder()), temp.path());
        ASSERT_TRUE(preferences->setRoot(current));
    }

    QString settingsFolder() const { return temp.path() + u"/settings"_s; }

    std::unique_ptr<NotesSettingsPage> makePage()
    {
        dialogs.onPickFolder = [this](const QString &startIn, QWidget *) {
            pickerStartedIn = startIn;
            return picked;
        };
        dialogs.onAsk = [this](const NotesSettingsPage::Alert &alert, QWidget *) {
            alerts.append(alert);
            return answer;
        };
        return std::make_unique<NotesSettingsPage>(*preferences, desktop, *this, dialogs);
    }

    QTemporaryDir temp;
    QString documents, current;
    std::unique_ptr<NotesPreferences> preferences;
    std::optional<QString> picked;
    int answer = -1;
    QString pickerStartedIn;
    QList<NotesSettingsPage::Alert> alerts;
    QList<Adoption> adoptions;
    Tests::RecordingDesktopActions desktop;
    Tests::ScriptedDialogs dialogs;
};

} // namespace

// The question's buttons follow the notes on both sides; the first is the default; the folder is
// recorded before the notebook is asked to adopt it, and the notes move only when the move was
// offered and picked.
TEST_F(NotesPage, ChangingTheFolderAsksWhetherTheNotesMoveAlong)
{
    const struct {
        const char *name;
        int existing;
        int there;
        int answer;
        QStringList buttons;
        bool adopted;
        bool moving;
    } cases[] = {
        { "3 notes to an empty folder, Return",
          3,
          0,
          0,
          { u"Move 3 notes to the new folder"_s, u"Leave them and start the new folder empty"_s,
            u"Cancel"_s },
          true,
          true },
        { "1 note to a folder of 2, leave it",
          1,
          2,
          1,
          { u"Move 1 note to the new folder"_s, u"Leave it and use the 2 notes already there"_s,
            u"Cancel"_s },
          true,
          false },
        { "empty to a folder of 5",
          0,
          5,
          0,
          { u"Use the 5 notes already there"_s, u"Cancel"_s },
          true,
          false },
        { "cancelled",
          2,
          0,
          2,
          { u"Move 2 notes to the new folder"_s, u"Leave them and start the new folder empty"_s,
            u"Cancel"_s },
          false,
          false },
        { "closed",
          2,
          0,
          -1,
          { u"Move 2 notes to the new folder"_s, u"Leave them and start the new folder empty"_s,
            u"Cancel"_s },
          false,
          false },
    };
    int round = 0;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        current = documents + u"/Current %1"_s.arg(round);
        const QString chosen = temp.path() + u"/Elsewhere %1"_s.arg(round++);
        writeNotes(current, c.existing);
        writeNotes(chosen, c.there);
        // A file that is not a note is not counted.
        QFile(current + u"/readme.txt"_s).open(QIODevice::WriteOnly);
        ASSERT_TRUE(preferences->setRoot(current));
        alerts.clear();
        adoptions.clear();
        auto page = makePage();
        picked = chosen;
        answer = c.answer;
        QTest::mouseClick(page->changeButton(), Qt::LeftButton, {},
                          page->changeButton()->bodyRect().center().toPoint());
        EXPECT_EQ(pickerStartedIn, current);
        ASSERT_EQ(alerts.size(), 1);
        EXPECT_EQ(alerts[0].message, u"Use Elsewhere %1 for your notes?"_s.arg(round - 1));
        EXPECT_EQ(alerts[0].informative, u"Quillora writes new notes there from now on."_s);
        EXPECT_EQ(alerts[0].buttons, c.buttons);
        if (!c.adopted) {
            EXPECT_TRUE(adoptions.isEmpty());
            EXPECT_EQ(preferences->root(), current) << "no setting changes";
            continue;
        }
        ASSERT_EQ(adoptions.size(), 1);
        EXPECT_EQ(adoptions[0].folder, chosen);
        EXPECT_EQ(adoptions[0].previous, current);
        EXPECT_EQ(adoptions[0].moving, c.moving);
        EXPECT_EQ(adoptions[0].recorded, chosen) << "recorded before the notebook adopts it";
        EXPECT_EQ(preferences->root(), chosen);
        EXPECT_EQ(page->noteCount(), c.there) << "the new root's notes are counted";
        EXPECT_TRUE(page->folderLocationLabel()->text().endsWith(
            c.there == 1 ? u"· 1 note"_s : u"· %1 notes"_s.arg(c.there)));
    }
}

// A folder inside the current one, or around it, is refused with the alert naming the current
// folder; choosing the current folder again in any spelling, or cancelling the picker, does
// nothing at all.
TEST_F(NotesPage, NestedAndSameFoldersChangeNothing)
{
    writeNotes(current, 2);
    QDir().mkpath(current + u"/Ideas"_s);
    auto page = makePage();
    const NotesSettings before = preferences->settings();
    for (const QString &nested : QStringList { current + u"/Ideas"_s, documents }) {
        SCOPED_TRACE(nested.toStdString());
        alerts.clear();
        picked = nested;
        answer = 0;
        page->chooseFolder();
        ASSERT_EQ(alerts.size(), 1);
        EXPECT_EQ(alerts[0].message, u"That folder is inside the current one."_s);
        EXPECT_EQ(alerts[0].informative,
                  u"Pick a folder that is not inside Quillora Notes, and does not contain it."_s);
        EXPECT_EQ(alerts[0].buttons, QStringList { u"OK"_s });
    }
    for (const std::optional<QString> &same :
         { std::optional<QString>(current), std::optional<QString>(current + u"/"_s),
           std::optional<QString>(current + u"/Ideas/.."_s), std::optional<QString>(),
           std::optional<QString>(u""_s) }) {
        alerts.clear();
        picked = same;
        page->chooseFolder();
        EXPECT_TRUE(alerts.isEmpty()) << same.value_or(u"(cancelled)"_s).toStdString();
    }
    EXPECT_TRUE(adoptions.isEmpty());
    EXPECT_EQ(preferences->settings(), before);
}

// A settings file that cannot be written: the folder is not recorded, the notebook is not asked,
// and the page says so until a later save succeeds.
TEST_F(NotesPage, AFolderThatCannotBeRecordedIsNotAdopted)
{
    auto page = makePage();
    page->show();
    EXPECT_FALSE(page->errorLine()->isVisible());
    // The settings folder turns into a file: nothing can be written into it.
    ASSERT_TRUE(QDir(settingsFolder()).removeRecursively());
    QFile blocker(settingsFolder());
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();

    const QString chosen = temp.path() + u"/Elsewhere"_s;
    writeNotes(chosen, 1);
    picked = chosen;
    answer = 0;
    page->chooseFolder();
    ASSERT_EQ(alerts.size(), 1);
    EXPECT_TRUE(adoptions.isEmpty());
    EXPECT_EQ(preferences->root(), current);
    ASSERT_TRUE(preferences->lastWriteError().has_value());
    EXPECT_TRUE(page->errorLine()->isVisible());
    EXPECT_EQ(page->errorLine()->text(),
              u"That setting could not be saved — "_s + *preferences->lastWriteError());

    ASSERT_TRUE(QFile::remove(settingsFolder()));
    page->formatSwitch()->click();
    EXPECT_FALSE(preferences->lastWriteError().has_value());
    EXPECT_FALSE(page->errorLine()->isVisible()) << "gone after the next successful save";
}

// "Format as I type" writes the setting at once, each flip one save of "notes.json".
TEST_F(NotesPage, TheFormatSwitchSavesAtOnce)
{
    auto page = makePage();
    const auto storedFormat = [this] {
        QFile file(NotesSettingsStore(settingsFolder()).filePath());
        EXPECT_TRUE(file.open(QIODevice::ReadOnly));
        return QJsonDocument::fromJson(file.readAll()).object();
    };
    EXPECT_TRUE(page->formatSwitch()->isChecked());
    int saves = 0;
    QObject::connect(preferences.get(), &NotesPreferences::settingsChanged, [&saves] { ++saves; });
    page->formatSwitch()->click();
    EXPECT_FALSE(preferences->settings().formatsAsYouType);
    EXPECT_EQ(NotesSettingsStore(settingsFolder()).load().formatsAsYouType, false);
    page->formatSwitch()->click();
    EXPECT_TRUE(NotesSettingsStore(settingsFolder()).load().formatsAsYouType);
    EXPECT_EQ(saves, 2);
    EXPECT_FALSE(storedFormat().isEmpty());
}

// The folder row names the root, where it lies and its notes, and the status bar and trouble
// text follow the folder's state: a missing folder is a fault with its title and detail; a ready
// folder in a synced place shows that service's notice and no trouble title.
TEST_F(NotesPage, TheFolderRowFollowsTheFoldersState)
{
    writeNotes(current, 12);
    auto page = makePage();
    page->show();
    EXPECT_EQ(page->noteCount(), 12);
    EXPECT_EQ(page->folderLocationLabel()->text(), u"in Documents · 12 notes"_s);
    EXPECT_EQ(page->folderName()->accessibleName(), u"Quillora Notes"_s);
    EXPECT_EQ(page->folderRow()->accessibleName(), u"Notes folder, "_s + current);
    EXPECT_EQ(page->folderRow()->toolTip(), current);
    EXPECT_FALSE(page->troubleTitle()->isVisible());
    EXPECT_FALSE(page->troubleDetail()->isVisible());
    EXPECT_EQ(page->statusColor(), Look::color(style::surface().ruleActive));

    page->revealButton()->click();
    EXPECT_EQ(desktop.revealed, QStringList { current });

    ASSERT_TRUE(QDir(current).removeRecursively());
    page->refresh();
    EXPECT_TRUE(page->troubleTitle()->isVisible());
    EXPECT_TRUE(page->troubleDetail()->isVisible());
    EXPECT_EQ(page->statusColor(), Look::color(style::surface().fault));
    EXPECT_EQ(page->troubleTitle()->text(), NotesFolderStates::title(NotesFolderState::missing));
    EXPECT_EQ(page->troubleDetail()->text(), NotesFolderStates::detail(NotesFolderState::missing));

    const QString synced = temp.path() + u"/Dropbox/Notes"_s;
    QDir().mkpath(synced);
    ASSERT_TRUE(preferences->setRoot(synced));
    EXPECT_TRUE(page->troubleDetail()->isVisible());
    EXPECT_FALSE(page->troubleTitle()->isVisible());
    EXPECT_EQ(page->troubleDetail()->text(), SyncedFolders::notice(SyncedFolder::dropbox));
    EXPECT_EQ(page->noteCount(), 0) << "recounted for the new path";
}

// The registry makes the page over the root's notes preferences.
TEST_F(NotesPage, TheRegistryMakesThePageOverThePreferences)
{
    Tests::SeededModels seeded;
    Tests::SeededModels::Owners owners = seeded.owners();
    owners.notes = preferences.get();
    const AppModels models = seeded.models(owners);
    QWidget parent;
    const auto entry = SettingsPages::entry(SettingsPage::notes);
    ASSERT_TRUE(entry.has_value());
    auto *page = qobject_cast<NotesSettingsPage *>(entry->make(models, seeded.window, &parent));
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(page->page(), SettingsPage::notes);
}
