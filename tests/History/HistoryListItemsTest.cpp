/*
 * Checks how the history list picks the block it shows and how it flattens day sections into a
 * single run of items. The paging test groups a first page into sections, turns it into items,
 * appends a second page, and requires the joined result to equal the items built from all rows at
 * once.
 */
#include "History/HistoryListItems.h"
#include "HistoryNoon.h"

#include <gtest/gtest.h>

using namespace Quillora;
using namespace Qt::StringLiterals;

namespace {

using Block = HistoryListItems::Block;
using Kind = HistoryItem::Kind;

using Tests::noon;

// Fixed zone, locale and week start keep the day boundaries independent of the machine running the
// tests.
LocalCalendar utc()
{
    return LocalCalendar(QTimeZone::utc(), QLocale(QLocale::English), Qt::Monday);
}

Dictation at(const QDateTime &when, const QString &text = u"words"_s)
{
    // Each call creates a new id, so rows with identical text can still be told apart when one is
    // expanded.
    return Dictation { QUuid::createUuid(), text, text, when, u"Mail"_s, std::nullopt, false };
}

} // namespace

TEST(HistoryListItems, TheBlockFollowsTheStateInOrder)
{
    struct Case {
        const char *name;
        bool unreadable, sections, captures;
        qint64 total;
        Block expected;
    };
    // With no sections and capture off, the total decides: 1 gives offBand, 0 gives empty.
    const Case cases[] = {
        { "unreadableFirst", true, true, true, 5, Block::unreadable },
        { "list", false, true, false, 5, Block::list },
        { "offWithEntries", false, false, false, 1, Block::offBand },
        { "onNoMatches", false, false, true, 7, Block::empty },
        { "offAndEmpty", false, false, false, 0, Block::empty },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(HistoryListItems::block(c.unreadable, c.sections, c.captures, c.total),
                  c.expected);
    }
}

TEST(HistoryListItems, DaysRowsLoadingRowAndFooterWithAnAppendThatContinuesThem)
{
    QList<Dictation> rows;
    // Steps of 8 hours back from noon give two rows today (12:00, 04:00), three yesterday (20:00,
    // 12:00, 04:00) and one the day before (20:00), so a first page of three splits yesterday.
    for (int i = 0; i < 6; ++i)
        rows.append(at(noon.addSecs(-i * 8 * 3600)));
    const QList<HistorySection> firstPage = HistorySections::sections(rows.mid(0, 3), noon, utc());
    const QUuid expanded = rows.at(1).id;
    const QList<HistoryItem> items = HistoryListItems::items(firstPage, expanded, expanded, true);
    QList<Kind> kinds;
    for (const HistoryItem &item : items)
        kinds.append(item.kind);
    EXPECT_EQ(kinds,
              (QList<Kind> { Kind::day, Kind::row, Kind::row, Kind::day, Kind::row, Kind::more,
                             Kind::footer }));
    EXPECT_TRUE(items.at(2).isExpanded);
    EXPECT_TRUE(items.at(2).showsRaw);
    EXPECT_FALSE(items.at(1).isExpanded);

    // The next page continues yesterday and starts an older day.
    QList<HistorySection> all = firstPage;
    const auto start = HistorySections::append(all, rows.mid(3), noon, utc());
    const QList<HistoryItem> added
        = HistoryListItems::appended(all, start.first, start.second, expanded, expanded);
    // Drops the loading row and footer that end the first page before joining the added items.
    QList<HistoryItem> joined = items.mid(0, items.size() - 2) + added;
    EXPECT_EQ(joined,
              HistoryListItems::appended(HistorySections::sections(rows, noon, utc()), 0, 0,
                                         expanded, expanded));
}
