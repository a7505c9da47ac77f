/*
 * Splits a growing transcript into words already reported as final and a tail that may still
 * change. Each call normalises the words and aligns them with m_finalizedWords; the original text
 * past that boundary is pending. ingest() reports a changed tail as a partial and restarts the
 * quiet clock, and a tail that stands still goes to finalize(), which remembers the whole word
 * list for the next alignment.
 */
#include "Transcription/PartialStabilizer.h"

#include <QtCore/QTextBoundaryFinder>

#include <algorithm>
#include <limits>

namespace Quillora {

namespace {

struct Word {
    QString text;
    // Offset into the split text, so pendingText() can cut the original with its case and
    // punctuation intact.
    qsizetype start = 0;
};

QList<Word> splitWords(const QString &text)
{
    QList<Word> words;
    qsizetype i = 0;
    const qsizetype n = text.size();
    while (i < n) {
        while (i < n && text.at(i).isSpace())
            ++i;
        if (i >= n)
            break;
        const qsizetype start = i;
        while (i < n && !text.at(i).isSpace())
            ++i;
        words.append({ text.mid(start, i - start), start });
    }
    return words;
}

// Whole grapheme clusters, so a letter with a combining mark counts as one character.
QStringList graphemes(const QString &text)
{
    QStringList result;
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    qsizetype previous = 0;
    while (finder.toNextBoundary() != -1) {
        const qsizetype at = finder.position();
        result.append(text.mid(previous, at - previous));
        previous = at;
    }
    return result;
}

bool isAlphanumeric(const QString &cluster)
{
    const char32_t first = cluster.toUcs4().value(0);
    return QChar::isLetter(first) || QChar::isMark(first) || QChar::isNumber(first);
}

} // namespace

// Strips only the two ends: "Don't!" becomes "don't". Pure punctuation becomes an empty string but
// keeps its place in the lists, so indexes still match splitWords().
QString PartialStabilizer::normalized(const QString &word)
{
    const QStringList clusters = graphemes(word.toLower());
    qsizetype first = 0;
    qsizetype last = clusters.size();
    while (first < last && !isAlphanumeric(clusters.at(first)))
        ++first;
    while (last > first && !isAlphanumeric(clusters.at(last - 1)))
        --last;
    QString result;
    for (qsizetype i = first; i < last; ++i)
        result += clusters.at(i);
    return result;
}

bool PartialStabilizer::differsByAtMostOneCharacterEdit(const QString &a, const QString &b)
{
    const QStringList x = graphemes(a);
    const QStringList y = graphemes(b);
    if (std::abs(x.size() - y.size()) > 1)
        return false;
    qsizetype i = 0;
    while (i < x.size() && i < y.size() && x.at(i) == y.at(i))
        ++i;
    if (i == x.size() && i == y.size())
        return true;
    // The mismatch is skipped in the longer word, or in both when the lengths match, and the rests
    // must be equal. For "cat" and "cart" i is 2, only "r" is skipped, and "t" equals "t".
    const qsizetype skipX = x.size() >= y.size() ? 1 : 0;
    const qsizetype skipY = y.size() >= x.size() ? 1 : 0;
    return x.mid(i + skipX) == y.mid(i + skipY);
}

// A cost of 2 equals one deletion plus one insertion, so pairing unrelated words gains nothing,
// while 1 favours a likely revision. The minimum lengths hold short words apart: "cat" and "cart"
// cost 2, "word" and "work" cost 1.
int PartialStabilizer::substitutionCost(const QString &finalized, const QString &current)
{
    if (finalized == current)
        return 0;
    const qsizetype fLength = graphemes(finalized).size();
    const qsizetype cLength = graphemes(current).size();
    const bool finalizedShorter = fLength <= cLength;
    const QString &shorter = finalizedShorter ? finalized : current;
    const QString &longer = finalizedShorter ? current : finalized;
    const qsizetype shortLength = finalizedShorter ? fLength : cLength;
    if (shortLength >= 2 && longer.startsWith(shorter))
        return 1;
    if (shortLength >= 4 && differsByAtMostOneCharacterEdit(finalized, current))
        return 1;
    return 2;
}

int PartialStabilizer::alignmentBoundary(const QStringList &finalized,
                                         const QStringList &cumulative)
{
    const auto m = finalized.size();
    const auto n = cumulative.size();
    if (m == 0 || n == 0)
        return 0;
    if (n >= m && cumulative.mid(0, m) == finalized)
        return static_cast<int>(m);

    // d[i][j] is the cheapest way to turn the first i finalized words into the first j cumulative
    // ones. The last row covers all finalized words and leaves the rest as tail.
    std::vector<std::vector<int>> d(static_cast<std::size_t>(m + 1),
                                    std::vector<int>(static_cast<std::size_t>(n + 1)));
    for (qsizetype j = 0; j <= n; ++j)
        d[0][static_cast<std::size_t>(j)] = static_cast<int>(j);
    for (qsizetype i = 1; i <= m; ++i) {
        auto &row = d[static_cast<std::size_t>(i)];
        const auto &above = d[static_cast<std::size_t>(i - 1)];
        row[0] = static_cast<int>(i);
        for (qsizetype j = 1; j <= n; ++j) {
            const auto uj = static_cast<std::size_t>(j);
            row[uj] = std::min(
                { above[uj] + 1, row[uj - 1] + 1,
                  above[uj - 1] + substitutionCost(finalized.at(i - 1), cumulative.at(j - 1)) });
        }
    }
    const auto &last = d[static_cast<std::size_t>(m)];
    int best = std::numeric_limits<int>::max();
    int bestColumn = 0;
    for (qsizetype j = 0; j <= n; ++j) {
        // On a tie the later column wins: {ice, cream} against {icecream, now} ends in the row 2,
        // 2, 3, so the boundary is 1 and only "now" stays pending.
        if (last[static_cast<std::size_t>(j)] <= best) {
            best = last[static_cast<std::size_t>(j)];
            bestColumn = static_cast<int>(j);
        }
    }
    return bestColumn;
}

QString PartialStabilizer::pendingText(const QString &cumulative) const
{
    const QList<Word> words = splitWords(cumulative);
    if (words.isEmpty())
        return {};
    constexpr qsizetype windowSize = 50;
    qsizetype offset = 0;
    QStringList window = m_finalizedWords;
    // Aligning only the last 50 settled words bounds the table's rows; earlier words are assumed
    // to keep their positions. With 120 settled words offset is 70, and an exact match of the
    // window gives boundary 120.
    if (m_finalizedWords.size() > windowSize) {
        offset = m_finalizedWords.size() - windowSize;
        window = m_finalizedWords.mid(offset);
        if (words.size() < offset)
            return {};
    }
    QStringList candidates;
    for (qsizetype i = offset; i < words.size(); ++i)
        candidates.append(normalized(words.at(i).text));
    const qsizetype boundary = offset + alignmentBoundary(window, candidates);
    if (boundary >= words.size())
        return {};
    return cumulative.mid(words.at(boundary).start).trimmed();
}

std::vector<TranscriptUpdate> PartialStabilizer::ingest(const QString &cumulative, double time)
{
    const QString pending = pendingText(cumulative);
    // An unchanged tail keeps its old timestamp: with the default interval, one that changed at
    // 10.0 yields nothing at 10.5 and is settled at 11.0.
    if (pending == m_lastEmittedPending) {
        if (!pending.isEmpty() && m_pendingChangedAt
            && time - *m_pendingChangedAt >= m_quietInterval)
            return finalize(cumulative);
        return {};
    }
    m_lastEmittedPending = pending;
    m_pendingChangedAt = time;
    return { TranscriptUpdate(pending, false) };
}

std::vector<TranscriptUpdate> PartialStabilizer::finalize(const QString &cumulative)
{
    const QString pending = pendingText(cumulative);
    if (pending.isEmpty())
        return {};
    // Replaced rather than extended, so the next alignment uses the latest wording, including
    // revisions of words settled earlier that are not reported again.
    m_finalizedWords.clear();
    for (const Word &word : splitWords(cumulative))
        m_finalizedWords.append(normalized(word.text));
    m_lastEmittedPending.clear();
    return { TranscriptUpdate(pending, true) };
}

std::vector<TranscriptUpdate> PartialStabilizer::flush(const QString &cumulative)
{
    auto settled = finalize(cumulative);
    if (!settled.empty())
        return settled;
    if (!m_lastEmittedPending.isEmpty()) {
        m_lastEmittedPending.clear();
        return { TranscriptUpdate(QString(), false) };
    }
    return {};
}

} // namespace Quillora
