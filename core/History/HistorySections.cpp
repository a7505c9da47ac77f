/*
 * Groups dictations into day sections and formats their titles and time lines. Both sections() and
 * append() walk a copy sorted newest first, starting a section whenever the day changes. A title
 * is made once, when its section is created, so it stays relative to the `now` given then.
 */
#include "History/HistorySections.h"

#include <algorithm>

using namespace Qt::StringLiterals;

namespace Quillora {

namespace HistorySections {

QList<HistorySection> sections(const QList<Dictation> &rows, const QDateTime &now,
                               const LocalCalendar &calendar)
{
    QList<Dictation> sorted = rows;
    std::stable_sort(sorted.begin(), sorted.end(), [](const Dictation &a, const Dictation &b) {
        return a.capturedAt > b.capturedAt;
    });
    QList<HistorySection> result;
    for (const Dictation &row : std::as_const(sorted)) {
        const QDateTime day = calendar.startOfDay(row.capturedAt);
        // Rows arrive newest first, so a day already met is always the last section.
        if (result.isEmpty() || result.last().day != day)
            result.append(HistorySection { header(day, now, calendar), day, {} });
        result.last().rows.append(row);
    }
    return result;
}

std::pair<int, int> append(QList<HistorySection> &sections, const QList<Dictation> &rows,
                           const QDateTime &now, const LocalCalendar &calendar)
{
    QList<Dictation> sorted = rows;
    std::stable_sort(sorted.begin(), sorted.end(), [](const Dictation &a, const Dictation &b) {
        return a.capturedAt > b.capturedAt;
    });
    std::optional<std::pair<int, int>> start;
    for (const Dictation &row : std::as_const(sorted)) {
        const QDateTime day = calendar.startOfDay(row.capturedAt);
        // Only the last section is compared, so a row from a newer day would open a section out of
        // order.
        if (sections.isEmpty() || sections.last().day != day)
            sections.append(HistorySection { header(day, now, calendar), day, {} });
        // Taken after any new section but before the row: with 3 rows in section 0, a first row of
        // the same day gives (0, 3), one of an older day (1, 0).
        if (!start)
            start = { int(sections.size()) - 1, int(sections.last().rows.size()) };
        sections.last().rows.append(row);
    }
    return start.value_or(std::pair<int, int> { int(sections.size()), 0 });
}

QString header(const QDateTime &day, const QDateTime &now, const LocalCalendar &calendar)
{
    const QDate date = calendar.date(day);
    const QDate today = calendar.date(now);
    // Counts calendar dates, not 24-hour spans: 23:50 seen at 00:10 is one day back.
    const qint64 daysBack = date.daysTo(today);
    if (daysBack == 0)
        return u"Today"_s;
    if (daysBack == 1)
        return u"Yesterday"_s;
    if (daysBack >= 2 && daysBack <= 6)
        return calendar.standaloneWeekdayName(date.dayOfWeek());
    // On 10 March 2024, 3 March is 7 days back and stays "3 March"; 28 December 2023 becomes
    // "December 2023", which several sections can share.
    if (daysBack > 0 && date.year() == today.year())
        return QString::number(date.day()) + u' ' + calendar.standaloneMonthName(date.month());
    return calendar.standaloneMonthName(date.month()) + u' ' + QString::number(date.year());
}

} // namespace HistorySections

namespace ProvenanceLine {

QString time(const QDateTime &date, const LocalCalendar &calendar)
{
    return u"%1:%2"_s.arg(calendar.hour(date), 2, 10, QChar(u'0'))
        .arg(calendar.minute(date), 2, 10, QChar(u'0'));
}

QString text(const QDateTime &date, const QString &appName, const LocalCalendar &calendar)
{
    return time(date, calendar) + u' ' + separator + u' ' + appName;
}

} // namespace ProvenanceLine

} // namespace Quillora
