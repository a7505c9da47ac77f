/*
 * Turns daily buckets into totals and into the columns of the heat map. The totals skip buckets
 * without words, and their first day is what weeksToShow takes to choose a column count. The grid
 * works on calendar dates, so buckets from different instants of one day share a cell.
 */
#include "Usage/UsageSummary.h"

#include <QtCore/QHash>

#include <algorithm>
#include <cmath>

namespace Quillora {

UsageSummary UsageSummary::of(const QList<UsageDay> &days)
{
    UsageSummary summary;
    for (const UsageDay &day : days) {
        if (day.words < 1)
            continue;
        summary.daysUsed += 1;
        summary.totalWords += day.words;
        summary.totalDictations += day.dictations;
        summary.spokenSeconds += day.spokenSeconds;
        summary.busiestDayWords = std::max(summary.busiestDayWords, day.words);
        if (!summary.firstDay || day.day < *summary.firstDay)
            summary.firstDay = day.day;
    }
    return summary;
}

qint64 UsageSummary::wordsPerMinute() const
{
    // Written as a negation so that NaN also gives 0. Exactly 60 seconds gives 0; 300 words in 120
    // seconds give 150.
    if (!(spokenSeconds > 60))
        return 0;
    return qint64(std::round(double(totalWords) / (spokenSeconds / 60)));
}

double UsageSummary::timeSaved(double typingWordsPerMinute) const
{
    if (!(typingWordsPerMinute > 0))
        return 0;
    // 400 words at 40 a minute take 600 seconds to type; after 150 spoken seconds, 450 are saved.
    return std::max(0.0, double(totalWords) / typingWordsPerMinute * 60 - spokenSeconds);
}

namespace UsageGrid {

int weeksToShow(const std::optional<QDateTime> &firstDay, const QDateTime &today,
                const LocalCalendar &calendar)
{
    if (!firstDay)
        return minimumWeeks;
    const qint64 daysBack = calendar.date(*firstDay).daysTo(calendar.date(today));
    if (daysBack < 1)
        return minimumWeeks;
    // Rounds up to whole weeks and adds one, because the span can start late in one week and end
    // early in another: 80 days back give 12 + 1 = 13.
    const qint64 weeks = (daysBack + 6) / 7 + 1;
    return int(std::clamp<qint64>(weeks, minimumWeeks, maximumWeeks));
}

QList<QList<UsageCell>> weeks(const QList<UsageDay> &days, int weeks, const QDateTime &today,
                              const LocalCalendar &calendar, std::optional<qint64> busiest)
{
    QHash<QDate, qint64> wordsPerDay;
    // Adds up, since several buckets can fall on one date in this calendar.
    for (const UsageDay &day : days)
        wordsPerDay[calendar.date(day.day)] += day.words;
    qint64 top = 0;
    if (busiest) {
        top = *busiest;
    } else {
        for (qint64 words : std::as_const(wordsPerDay))
            top = std::max(top, words);
    }

    const QDate todayDate = calendar.date(today);
    // Days since the week began; adding 7 keeps it from going negative. For a Wednesday (3) and a
    // first weekday of 7: (3 - 7 + 7) % 7 = 3.
    const int back = (todayDate.dayOfWeek() - int(calendar.firstWeekday()) + 7) % 7;
    const QDate weekStart = todayDate.addDays(-back);
    if (!weekStart.isValid())
        return {};
    const QDate firstColumn = weekStart.addDays(-qint64(std::max(weeks - 1, 0)) * 7);
    if (!firstColumn.isValid())
        return {};

    QList<QList<UsageCell>> columns;
    for (int w = 0; w < weeks; ++w) {
        QList<UsageCell> column;
        for (int d = 0; d < 7; ++d) {
            const QDate date = firstColumn.addDays(qint64(w) * 7 + d);
            if (!date.isValid())
                continue;
            const QDateTime start = calendar.startOfDay(date);
            // Days without a valid start are left out, so a column can be shorter than seven.
            if (!start.isValid())
                continue;
            const qint64 words = wordsPerDay.value(date, 0);
            int step = 0;
            if (words >= 1 && top >= 1) {
                const double r = double(words) / double(top);
                // A share on a boundary takes the higher step: 50 of 200 is 0.25 and gives 2, 49
                // gives 1. Above a passed-in `busiest` it stays 4.
                step = r < 0.25 ? 1 : r < 0.5 ? 2 : r < 0.75 ? 3 : 4;
            }
            column.append(UsageCell { start, words, step });
        }
        columns.append(column);
    }
    return columns;
}

} // namespace UsageGrid

} // namespace Quillora
