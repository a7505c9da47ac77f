// Another program writes the open note's file while the page holds words not saved yet: whatever
// else happens before the user answers (a trash, another notice, a save already under way), the
// other program's version stays on disk and the page's words stay in memory.

#include "NotebookTestSupport.h"

using namespace Quillora;
using namespace Quillora::Tests;

namespace {

const QByteArray theirs = "# Note 2\nword2\n\nAdded elsewhere.\n";
const QString mine = QStringLiteral("# Note 2\nmine");

class NotebookDiskQuestionTest : public NotebookFixture {
protected:
    void SetUp() override
    {
        loadNotes(3);
        open = *model->selectedNote();
        ASSERT_EQ(open.relativePath, QStringLiteral("n0002.md"));
        path = folder.at(open.relativePath);
    }
    // Another program writes the open note; the watcher reports it.
    void changeElsewhere()
    {
        folder.put(open.relativePath, theirs, base + 3600);
        model->folderSync().pathsChanged({ path });
        settle();
    }
    void expectHeld(const QString &words)
    {
        EXPECT_EQ(readBytes(path), theirs);
        EXPECT_EQ(model->heldForDisk(), QStringList { QStringLiteral("Note 2") });
        EXPECT_TRUE(model->keepsWordsOffDisk());
        if (model->selection() == open.id)
            EXPECT_EQ(model->draft(), words);
        else
            EXPECT_EQ(model->unsavedText(open.id), words);
    }

    NoteRecord open;
    QString path;
};

} // namespace

// The other program's version is what goes to the Trash; the page's words wait aside (the window's
// close asks about them) and come back with an undo, which writes nothing over that version.
TEST_F(NotebookDiskQuestionTest, TrashingTheNoteWhileItAsksTrashesTheOtherProgramsVersion)
{
    model->edit(mine);
    changeElsewhere();
    ASSERT_EQ(model->notice(), NoticeKind(NoticeBarKind::ChangedOnDisk {}));
    model->trash(open.id);
    settle();
    ASSERT_TRUE(model->lastTrashed());
    const NoteTrashReceipt receipt = *model->lastTrashed();
    EXPECT_EQ(trashed(receipt).toUtf8(), theirs);
    EXPECT_FALSE(QFileInfo::exists(path));
    EXPECT_EQ(model->selectedNote()->relativePath, QStringLiteral("n0001.md"));
    EXPECT_EQ(model->unsavedText(open.id), mine);
    EXPECT_EQ(model->heldForDisk(), QStringList { QStringLiteral("Note 2") });
    EXPECT_EQ(model->unsavedWork().count(std::pair { QStringLiteral("Note 2"), mine }), 1);
    EXPECT_TRUE(model->keepsWordsOffDisk());
    advance(9.0);
    EXPECT_FALSE(QFileInfo::exists(path));

    model->restore(receipt);
    settle();
    EXPECT_EQ(readBytes(path), theirs);
    EXPECT_EQ(model->selection(), open.id);
    EXPECT_EQ(model->draft(), mine);
    EXPECT_EQ(model->notice(), NoticeKind(NoticeBarKind::ChangedOnDisk {}));
    advance(3.0);
    EXPECT_EQ(readBytes(path), theirs);
    model->keepPageVersion();
    settle();
    EXPECT_EQ(file(open.relativePath), mine);
    EXPECT_FALSE(model->keepsWordsOffDisk());
}

namespace {

// A notice that covers the question for a while, and goes.
enum class Cover { trashOfAnotherNote, failedTrashDismissed };

class CoveredQuestionTest : public NotebookDiskQuestionTest,
                            public ::testing::WithParamInterface<Cover> {
protected:
    void cover()
    {
        const QUuid other = byPath(QStringLiteral("n0000.md"))->id;
        fs->failTrash = GetParam() == Cover::failedTrashDismissed;
        model->trash(other);
        settle();
        fs->failTrash = false;
    }
    void uncover()
    {
        if (GetParam() == Cover::trashOfAnotherNote)
            advance(6.0); // the trash notice goes by itself eight seconds after the trash
        else
            model->clearNotice(); // Dismiss
    }
};

} // namespace

// Another notice over the question neither answers it nor lets the autosave write: when that
// notice goes the question is back, and only the user's answer writes the page's words.
TEST_P(CoveredQuestionTest, AnotherNoticeCoversTheQuestionWithoutAnsweringIt)
{
    model->edit(mine);
    changeElsewhere();
    ASSERT_EQ(model->notice(), NoticeKind(NoticeBarKind::ChangedOnDisk {}));
    cover();
    ASSERT_TRUE(model->notice());
    ASSERT_NE(model->notice(), NoticeKind(NoticeBarKind::ChangedOnDisk {}));

    model->edit(mine + QStringLiteral(", more"));
    advance(3.0);
    model->saveDraft(SaveTrigger::windowClosing);
    settle();
    expectHeld(mine + QStringLiteral(", more"));

    uncover();
    EXPECT_EQ(model->notice(), NoticeKind(NoticeBarKind::ChangedOnDisk {}));
    advance(3.0);
    expectHeld(mine + QStringLiteral(", more"));
    model->keepPageVersion();
    settle();
    EXPECT_EQ(file(open.relativePath), mine + QStringLiteral(", more"));
    EXPECT_FALSE(model->notice());
    EXPECT_TRUE(model->heldForDisk().isEmpty());
}

INSTANTIATE_TEST_SUITE_P(Notices, CoveredQuestionTest,
                         ::testing::Values(Cover::trashOfAnotherNote, Cover::failedTrashDismissed),
                         [](const ::testing::TestParamInfo<Cover> &info) {
                             return std::string(info.param == Cover::trashOfAnotherNote
                                                    ? "TrashOfAnotherNote"
                                                    : "FailedTrashDismissed");
                         });

// A save already waiting for the disk when another program writes the file does not land over
// that version: the save checks the file right before it writes and asks instead, and the watcher's
// report (during the save or after it) does not take the page's words away.
TEST_F(NotebookDiskQuestionTest, ASaveUnderWayWhenAnotherProgramWritesDoesNotLandOverIt)
{
    for (const bool reportedDuringTheSave : { true, false }) {
        SCOPED_TRACE(reportedDuringTheSave ? "reported during the save" : "reported after it");
        folder.put(open.relativePath, "# Note 2\nword2\n", base);
        model->reloadOpenNoteFromDisk();
        settle();
        ASSERT_FALSE(model->isDraftDirty());
        fs->waitingToList = 0;
        fs->holdListing();
        model->load(); // the store is busy listing the folder
        ASSERT_TRUE(processEventsUntil([&] { return fs->waitingToList > 0; }));
        model->edit(mine);
        model->saveDraft(SaveTrigger::blur); // the save waits behind the listing
        EXPECT_FALSE(model->isDraftDirty());
        folder.put(open.relativePath, theirs, base + 3600);
        if (reportedDuringTheSave)
            model->folderSync().pathsChanged({ path });
        fs->releaseListing();
        settle();
        EXPECT_EQ(model->notice(), NoticeKind(NoticeBarKind::ChangedOnDisk {}));
        EXPECT_TRUE(model->isDraftDirty());
        expectHeld(mine);
        if (!reportedDuringTheSave) {
            model->folderSync().pathsChanged({ path });
            settle();
        }
        advance(3.0);
        expectHeld(mine);
        EXPECT_EQ(model->notice(), NoticeKind(NoticeBarKind::ChangedOnDisk {}));

        model->keepPageVersion();
        settle();
        EXPECT_EQ(file(open.relativePath), mine);
        EXPECT_FALSE(model->keepsWordsOffDisk());
    }
}

namespace {

// How another program's rename reaches the notebook: both names in one batch of the watcher (a
// rename), or, with words not saved yet, the old name first and the new one in a later batch.
struct RenameCase {
    const char *name;
    bool unsavedWords;
    bool oneBatch;
};

class RenamedElsewhereTest : public NotebookFixture,
                             public ::testing::WithParamInterface<RenameCase> {
protected:
    void SetUp() override
    {
        putNotes(3);
        // The open note names its own id in its file, as every note the notebook made does.
        folder.put(oldName,
                   NoteFileCodec::make(id, QDateTime::fromSecsSinceEpoch(base, Qt::UTC),
                                       QStringLiteral("# Garden plan\nTomatoes\n"))
                       .toUtf8(),
                   base + 600);
        makeModel();
        model->load();
        settle();
        model->setSelection(id);
        settle();
        ASSERT_EQ(model->selectedNote()->relativePath, oldName);
    }

    const QUuid id = QUuid::createUuid();
    const QString oldName = QStringLiteral("Garden plan.md");
    const QString newName = QStringLiteral("Garden/Plan for May.md");
};

} // namespace

// The open note renamed by another program is the same note under its new name: the page stays
// on it with its words, nothing says it was deleted, and the words are saved under the new name
// without bringing the old one back.
TEST_P(RenamedElsewhereTest, ThePageFollowsTheNoteToItsNewName)
{
    const RenameCase &c = GetParam();
    const QString words = QStringLiteral("# Garden plan\nTomatoes and basil");
    if (c.unsavedWords)
        model->edit(words);
    ASSERT_TRUE(QDir(folder.root).mkpath(QStringLiteral("Garden")));
    ASSERT_TRUE(QFile::rename(folder.at(oldName), folder.at(newName)));
    if (c.oneBatch) {
        model->folderSync().pathsChanged({ folder.at(oldName), folder.at(newName) });
    } else {
        model->folderSync().pathsChanged({ folder.at(oldName) });
        settle();
        model->folderSync().pathsChanged({ folder.at(newName) });
    }
    settle();
    EXPECT_EQ(model->selection(), id);
    ASSERT_TRUE(model->selectedNote());
    EXPECT_EQ(model->selectedNote()->relativePath, newName);
    EXPECT_FALSE(model->notice());
    EXPECT_TRUE(model->heldForDisk().isEmpty());
    EXPECT_EQ(model->draft(), c.unsavedWords ? words : QStringLiteral("# Garden plan\nTomatoes\n"));
    int rowsOfIt = 0;
    for (const QString &row : rowIDs())
        rowsOfIt += row == id.toString() ? 1 : 0;
    EXPECT_EQ(rowsOfIt, 1);

    advance(3.0); // past the autosave's wait
    EXPECT_FALSE(QFileInfo::exists(folder.at(oldName)));
    EXPECT_FALSE(model->keepsWordsOffDisk());
    const NoteFile onDisk = NoteFileCodec::parse(file(newName));
    ASSERT_TRUE(onDisk.frontMatter);
    EXPECT_EQ(onDisk.frontMatter->id, id);
    EXPECT_EQ(onDisk.body.trimmed(),
              (c.unsavedWords ? words : QStringLiteral("# Garden plan\nTomatoes")));
}

INSTANTIATE_TEST_SUITE_P(Renames, RenamedElsewhereTest,
                         ::testing::Values(RenameCase { "SavedOneBatch", false, true },
                                           RenameCase { "UnsavedOneBatch", true, true },
                                           RenameCase { "UnsavedTwoBatches", true, false }),
                         [](const ::testing::TestParamInfo<RenameCase> &info) {
                             return std::string(info.param.name);
                         });
