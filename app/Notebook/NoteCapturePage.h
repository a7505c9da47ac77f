#pragma once

// The page text view as the notebook model sees it: its Markdown (through the editor's gate, so
// the model's echo never reloads the page), a finished dictation written in at the caret as one
// undoable edit, and a live dictation streaming into it with its raw tail dimmed. Holds the page
// weakly: once the page is gone it has nothing to give and takes no dictation, so the model writes
// the words into a new note.

#include "app/Notebook/PageEditor.h"

#include "Notebook/NotebookModel.h"

#include <QtCore/QPointer>

namespace Quillora {

class NoteCapturePage final : public NotebookPage {
public:
    explicit NoteCapturePage(PageEditor &editor)
        : m_editor(&editor)
    {
    }

    std::optional<QString> markdown() override;
    bool insertDictation(const QString &text) override;
    std::optional<std::int64_t> beginLiveCapture() override;
    bool applyLive(const StreamingEdit &edit, bool final) override;
    void endLiveCapture(bool cancelled) override;
    bool hasKeyboardFocus() const override;

private:
    // The page's view, while both it and its editor are there.
    NoteBodyTextView *view() const { return m_editor ? m_editor->view() : nullptr; }

    QPointer<PageEditor> m_editor;
    bool m_followsEnd = false;
    // Where the live span starts in the page's UTF-16 text and what it holds now: nothing else
    // changes the page while it streams, so each preview is placed without counting the note's
    // characters again.
    int m_anchorUtf16 = 0;
    QString m_spanText;
};

} // namespace Quillora
