#pragma once

// Which words of a note block are spell checked: the words of its text, but not those in code
// (a code span, a fenced or indented code block), in links, in front matter or other blocks kept
// as written, nor web and mail addresses, numbers and words with digits.

#include "Editor/NoteDocument.h"

#include <QtCore/QList>
#include <QtCore/QStringView>

namespace Quillora {

// A word of a block's text as UTF-16 offsets in Block::text().
struct CheckedWord final {
    int from = 0;
    int to = 0;

    int length() const { return to - from; }
    friend bool operator==(const CheckedWord &, const CheckedWord &) = default;
};

namespace CheckableText {

// The words of `block` a spell checker is asked about, in order.
QList<CheckedWord> words(const Block &block);
// The same words of `block` lying within [from, to) of its text: only whole ones, a run of
// letters the range's edge cuts through is left out. Costs the range, not the block.
QList<CheckedWord> words(const Block &block, int from, int to);
// The words of plain `text` (no code or links), in order.
QList<CheckedWord> words(QStringView text);

} // namespace CheckableText

} // namespace Quillora
