#pragma once

// What the user types into a search field, made into an FTS5 MATCH pattern. The history search
// and the note search both build their patterns here, so the two can never disagree on what a
// word is. Pure; any thread.

#include <QtCore/QList>
#include <QtCore/QString>
#include <QtCore/QStringList>
#include <QtCore/QStringView>

#include <optional>

namespace Quillora::FtsPattern {

// The text lower-cased and cut into words at white space; each word as its runs of word
// characters (letters, numbers, "#" and "_"), in order. Words without any run are kept as empty
// lists, so that a caller can tell punctuation from nothing at all.
//
// Every scalar of a character is judged, not only its first: a letter that joins the character
// after it (a Prepend letter such as U+0D4E) makes one character of itself and a quote or a
// space, and that quote must still end the run. A mark or joiner goes with the scalar before it.
QList<QStringList> words(QStringView text);

// Nothing for empty or blank text. Text of punctuation only gives the empty phrase "\"\"", which
// matches no row. A one-run word also finds its tag: «hello» OR «#hello»; several words must all
// match, each as «its runs joined by a space». A pattern never holds a quote inside a phrase, so
// it is never a syntax error and the user's words never act as operators.
// `typing`: the text is being typed, so its last word, unless a space ended it, matches as the
// start of a word («shop» finds "Shopping").
enum class Typing { whole, lastWordOpen };
std::optional<QString> pattern(QStringView text, Typing typing = Typing::whole);

} // namespace Quillora::FtsPattern
