#pragma once

// Turns what a user types into a search field into an FTS5 MATCH pattern that can never be a
// syntax error and never lets the text act as an operator: every word becomes a quoted phrase of
// its runs of word characters (letters, numbers, "#", "_"), so quotes, "NOT", "*" and the like
// are only ever searched for, never obeyed. Pure; any thread.

#include <QtCore/QString>
#include <QtCore/QStringList>

#include <optional>

namespace Quillora::FTSQuery {

// Nothing for empty or blank text (search nothing, query nothing). Text of punctuation only
// gives the empty phrase "\"\"", which matches no row. A one-run word also finds its tag:
// «hello» OR «#hello»; several words must all match. The last word is still being typed unless a
// space ended it, and matches as the start of a word.
std::optional<QString> pattern(const QString &text);
// The runs of the text's words, lower-cased, in order, repeats kept ("Don't panic, #Project" →
// don, t, panic, #project).
QStringList terms(const QString &text);
// More than one character after trimming spaces and tabs, a leading "#", no space after it.
bool isTagQuery(const QString &text);

} // namespace Quillora::FTSQuery
