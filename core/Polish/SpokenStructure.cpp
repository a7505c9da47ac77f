#include "Polish/SpokenStructure.h"

#include "Base/Text.h"

using namespace Qt::StringLiterals;

namespace Quillora::SpokenStructure {

// Every rule here looks at whole characters: a mark joined to ":" or "," makes another
// character, and trimming takes a space away together with the marks joined to it.

const QStringList &bulletGlyphs()
{
    static const QStringList glyphs { u"-"_s,      u"*"_s,      u"+"_s,      u"\u2022"_s,
                                      u"\u2023"_s, u"\u00B7"_s, u"\u2013"_s, u"\u2014"_s };
    return glyphs;
}

std::optional<QString> bulletBody(QStringView line)
{
    const QList<qsizetype> bounds = Text::graphemeBoundaries(line);
    // Boundaries hold 0 and the end: at least two characters means three boundaries.
    if (bounds.size() < 3)
        return std::nullopt;
    const QStringView first = line.sliced(bounds[0], bounds[1] - bounds[0]);
    const QStringView second = line.sliced(bounds[1], bounds[2] - bounds[1]);
    if (!bulletGlyphs().contains(first.toString()) || second != u" ")
        return std::nullopt;
    return line.sliced(bounds[2]).toString();
}

namespace {

// The leading number characters of a line (at most `limit`), as clusters.
QStringList leadingNumbers(const QStringList &clusters, qsizetype limit)
{
    QStringList digits;
    for (const QString &cluster : clusters) {
        if (digits.size() == limit || !Text::isNumber(cluster))
            break;
        digits.append(cluster);
    }
    return digits;
}

} // namespace

std::optional<int> numberedMarker(QStringView line)
{
    const QStringList clusters = Text::graphemes(line);
    const QStringList digits = leadingNumbers(clusters, 3);
    const qsizetype n = digits.size();
    if (n == 0 || clusters.size() < n + 2)
        return std::nullopt;
    const QString &mark = clusters.at(n);
    if ((mark != u"." && mark != u")") || clusters.at(n + 1) != u" ")
        return std::nullopt;
    // Numerals of other scripts are numbers but give no marker.
    return Text::parseInt(digits.join(QString()));
}

Item classify(QStringView line)
{
    const QString trimmed = Text::trimHorizontalWhitespaceCharacters(line);
    if (const auto body = bulletBody(trimmed); body && !body->isEmpty())
        return Bullet { *body };
    if (const auto number = numberedMarker(trimmed)) {
        const QStringList clusters = Text::graphemes(trimmed);
        const qsizetype skip = leadingNumbers(clusters, clusters.size()).size() + 2;
        const QString rest = clusters.mid(skip).join(QString());
        if (!rest.isEmpty())
            return Numbered { *number, rest };
    }
    return Plain { line.toString() };
}

namespace {

// `piece` without a leading `word` (given in lower case), compared without regard to case and
// by whole characters.
QString withoutLeading(const QString &piece, QStringView word)
{
    const QString head = Text::graphemeMid(piece, 0, word.size());
    if (Text::lowercased(head) != word)
        return piece;
    return piece.sliced(head.size());
}

} // namespace

std::optional<QStringList> listFromSeries(QStringView line)
{
    const QStringList clusters = Text::graphemes(line);
    const qsizetype colon = clusters.indexOf(u":"_s);
    if (colon < 0)
        return std::nullopt;
    const QString leadIn
        = Text::trimHorizontalWhitespaceCharacters(clusters.mid(0, colon).join(QString()));
    QString series
        = Text::trimHorizontalWhitespaceCharacters(clusters.mid(colon + 1).join(QString()));
    if (leadIn.isEmpty() || series.isEmpty())
        return std::nullopt;
    if (Text::lastGrapheme(series) == u".")
        series.chop(1);

    QStringList pieces;
    for (const QString &piece : Text::splitAtCharacter(series, u",", Qt::SkipEmptyParts))
        pieces.append(Text::trimHorizontalWhitespaceCharacters(piece));
    if (pieces.size() < 3)
        return std::nullopt;

    QStringList result { leadIn + u':' };
    for (QString piece : std::as_const(pieces)) {
        piece = Text::trimHorizontalWhitespaceCharacters(
            withoutLeading(withoutLeading(piece, u"and "), u"or "));
        // Long pieces or sentence punctuation mean prose with commas, not a spoken series.
        if (piece.isEmpty() || Text::splitAtCharacter(piece, u" ", Qt::SkipEmptyParts).size() > 4
            || Text::containsCharacter(piece, u".") || Text::containsCharacter(piece, u";")
            || Text::containsCharacter(piece, u":"))
            return std::nullopt;
        result.append(Text::capitalizedFirst(piece));
    }
    return result;
}

namespace {

bool isListItem(const Item &item)
{
    return !std::holds_alternative<Plain>(item);
}

QString bodyOf(const Item &item)
{
    if (const auto *bullet = std::get_if<Bullet>(&item))
        return bullet->body;
    if (const auto *numbered = std::get_if<Numbered>(&item))
        return numbered->body;
    return std::get<Plain>(item).line;
}

} // namespace

QString tidy(QStringView text)
{
    // 1. Expand a spoken series after a colon into bullet lines.
    // A line ends at a line feed or at a CR LF pair, which is one character: its CR belongs to
    // the line end, not to the line.
    QList<QStringView> rawLines = text.split(u'\n');
    for (qsizetype i = 0; i + 1 < rawLines.size(); ++i) {
        if (rawLines.at(i).endsWith(u'\r'))
            rawLines[i].chop(1);
    }
    QStringList lines;
    for (QStringView line : std::as_const(rawLines)) {
        if (std::holds_alternative<Plain>(classify(line))) {
            if (const auto series = listFromSeries(line)) {
                lines.append(series->first());
                for (qsizetype i = 1; i < series->size(); ++i)
                    lines.append(u"- "_s + series->at(i));
                continue;
            }
        }
        lines.append(line.toString());
    }

    // 2. Classify.
    QList<Item> items;
    items.reserve(lines.size());
    for (const QString &line : std::as_const(lines))
        items.append(classify(line));

    // 3–4. A list of one item is no list: demote lone items to their bodies.
    for (qsizetype i = 0; i < items.size(); ++i) {
        if (!isListItem(items.at(i)))
            continue;
        qsizetype end = i;
        while (end < items.size() && isListItem(items.at(end)))
            ++end;
        if (end - i == 1)
            items[i] = Plain { bodyOf(items.at(i)) };
        i = end - 1;
    }

    // 5. Render.
    QStringList out;
    bool previousWasListItem = false;
    int counter = 0;
    const auto separateFromProse = [&] {
        if (!previousWasListItem && !out.isEmpty()
            && !Text::trimHorizontalWhitespaceCharacters(out.last()).isEmpty())
            out.append(QString());
    };
    for (const Item &item : std::as_const(items)) {
        if (const auto *bullet = std::get_if<Bullet>(&item)) {
            separateFromProse();
            out.append(u"- "_s + bullet->body);
            previousWasListItem = true;
            counter = 0;
        } else if (const auto *numbered = std::get_if<Numbered>(&item)) {
            ++counter;
            separateFromProse();
            out.append(QString::number(counter) + u". "_s + numbered->body);
            previousWasListItem = true;
        } else {
            out.append(std::get<Plain>(item).line);
            previousWasListItem = false;
            counter = 0;
        }
    }
    return Text::trimWhitespaceAndNewlines(out.join(u'\n'));
}

} // namespace Quillora::SpokenStructure
