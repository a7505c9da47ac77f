#pragma once

// The tokeniser under the word normaliser, shared by command detection and snippet detection so
// that both read a text into exactly the same words.

#include <QtCore/QList>
#include <QtCore/QString>

namespace Quillora::Internal {

// One whitespace-delimited piece of a text that holds at least one letter or number. Positions
// are character (grapheme cluster) indices into the text.
struct WordToken {
    QString word; // normalised: trimmed to letters and numbers, lower-cased, NFC
    qsizetype pieceStart = 0; // the piece's first character, punctuation included
    qsizetype firstAlnum = 0; // its first letter or number
    qsizetype afterLastAlnum = 0; // just after its last letter or number
};

struct TokenizedText {
    // UTF-16 offset of every character boundary, from 0 to the text's size.
    QList<qsizetype> boundaries;
    QList<WordToken> tokens;
};

TokenizedText tokenize(QStringView text);

// Cluster boundaries with a fast path for plain ASCII (every unit is a character except CR LF).
QList<qsizetype> characterBoundaries(QStringView text);

// Classification of one character by its first scalar.
enum class CharacterKind { whiteSpace, letterOrNumber, other };
CharacterKind characterKind(QStringView character);

// Locale-independent full lower case in NFC, with an ASCII fast path.
QString lowerNfc(QStringView text);

bool isAscii(QStringView text);

} // namespace Quillora::Internal
