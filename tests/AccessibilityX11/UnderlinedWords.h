#pragma once

#include "app/Notebook/NoteBodyTextView.h"
#include "app/Notebook/NotebookRoom.h"
#include "Notebook/NotebookModel.h"
#include "support/RunTask.h"

#include <QtCore/QStringList>
#include <QtGui/QTextDocument>

namespace Quillora::Tests {

// The misspelled words underlined on the page.
inline QStringList underlined(NoteBodyTextView &page)
{
    QStringList words;
    const QString text = page.document()->toRawText();
    for (const auto &[from, to] : page.spellingMarks())
        words.append(text.mid(from, to - from));
    return words;
}

// Selects the note at `relativePath` in the room's notebook and answers its page once it shows;
// none when it never does.
inline NoteBodyTextView *showNote(NotebookRoom &room, const QString &relativePath)
{
    for (const NoteRecord &record : room.model().notes()) {
        if (record.relativePath == relativePath)
            room.model().setSelection(record.id);
    }
    if (!processEventsUntil([&] { return room.textView() && room.textView()->isVisible(); }))
        return nullptr;
    return room.textView();
}

} // namespace Quillora::Tests
