#include "Spelling/CheckableText.h"

#include <QtCore/QTextBoundaryFinder>

#include <algorithm>
#include <climits>

namespace Quillora::CheckableText {

namespace {

bool isSpace(QChar c)
{
    return c.isSpace() || c == QChar(lineSeparator);
}

// Whether a run of text without spaces is an address rather than words: a web or mail address,
// a path.
bool isAddress(QStringView token)
{
    return token.contains(u"://") || token.contains(u'@') || token.startsWith(u"www.")
        || token.contains(u'/') || token.contains(u'\\');
}

// Whether the word is one a dictionary could judge: letters, and none of them a digit.
bool isWord(QStringView word)
{
    bool letter = false;
    for (QChar c : word) {
        if (c.isDigit())
            return false;
        letter = letter || c.isLetter();
    }
    return letter;
}

bool isApostrophe(QChar c)
{
    return c == u'\'' || c == QChar(0x2019);
}

// The words of text[from, to), offsets in `text`.
void collect(QStringView text, int from, int to, QList<CheckedWord> &into)
{
    int start = from;
    while (start < to) {
        while (start < to && isSpace(text[start]))
            ++start;
        int end = start;
        while (end < to && !isSpace(text[end]))
            ++end;
        if (end > start && !isAddress(text.sliced(start, end - start))) {
            const QString token = text.sliced(start, end - start).toString();
            QTextBoundaryFinder finder(QTextBoundaryFinder::Word, token);
            int wordStart = -1;
            for (qsizetype at = 0; at >= 0 && at <= token.size(); at = finder.toNextBoundary()) {
                finder.setPosition(at);
                const auto reasons = finder.boundaryReasons();
                if (wordStart >= 0 && (reasons & QTextBoundaryFinder::EndOfItem)) {
                    int a = wordStart;
                    int b = int(at);
                    while (a < b && isApostrophe(token[a]))
                        ++a;
                    while (b > a && isApostrophe(token[b - 1]))
                        --b;
                    if (isWord(QStringView(token).sliced(a, b - a)))
                        into.append({ start + a, start + b });
                    wordStart = -1;
                }
                if (reasons & QTextBoundaryFinder::StartOfItem)
                    wordStart = int(at);
                if (at == token.size())
                    break;
            }
        }
        start = end;
    }
}

} // namespace

QList<CheckedWord> words(QStringView text)
{
    QList<CheckedWord> found;
    collect(text, 0, int(text.size()), found);
    return found;
}

QList<CheckedWord> words(const Block &block)
{
    qsizetype size = 0;
    for (const InlineRun &run : block.content())
        size += run.text.size();
    return words(block, 0, int(std::min<qsizetype>(size, INT_MAX)));
}

QList<CheckedWord> words(const Block &block, int from, int to)
{
    QList<CheckedWord> found;
    if (!block.kind().is(BlockKind::Case::paragraph) && !block.kind().is(BlockKind::Case::heading))
        return found;
    const QString text = block.text();
    const int size = int(text.size());
    from = std::clamp(from, 0, size);
    to = std::clamp(to, from, size);
    // A token the range's edges cut through is not a word of it.
    while (from > 0 && from < to && !isSpace(text[from - 1]))
        ++from;
    while (to < size && to > from && !isSpace(text[to]))
        --to;
    // Runs in code or with a link are left out; the rest is cut at their edges, so a word never
    // reaches into one.
    int at = 0;
    int checkedFrom = 0;
    for (const InlineRun &run : block.content()) {
        const int end = at + int(run.text.size());
        if (run.style.contains(InlineStyle::code) || run.link) {
            if (checkedFrom < to && at > from)
                collect(text, std::max(checkedFrom, from), std::min(at, to), found);
            checkedFrom = end;
        }
        at = end;
        if (at >= to)
            break;
    }
    if (checkedFrom < to)
        collect(text, std::max(checkedFrom, from), to, found);
    return found;
}

} // namespace Quillora::CheckableText
