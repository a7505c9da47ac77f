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

namespace {

// A line's characters as views into it, found once for all the rules that look at them.
struct Clusters {
    explicit Clusters(QStringView line)
        : text(line)
        , bounds(Text::graphemeBoundaries(line))
    {
    }
    qsizetype size() const { return bounds.size() - 1; }
    QStringView at(qsizetype i) const { return text.sliced(bounds[i], bounds[i + 1] - bounds[i]); }
    // Everything from the i-th character on.
    QStringView from(qsizetype i) const { return text.sliced(bounds[i]); }

    QStringView text;
    QList<qsizetype> bounds;
};

std::optional<QString> bulletBodyOf(const Clusters &clusters)
{
    // At least two characters: the glyph and the space after it.
    if (clusters.size() < 2)
        return std::nullopt;
    if (!bulletGlyphs().contains(clusters.at(0)) || clusters.at(1) != u" ")
        return std::nullopt;
    return clusters.from(2).toString();
}

// How many of the line's first characters (at most `limit`) are numbers.
qsizetype leadingNumberCount(const Clusters &clusters, qsizetype limit)
{
    qsizetype n = 0;
    while (n < clusters.size() && n < limit && Text::isNumber(clusters.at(n)))
        ++n;
    return n;
}

// The marker's number and the number of characters it takes with its mark and space.
std::optional<std::pair<int, qsizetype>> markerOf(const Clusters &clusters)
{
    const qsizetype n = leadingNumberCount(clusters, 3);
    if (n == 0 || clusters.size() < n + 2)
        return std::nullopt;
    const QStringView mark = clusters.at(n);
    if ((mark != u"." && mark != u")") || clusters.at(n + 1) != u" ")
        return std::nullopt;
    // Numerals of other scripts are numbers but give no marker.
    const auto number = Text::parseInt(clusters.text.first(clusters.bounds[n]));
    if (!number)
        return std::nullopt;
    return std::pair { *number, n + 2 };
}

} // namespace

std::optional<QString> bulletBody(QStringView line)
{
    return bulletBodyOf(Clusters(line));
}

std::optional<int> numberedMarker(QStringView line)
{
    if (const auto marker = markerOf(Clusters(line)))
        return marker->first;
    return std::nullopt;
}

Item classify(QStringView line)
{
    const QString trimmed = Text::trimHorizontalWhitespaceCharacters(line);
    const Clusters clusters(trimmed);
    if (const auto body = bulletBodyOf(clusters); body && !body->isEmpty())
        return Bullet { *body };
    if (const auto marker = markerOf(clusters)) {
        const QStringView rest = clusters.from(marker->second);
        if (!rest.isEmpty())
            return Numbered { marker->first, rest.toString() };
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
    if (!line.contains(u':'))
        return std::nullopt;
    const Clusters clusters(line);
    qsizetype colon = 0;
    while (colon < clusters.size() && clusters.at(colon) != u":")
        ++colon;
    if (colon == clusters.size())
        return std::nullopt;
    const QString leadIn
        = Text::trimHorizontalWhitespaceCharacters(line.first(clusters.bounds[colon]));
    QString series = Text::trimHorizontalWhitespaceCharacters(clusters.from(colon + 1));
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
    // 2. Classify (a line that stays as it was keeps the class it was given in step 1).
    QList<Item> items;
    items.reserve(rawLines.size());
    for (QStringView line : std::as_const(rawLines)) {
        Item item = classify(line);
        if (std::holds_alternative<Plain>(item)) {
            if (const auto series = listFromSeries(line)) {
                items.append(classify(series->first()));
                for (qsizetype i = 1; i < series->size(); ++i)
                    items.append(classify(QString(u"- "_s + series->at(i))));
                continue;
            }
        }
        items.append(std::move(item));
    }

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
