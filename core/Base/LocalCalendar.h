#pragma once

#include <QtCore/QDate>
#include <QtCore/QDateTime>
#include <QtCore/QLocale>
#include <QtCore/QString>
#include <QtCore/QTimeZone>

#include <optional>

namespace Quillora {

// The calendar that decides where a day starts and how days and months are named: a time zone,
// a locale for the names, and the first day of the week. Passed explicitly so that rules about
// days depend on their arguments alone.
class LocalCalendar final {
public:
    LocalCalendar(QTimeZone timeZone, QLocale locale, Qt::DayOfWeek firstWeekday);
    // The user's: the system time zone, the current locale and its first day of the week.
    static LocalCalendar current();

    const QTimeZone &timeZone() const { return m_timeZone; }
    const QLocale &locale() const { return m_locale; }
    Qt::DayOfWeek firstWeekday() const { return m_firstWeekday; }

    // The local date of an instant.
    QDate date(const QDateTime &instant) const;
    QDateTime startOfDay(const QDate &date) const;
    QDateTime startOfDay(const QDateTime &instant) const { return startOfDay(date(instant)); }
    // The start of the day `days` calendar days after the day of `instant` (so a day of 23 or 25
    // hours counts as one); nullopt when that date cannot be formed.
    std::optional<QDateTime> startOfDay(const QDateTime &instant, qint64 days) const;
    bool isSameDay(const QDateTime &a, const QDateTime &b) const { return date(a) == date(b); }
    // Hour (0-23) and minute of an instant.
    int hour(const QDateTime &instant) const;
    int minute(const QDateTime &instant) const;
    // Stand-alone names in the calendar's locale; month 1-12, weekday Qt's 1 = Monday.
    QString standaloneMonthName(int month) const;
    QString standaloneWeekdayName(int weekday) const;

private:
    QDateTime local(const QDateTime &instant) const;

    QTimeZone m_timeZone;
    QLocale m_locale;
    Qt::DayOfWeek m_firstWeekday;
};

} // namespace Quillora
