#pragma once

// The page's editing interface, and where an edit comes from.

#include "Editor/NoteDocument.h"
#include "Menus/MenuCommand.h"

#include <QtCore/QString>

#include <functional>
#include <optional>

namespace Quillora {

class NoteBodyTextView;

// Where a change comes from: a live dictation admits only its own.
enum class EditOrigin { typing, paste, drop, command, capture, undo };

// The page's editing interface: what the text view, the formatting bar and the window's menu need
// from the editor that drives the page: every change of the page's text, the undo of its own, the
// selection as the document counts it, and the Format entries. None of them knows the editor
// itself.
class PageEditing {
public:
    virtual ~PageEditing();
    // Replaces the UTF-16 range [from, to) by `text` (LF starts a paragraph) as a user edit;
    // false when refused (nothing changed then).
    virtual bool replace(NoteBodyTextView &view, int from, int to, const QString &text,
                         EditOrigin origin)
        = 0;
    // Puts `document` on the page with the caret at `caret` and no selection, as one edit.
    virtual bool splice(NoteBodyTextView &view, const NoteDocument &document,
                        const DocumentPosition &caret)
        = 0;

    // The editing keys at the selection; each returns false when refused.
    virtual bool returnKey() = 0;
    virtual bool backspace(bool word) = 0;
    virtual bool deleteForward(bool word) = 0;
    // Starts a new undo step with the next edit (the caret moved by other means than typing).
    virtual void breakTyping() = 0;

    virtual bool canUndo() const = 0;
    virtual bool canRedo() const = 0;
    virtual bool undo() = 0;
    virtual bool redo() = 0;
    // Edits between these two are one undo step (a dictation written in with its markup).
    virtual void beginGroup() = 0;
    virtual void endGroup() = 0;

    // Paste and drop: plain text with its line ends made LF, a Markdown document merged in as
    // blocks, or a document already read (the page's own text).
    virtual bool insertPlain(const QString &text, EditOrigin origin) = 0;
    virtual bool insertMarkdown(const QString &text) = 0;
    virtual bool insertDocument(const NoteDocument &pasted, EditOrigin origin) = 0;
    // The selection as the clipboard and a drag carry it; none when its characters are copied as
    // they stand.
    virtual std::optional<NoteDocument> selectedExcerpt() const = 0;
    // Moves the page's [from, to) to `at` as one undo step, `insert` putting the text in.
    virtual bool moveText(int from, int to, int at, const std::function<bool()> &insert) = 0;

    // A Format menu command; false when it does not apply. With a bare caret the inline toggles
    // carry the style into what is typed next.
    virtual bool performMenuCommand(MenuCommand command) = 0;
    struct MenuState {
        bool enabled = false;
        bool checked = false;
    };
    virtual MenuState validate(MenuCommand command) const = 0;

    // The selection as a document range; none when it does not map to the document.
    virtual std::optional<DocumentRange> selectedRange() const = 0;

    // Draws the page again at the view's new look, keeping the selection.
    virtual void rerender() = 0;
    // Reads the page back once a change that bypassed the funnel is complete.
    virtual void reconcileLater() = 0;
};

} // namespace Quillora
