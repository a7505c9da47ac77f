#include "NotebookTestSupport.h"

using namespace Quillora;
using namespace Quillora::Tests;

namespace {

class NotebookDraftTest : public NotebookFixture {
protected:
    void SetUp() override { loadNotes(3); }
};

} // namespace

TEST_F(NotebookDraftTest, TypingIsSavedTwoSecondsAfterTheLastPushAndTheTickerStops)
{
    ASSERT_EQ(model->selectedNote()->relativePath, QStringLiteral("n0002.md"));
    model->edit(model->draft()); // the same text: nothing happens
    EXPECT_FALSE(model->isDraftDirty());
    EXPECT_FALSE(model->isTyping());

    model->edit(QStringLiteral("# Note 2\nfirst"));
    advance(1.0);
    model->edit(QStringLiteral("# Note 2\nfirst second"));
    EXPECT_TRUE(model->isTyping());
    advance(1.5);
    EXPECT_EQ(file(QStringLiteral("n0002.md")), QStringLiteral("# Note 2\nword2\n"));
    advance(1.0);
    EXPECT_EQ(file(QStringLiteral("n0002.md")), QStringLiteral("# Note 2\nfirst second"));
    EXPECT_FALSE(model->isDraftDirty());
    EXPECT_FALSE(model->isTickerRunning());
    EXPECT_FALSE(model->isTyping());
    EXPECT_EQ(model->selectedNote()->body, QStringLiteral("# Note 2\nfirst second"));
}

// Once the open note is saved, its record in the list and the page's draft are one text, not
// two copies of it: a note's words behind its front matter too.
TEST_F(NotebookDraftTest, ASavedNoteAndItsDraftAreOneText)
{
    const QByteArray block
        = "---\nid: 6F1C2A3B-4D5E-4F60-8172-93A4B5C6D7E8\ncreated: 2024-03-05T14:07:09Z\n---\n\n";
    folder.put(QStringLiteral("front.md"), block + "# Front\nwords\n", base + 600);
    model->load();
    settle();
    select(QStringLiteral("front.md"));
    model->edit(QStringLiteral("# Front\nnew words\n"));
    advance(3.0);
    EXPECT_EQ(readBytes(folder.at(QStringLiteral("front.md"))), block + "# Front\nnew words\n");
    EXPECT_FALSE(model->isDraftDirty());
    const std::optional<NoteRecord> open = model->selectedNote();
    ASSERT_TRUE(open);
    EXPECT_EQ(open->body, model->draft());
    EXPECT_EQ(open->body.constData(), model->draft().constData());
}

TEST_F(NotebookDraftTest, AFailedSaveKeepsTheWordsDirtyUntilASaveSucceeds)
{
    fs->failWrites = true;
    model->edit(QStringLiteral("# Note 2\nprecious"));
    advance(3.0);
    EXPECT_TRUE(model->isDraftDirty());
    EXPECT_EQ(model->draft(), QStringLiteral("# Note 2\nprecious"));
    EXPECT_EQ(model->saveFailureReason(), QStringLiteral("The disk is full."));
    EXPECT_EQ(model->notice(), NoticeKind(NoticeBarKind::SaveFailed { QStringLiteral("Notes") }));
    EXPECT_FALSE(model->isTickerRunning());

    // Leaving the note tries again (and keeps the words in the draft while it fails).
    fs->failWrites = false;
    model->saveDraft(SaveTrigger::blur);
    settle();
    EXPECT_EQ(file(QStringLiteral("n0002.md")), QStringLiteral("# Note 2\nprecious"));
    EXPECT_FALSE(model->saveFailureReason());
    EXPECT_FALSE(model->notice());
}

TEST_F(NotebookDraftTest, TypingDuringASaveIsSavedByASecondSave)
{
    model->edit(QStringLiteral("one"));
    model->saveDraft(SaveTrigger::blur); // the write is in flight
    model->edit(QStringLiteral("one two"));
    settle();
    EXPECT_TRUE(model->isDraftDirty());
    EXPECT_TRUE(model->isTickerRunning());
    advance(2.5);
    EXPECT_EQ(file(QStringLiteral("n0002.md")), QStringLiteral("one two"));
    EXPECT_FALSE(model->isDraftDirty());
}

TEST_F(NotebookDraftTest, ChangingTheSelectionSavesTheOldNoteAndOpensTheNewOne)
{
    model->edit(QStringLiteral("# Note 2\nunsaved"));
    model->caretMoved(5, [] { return std::optional<QString>(); });
    select(QStringLiteral("n0000.md"));
    EXPECT_EQ(file(QStringLiteral("n0002.md")), QStringLiteral("# Note 2\nunsaved"));
    EXPECT_EQ(model->draft(), QStringLiteral("# Note 0\nword0\n"));
    EXPECT_FALSE(model->isDraftDirty());
    EXPECT_EQ(model->caretOffset(), 0);
    // The old note's pending tick writes nothing over the new one.
    advance(3.0);
    EXPECT_EQ(file(QStringLiteral("n0000.md")), QStringLiteral("# Note 0\nword0\n"));
}

TEST_F(NotebookDraftTest, TrashingTheOpenNoteKeepsItsUnsavedWordsWithTheNote)
{
    const NoteRecord open = *model->selectedNote();
    model->edit(QStringLiteral("# Note 2\nlast words"));
    model->trash(open.id);
    EXPECT_EQ(model->draft(), QString());
    // The page pushes its old text once more while the trash is under way: ignored.
    model->edit(QStringLiteral("# Note 2\nlast words"));
    settle();
    ASSERT_TRUE(model->lastTrashed());
    const NoteTrashReceipt receipt = *model->lastTrashed();
    EXPECT_EQ(trashed(receipt), QStringLiteral("# Note 2\nlast words"));
    EXPECT_EQ(model->selectedNote()->relativePath, QStringLiteral("n0001.md"));
    EXPECT_EQ(model->draft(), QStringLiteral("# Note 1\nword1\n"));

    // No tick writes the trashed note back, nor an empty body anywhere.
    advance(5.0);
    EXPECT_FALSE(QFileInfo::exists(folder.at(QStringLiteral("n0002.md"))));
    EXPECT_EQ(file(QStringLiteral("n0001.md")), QStringLiteral("# Note 1\nword1\n"));

    // Undo brings the note back with the words.
    model->restore(receipt);
    settle();
    EXPECT_EQ(file(QStringLiteral("n0002.md")), QStringLiteral("# Note 2\nlast words"));
    EXPECT_EQ(model->selection(), open.id);
    EXPECT_EQ(model->draft(), QStringLiteral("# Note 2\nlast words"));
    EXPECT_FALSE(model->notice());
}

TEST_F(NotebookDraftTest, AFailedTrashPutsTheWordsBackOnThePage)
{
    const NoteRecord open = *model->selectedNote();
    fs->failTrash = true;
    fs->failWrites = true;
    model->edit(QStringLiteral("# Note 2\nnot yet saved"));
    model->trash(open.id);
    settle();
    EXPECT_EQ(model->selection(), open.id);
    EXPECT_EQ(model->draft(), QStringLiteral("# Note 2\nnot yet saved"));
    EXPECT_TRUE(model->isDraftDirty());
    ASSERT_TRUE(model->notice());
    EXPECT_TRUE(std::holds_alternative<NoticeBarKind::NoteTrashFailed>(*model->notice()));

    fs->failWrites = false;
    advance(3.0);
    EXPECT_EQ(file(QStringLiteral("n0002.md")), QStringLiteral("# Note 2\nnot yet saved"));
}

TEST_F(NotebookDraftTest, TrashNoticeGoesAfterEightSecondsAndUndoStaysAvailable)
{
    const NoteRecord other = *byPath(QStringLiteral("n0000.md"));
    const QUuid open = *model->selection();
    model->trash(other.id);
    settle();
    EXPECT_EQ(model->selection(), open); // not the selected note: the selection stays
    EXPECT_EQ(model->notice(),
              NoticeKind(NoticeBarKind::NoteTrashed { NoteDeletion::undoMessage(other.title) }));
    advance(7.5);
    EXPECT_TRUE(model->notice());
    advance(1.0);
    EXPECT_FALSE(model->notice());
    EXPECT_TRUE(model->lastTrashed());
}

TEST_F(NotebookDraftTest, TrimKeepingTrailingBreaks)
{
    const QList<std::pair<QString, QString>> cases = {
        { QStringLiteral("  words \n\n"), QStringLiteral("words\n\n") },
        { QStringLiteral("words \n \n"), QStringLiteral("words\n") },
        { QStringLiteral("words\n\n  "), QStringLiteral("words") },
        { QStringLiteral(" \n\t\n"), QString() },
    };
    for (const auto &[text, expected] : cases)
        EXPECT_EQ(NotebookModel::trimKeepingTrailingBreaks(text), expected) << text.toStdString();
}

TEST_F(NotebookDraftTest, WordsOfAFailedSaveComeBackWithTheirNote)
{
    fs->failWrites = true;
    model->edit(QStringLiteral("# Note 2\nonly here"));
    select(QStringLiteral("n0000.md")); // the save of the old note fails
    EXPECT_EQ(model->draft(), QStringLiteral("# Note 0\nword0\n"));
    EXPECT_TRUE(model->notice());
    fs->failWrites = false;
    select(QStringLiteral("n0002.md"));
    EXPECT_EQ(model->draft(), QStringLiteral("# Note 2\nonly here"));
    EXPECT_TRUE(model->isDraftDirty());
    advance(2.5);
    EXPECT_EQ(file(QStringLiteral("n0002.md")), QStringLiteral("# Note 2\nonly here"));
    EXPECT_FALSE(model->notice());

    // Back on the note before the failure arrives: the page shows the words again.
    fs->failWrites = true;
    model->edit(QStringLiteral("# Note 2\nagain"));
    model->setSelection(byPath(QStringLiteral("n0001.md"))->id);
    model->setSelection(byPath(QStringLiteral("n0002.md"))->id);
    settle();
    EXPECT_EQ(model->draft(), QStringLiteral("# Note 2\nagain"));
    EXPECT_TRUE(model->isDraftDirty());
}

TEST_F(NotebookDraftTest, ATrashedNoteLeavesTheListAtOnce)
{
    const QUuid open = *model->selection();
    model->trash(open);
    settle();
    EXPECT_FALSE(model->note(open));
    // Brought back by the user outside the system, it can be edited again.
    QFile::rename(*model->lastTrashed()->trashedPath, folder.at(QStringLiteral("n0002.md")));
    model->load();
    settle();
    model->setSelection(open);
    model->edit(QStringLiteral("# Note 2\nback"));
    advance(2.5);
    EXPECT_EQ(file(QStringLiteral("n0002.md")), QStringLiteral("# Note 2\nback"));
}

// A save retitles the note's row at once, where it stands: a list that kept the old title would
// show "Untitled" beside a page that has one.
TEST_F(NotebookDraftTest, ASavedNotesRowShowsItsNewTitleWhereItStands)
{
    ASSERT_EQ(model->selectedNote()->relativePath, QStringLiteral("n0002.md"));
    const auto rowOf = [&](const QUuid &id) -> std::optional<std::pair<int, NoteRow>> {
        int index = 0;
        for (const NoteGroup &group : model->groups()) {
            for (const NoteRow &row : group.rows) {
                if (row.id == id)
                    return std::pair { index, row };
                ++index;
            }
        }
        return std::nullopt;
    };
    const QUuid id = model->selectedNote()->id;
    const auto before = rowOf(id);
    ASSERT_TRUE(before);
    model->edit(QStringLiteral("# Shopping\nmilk and bread"));
    advance(3.0);
    ASSERT_EQ(file(QStringLiteral("n0002.md")), QStringLiteral("# Shopping\nmilk and bread"));
    const auto after = rowOf(id);
    ASSERT_TRUE(after);
    EXPECT_EQ(after->second.title, QStringLiteral("Shopping"));
    EXPECT_TRUE(after->second.preview.contains(QStringLiteral("milk and bread")))
        << after->second.preview.toStdString();
    EXPECT_EQ(after->first, before->first);
}

// While the page asks about another program's version of its note, no schedule or event writes
// the page's words over it; only the user's answer decides.
TEST_F(NotebookDraftTest, AnOpenQuestionAboutTheDiskHoldsEveryWriteUntilItIsAnswered)
{
    const NoteRecord open = *model->selectedNote();
    const QString path = folder.at(open.relativePath);
    const QByteArray theirs = "# Note 2\nword2\n\nAdded elsewhere.\n";
    const auto changeElsewhere = [&](const QByteArray &bytes) {
        folder.put(open.relativePath, bytes, base + 3600);
        model->folderSync().pathsChanged({ path });
        settle();
    };

    model->edit(QStringLiteral("# Note 2\nmine"));
    changeElsewhere(theirs);
    ASSERT_EQ(model->notice(), NoticeKind(NoticeBarKind::ChangedOnDisk {}));
    advance(3.0);
    model->saveDraft(SaveTrigger::windowClosing);
    model->saveDraft(SaveTrigger::captureSettled);
    settle();
    EXPECT_EQ(readBytes(path), theirs);
    EXPECT_TRUE(model->isDraftDirty());
    EXPECT_EQ(model->heldForDisk(), QStringList { QStringLiteral("Note 2") });

    // The page moves on unanswered: both versions stay, the file untouched, and the question
    // comes back with the words.
    select(QStringLiteral("n0000.md"));
    EXPECT_FALSE(model->notice());
    advance(3.0);
    EXPECT_EQ(readBytes(path), theirs);
    EXPECT_EQ(model->heldForDisk(), QStringList { QStringLiteral("Note 2") });
    EXPECT_TRUE(model->unsavedWork().contains(
        std::pair { QStringLiteral("Note 2"), QStringLiteral("# Note 2\nmine") }));
    select(QStringLiteral("n0002.md"));
    EXPECT_EQ(model->draft(), QStringLiteral("# Note 2\nmine"));
    EXPECT_EQ(model->notice(), NoticeKind(NoticeBarKind::ChangedOnDisk {}));
    advance(3.0);
    EXPECT_EQ(readBytes(path), theirs);

    // Keep mine: the question goes, then the page's words are written.
    model->keepPageVersion();
    settle();
    EXPECT_EQ(file(open.relativePath), QStringLiteral("# Note 2\nmine"));
    EXPECT_TRUE(model->heldForDisk().isEmpty());

    // Deleted elsewhere, then Discard: nothing writes the file again, the note leaves the list.
    model->edit(QStringLiteral("# Note 2\nmine, more"));
    QFile::remove(path);
    model->folderSync().pathsChanged({ path });
    settle();
    ASSERT_EQ(model->notice(), NoticeKind(NoticeBarKind::DeletedWithEdits {}));
    advance(3.0);
    EXPECT_FALSE(QFile::exists(path));
    model->discardDeletedNote();
    settle();
    advance(3.0);
    EXPECT_FALSE(QFile::exists(path));
    EXPECT_FALSE(model->note(open.id));
    EXPECT_FALSE(rowIDs().contains(open.id.toString()));
    EXPECT_TRUE(model->heldForDisk().isEmpty());
}

// The draft says which push of the page made it: the page's own text carries the page's revision,
// a draft the model set itself (the file's version, another note) carries none, so the page shows
// exactly those.
TEST_F(NotebookDraftTest, TheDraftCarriesTheRevisionOfThePushThatMadeIt)
{
    EXPECT_EQ(model->draftRevision(), std::nullopt);
    QList<std::optional<quint64>> changes;
    QObject::connect(model.get(), &NotebookModel::draftChanged,
                     [&] { changes.append(model->draftRevision()); });
    model->edit(QStringLiteral("# Note 2\nfirst"), 7);
    EXPECT_EQ(model->draftRevision(), 7u);
    // The same text again is no change, whatever its revision.
    model->edit(QStringLiteral("# Note 2\nfirst"), 8);
    EXPECT_EQ(model->draftRevision(), 7u);
    model->saveDraft(SaveTrigger::blur);
    settle();
    // Another program writes the file; the model takes its version in.
    folder.put(QStringLiteral("n0002.md"), "# Note 2\ntheirs\n", base + 600);
    model->reloadOpenNoteFromDisk();
    settle();
    ASSERT_EQ(model->draft(), QStringLiteral("# Note 2\ntheirs\n"));
    EXPECT_EQ(model->draftRevision(), std::nullopt);
    model->edit(QStringLiteral("# Note 2\ntheirs and mine\n"), 9);
    select(QStringLiteral("n0000.md"));
    EXPECT_EQ(model->draftRevision(), std::nullopt);
    EXPECT_EQ(changes, (QList<std::optional<quint64>> { 7u, std::nullopt, 9u, std::nullopt }));
}
