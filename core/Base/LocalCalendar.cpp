/*
 * Answers questions about days and times by converting an instant to one time zone and reading its
 * local date or clock. Instants go through local(), and starts of days are handed back in UTC.
 */
#include "Base/LocalCalendar.h"

namespace Quillora {

LocalCalendar::LocalCalendar(QTimeZone timeZone, QLocale locale, Qt::DayOfWeek firstWeekday)
    : m_timeZone(std::move(timeZone))
    , m_locale(std::move(locale))
    , m_firstWeekday(firstWeekday)
{
}

// Takes the settings as they are at the call; a calendar already made does not follow later
// changes.
LocalCalendar LocalCalendar::current()
{
    const QLocale locale;
    return LocalCalendar(QTimeZone::systemTimeZone(), locale, locale.firstDayOfWeek());
}

QDateTime LocalCalendar::local(const QDateTime &instant) const
{
    return instant.toTimeZone(m_timeZone);
}

QDate LocalCalendar::date(const QDateTime &instant) const
{
    return local(instant).date();
}

// Not always midnight: where a clock change skips it, Qt gives the day's first existing moment.
QDateTime LocalCalendar::startOfDay(const QDate &date) const
{
    return date.startOfDay(m_timeZone).toUTC();
}

std::optional<QDateTime> LocalCalendar::startOfDay(const QDateTime &instant, qint64 days) const
{
    const QDate shifted = date(instant).addDays(days);
    if (!shifted.isValid())
        return std::nullopt;
    const QDateTime start = startOfDay(shifted);
    // A valid date can still lack a start, when the zone skipped that whole day.
    if (!start.isValid())
        return std::nullopt;
    return start;
}

int LocalCalendar::hour(const QDateTime &instant) const
{
    return local(instant).time().hour();
}

int LocalCalendar::minute(const QDateTime &instant) const
{
    return local(instant).time().minute();
}

QString LocalCalendar::standaloneMonthName(int month) const
{
    if (month < 1 || month > 12)
        return {};
    return m_locale.standaloneMonthName(month, QLocale::LongFormat);
}

QString LocalCalendar::standaloneWeekdayName(int weekday) const
{
    if (weekday < 1 || weekday > 7)
        return {};
    return m_locale.standaloneDayName(weekday, QLocale::LongFormat);
}

} // namespace Quillora
