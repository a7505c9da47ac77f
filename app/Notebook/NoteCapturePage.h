#pragma once

// The page text view as the notebook model sees it: its Markdown, and a finished dictation
// written in at the caret as one undoable edit. Holds the view weakly: once the page is gone it
// has nothing to give and takes no dictation, so the model writes the words into a new note.

#include "NoteBodyTextView.h"

#include "Notebook/NotebookModel.h"

#include <QtCore/QPointer>

namespace Quillora {

class NoteCapturePage final : public NotebookPage {
public:
    explicit NoteCapturePage(NoteBodyTextView *view)
        : m_view(view)
    {
    }

    std::optional<QString> markdown() override;
    bool insertDictation(const QString &text) override;

private:
    QPointer<NoteBodyTextView> m_view;
};

} // namespace Quillora
