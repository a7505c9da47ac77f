// The page's answers to the window's menu while it has the focus: the Format entries act on the
// page's document, Undo and Redo on the page's own undo, and the editing entries go through the
// page's one funnel of changes (the stock commands of the text edit would bypass it).

#include "app/Notebook/NoteBodyTextView.h"

#include "Editor/EditorCommands.h"

#include <QtCore/QMimeData>
#include <QtCore/QPointer>
#include <QtGui/QClipboard>
#include <QtGui/QGuiApplication>

namespace Quillora {

std::optional<WindowActions::Handler> NoteBodyTextView::answerAction(MenuCommand action,
                                                                     WindowActions::Via via)
{
    using Handler = WindowActions::Handler;
    const QPointer<NoteBodyTextView> self(this);
    // Each answer is asked again when it runs: the page may have gone since the menu opened.
    const auto editing = [self]() -> PageEditing * { return self ? self->m_editing : nullptr; };
    const auto editable
        = [self, editing] { return editing() && !self->m_captureStreaming && !self->isReadOnly(); };
    const auto selected = [self] { return self && self->textCursor().hasSelection(); };

    if (action == MenuCommand::addLink || EditorCommands::command(action)) {
        return Handler { [editing, action] {
                            if (PageEditing *page = editing())
                                page->performMenuCommand(action);
                        },
                         [editing, editable, action] {
                             return editable() && editing()->validate(action).enabled;
                         },
                         {},
                         [editing, editable, action] {
                             return editable() && editing()->validate(action).checked;
                         } };
    }
    if (action == MenuCommand::undo || action == MenuCommand::redo) {
        const bool undo = action == MenuCommand::undo;
        PageEditing *page = editing();
        // With nothing of its own to undo the page lets the window's undo answer.
        if (!page || !editable() || !(undo ? page->canUndo() : page->canRedo()))
            return std::nullopt;
        return Handler { [editing, undo] {
                            if (PageEditing *page = editing())
                                undo ? page->undo() : page->redo();
                        },
                         [editing, editable, undo] {
                             return editable()
                                 && (undo ? editing()->canUndo() : editing()->canRedo());
                         },
                         {} };
    }
    const auto removeSelection = [self] {
        if (!self)
            return;
        const QTextCursor c = self->textCursor();
        if (c.hasSelection())
            self->replaceText(c.selectionStart(), c.selectionEnd(), QString(), EditOrigin::typing);
    };
    if (action == MenuCommand::copy)
        return Handler { [self] {
                            if (self)
                                self->copy();
                        },
                         selected,
                         {} };
    if (action == MenuCommand::cut)
        return Handler { [self, removeSelection] {
                            if (!self)
                                return;
                            self->copy();
                            removeSelection();
                        },
                         [editable, selected] { return editable() && selected(); },
                         {} };
    if (action == MenuCommand::deleteSelection)
        return Handler { removeSelection,
                         [editable, selected] { return editable() && selected(); },
                         {} };
    if (action == MenuCommand::paste)
        return Handler { [self] {
                            if (!self)
                                return;
                            if (const QMimeData *data = QGuiApplication::clipboard()->mimeData())
                                self->insertFromMimeData(data);
                        },
                         editable,
                         {} };
    if (action == MenuCommand::pasteAsPlainText)
        return Handler { [editing] {
                            if (PageEditing *page = editing())
                                page->insertPlain(QGuiApplication::clipboard()->text(),
                                                  EditOrigin::paste);
                        },
                         editable,
                         {} };
    if (action == MenuCommand::selectAll)
        return Handler { [self] {
                            if (self)
                                self->selectAll();
                        },
                         {},
                         {} };
    if (action == MenuCommand::centerSelectionInVisibleArea)
        return Handler { [self] {
                            if (self)
                                self->ensureCursorVisible();
                        },
                         {},
                         {} };
    // Ctrl+Backspace deletes the previous word while the page has the focus (the page claims the
    // key first; this covers a key that reaches the menu all the same).
    if (action == MenuCommand::moveNoteToTrash && via == WindowActions::Via::key)
        return Handler { [editing] {
                            if (PageEditing *page = editing())
                                page->backspace(true);
                        },
                         editable,
                         {} };
    return std::nullopt;
}

} // namespace Quillora
