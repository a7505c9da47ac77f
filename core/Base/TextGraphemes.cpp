// Grapheme clusters: what the user sees as one character, found by ICU's break iterator or, in
// text where no character can join its neighbour, without it.

#include "Text.h"
#include "TextIcu.h"

#include <unicode/uchar.h>

#include <algorithm>

namespace Quillora::Text {

using namespace Icu;

// --- Grapheme clusters -------------------------------------------------------------------------

namespace {

// Most dictated text has no character that can join its neighbour into one cluster: none whose
// cluster-break property is anything but Other, Control, CR or LF (no marks, joiners, prepended
// signs, regional indicators or Hangul jamo). In such text every scalar is a cluster of its own,
// but for CR before LF, and the break iterator, which costs most of what the whole-character
// functions spend, is not needed.
// Walks such text without a list, for the whole-character functions on long text (a pasted log
// of megabytes is one paragraph, read at every keystroke): calls `at(i)` at every cluster start
// i > 0 and at last at text.size(), until it returns false. False when a character that may join
// came first: the clusters from there on need the break iterator.
template<typename At> bool walkWithoutJoining(QStringView text, At at)
{
    constexpr char16_t firstJoiningUnit = 0x300;
    for (qsizetype i = 0; i < text.size();) {
        const char16_t unit = text[i].unicode();
        qsizetype length = 1;
        if (unit >= firstJoiningUnit) {
            char32_t scalar = unit;
            if (QChar::isHighSurrogate(unit) && i + 1 < text.size()
                && text[i + 1].isLowSurrogate()) {
                scalar = QChar::surrogateToUcs4(unit, text[i + 1].unicode());
                length = 2;
            }
            switch (
                u_getIntPropertyValue(static_cast<UChar32>(scalar), UCHAR_GRAPHEME_CLUSTER_BREAK)) {
            case U_GCB_OTHER:
            case U_GCB_CONTROL:
            case U_GCB_CR:
            case U_GCB_LF:
                break;
            default:
                return false;
            }
        }
        if (i > 0 && (text[i - 1] != u'\r' || unit != u'\n') && !at(i))
            return true;
        i += length;
    }
    at(text.size());
    return true;
}

// The cluster boundaries of text in which no character joins, 0 and text.size() included; null
// when the text has a character that may join.
std::optional<QList<qsizetype>> boundariesWithoutJoining(QStringView text)
{
    QList<qsizetype> result;
    result.reserve(text.size() + 1);
    result.append(0);
    if (!walkWithoutJoining(text, [&](qsizetype at) {
            result.append(at);
            return true;
        }))
        return std::nullopt;
    return result;
}

} // namespace

QList<qsizetype> graphemeBoundaries(QStringView text)
{
    if (text.isEmpty())
        return { 0 };
    if (auto simple = boundariesWithoutJoining(text))
        return std::move(*simple);
    UBreakIterator *bi = graphemeIterator();
    if (!bi)
        return scalarBoundaries(text);
    UErrorCode status = U_ZERO_ERROR;
    ubrk_setText(bi, icuChars(text), icuLength(text), &status);
    if (U_FAILURE(status))
        return scalarBoundaries(text);
    QList<qsizetype> result;
    for (int32_t pos = ubrk_first(bi); pos != UBRK_DONE; pos = ubrk_next(bi))
        result.append(pos);
    // Do not leave the cached iterator pointing at a buffer that is about to go away.
    status = U_ZERO_ERROR;
    ubrk_setText(bi, nullptr, 0, &status);
    if (result.isEmpty() || result.front() != 0)
        result.prepend(0);
    if (result.back() != text.size())
        result.append(text.size());
    return result;
}

QStringList graphemes(QStringView text)
{
    const QList<qsizetype> bounds = graphemeBoundaries(text);
    QStringList result;
    result.reserve(bounds.size() - 1);
    for (qsizetype i = 0; i + 1 < bounds.size(); ++i)
        result.append(text.sliced(bounds[i], bounds[i + 1] - bounds[i]).toString());
    return result;
}

qsizetype graphemeCount(QStringView text)
{
    if (text.isEmpty())
        return 0;
    qsizetype count = 1;
    if (walkWithoutJoining(text, [&](qsizetype at) {
            count += at < text.size() ? 1 : 0;
            return true;
        }))
        return count;
    return graphemeBoundaries(text).size() - 1;
}

qsizetype utf16Offset(QStringView text, qsizetype graphemeIndex)
{
    if (graphemeIndex <= 0)
        return 0;
    qsizetype offset = text.size();
    qsizetype seen = 0;
    if (walkWithoutJoining(text, [&](qsizetype at) {
            if (++seen < graphemeIndex)
                return true;
            offset = at;
            return false;
        }))
        return offset;
    const QList<qsizetype> bounds = graphemeBoundaries(text);
    if (graphemeIndex <= 0)
        return 0;
    if (graphemeIndex >= bounds.size())
        return text.size();
    return bounds[graphemeIndex];
}

qsizetype graphemeIndex(QStringView text, qsizetype utf16Offset)
{
    if (utf16Offset >= text.size())
        return graphemeCount(text);
    if (utf16Offset <= 0)
        return 0;
    qsizetype index = 0;
    if (walkWithoutJoining(text, [&](qsizetype at) {
            if (at > utf16Offset)
                return false;
            ++index;
            return true;
        }))
        return index;
    const QList<qsizetype> bounds = graphemeBoundaries(text);
    const qsizetype count = bounds.size() - 1;
    if (utf16Offset >= text.size())
        return count;
    if (utf16Offset <= 0)
        return 0;
    // The cluster whose start is the last boundary not after the offset.
    const auto it = std::upper_bound(bounds.cbegin(), bounds.cend(), utf16Offset);
    return (it - bounds.cbegin()) - 1;
}

QString firstGrapheme(QStringView text)
{
    const QList<qsizetype> bounds = graphemeBoundaries(text);
    if (bounds.size() < 2)
        return QString();
    return text.first(bounds[1]).toString();
}

QString lastGrapheme(QStringView text)
{
    const QList<qsizetype> bounds = graphemeBoundaries(text);
    if (bounds.size() < 2)
        return QString();
    return text.sliced(bounds[bounds.size() - 2]).toString();
}

QString graphemeMid(QStringView text, qsizetype from, qsizetype count)
{
    // Found by offsets, which walk plain text without listing its clusters. A text has no more
    // clusters than code units.
    const qsizetype start = std::clamp<qsizetype>(from, 0, text.size());
    const qsizetype first = utf16Offset(text, start);
    const qsizetype last
        = (count < 0 || count > text.size()) ? text.size() : utf16Offset(text, start + count);
    return text.sliced(first, last - first).toString();
}

} // namespace Quillora::Text
