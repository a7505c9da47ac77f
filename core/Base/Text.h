#pragma once

// Text rules shared by every module. A "character" is an extended grapheme cluster; letters,
// numbers and white space are Unicode properties of a cluster's first scalar; case mappings are
// locale-independent full mappings; equality is canonical equivalence (NFC).

#include <QtCore/QList>
#include <QtCore/QString>
#include <QtCore/QStringList>
#include <QtCore/QStringView>

#include <cstdint>
#include <optional>

namespace Quillora::Text {

// --- Grapheme clusters -------------------------------------------------------------------------

// UTF-16 offsets of every cluster boundary, starting with 0 and ending with text.size().
QList<qsizetype> graphemeBoundaries(QStringView text);
// The clusters of `text`, in order.
QStringList graphemes(QStringView text);
qsizetype graphemeCount(QStringView text);
// UTF-16 offset where cluster `index` starts (text.size() for index == count; clamped).
qsizetype utf16Offset(QStringView text, qsizetype graphemeIndex);
// Index of the cluster that contains UTF-16 offset `offset` (count when offset >= size).
qsizetype graphemeIndex(QStringView text, qsizetype utf16Offset);
// The first / last cluster; empty when the text is empty.
QString firstGrapheme(QStringView text);
QString lastGrapheme(QStringView text);
// Clusters [from, from + count) of text, clamped.
QString graphemeMid(QStringView text, qsizetype from, qsizetype count = -1);
// True when one of the clusters of `text` is exactly `character` (a mark joined to it makes
// another character).
bool containsCharacter(QStringView text, QStringView character);
// `text` cut at every cluster that is exactly `separator`; the separators are dropped.
QStringList splitAtCharacter(QStringView text, QStringView separator,
                             Qt::SplitBehavior behavior = Qt::KeepEmptyParts);

// --- Scalars and properties --------------------------------------------------------------------

// The Unicode scalars of `text` (lone surrogates become U+FFFD).
std::u32string scalars(QStringView text);
QString fromScalars(std::u32string_view scalars);
// First scalar of text, or 0 for empty text.
char32_t firstScalar(QStringView text);

bool isAlphabetic(char32_t c); // Alphabetic
bool isNumeric(char32_t c); // Numeric_Type is not None
bool isWhiteSpace(char32_t c); // White_Space
bool isAlphanumeric(char32_t c); // isAlphabetic || isNumeric
bool isPunctuation(char32_t c); // general category P*
bool isUppercase(char32_t c); // Uppercase property
bool isLowercase(char32_t c); // Lowercase property

// Properties of a cluster (its first scalar). False for an empty string.
bool isLetter(QStringView cluster);
bool isNumber(QStringView cluster);
bool isWhiteSpaceCharacter(QStringView cluster);

// --- Trimming sets -----------------------------------------------------------------------------

// White space and line breaks: general category Z*, U+0009…U+000D and U+0085.
bool isWhitespaceOrNewline(char32_t c);
// Horizontal white space: general category Zs and U+0009 (tab).
bool isHorizontalWhitespace(char32_t c);
// Spaces and tabs only: U+0020 and U+0009.
bool isSpaceOrTab(char32_t c);
// Line breaks: U+000A…U+000D, U+0085, U+2028, U+2029.
bool isNewline(char32_t c);

QString trimWhitespaceAndNewlines(QStringView text);
// The same; a text with nothing to trim comes back as it is, shared rather than copied.
QString trimWhitespaceAndNewlines(const QString &text);
QString trimHorizontalWhitespace(QStringView text);
// The same, as the part of `text` it keeps: a line of megabytes is not copied to be trimmed.
QStringView trimHorizontalWhitespaceView(QStringView text);
QString trimSpacesAndTabs(QStringView text);
// Trimming whole clusters: a cluster goes when its first scalar is in the set, together with the
// marks joined to it, so no mark is left at either end without its base.
QString trimHorizontalWhitespaceCharacters(QStringView text);
// True when the text is empty or only white space and line breaks.
bool isBlank(QStringView text);

// --- Case and equality -------------------------------------------------------------------------

QString lowercased(QStringView text); // full, locale-independent (root locale)
QString uppercased(QStringView text); // "ß" → "SS"
QString capitalizedFirst(QStringView text); // first cluster upper-cased, rest unchanged
// Folding where a rule asks for it: case folding (full) and/or removal of diacritics
// (canonical decomposition, nonspacing marks dropped, recomposed), and/or width folding.
QString folded(QStringView text, bool caseInsensitive, bool diacriticInsensitive,
               bool widthInsensitive = false);

QString nfc(QStringView text);
// The same; a text already composed comes back as it is, shared rather than copied.
QString nfc(const QString &text);
QString nfd(QStringView text);
QString nfkc(QStringView text);
// Canonical equivalence: equal NFC forms.
bool canonicallyEqual(QStringView a, QStringView b);
// Equal after lower-casing both sides, compared canonically.
bool equalIgnoringCase(QStringView a, QStringView b);
// Ordering by Unicode scalar values of the NFC forms: <0, 0, >0.
int compareScalars(QStringView a, QStringView b);
// Localised comparison with a collator for the current locale.
int localizedCompare(QStringView a, QStringView b);
int localizedCaseInsensitiveCompare(QStringView a, QStringView b);

// --- Numbers -----------------------------------------------------------------------------------

// Whole-string integer parsing: optional '+' or '-', ASCII digits only, no spaces;
// overflow or anything else is "no number".
std::optional<std::int64_t> parseInt64(QStringView text);
std::optional<int> parseInt(QStringView text);

// A decimal number the way the original platform prints it: shortest round-trip digits and
// always a fraction for whole numbers ("2.0", "0.08", "1e+16").
QString decimalText(double value);

} // namespace Quillora::Text
