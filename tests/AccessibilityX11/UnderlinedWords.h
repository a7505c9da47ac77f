#pragma once

#include "app/Notebook/NoteBodyTextView.h"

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

} // namespace Quillora::Tests
