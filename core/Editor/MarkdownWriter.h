#pragma once

// Writes a NoteDocument back as Markdown: untouched blocks as the exact bytes they were read
// from, text-edited blocks inside their recorded syntax, everything else in the canonical form.
// Writing never fails.

#include "Editor/NoteDocument.h"

#include <optional>
#include <utility>

namespace Quillora::MarkdownWriter {

QString write(const NoteDocument &document);

// The text last written for one open note and where each block's bytes begin in it. Told which
// blocks an edit replaced, the next write writes those again, and the blocks after them until
// the text is as it was, and copies the rest: a keystroke in a large note costs a copy of its
// text, not a writing of every block. Every change to the document must be told; a change of
// the note's line ends or link definitions is written whole.
class WrittenNote final {
public:
    // Forgets the last text: the next write writes every block.
    void clear();
    // Blocks [first, first + removed) of the document as last told became [first, first + added).
    void replaced(qsizetype first, qsizetype removed, qsizetype added);
    // The same text as write(document).
    QString write(const NoteDocument &document);
    // Whether a last text is known: the next write writes only the blocks changed since.
    bool isKnown() const { return m_known; }

private:
    struct Entry {
        BlockID id;
        qsizetype start = 0; // where the block's bytes begin
        qsizetype listStart = 0; // where the run of list blocks began, as the block began
        bool staysAlike = true; // neither a CR nor link definitions in its recorded text
    };
    QString writeWhole(const NoteDocument &document);

    bool m_known = false;
    QString m_text;
    QList<Entry> m_entries;
    qsizetype m_blocksEnd = 0; // where the text after the last block begins
    qsizetype m_endListStart = 0;
    QString m_prologue;
    QString m_epilogue;
    LineEnding m_lineEnding = LineEnding::lf;
    QString m_le;
    // The note's link definitions, once a block needed them.
    std::optional<std::pair<QString, qsizetype>> m_definitions;
    // Blocks before m_head and the last m_tail are as last written; m_count is the number told.
    qsizetype m_head = 0;
    qsizetype m_tail = 0;
    qsizetype m_count = 0;
};

// Length of the longest line of `code` (split at U+2028) that is only a run of `fence`
// characters after leading spaces, followed by nothing but spaces; 0 when there is none.
qsizetype longestClosingFenceRun(const QString &code, QChar fence);

} // namespace Quillora::MarkdownWriter
