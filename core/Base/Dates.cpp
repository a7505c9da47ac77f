/*
 * Converts dates between QDateTime, seconds counted from a fixed reference date, and ISO 8601
 * text. Both public parsers share one strict routine that reads fields at fixed positions, checks
 * their ranges and then moves the result to UTC; they differ only in whether a fraction is
 * accepted. Both formatters first pass the date through a clamp that keeps the year at four
 * digits, which the parser's fixed positions rely on.
 */
#include "Dates.h"

#include <QtCore/QTimeZone>

#include <cmath>
#include <limits>

namespace Quillora::Dates {

namespace {

bool isLeapYear(int year)
{
    return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
}

// `month` must already be within 1 to 12, since it indexes the table directly.
int daysInMonth(int year, int month)
{
    static constexpr int days[] = { 31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31 };
    return month == 2 && isLeapYear(year) ? 29 : days[month - 1];
}

// Reads exactly `count` ASCII digits at `pos`.
std::optional<int> digits(QStringView text, qsizetype pos, qsizetype count)
{
    if (pos + count > text.size())
        return std::nullopt;
    int value = 0;
    for (qsizetype i = pos; i < pos + count; ++i) {
        const char16_t u = text[i].unicode();
        if (u < u'0' || u > u'9')
            return std::nullopt;
        value = value * 10 + (u - u'0');
    }
    return value;
}

// A position at or past the end answers false, so callers can test for optional characters without
// checking the length first.
bool charAt(QStringView text, qsizetype pos, char16_t expected)
{
    return pos < text.size() && text[pos].unicode() == expected;
}

enum class FractionRule { Allowed, Refused };

std::optional<QDateTime> parse(QStringView text, FractionRule fractionRule)
{
    // YYYY-MM-DDThh:mm:ss
    const auto year = digits(text, 0, 4);
    const auto month = digits(text, 5, 2);
    const auto day = digits(text, 8, 2);
    const auto hour = digits(text, 11, 2);
    const auto minute = digits(text, 14, 2);
    const auto second = digits(text, 17, 2);
    if (!year || !month || !day || !hour || !minute || !second)
        return std::nullopt;
    if (!charAt(text, 4, u'-') || !charAt(text, 7, u'-') || !charAt(text, 10, u'T')
        || !charAt(text, 13, u':') || !charAt(text, 16, u':'))
        return std::nullopt;
    // The month is checked before daysInMonth runs, which keeps its table index in range. A leap
    // second (":60") is refused.
    if (*month < 1 || *month > 12 || *day < 1 || *day > daysInMonth(*year, *month) || *hour > 23
        || *minute > 59 || *second > 59)
        return std::nullopt;

    qsizetype pos = 19;
    int milliseconds = 0;
    if (charAt(text, pos, u'.')) {
        if (fractionRule == FractionRule::Refused)
            return std::nullopt;
        ++pos;
        const qsizetype start = pos;
        while (pos < text.size() && text[pos].unicode() >= u'0' && text[pos].unicode() <= u'9')
            ++pos;
        const qsizetype count = pos - start;
        if (count == 0)
            return std::nullopt;
        // Only milliseconds are kept; further digits are dropped.
        for (qsizetype i = 0; i < 3; ++i) {
            milliseconds *= 10;
            if (i < count)
                milliseconds += text[start + i].unicode() - u'0';
        }
    }

    int offsetSeconds = 0;
    if (charAt(text, pos, u'Z')) {
        ++pos;
    } else if (charAt(text, pos, u'+') || charAt(text, pos, u'-')) {
        const int sign = text[pos] == QLatin1Char('-') ? -1 : 1;
        const auto offsetHours = digits(text, pos + 1, 2);
        const auto offsetMinutes = digits(text, pos + 4, 2);
        if (!offsetHours || !offsetMinutes || !charAt(text, pos + 3, u':') || *offsetHours > 23
            || *offsetMinutes > 59)
            return std::nullopt;
        // The sign covers hours and minutes alike: "-05:30" gives -(18000 + 1800) = -19800.
        offsetSeconds = sign * (*offsetHours * 3600 + *offsetMinutes * 60);
        pos += 6;
    } else {
        return std::nullopt;
    }
    // Anything left after the zone, even a space, refuses the whole text.
    if (pos != text.size())
        return std::nullopt;

    const QDate date(*year, *month, *day);
    const QTime time(*hour, *minute, *second, milliseconds);
    // Year 0000 passes the checks above, but QDate has no year 0, so it is refused here.
    if (!date.isValid() || !time.isValid())
        return std::nullopt;
    const QDateTime utc(date, time, Qt::UTC);
    // Local time is ahead of UTC by the offset, so it is subtracted: 12:00+02:00 becomes 10:00
    // UTC.
    return utc.addSecs(-offsetSeconds);
}

} // namespace

double toReferenceSeconds(const QDateTime &dateTime)
{
    // Subtracts in whole milliseconds, so the only rounding is in the final division: 1500 ms past
    // the reference date gives 1.5.
    const qint64 ms = dateTime.toMSecsSinceEpoch() - referenceDateUnixSeconds * 1000;
    return static_cast<double>(ms) / 1000.0;
}

QDateTime fromReferenceSeconds(double seconds)
{
    // Out-of-range or non-finite numbers from a damaged file give an invalid date rather than
    // undefined behaviour in the conversion to integers.
    if (!std::isfinite(seconds) || std::fabs(seconds) > 1.0e14)
        return QDateTime();
    // The limit above keeps this at about 1e17 milliseconds, well within a qint64. Rounding rather
    // than truncating recovers the millisecond when the double lies just below it.
    const qint64 ms = std::llround(seconds * 1000.0) + referenceDateUnixSeconds * 1000;
    return QDateTime::fromMSecsSinceEpoch(ms, Qt::UTC);
}

std::optional<QDateTime> parseIso8601(QStringView text)
{
    return parse(text, FractionRule::Allowed);
}

std::optional<QDateTime> parseIso8601WholeSeconds(QStringView text)
{
    return parse(text, FractionRule::Refused);
}

namespace {

// The written form has four year digits, so a date is written as UTC within years 1 to 9999. A
// date near either end that carries an offset can fall outside once moved to UTC (year 0, which
// Qt names -1, or 10000): it is clamped to the nearest written instant, so every written date
// reads back.
QDateTime writableUtc(const QDateTime &dateTime)
{
    static const QDateTime first(QDate(1, 1, 1), QTime(0, 0), Qt::UTC);
    static const QDateTime last(QDate(9999, 12, 31), QTime(23, 59, 59, 999), Qt::UTC);
    const QDateTime utc = dateTime.toUTC();
    if (utc < first)
        return first;
    if (utc > last)
        return last;
    return utc;
}

} // namespace

QString formatIso8601(const QDateTime &dateTime)
{
    if (!dateTime.isValid())
        return QString();
    return writableUtc(dateTime).toString(QStringLiteral("yyyy-MM-dd'T'HH:mm:ss.zzz'Z'"));
}

QString formatIso8601WholeSeconds(const QDateTime &dateTime)
{
    if (!dateTime.isValid())
        return QString();
    // The format has no millisecond field, so they are cut off, not rounded: 22.999 seconds is
    // written as 22.
    return writableUtc(dateTime).toString(QStringLiteral("yyyy-MM-dd'T'HH:mm:ss'Z'"));
}

} // namespace Quillora::Dates
