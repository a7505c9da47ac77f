#include "FTSQuery.h"

#include "Base/Text.h"

namespace Quillora::FTSQuery {

namespace {

bool isWordCharacter(QStringView cluster)
{
    const char32_t c = Text::firstScalar(cluster);
    return c == U'#' || c == U'_' || Text::isAlphabetic(c) || Text::isNumeric(c);
}

// The words of the lower-cased text, each as its list of runs; words without runs dropped.
QList<QStringList> wordRuns(const QString &text)
{
    QList<QStringList> words;
    QStringList runs;
    QString run;
    bool inWord = false;
    auto endRun = [&] {
        if (!run.isEmpty())
            runs.append(run);
        run.clear();
    };
    auto endWord = [&] {
        endRun();
        if (inWord && !runs.isEmpty())
            words.append(runs);
        runs.clear();
        inWord = false;
    };
    bool ascii = true;
    for (const QChar ch : text)
        ascii = ascii && ch.unicode() < 0x80;
    if (ascii) {
        // Every ASCII character is a cluster of its own (CR LF is white space either way) and
        // lower-cases to one character: no break iterator or case mapping is needed.
        for (const QChar ch : text) {
            const char16_t c = ch.unicode();
            if (c == u' ' || (c >= 0x09 && c <= 0x0D)) {
                endWord();
                continue;
            }
            inWord = true;
            if ((c >= u'a' && c <= u'z') || (c >= u'0' && c <= u'9') || c == u'#' || c == u'_')
                run += ch;
            else if (c >= u'A' && c <= u'Z')
                run += QChar(c + 32);
            else
                endRun();
        }
        endWord();
        return words;
    }
    for (const QString &cluster : Text::graphemes(Text::lowercased(text))) {
        if (Text::isWhiteSpace(Text::firstScalar(cluster))) {
            endWord();
            continue;
        }
        inWord = true;
        if (isWordCharacter(cluster))
            run += cluster;
        else
            endRun();
    }
    endWord();
    return words;
}

QString quoted(const QString &text)
{
    return QLatin1Char('"') + text + QLatin1Char('"');
}

} // namespace

std::optional<QString> pattern(const QString &text)
{
    bool anyWord = false;
    for (const QString &cluster : Text::graphemes(text)) {
        if (!Text::isWhiteSpace(Text::firstScalar(cluster))) {
            anyWord = true;
            break;
        }
    }
    if (!anyWord)
        return std::nullopt;

    const QList<QStringList> words = wordRuns(text);
    if (words.isEmpty())
        return QStringLiteral("\"\"");
    QStringList termsOut;
    for (const QStringList &runs : words) {
        const QString joined = runs.join(QLatin1Char(' '));
        if (runs.size() == 1 && !joined.startsWith(QLatin1Char('#')))
            termsOut.append(quoted(joined) + QStringLiteral(" OR ")
                            + quoted(QLatin1Char('#') + joined));
        else
            termsOut.append(quoted(joined));
    }
    if (termsOut.size() == 1)
        return termsOut.first();
    QStringList parenthesised;
    for (const QString &term : termsOut)
        parenthesised.append(QLatin1Char('(') + term + QLatin1Char(')'));
    return parenthesised.join(QStringLiteral(" AND "));
}

QStringList terms(const QString &text)
{
    QStringList result;
    for (const QStringList &runs : wordRuns(text))
        result.append(runs);
    return result;
}

bool isTagQuery(const QString &text)
{
    const QString trimmed = Text::trimHorizontalWhitespace(text);
    if (Text::graphemeCount(trimmed) <= 1 || !trimmed.startsWith(QLatin1Char('#')))
        return false;
    return !QStringView(trimmed).sliced(1).contains(QLatin1Char(' '));
}

} // namespace Quillora::FTSQuery
