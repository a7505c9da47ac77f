#pragma once

// Spell checking of the note page: the misspelled words of the paragraphs in view and of the one
// being edited (of a paragraph too long to check at once, the part in view or around the caret)
// are underlined (extra selections: the note's text, formats and undo stay as they
// are), and the page's context menu offers the speller's suggestions for the word under the
// pointer, "Ignore" and "Add to the spelling dictionary".

#include "Spelling/Speller.h"

#include <QtCore/QHash>
#include <QtCore/QObject>
#include <QtCore/QTimer>

class QMenu;

namespace Quillora {

class NoteBodyTextView;

class PageSpelling final : public QObject {
    Q_OBJECT

public:
    PageSpelling(NoteBodyTextView &view, Speller &speller);
    ~PageSpelling() override;

    // Checks what is in view now rather than on the next turn of the event loop.
    void checkNow();

private:
    void schedule();
    void fillMenu(QMenu &menu, int position);
    // The block's spelling, from the cache while its text and markup are the same: of the whole
    // block, or of a long one only around [from, to) (UTF-16 offsets in its text).
    const BlockSpelling &spellingOf(const Block &block, int from, int to);

    NoteBodyTextView &m_view;
    Speller &m_speller;
    QTimer m_later;
    QMetaObject::Connection m_layoutGrew;
    QHash<QString, BlockSpelling> m_cache;
};

} // namespace Quillora
