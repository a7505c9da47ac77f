#pragma once

// Finds spoken snippet triggers in a dictated text and replaces them with their expansions. A
// trigger matches word for word, ignoring case and the punctuation around the words; a snippet
// that does not match inside sentences fires only when it is the whole utterance.

#include "Words/Snippet.h"

#include <QtCore/QList>
#include <QtCore/QString>

namespace Quillora {

struct SnippetMatch {
    Snippet snippet;
    // Character (grapheme cluster) positions, half-open, from the first letter or number of the
    // trigger's first word to just after the last one of its last word. Valid only for the text
    // that was searched.
    qsizetype start = 0;
    qsizetype end = 0;

    bool operator==(const SnippetMatch &) const = default;
};

namespace SnippetDetector {

// Left to right, never overlapping: at a position the trigger with more words wins, then the one
// earlier in the list.
QList<SnippetMatch> detect(const QString &text, const QList<Snippet> &snippets);

// Replaces each fired trigger in the polished text by its expansion, at most as often as it
// fired in the raw text; the polished text unchanged, character for character, otherwise.
QString substitute(const QList<SnippetMatch> &matches, const QString &polished,
                   bool rawDetectionFired);

} // namespace SnippetDetector

} // namespace Quillora
