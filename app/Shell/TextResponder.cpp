/*
 * Answers a menu command with a handler bound to the widget that has the focus. answer() picks the
 * widget and passes it on by its type, to forLine() or forEdit(), unless the widget answers for
 * itself. Whether a handler is enabled is worked out as it is made, from the text, selection and
 * undo history of that moment, so it is meant for use at once and not for keeping. An empty result
 * means the command is not the field's to answer.
 */
#include "app/Shell/TextResponder.h"

#include <QtWidgets/QApplication>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPlainTextEdit>
#include <QtWidgets/QTextEdit>

namespace Quillora::TextResponder {

namespace {

// A template because QTextEdit and QPlainTextEdit offer the same editing methods but share no base
// class that declares them. The handlers hold the bare pointer, so they must not outlive the
// widget.
template<typename Edit>
std::optional<WindowActions::Handler> forEdit(Edit *edit, MenuCommand action,
                                              WindowActions::Via via)
{
    using Handler = WindowActions::Handler;
    const bool writable = !edit->isReadOnly();
    // Wraps a value already computed: the function returned repeats that answer and does not look
    // at the widget again.
    const auto when = [](bool enabled) { return [enabled] { return enabled; }; };
    const bool selected = edit->textCursor().hasSelection();
    if (action == MenuCommand::undo)
        return Handler { [edit] { edit->undo(); },
                         when(writable && edit->document()->isUndoAvailable()),
                         {} };
    if (action == MenuCommand::redo)
        return Handler { [edit] { edit->redo(); },
                         when(writable && edit->document()->isRedoAvailable()),
                         {} };
    if (action == MenuCommand::cut)
        return Handler { [edit] { edit->cut(); }, when(writable && selected), {} };
    if (action == MenuCommand::copy)
        return Handler { [edit] { edit->copy(); }, when(selected), {} };
    if (action == MenuCommand::paste || action == MenuCommand::pasteAsPlainText)
        return Handler { [edit] { edit->paste(); }, when(writable && edit->canPaste()), {} };
    // Without an enabled test the command counts as enabled (WindowActions::stateOf()), so a
    // read-only field can still be selected whole.
    if (action == MenuCommand::selectAll)
        return Handler { [edit] { edit->selectAll(); }, {}, {} };
    if (action == MenuCommand::deleteSelection)
        return Handler { [edit] { edit->textCursor().removeSelectedText(); },
                         when(writable && selected),
                         {} };
    // Only the key is taken over. Chosen with the pointer, the command falls through to the empty
    // result below.
    if (action == MenuCommand::moveNoteToTrash && via == WindowActions::Via::key)
        return Handler { [edit] {
                            // textCursor() returns a copy, so the selection made here does not
                            // show in the widget. With the caret after "one two" the move selects
                            // "two" and "one " stays; a selection the user already made is removed
                            // as it stands.
                            QTextCursor cursor = edit->textCursor();
                            if (!cursor.hasSelection())
                                cursor.movePosition(QTextCursor::PreviousWord,
                                                    QTextCursor::KeepAnchor);
                            cursor.removeSelectedText();
                            edit->setTextCursor(cursor);
                        },
                         when(writable),
                         {} };
    return std::nullopt;
}

std::optional<WindowActions::Handler> forLine(QLineEdit *edit, MenuCommand action,
                                              WindowActions::Via via)
{
    using Handler = WindowActions::Handler;
    const bool writable = !edit->isReadOnly();
    const auto when = [](bool enabled) { return [enabled] { return enabled; }; };
    const bool selected = edit->hasSelectedText();
    // QLineEdit reports no undo or redo while it is read-only, so `writable` need not be tested
    // for these two.
    if (action == MenuCommand::undo)
        return Handler { [edit] { edit->undo(); }, when(edit->isUndoAvailable()), {} };
    if (action == MenuCommand::redo)
        return Handler { [edit] { edit->redo(); }, when(edit->isRedoAvailable()), {} };
    if (action == MenuCommand::cut)
        return Handler { [edit] { edit->cut(); }, when(writable && selected), {} };
    if (action == MenuCommand::copy)
        return Handler { [edit] { edit->copy(); }, when(selected), {} };
    // QLineEdit has no canPaste(), so a writable field offers Paste whatever the clipboard holds.
    if (action == MenuCommand::paste || action == MenuCommand::pasteAsPlainText)
        return Handler { [edit] { edit->paste(); }, when(writable), {} };
    if (action == MenuCommand::selectAll)
        return Handler { [edit] { edit->selectAll(); }, {}, {} };
    // del() removes the character after the caret when nothing is selected; the test for a
    // selection keeps this command from doing that.
    if (action == MenuCommand::deleteSelection)
        return Handler { [edit] { edit->del(); }, when(writable && selected), {} };
    if (action == MenuCommand::moveNoteToTrash && via == WindowActions::Via::key)
        return Handler { [edit] {
                            if (!edit->hasSelectedText())
                                edit->cursorWordBackward(true);
                            edit->del();
                        },
                         when(writable),
                         {} };
    return std::nullopt;
}

} // namespace

std::optional<WindowActions::Handler> answer(MenuCommand action, WindowActions::Via via)
{
    // Null when no widget has the focus. The casts below then give null as well, and the result is
    // empty.
    QWidget *focus = QApplication::focusWidget();
    // A widget with answers of its own (the note page) is asked alone: the stock commands of
    // its text edit would change its text behind its back.
    if (auto *own = dynamic_cast<ActionAnswering *>(focus))
        return own->answerAction(action, via);
    if (auto *line = qobject_cast<QLineEdit *>(focus))
        return forLine(line, action, via);
    if (auto *text = qobject_cast<QTextEdit *>(focus))
        return forEdit(text, action, via);
    if (auto *plain = qobject_cast<QPlainTextEdit *>(focus))
        return forEdit(plain, action, via);
    return std::nullopt;
}

} // namespace Quillora::TextResponder
