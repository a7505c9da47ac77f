#pragma once

// The page text view as the notebook model sees it: the one road of its Markdown into the model
// (every push of the editor, with its revision, becomes the model's edit; a flush makes the editor
// push at once), a finished dictation written in at the caret as one undoable edit, and a live
// dictation streaming into it with its raw tail dimmed. Holds the page weakly: once the page is
// gone it has nothing to give and takes no dictation, so the model writes the words into a new
// note.

#include "app/Notebook/PageEditor.h"

#include "Notebook/NotebookModel.h"

#include <QtCore/QPointer>

namespace Quillora {

class NoteCapturePage final : public NotebookPage {
public:
    // Made when `editor`'s page opens a note of `model`, and let go when the page leaves it.
    NoteCapturePage(PageEditor &editor, NotebookModel &model);
    ~NoteCapturePage() override;
    NoteCapturePage(const NoteCapturePage &) = delete;
    NoteCapturePage &operator=(const NoteCapturePage &) = delete;

    void flush() override;
    bool isOpen() const override { return view() != nullptr; }
    bool insertDictation(const QString &text) override;
    std::optional<std::int64_t> beginLiveCapture() override;
    bool applyLive(const StreamingEdit &edit, bool final) override;
    void endLiveCapture(bool cancelled) override;
    bool hasKeyboardFocus() const override;

private:
    // The page's view, while both it and its editor are there.
    NoteBodyTextView *view() const { return m_editor ? m_editor->view() : nullptr; }

    QPointer<PageEditor> m_editor;
    QMetaObject::Connection m_pushes;
    bool m_followsEnd = false;
    // Where the live span starts in the page's UTF-16 text and what it holds now: nothing else
    // changes the page while it streams, so each preview is placed without counting the note's
    // characters again.
    int m_anchorUtf16 = 0;
    QString m_spanText;
};

} // namespace Quillora
