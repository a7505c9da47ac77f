/*
 * Checks the figures drawn from day buckets: the totals with their rates, and the grid of weeks
 * behind the heatmap. The summary adds up the buckets and derives speed and time saved from the
 * sums. The grid first decides how many weeks to show, then lays out full weeks from the
 * calendar's first weekday and grades each day against the busiest one. Days are local Berlin
 * midnights held as UTC instants, so a date must be read back in Berlin time.
 */
#include "Usage/UsageSummary.h"
#include "BerlinCalendar.h"

#include <gtest/gtest.h>

using namespace Quillora;
using namespace Qt::StringLiterals;

namespace {

using Tests::berlinZone;

// Gives the start of a Berlin day in UTC: 11 March 2026 becomes 23:00 on the 10th.
QDateTime day(int y, int m, int d)
{
    return QDateTime(QDate(y, m, d), QTime(0, 0), berlinZone).toUTC();
}

LocalCalendar calendar(Qt::DayOfWeek first)
{
    return LocalCalendar(berlinZone, QLocale(QLocale::English), first);
}

// Sets just the two fields the rates are worked out from, and leaves the others at their defaults.
UsageSummary summary(qint64 words, double seconds)
{
    UsageSummary s;
    s.totalWords = words;
    s.spokenSeconds = seconds;
    return s;
}

} // namespace

TEST(UsageSummary, TotalsIgnoreBucketsWithoutWords)
{
    EXPECT_EQ(UsageSummary::of({}), UsageSummary::empty());
    EXPECT_EQ(UsageSummary::empty().wordsPerMinute(), 0);
    EXPECT_EQ(UsageSummary::of({ { day(2026, 3, 1), 5, 0, 30 } }), UsageSummary::empty());
    // The bucket without words adds neither its 9 dictations nor its 99 seconds, leaving 2 + 1 = 3
    // and 10 + 5 = 15. The first day is the earliest, not the first in the list.
    const auto s = UsageSummary::of({ { day(2026, 3, 2), 2, 30, 10 },
                                      { day(2026, 3, 1), 1, 20, 5 },
                                      { day(2026, 3, 1), 9, 0, 99 } });
    EXPECT_EQ(s.daysUsed, 2);
    EXPECT_EQ(s.totalWords, 50);
    EXPECT_EQ(s.totalDictations, 3);
    EXPECT_EQ(s.spokenSeconds, 15);
    EXPECT_EQ(s.busiestDayWords, 30);
    EXPECT_EQ(s.firstDay, day(2026, 3, 1));
}

TEST(UsageSummary, RatesAndTimeSaved)
{
    // 120 words in 90 seconds make 80 a minute. Exactly 60 seconds is still too short for a rate,
    // while 61 gives 98.4, cut to 98.
    EXPECT_EQ(summary(120, 90).wordsPerMinute(), 80);
    EXPECT_EQ(summary(120, 60).wordsPerMinute(), 0);
    EXPECT_EQ(summary(100, 61).wordsPerMinute(), 98);
    // Typing 400 words at 40 a minute takes 600 seconds, so speaking for 300 saves 300. Speaking
    // for 700 would save less than nothing and gives 0, as does a typing speed of 0, which cannot
    // be divided by.
    EXPECT_EQ(summary(400, 300).timeSaved(40), 300);
    EXPECT_EQ(summary(400, 700).timeSaved(40), 0);
    EXPECT_EQ(summary(400, 300).timeSaved(0), 0);
}

TEST(UsageGrid, WeeksToShow)
{
    const auto cal = calendar(Qt::Monday);
    const QDateTime today = day(2026, 6, 30).addSecs(12 * 3600);
    EXPECT_EQ(UsageGrid::weeksToShow(std::nullopt, today, cal), 12);
    struct Case {
        int daysBack;
        int expected;
    };
    // The expected counts are the days back divided by 7, rounded up, plus one, held between 12
    // and 26: 77 gives 11 + 1 = 12 and 78 gives 12 + 1 = 13. A first day in the future gets the
    // minimum.
    for (const Case &c : std::vector<Case> { { 0, 12 },
                                             { -3, 12 },
                                             { 77, 12 },
                                             { 78, 13 },
                                             { 84, 13 },
                                             { 85, 14 },
                                             { 168, 25 },
                                             { 169, 26 },
                                             { 900, 26 } }) {
        SCOPED_TRACE(c.daysBack);
        const QDateTime first = cal.startOfDay(today, -c.daysBack).value();
        EXPECT_EQ(UsageGrid::weeksToShow(first, today, cal), c.expected);
    }
}

TEST(UsageGrid, ColumnsStartOnTheFirstWeekday)
{
    const QDateTime wednesday = day(2026, 3, 11).addSecs(15 * 3600);
    // The last column is the whole current week, Monday 9 to Sunday 15 March, so it includes days
    // still to come.
    const auto grid = UsageGrid::weeks({}, 12, wednesday, calendar(Qt::Monday), std::nullopt);
    ASSERT_EQ(grid.size(), 12);
    for (const auto &column : grid)
        ASSERT_EQ(column.size(), 7);
    EXPECT_EQ(grid.first().first().day, day(2025, 12, 22)); // Monday 11 weeks before
    EXPECT_EQ(grid.last().last().day, day(2026, 3, 15)); // the coming Sunday

    const auto sundays = UsageGrid::weeks({}, 3, wednesday, calendar(Qt::Sunday), std::nullopt);
    // In UTC a Berlin midnight falls on the evening before, so a Sunday would read as Saturday
    // without the conversion.
    for (const auto &column : sundays)
        EXPECT_EQ(column.first().day.toTimeZone(berlinZone).date().dayOfWeek(), Qt::Sunday);
    EXPECT_TRUE(UsageGrid::weeks({}, 0, wednesday, calendar(Qt::Monday), std::nullopt).isEmpty());
}

TEST(UsageGrid, StepsByShareOfTheBusiestDay)
{
    const QDateTime today = day(2026, 3, 11).addSecs(15 * 3600);
    const auto cal = calendar(Qt::Monday);
    struct Case {
        qint64 words;
        int step;
    };
    // Each quarter of the busiest day, here 100 words, starts a new step: 24 is step 1 and 25 is
    // step 2. More than the busiest stays at 4, and no words is 0.
    for (const Case &c : std::vector<Case> { { 24, 1 },
                                             { 25, 2 },
                                             { 49, 2 },
                                             { 50, 3 },
                                             { 74, 3 },
                                             { 75, 4 },
                                             { 130, 4 },
                                             { 0, 0 } }) {
        SCOPED_TRACE(c.words);
        const auto grid
            = UsageGrid::weeks({ { day(2026, 3, 11), 1, c.words, 1 } }, 1, today, cal, 100);
        // The only column starts on Monday 9 March, so index 2 is Wednesday the 11th.
        EXPECT_EQ(grid[0][2].words, c.words);
        EXPECT_EQ(grid[0][2].step, c.step);
    }
    // A busiest day of 0 leaves no share to work out, so the step stays 0 despite the 30 words.
    const auto none = UsageGrid::weeks({ { day(2026, 3, 11), 1, 30, 1 } }, 1, today, cal, 0);
    EXPECT_EQ(none[0][2].step, 0);
    // Two buckets of one day add up, and without a given busiest they are the busiest.
    const auto summed = UsageGrid::weeks({ { day(2026, 3, 10), 1, 30, 1 },
                                           { day(2026, 3, 10), 1, 20, 1 },
                                           { day(2026, 3, 9), 1, 10, 1 } },
                                         1, today, cal, std::nullopt);
    EXPECT_EQ(summed[0][1].words, 50);
    EXPECT_EQ(summed[0][1].step, 4);
    // 10 of 50 is a fifth, hence step 1; measured against the single bucket of 30 it would be a
    // third and step 2.
    EXPECT_EQ(summed[0][0].step, 1);
}
