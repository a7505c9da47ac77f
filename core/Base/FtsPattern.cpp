#include "FtsPattern.h"

#include "Base/Text.h"

#include <unicode/uchar.h>

namespace Quillora::FtsPattern {

namespace {

enum class Class { space, word, other };

Class classOf(char32_t c)
{
    if (c == U'#' || c == U'_')
        return Class::word;
    if (Text::isWhiteSpace(c))
        return Class::space;
    if (Text::isAlphabetic(c) || Text::isNumeric(c))
        return Class::word;
    return Class::other;
}

// A scalar that never starts a character of its own after another: a combining or spacing mark,
// a variation selector, a zero-width joiner.
bool extendsPrevious(char32_t c)
{
    const int value = u_getIntPropertyValue(static_cast<UChar32>(c), UCHAR_GRAPHEME_CLUSTER_BREAK);
    return value == U_GCB_EXTEND || value == U_GCB_SPACING_MARK || value == U_GCB_ZWJ;
}

class Splitter {
public:
    void space()
    {
        endRun();
        if (m_inWord)
            m_words.append(m_runs);
        m_runs.clear();
        m_inWord = false;
    }
    void word(QStringView scalar)
    {
        m_inWord = true;
        m_run += scalar;
    }
    void other()
    {
        m_inWord = true;
        endRun();
    }
    QList<QStringList> take()
    {
        space();
        return std::move(m_words);
    }

private:
    void endRun()
    {
        if (!m_run.isEmpty())
            m_runs.append(m_run);
        m_run.clear();
    }

    QList<QStringList> m_words;
    QStringList m_runs;
    QString m_run;
    bool m_inWord = false;
};

QString quoted(const QString &text)
{
    return QLatin1Char('"') + text + QLatin1Char('"');
}

} // namespace

QList<QStringList> words(QStringView text)
{
    Splitter split;
    bool ascii = true;
    for (const QChar ch : text)
        ascii = ascii && ch.unicode() < 0x80;
    if (ascii) {
        // Every ASCII character is a character of its own (CR LF is white space either way) and
        // lower-cases to one character: no break iterator or case mapping is needed.
        for (const QChar ch : text) {
            const char16_t c = ch.unicode();
            if (c == u' ' || (c >= 0x09 && c <= 0x0D))
                split.space();
            else if ((c >= u'a' && c <= u'z') || (c >= u'0' && c <= u'9') || c == u'#' || c == u'_')
                split.word(QStringView(&ch, 1));
            else if (c >= u'A' && c <= u'Z') {
                const QChar lower(c + 32);
                split.word(QStringView(&lower, 1));
            } else
                split.other();
        }
        return split.take();
    }

    const QString lower = Text::lowercased(text);
    const QList<qsizetype> bounds = Text::graphemeBoundaries(lower);
    for (qsizetype k = 0; k + 1 < bounds.size(); ++k) {
        Class previous = Class::other;
        for (qsizetype i = bounds[k]; i < bounds[k + 1];) {
            const qsizetype length = lower[i].isHighSurrogate() && i + 1 < bounds[k + 1]
                    && lower[i + 1].isLowSurrogate()
                ? 2
                : 1;
            const QStringView scalar = QStringView(lower).sliced(i, length);
            const char32_t c = length == 2
                ? QChar::surrogateToUcs4(scalar[0], scalar[1])
                : (scalar[0].isSurrogate() ? U'\uFFFD' : char32_t(scalar[0].unicode()));
            // The first scalar of a character is judged by itself, even a mark (one that follows
            // a line break, say); a later mark or joiner belongs to the scalar before it.
            const Class current = i > bounds[k] && extendsPrevious(c) ? previous : classOf(c);
            switch (current) {
            case Class::space:
                split.space();
                break;
            case Class::word:
                split.word(scalar);
                break;
            case Class::other:
                split.other();
                break;
            }
            previous = current;
            i += length;
        }
    }
    return split.take();
}

std::optional<QString> pattern(QStringView text, Typing typing)
{
    const QList<QStringList> all = words(text);
    if (all.isEmpty())
        return std::nullopt;
    const bool lastOpen = typing == Typing::lastWordOpen && !text.isEmpty()
        && !Text::isWhiteSpace(char32_t(text.back().unicode()));
    QStringList terms;
    for (qsizetype i = 0; i < all.size(); ++i) {
        const QStringList &runs = all.at(i);
        if (runs.isEmpty())
            continue;
        // FTS5's prefix query: the phrase's last token may be the start of a longer one.
        const QString star = lastOpen && i + 1 == all.size() ? QStringLiteral("*") : QString();
        const QString joined = runs.join(QLatin1Char(' '));
        if (runs.size() == 1 && !joined.startsWith(QLatin1Char('#')))
            terms.append(quoted(joined) + star + QStringLiteral(" OR ")
                         + quoted(QLatin1Char('#') + joined) + star);
        else
            terms.append(quoted(joined) + star);
    }
    if (terms.isEmpty())
        return QStringLiteral("\"\"");
    if (terms.size() == 1)
        return terms.first();
    QStringList parenthesised;
    for (const QString &term : terms)
        parenthesised.append(QLatin1Char('(') + term + QLatin1Char(')'));
    return parenthesised.join(QStringLiteral(" AND "));
}

} // namespace Quillora::FtsPattern
