/*
 * Checks how trashing a note becomes an entry on a QUndoStack, and what undoing that entry does to
 * the model, the notice and the file on disk. The fixture joins a model of four notes to the stack
 * through the undo object, and the tests then trash notes and drive the stack directly. Trashing,
 * restoring and undoing with a live model are each followed by settle() before the outcome is
 * read.
 */
#include "NotebookTestSupport.h"

#include "app/Notebook/NotebookUndo.h"

#include <QtGui/QUndoStack>

using namespace Quillora;
using namespace Quillora::Tests;

namespace {

class NotebookUndoTest : public NotebookFixture {
protected:
    // Declared ahead of undo, which is given its address, so the stack is destroyed after it.
    QUndoStack stack;
    std::unique_ptr<NotebookUndo> undo;

    void SetUp() override
    {
        putNotes(4);
        makeModel();
        undo = std::make_unique<NotebookUndo>(*model, &stack);
        model->load();
        settle();
    }
    void trash(const QString &relative)
    {
        const auto note = byPath(relative);
        // A failed ASSERT leaves only this helper; the calling test runs on.
        ASSERT_TRUE(note) << relative.toStdString();
        model->trash(note->id);
        settle();
        ASSERT_FALSE(byPath(relative));
    }
    bool trashFailed() const
    {
        return model->notice()
            && std::holds_alternative<NoticeBarKind::NoteTrashFailed>(*model->notice());
    }
};

} // namespace

TEST_F(NotebookUndoTest, EachTrashIsUndoneFromTheEditMenuLastFirst)
{
    trash(QStringLiteral("n0001.md"));
    trash(QStringLiteral("n0002.md"));
    ASSERT_EQ(stack.count(), 2);
    EXPECT_EQ(stack.undoText(), NotebookUndo::deleteNoteText);

    stack.undo();
    settle();
    ASSERT_TRUE(byPath(QStringLiteral("n0002.md")));
    EXPECT_FALSE(byPath(QStringLiteral("n0001.md")));
    EXPECT_EQ(model->selectedNote()->relativePath, QStringLiteral("n0002.md"));
    EXPECT_FALSE(model->notice());
    EXPECT_EQ(file(QStringLiteral("n0002.md")), QStringLiteral("# Note 2\nword2\n"));

    stack.undo();
    settle();
    EXPECT_TRUE(byPath(QStringLiteral("n0001.md")));
    EXPECT_EQ(model->selectedNote()->relativePath, QStringLiteral("n0001.md"));

    // Undone entries leave: nothing can trash the notes again by a redo.
    EXPECT_FALSE(stack.canRedo());
    EXPECT_FALSE(stack.canUndo());
    EXPECT_TRUE(byPath(QStringLiteral("n0001.md")) && byPath(QStringLiteral("n0002.md")));
}

TEST_F(NotebookUndoTest, TheEntryOutlivesTheNoticeAndFailsOnceTheNoticeRestored)
{
    trash(QStringLiteral("n0003.md"));
    // Copied by value, so the receipt stays usable however the model changes later.
    const NoteTrashReceipt receipt = *model->lastTrashed();

    // The notice goes after 8 s; the Edit menu still offers the undo.
    advance(8.5);
    EXPECT_FALSE(model->notice());
    EXPECT_TRUE(stack.canUndo());

    // The notice's undo restores first; the menu's later undo finds nothing in the Trash.
    model->restore(receipt);
    settle();
    ASSERT_TRUE(byPath(QStringLiteral("n0003.md")));
    // Restoring through the model leaves the stack's entry in place, which is why a second,
    // failing undo is possible.
    ASSERT_TRUE(stack.canUndo());
    stack.undo();
    settle();
    EXPECT_TRUE(trashFailed());
    EXPECT_EQ(file(QStringLiteral("n0003.md")), QStringLiteral("# Note 3\nword3\n"));
}

TEST_F(NotebookUndoTest, NothingIsRegisteredWithoutAStackOrAfterTheModelWentAway)
{
    undo->setUndoStack(nullptr);
    trash(QStringLiteral("n0000.md"));
    EXPECT_EQ(stack.count(), 0);

    // Joining a stack again does not catch up: the trash of n0000.md stays unrecorded, so the
    // count below is 1.
    undo->setUndoStack(&stack);
    trash(QStringLiteral("n0001.md"));
    ASSERT_EQ(stack.count(), 1);
    settle();
    model.reset();
    stack.undo(); // the model is gone: nothing to call, nothing breaks
    EXPECT_TRUE(QFileInfo::exists(folder.at(QStringLiteral("n0002.md"))));
}
