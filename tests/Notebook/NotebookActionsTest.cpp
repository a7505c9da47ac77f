#include "NotebookTestSupport.h"

#include <QtCore/QDir>
#include <QtCore/QJsonObject>
#include <QtCore/QRandomGenerator>

using namespace Quillora;
using namespace Quillora::Tests;

namespace {

class NotebookActionsTest : public NotebookFixture {
protected:
    void SetUp() override { loadNotes(3); }
};

} // namespace

TEST_F(NotebookActionsTest, NewAndDuplicatedNotesOpenWithTheirTextAndTakeFocus)
{
    model->newNote(QStringLiteral("from history"));
    settle();
    ASSERT_TRUE(model->selectedNote());
    EXPECT_EQ(model->draft(), QStringLiteral("from history"));
    EXPECT_EQ(model->pageFocusNote(), model->selection());
    EXPECT_EQ(model->notes().size(), 4);

    // Duplicating the open note with unsaved edits: the copy has them, the source is saved too.
    select(QStringLiteral("n0001.md"));
    model->edit(QStringLiteral("# Note 1\nedited"));
    model->duplicate(byPath(QStringLiteral("n0001.md"))->id);
    settle();
    EXPECT_EQ(file(QStringLiteral("n0001.md")), QStringLiteral("# Note 1\nedited"));
    ASSERT_TRUE(model->selectedNote());
    EXPECT_EQ(model->selectedNote()->relativePath, QStringLiteral("n0001 2.md"));
    EXPECT_EQ(model->draft(), QStringLiteral("# Note 1\nedited"));
    EXPECT_EQ(model->pageFocusNote(), model->selection());

    model->duplicate(QUuid::createUuid()); // not loaded: nothing
    model->trash(QUuid::createUuid());
    settle();
    EXPECT_EQ(model->notes().size(), 5);
}

// "New Note" from the tray or the window, then left without a word: no empty note stays behind.
// Written in, it is a note like any other.
TEST_F(NotebookActionsTest, ABlankNewNoteLeftUntouchedIsNotLeftBehind)
{
    const auto filesOnDisk = [this] {
        return QDir(folder.root).entryList({ QStringLiteral("*.md") }, QDir::Files).size();
    };

    model->newNote();
    settle();
    ASSERT_TRUE(model->selectedNote());
    ASSERT_EQ(filesOnDisk(), 4);
    select(QStringLiteral("n0001.md"));
    settle();
    EXPECT_EQ(filesOnDisk(), 3) << "another note chosen";
    EXPECT_EQ(model->notes().size(), 3);

    model->newNote();
    settle();
    model->leaveBlankNote();
    settle();
    EXPECT_EQ(filesOnDisk(), 3) << "the window closed";

    model->newNote();
    settle();
    model->edit(QStringLiteral("Groceries"));
    select(QStringLiteral("n0000.md"));
    settle();
    EXPECT_EQ(filesOnDisk(), 4) << "written in, it stays";
    EXPECT_EQ(model->notes().size(), 4);
}

TEST_F(NotebookActionsTest, RenameKeepsThePageAndReportsEmptyNames)
{
    std::vector<std::optional<QString>> results;
    auto completion = [&](std::optional<QString> message) { results.push_back(message); };
    model->edit(QStringLiteral("# Note 2\nbefore rename"));
    model->renameSelected(QStringLiteral("Plans"), completion);
    settle();
    ASSERT_EQ(results.size(), 1u);
    EXPECT_EQ(results.back(), std::nullopt);
    ASSERT_TRUE(model->selectedNote());
    EXPECT_EQ(model->selectedNote()->relativePath, QStringLiteral("Plans.md"));
    EXPECT_EQ(file(QStringLiteral("Plans.md")), QStringLiteral("# Note 2\nbefore rename"));
    EXPECT_EQ(model->draft(), QStringLiteral("# Note 2\nbefore rename"));

    const QList<NoteRecord> notes = model->notes();
    model->renameSelected(QStringLiteral("Plans"), completion);
    model->renameSelected(QStringLiteral(" / "), completion);
    settle();
    ASSERT_EQ(results.size(), 3u);
    EXPECT_EQ(results.at(1), std::nullopt);
    EXPECT_EQ(results.at(2), QStringLiteral("That name has nothing in it."));
    EXPECT_EQ(model->notes(), notes);
}

TEST_F(NotebookActionsTest, AdoptingAFolderEmptiesTheIndexAndLoadsTheNewFolder)
{
    model->edit(QStringLiteral("# Note 2\nsaved before the move"));
    const QString elsewhere = folder.dir.filePath(QStringLiteral("Elsewhere"));
    QDir().mkpath(elsewhere);
    writeBytes(elsewhere + QStringLiteral("/n0000.md"), "# Other\n");
    model->adoptFolder(elsewhere, folder.root, true);
    settle();
    EXPECT_EQ(model->root(), elsewhere);
    EXPECT_EQ(model->notice(),
              NoticeKind(NoticeBarKind::FolderChangeIncomplete { 1, 0, QStringLiteral("Notes") }));
    EXPECT_EQ(readBytes(elsewhere + QStringLiteral("/n0002.md")),
              QByteArray("# Note 2\nsaved before the move"));
    EXPECT_EQ(model->notes().size(), 3);
    ASSERT_TRUE(model->selectedNote());
    EXPECT_EQ(model->draft(), model->selectedNote()->body);
    const QList<SearchHit> hits = runTask(model->index().search(QStringLiteral("move"), 10));
    ASSERT_EQ(hits.size(), 1);
    EXPECT_EQ(hits.first().path, QStringLiteral("n0002.md"));
}

// The notes page records the new folder before the window has made its notebook: the notebook
// made for the move opens on the new folder, and the notes of the old one still come across. A
// move the end of a run cut short is finished by the next notebook made, then forgotten; one
// into a folder that is no longer the notes folder is forgotten without moving anything.
TEST_F(NotebookActionsTest, ANotebookMadeOnTheNewFolderStillBringsTheNotesAcross)
{
    const QString elsewhere = folder.dir.filePath(QStringLiteral("Elsewhere"));
    QDir().mkpath(elsewhere);
    const auto notesIn = [](const QString &path) {
        return QDir(path).entryList({ QStringLiteral("*.md") }, QDir::Files);
    };
    const auto makeOn = [&](const QString &root) {
        settle();
        model.reset();
        NotebookEnvironment env;
        env.root = root;
        env.fileSystem = fs;
        env.clock = clock;
        env.defaults = &defaults;
        env.watchFolder = false;
        model = std::make_unique<NotebookModel>(env);
    };
    const auto remember = [&](const QString &from, const QString &into) {
        defaults.setValue(
            NotebookModel::unfinishedMoveKey,
            QJsonObject { { QStringLiteral("from"), from }, { QStringLiteral("into"), into } });
    };

    makeOn(elsewhere);
    model->adoptFolder(elsewhere, folder.root, true);
    settle();
    EXPECT_EQ(notesIn(elsewhere),
              (QStringList { QStringLiteral("n0000.md"), QStringLiteral("n0001.md"),
                             QStringLiteral("n0002.md") }));
    EXPECT_TRUE(notesIn(folder.root).isEmpty());
    EXPECT_EQ(model->notes().size(), 3);
    EXPECT_FALSE(model->notice());
    EXPECT_FALSE(NotebookModel::hasUnfinishedMove(defaults));

    // The last run ended with two notes still in the old folder.
    putNotes(2, 10);
    remember(folder.root, elsewhere);
    makeOn(elsewhere);
    settle();
    EXPECT_EQ(notesIn(elsewhere).size(), 5);
    EXPECT_TRUE(notesIn(folder.root).isEmpty());
    EXPECT_EQ(model->notes().size(), 5);
    EXPECT_FALSE(NotebookModel::hasUnfinishedMove(defaults));

    // The folder was changed again since: that move is over.
    putNotes(1, 20);
    remember(folder.root, folder.dir.filePath(QStringLiteral("Gone")));
    makeOn(elsewhere);
    settle();
    EXPECT_EQ(notesIn(folder.root), QStringList { QStringLiteral("n0020.md") });
    EXPECT_FALSE(NotebookModel::hasUnfinishedMove(defaults));
}

// Typing, ticks, selection changes, trash and undo, outside writes, reloads, paging, search and
// pins interleaved at random (with a fixed seed): afterwards every word typed is on disk or in
// the open draft, and no note was emptied that the user did not empty.
TEST_F(NotebookActionsTest, InterleavedScriptsNeverLoseAWord)
{
    putNotes(230, 10);
    model->load();
    settle();
    QRandomGenerator random(16);
    QHash<QUuid, QString> typed; // the last text typed into each note
    std::optional<NoteTrashReceipt> lastReceipt;
    int words = 0;
    for (int step = 0; step < 300; ++step) {
        switch (random.bounded(10)) {
        case 0:
        case 1:
        case 2:
            if (auto open = model->selectedNote()) {
                const QString text = model->draft() + QStringLiteral(" w%1").arg(++words);
                model->edit(text);
                typed.insert(open->id, text);
            }
            break;
        case 3:
            advance(random.bounded(6) * 0.5);
            break;
        case 4:
            model->step(random.bounded(3) - 1);
            break;
        case 5:
            if (random.bounded(3) == 0 && model->selection()) {
                typed.remove(*model->selection());
                model->trash(*model->selection());
                settle();
                lastReceipt = model->lastTrashed();
            } else if (lastReceipt) {
                model->restore(*lastReceipt);
                lastReceipt.reset();
            }
            break;
        case 6: {
            const int i = random.bounded(240);
            const QString name = QStringLiteral("n%1.md").arg(i, 4, 10, QLatin1Char('0'));
            if (QFileInfo::exists(folder.at(name))
                && !(model->selectedNote() && model->selectedNote()->relativePath == name)) {
                folder.put(name, QStringLiteral("# Outside %1\n").arg(i).toUtf8(),
                           base + 60 * 300 + step);
                model->folderSync().pathsChanged({ folder.at(name) });
            }
            break;
        }
        case 7:
            model->loadMoreNotes();
            break;
        case 8:
            model->setQuery(random.bounded(2) ? QString() : QStringLiteral("word1"));
            break;
        case 9:
            if (auto open = model->selection())
                model->togglePin(*open);
            break;
        }
        settle();
    }
    model->saveDraft(SaveTrigger::windowClosing);
    settle();
    // Restored notes came back under their id: compare what is on disk now.
    const QList<NoteRecord> all = runTask(model->store().loadAll(clock->now()));
    QHash<QUuid, NoteRecord> onDisk;
    for (const NoteRecord &record : all) {
        EXPECT_FALSE(record.body.trimmed().isEmpty()) << record.relativePath.toStdString();
        onDisk.insert(record.id, record);
    }
    for (auto it = typed.cbegin(); it != typed.cend(); ++it) {
        const bool open = model->selection() == it.key() && model->draft() == it.value();
        const bool saved = onDisk.contains(it.key()) && onDisk.value(it.key()).body == it.value();
        EXPECT_TRUE(open || saved) << it.value().toStdString();
    }
}
