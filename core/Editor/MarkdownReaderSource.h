#pragma once

// The Markdown reader's cutting of a block's recorded source out of the note's bytes: headings,
// code fences, front matter, line breaks and the trimming of a block's edges. Internal to the
// reader.

#include "Editor/MarkdownTree.h"

#include <QtCore/QByteArray>
#include <QtCore/QByteArrayView>
#include <QtCore/QString>

#include <algorithm>
#include <string>
#include <string_view>
#include <unordered_map>

namespace Quillora::MarkdownReader::Source {

inline bool isHorizontalSpace(char c)
{
    return c == ' ' || c == '\t';
}

inline QString decode(const QByteArray &bytes, qsizetype from, qsizetype to)
{
    if (to <= from)
        return {};
    return Markdown::decodeUtf8(QByteArrayView(bytes.constData() + from, to - from));
}

// Views into the parsed bytes: cutting a block's source copies nothing until it is decoded.
struct Cut {
    QByteArrayView opening;
    QByteArrayView body;
    QByteArrayView closing;
};

inline QByteArrayView leftOf(QByteArrayView s, qsizetype n)
{
    return s.first(std::clamp<qsizetype>(n, 0, s.size()));
}

inline QByteArrayView from(QByteArrayView s, qsizetype at)
{
    return s.sliced(std::clamp<qsizetype>(at, 0, s.size()));
}

// Position of the CR LF or LF that starts the last line break in `s`, or -1.
inline qsizetype lastLineBreakStart(QByteArrayView s, qsizetype *breakEnd = nullptr)
{
    const qsizetype lf = s.lastIndexOf('\n');
    if (lf < 0)
        return -1;
    if (breakEnd)
        *breakEnd = lf + 1;
    return lf > 0 && s[lf - 1] == '\r' ? lf - 1 : lf;
}

// "#" to "######" followed by a space, a tab or the end of the line opens an ATX heading; a
// setext heading's text may itself begin with "#" ("#tag" underlined).
inline bool opensAtxHeading(QByteArrayView bytes, qsizetype at)
{
    qsizetype n = 0;
    while (at + n < bytes.size() && bytes[at + n] == '#')
        ++n;
    if (n < 1 || n > 6)
        return false;
    return at + n == bytes.size() || bytes[at + n] == ' ' || bytes[at + n] == '\t'
        || bytes[at + n] == '\r' || bytes[at + n] == '\n';
}

inline bool consistsOf(QByteArrayView s, char c)
{
    return std::all_of(s.begin(), s.end(), [c](char x) { return x == c; });
}

inline Cut headingCut(QByteArrayView slice)
{
    if (opensAtxHeading(slice, 0)) {
        qsizetype i = 0;
        while (i < slice.size() && slice[i] == '#')
            ++i;
        while (i < slice.size() && isHorizontalSpace(slice[i]))
            ++i;
        const QByteArrayView opening = leftOf(slice, i);
        const QByteArrayView rest = from(slice, i);
        qsizetype runStart = rest.size();
        while (runStart > 0 && rest[runStart - 1] == '#')
            --runStart;
        if (runStart < rest.size() && (runStart == 0 || isHorizontalSpace(rest[runStart - 1]))) {
            qsizetype bodyEnd = runStart;
            while (bodyEnd > 0 && isHorizontalSpace(rest[bodyEnd - 1]))
                --bodyEnd;
            return { opening, leftOf(rest, bodyEnd), from(rest, bodyEnd) };
        }
        return { opening, rest, {} };
    }
    qsizetype breakEnd = 0;
    const qsizetype breakStart = lastLineBreakStart(slice, &breakEnd);
    if (breakStart >= 0) {
        QByteArrayView line = from(slice, breakEnd);
        qsizetype lead = 0;
        while (lead < line.size() && line[lead] == ' ')
            ++lead;
        line = from(line, lead);
        const bool underline = !line.isEmpty() && (consistsOf(line, '=') || consistsOf(line, '-'));
        if (underline)
            return { {}, leftOf(slice, breakStart), from(slice, breakStart) };
    }
    return { {}, slice, {} };
}

// A closing fence inside block quotes stands after the quote signs of its line.
inline bool isFenceRun(QByteArrayView line, char fence, int quoteDepth)
{
    qsizetype lead = 0;
    int quotes = 0;
    while (lead < line.size()
           && (line[lead] == ' ' || line[lead] == '\t'
               || (line[lead] == '>' && quotes < quoteDepth))) {
        if (line[lead] == '>')
            ++quotes;
        ++lead;
    }
    line = from(line, lead);
    return !line.isEmpty() && consistsOf(line, fence);
}

// An indented code block has no fence lines, even when its code begins with a backtick or tilde.
inline Cut codeCut(QByteArrayView slice, int quoteDepth, bool fenced)
{
    if (!fenced || slice.isEmpty() || (slice[0] != '`' && slice[0] != '~'))
        return { {}, slice, {} };
    const char fence = slice[0];
    const qsizetype firstLf = slice.indexOf('\n');
    if (firstLf < 0)
        return { slice, {}, {} };
    const QByteArrayView opening = leftOf(slice, firstLf + 1);
    const QByteArrayView rest = from(slice, firstLf + 1);
    qsizetype breakEnd = 0;
    const qsizetype breakStart = lastLineBreakStart(rest, &breakEnd);
    if (breakStart >= 0) {
        if (isFenceRun(from(rest, breakEnd), fence, quoteDepth))
            return { opening, leftOf(rest, breakStart), from(rest, breakStart) };
        return { opening, rest, {} };
    }
    if (isFenceRun(rest, fence, quoteDepth))
        return { opening, {}, rest };
    return { opening, rest, {} };
}

// Separators and container syntax between blocks ("\n\n", "\n- ", "\n> ") repeat all through a
// note; one shared string for each spelling spares an allocation per block. The keys are views
// into the bytes being read.
class ShortTexts {
public:
    QString operator()(QByteArrayView bytes)
    {
        if (bytes.isEmpty())
            return {};
        if (bytes.size() > 24)
            return Markdown::decodeUtf8(bytes);
        const std::string_view key(bytes.data(), std::size_t(bytes.size()));
        const auto it = m_texts.find(key);
        if (it != m_texts.end())
            return it->second;
        return m_texts.emplace(key, Markdown::decodeUtf8(bytes)).first->second;
    }

private:
    std::unordered_map<std::string_view, QString> m_texts;
};

// Length of the front matter starting at `a`, or 0 when there is none.
inline qsizetype frontMatterLength(const QByteArray &bytes, qsizetype a)
{
    const qsizetype total = bytes.size();
    if (total < a + 4 || bytes.mid(a, 3) != "---" || (bytes[a + 3] != '\r' && bytes[a + 3] != '\n'))
        return 0;
    qsizetype pos = a + 3;
    if (pos < total && bytes[pos] == '\r')
        ++pos;
    if (pos < total && bytes[pos] == '\n')
        ++pos;
    if (pos >= total)
        return 0;
    while (pos < total) {
        const qsizetype lf = bytes.indexOf('\n', pos);
        const qsizetype lineEnd = lf < 0 ? total : lf;
        qsizetype contentEnd = lineEnd;
        if (contentEnd > pos && bytes[contentEnd - 1] == '\r')
            --contentEnd;
        if (contentEnd - pos == 3 && bytes.mid(pos, 3) == "---") {
            if (lf < 0)
                return total - a;
            qsizetype end = lf + 1;
            if (end < total && bytes[end] == '\r')
                ++end;
            if (end < total && bytes[end] == '\n')
                ++end;
            return end - a;
        }
        if (lf < 0)
            break;
        pos = lf + 1;
    }
    return 0;
}

// The bytes with every CR that no LF follows replaced by an LF; the same array when there is none.
inline QByteArray withLoneCarriageReturnsAsLineFeeds(const QByteArray &bytes)
{
    QByteArray result = bytes;
    for (qsizetype cr = bytes.indexOf('\r'); cr >= 0; cr = bytes.indexOf('\r', cr + 1)) {
        if (cr + 1 == bytes.size() || bytes[cr + 1] != '\n')
            result[cr] = '\n';
    }
    return result;
}

// Moves an offset forward to the next UTF-8 sequence start, so that every cut decodes cleanly.
inline qsizetype snapped(const QByteArray &bytes, qsizetype offset)
{
    while (offset < bytes.size() && (static_cast<unsigned char>(bytes[offset]) & 0xC0) == 0x80)
        ++offset;
    return offset;
}

inline bool isTrailingTrim(char c)
{
    return c == '\t' || c == '\n' || c == '\r' || c == ' ';
}

// True when a line between blocks holds more than container syntax (quote signs, list markers,
// indentation): a link reference definition, or the part of an HTML block the parser's
// positions leave out.
inline bool holdsContent(const QByteArray &bytes, qsizetype from, qsizetype to)
{
    qsizetype i = from;
    for (;;) {
        while (i < to && (bytes[i] == ' ' || bytes[i] == '\t' || bytes[i] == '>'))
            ++i;
        if (i < to && (bytes[i] == '-' || bytes[i] == '+' || bytes[i] == '*')
            && (i + 1 == to || bytes[i + 1] == ' ' || bytes[i + 1] == '\t'
                || bytes[i + 1] == '\r')) {
            ++i;
            continue;
        }
        qsizetype j = i;
        while (j < to && j - i < 9 && bytes[j] >= '0' && bytes[j] <= '9')
            ++j;
        if (j > i && j < to && (bytes[j] == '.' || bytes[j] == ')')
            && (j + 1 == to || bytes[j + 1] == ' ' || bytes[j + 1] == '\t'
                || bytes[j + 1] == '\r')) {
            i = j + 1;
            continue;
        }
        break;
    }
    while (i < to && isTrailingTrim(bytes[i]))
        ++i;
    return i < to;
}

// Whether any UTF-16 unit is half of a surrogate pair; most notes have none, and this scan runs
// in wide steps where the full validity check goes unit by unit.
inline bool hasSurrogates(QStringView text)
{
    const char16_t *units = text.utf16();
    const qsizetype n = text.size();
    constexpr qsizetype step = 64;
    qsizetype i = 0;
    for (; i + step <= n; i += step) {
        bool any = false;
        for (qsizetype j = 0; j < step; ++j)
            any |= (units[i + j] & 0xF800) == 0xD800;
        if (any)
            return true;
    }
    for (; i < n; ++i) {
        if ((units[i] & 0xF800) == 0xD800)
            return true;
    }
    return false;
}

} // namespace Quillora::MarkdownReader::Source
