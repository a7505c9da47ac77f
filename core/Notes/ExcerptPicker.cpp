/*
 * Chooses one line of a note's body and shortens it for display. preview walks the body in place
 * and stops at the first line that qualifies; excerpt splits the body, looks for the query's terms
 * in the lowercased lines and hands the line it finds to clip and highlights, or falls back to
 * firstProseLine and cut. Searches yield UTF-16 offsets, which are turned into grapheme counts
 * before clip or a CharacterRange gets them.
 */
#include "ExcerptPicker.h"

#include "Index/FTSQuery.h"

#include "Base/Text.h"

#include <QtCore/QStringTokenizer>

#include <algorithm>

namespace Quillora::ExcerptPicker {

namespace {

const QString ellipsis = QStringLiteral("…");

QString trimmed(const QString &line)
{
    return Text::trimHorizontalWhitespace(line);
}

QString cut(QStringView text, int width)
{
    // Only the start of a long line is looked at: the characters shown and the one after them
    // lie in it unless they are clusters of dozens of marks.
    const QStringView head = text.first(std::min(text.size(), 64 * (qsizetype(width) + 1)));
    // For width 80 the head is 64 * 81 = 5184 units. If it holds no more than 80 clusters, it
    // cannot show whether anything is cut off, so the whole text is used.
    const QStringView seen
        = head.size() == text.size() || Text::graphemeCount(head) > width ? head : text;
    if (seen.size() == text.size() && Text::graphemeCount(seen) <= width)
        return seen.toString();
    return Text::graphemeMid(seen, 0, width) + ellipsis;
}

} // namespace

QStringList lines(const QString &body)
{
    QStringList result = body.split(QLatin1Char('\n'));
    for (QString &line : result) {
        if (line.endsWith(QLatin1Char('\r')))
            line.chop(1);
    }
    return result;
}

bool isHeading(const QString &line)
{
    return isHeading(QStringView(line));
}

bool isHeading(QStringView line)
{
    const QStringView text = Text::trimHorizontalWhitespaceView(line);
    qsizetype hashes = 0;
    while (hashes < text.size() && text.at(hashes) == QLatin1Char('#'))
        ++hashes;
    if (hashes < 1 || hashes > 6)
        return false;
    // "##" alone is a heading, "#tag" is prose, and so is a line with seven hashes.
    return hashes == text.size() || text.at(hashes) == QLatin1Char(' ');
}

QString firstProseLine(const QStringList &lines)
{
    // No title is skipped here: a plain first line such as "Shopping" is returned, while preview
    // passes over it.
    for (const QString &line : lines) {
        const QString text = trimmed(line);
        if (!text.isEmpty() && !isHeading(text))
            return text;
    }
    return QString();
}

QString preview(const QString &body, int width)
{
    // A note saved as it is typed is previewed at each save: its lines are walked in place, so
    // a pasted log of megabytes on one line is neither copied nor counted through.
    bool titleSkipped = false;
    for (QStringView line : QStringTokenizer(body, QLatin1Char('\n'))) {
        if (line.endsWith(QLatin1Char('\r')))
            line.chop(1);
        const QStringView text = Text::trimHorizontalWhitespaceView(line);
        if (text.isEmpty())
            continue;
        // The first line that is not blank counts as the title, with or without hashes.
        if (!titleSkipped) {
            titleSkipped = true;
            continue;
        }
        if (isHeading(text))
            continue;
        return cut(text, width);
    }
    return QString();
}

QString clip(const QString &line, qsizetype around, int width)
{
    const QString text = trimmed(line);
    const qsizetype n = Text::graphemeCount(text);
    if (n <= width)
        return text;
    // A third of the width goes before the match. With 100 characters and width 30, a match at 50
    // shows 40 to 70 with "…" on both sides; at 90 the start is pulled back from 80 to 70, and at
    // 5 it is raised from -5 to 0. The marks come on top of the width.
    qsizetype start = around - width / 3;
    if (start + width > n)
        start = n - width;
    if (start < 0)
        start = 0;
    const qsizetype end = start + width;
    QString result = Text::graphemeMid(text, start, width);
    if (start > 0)
        result.prepend(ellipsis);
    if (end < n)
        result.append(ellipsis);
    return result;
}

QList<CharacterRange> highlights(const QStringList &terms, const QString &text)
{
    // Only the text is lowercased, so the terms must arrive in lower case to match.
    const QString lowered = Text::lowercased(text);
    QList<CharacterRange> ranges;
    for (const QString &term : terms) {
        // An empty term would be found at every position without moving `from` on, and the loop
        // would not end.
        if (term.isEmpty())
            continue;
        const qsizetype termLength = Text::graphemeCount(term);
        qsizetype from = 0;
        for (;;) {
            const qsizetype at = lowered.indexOf(term, from);
            if (at < 0)
                break;
            const qsizetype start = Text::graphemeIndex(lowered, at);
            ranges.append(CharacterRange { start, start + termLength });
            // Matches of one term do not overlap: "aa" in "aaaa" is found at 0 and 2.
            from = at + term.size();
        }
    }
    // Ranges were gathered term by term. Those of different terms may overlap and are not merged:
    // "no" and "note" in "note" give 0 to 2 and 0 to 4.
    std::stable_sort(ranges.begin(), ranges.end(),
                     [](const auto &a, const auto &b) { return a.lowerBound < b.lowerBound; });
    return ranges;
}

Excerpt excerpt(const QString &query, const QString &body, int width)
{
    const QStringList all = lines(body);
    const QStringList terms = FTSQuery::terms(query);
    if (!terms.isEmpty()) {
        for (const QString &line : all) {
            if (isHeading(line))
                continue;
            const QString lowered = Text::lowercased(trimmed(line));
            // The order of the terms decides, not their place in the line: for "blue", "red" and
            // the line "red blue", the clip centres on 4.
            for (const QString &term : terms) {
                const qsizetype at = lowered.indexOf(term);
                if (at < 0)
                    continue;
                const qsizetype position = Text::graphemeCount(QStringView(lowered).first(at));
                const QString text = clip(line, position, width);
                // The terms are searched again in the clipped text, so the ranges count its
                // leading "…".
                return Excerpt { text, highlights(terms, text) };
            }
        }
    }
    return Excerpt { cut(firstProseLine(all), width), {} };
}

} // namespace Quillora::ExcerptPicker
