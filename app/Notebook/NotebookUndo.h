#pragma once

// Offers the undo of a trashed note in the main window's undo stack ("Delete Note" in the Edit
// menu), next to the notice's own undo. Each trash gets its own entry, kept whatever the notice
// does; undoing one restores that note. Nothing is offered for redo: a note is trashed again only
// by the user.

#include <QtCore/QObject>
#include <QtCore/QPointer>
#include <QtCore/QString>
#include <QtGui/QUndoStack>

namespace Quillora {

class NotebookModel;
struct NoteTrashReceipt;

class NotebookUndo final : public QObject {
    Q_OBJECT

public:
    static inline const QString deleteNoteText = QStringLiteral("Delete Note");

    // Without a stack (no main window yet) trashes register nothing until one is set.
    NotebookUndo(NotebookModel &model, QUndoStack *stack, QObject *parent = nullptr);

    void setUndoStack(QUndoStack *stack) { m_stack = stack; }

private:
    void registerUndo(const NoteTrashReceipt &receipt);

    QPointer<NotebookModel> m_model;
    QPointer<QUndoStack> m_stack;
};

} // namespace Quillora
