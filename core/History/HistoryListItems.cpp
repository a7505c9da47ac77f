/*
 * Turns the history's day sections into the flat list the room shows, and picks what the room
 * shows when there is no list. items() is appended() from the very start plus the closing rows, so
 * a full build and an added page produce the same headers and rows. Keys carry a prefix or a fixed
 * word per kind.
 */
#include "History/HistoryListItems.h"

#include "Base/MarkdownWords.h"

namespace Quillora {

QString HistoryItem::key() const
{
    switch (kind) {
    case Kind::day:
        // Built from the day's instant, not its title, so a reworded header keeps its key.
        return QStringLiteral("d:") + QString::number(day.toMSecsSinceEpoch());
    case Kind::row:
        return rowKey(dictation.id);
    case Kind::more:
        return moreKey();
    case Kind::footer:
        return footerKey();
    }
    return {};
}

QString HistoryItem::rowKey(const QUuid &dictationId)
{
    return QStringLiteral("r:") + dictationId.toString(QUuid::WithoutBraces);
}

QString HistoryItem::moreKey()
{
    return QStringLiteral("more");
}

QString HistoryItem::footerKey()
{
    return QStringLiteral("footer");
}

namespace HistoryListItems {

Block block(bool isUnreadable, bool hasSections, bool capturesEveryDictation, qint64 total)
{
    // The order decides: an unreadable history hides even loaded sections, and the band for a
    // switched-off history appears only when no section is loaded but entries exist.
    if (isUnreadable)
        return Block::unreadable;
    if (hasSections)
        return Block::list;
    if (!capturesEveryDictation && total >= 1)
        return Block::offBand;
    return Block::empty;
}

namespace {

HistoryItem dayItem(const HistorySection &section)
{
    HistoryItem item;
    item.kind = HistoryItem::Kind::day;
    item.day = section.day;
    item.title = section.title;
    return item;
}

HistoryItem rowItem(const Dictation &dictation, const QUuid &expanded, const QUuid &showingRaw)
{
    HistoryItem item;
    item.kind = HistoryItem::Kind::row;
    item.dictation = dictation;
    // A null id means that no row is expanded, so it must not match a dictation whose own id is
    // null.
    item.isExpanded = !expanded.isNull() && expanded == dictation.id;
    item.showsRaw = !showingRaw.isNull() && showingRaw == dictation.id;
    return item;
}

} // namespace

QList<HistoryItem> appended(const QList<HistorySection> &sections, int section, int row,
                            const QUuid &expanded, const QUuid &showingRaw)
{
    QList<HistoryItem> result;
    for (qsizetype s = std::max(section, 0); s < sections.size(); ++s) {
        const HistorySection &day = sections.at(s);
        // Only the starting section skips rows. From section 2, row 5, day 2 gives its rows from
        // index 5 without a header, and day 3 gives its header and all its rows.
        const qsizetype first = s == section ? row : 0;
        if (first == 0)
            result.append(dayItem(day));
        for (qsizetype r = first; r < day.rows.size(); ++r)
            result.append(rowItem(day.rows.at(r), expanded, showingRaw));
    }
    return result;
}

QList<HistoryItem> items(const QList<HistorySection> &sections, const QUuid &expanded,
                         const QUuid &showingRaw, bool hasMore)
{
    QList<HistoryItem> result = appended(sections, 0, 0, expanded, showingRaw);
    if (hasMore) {
        HistoryItem more;
        more.kind = HistoryItem::Kind::more;
        result.append(more);
    }
    HistoryItem footer;
    footer.kind = HistoryItem::Kind::footer;
    result.append(footer);
    return result;
}

QString accessibleLabel(const Dictation &dictation, const LocalCalendar &calendar)
{
    return ProvenanceLine::time(dictation.capturedAt, calendar) + QStringLiteral(", ")
        + dictation.appName + QStringLiteral(", ") + Text::withoutMarkdown(dictation.text);
}

} // namespace HistoryListItems

} // namespace Quillora
