#include "app/Notebook/NotebookUndo.h"

#include "Notebook/NotebookModel.h"

namespace Quillora {

namespace {

class RestoreTrashedNote final : public QUndoCommand {
public:
    RestoreTrashedNote(QPointer<NotebookModel> model, NoteTrashReceipt receipt)
        : QUndoCommand(NotebookUndo::deleteNoteText)
        , m_model(std::move(model))
        , m_receipt(std::move(receipt))
    {
    }

    // The stack runs this once when the entry is pushed; the note is already in the Trash then.
    void redo() override { }

    void undo() override
    {
        if (m_model)
            m_model->restore(m_receipt);
        // Leaves the stack once used, so no redo can trash the note again behind the user's back.
        setObsolete(true);
    }

private:
    QPointer<NotebookModel> m_model;
    NoteTrashReceipt m_receipt;
};

} // namespace

NotebookUndo::NotebookUndo(NotebookModel &model, QUndoStack *stack, QObject *parent)
    : QObject(parent)
    , m_model(&model)
    , m_stack(stack)
{
    connect(&model, &NotebookModel::trashUndoable, this,
            [this](const NoteTrashReceipt &receipt) { registerUndo(receipt); });
}

void NotebookUndo::registerUndo(const NoteTrashReceipt &receipt)
{
    if (!m_stack)
        return;
    m_stack->push(new RestoreTrashedNote(m_model, receipt));
}

} // namespace Quillora

#include "moc_NotebookUndo.cpp"
