/*
 * Builds the English sentences of the history room, several of them around a count, a date or a
 * retention choice. The functions keep no state, and counts pass through grouped(), so digits look
 * alike in every locale.
 */
#include "History/HistoryCopy.h"

using namespace Qt::StringLiterals;

namespace Quillora::HistoryCopy {

QStringList actions()
{
    return { u"Copy"_s, u"Save as note"_s, u"Show raw"_s, u"Delete"_s };
}

QString grouped(qint64 n)
{
    // The magnitude as unsigned, so the most negative value has digits too.
    const quint64 magnitude = n < 0 ? quint64(0) - quint64(n) : quint64(n);
    const QString digits = QString::number(magnitude);
    QString result;
    for (qsizetype i = 0; i < digits.size(); ++i) {
        // A comma goes in where the digits left are a multiple of three: 1234567 gets one before
        // index 1 (six left) and one before index 4 (three left). Without i > 0, 123456 would
        // start with a comma.
        if (i > 0 && (digits.size() - i) % 3 == 0)
            result += u',';
        result += digits.at(i);
    }
    // The sign comes last so it is not counted as a digit: -123456 gives "-123,456".
    return n < 0 ? u"-"_s + result : result;
}

QString offWithEntries(qint64 count)
{
    return u"History is off. Nothing new is being recorded. The "_s + grouped(count)
        + u" entries already here are still searchable."_s;
}

QString deleteDay(qint64 count, const QString &header)
{
    return u"Delete "_s + grouped(count) + (count == 1 ? u" entry"_s : u" entries"_s) + u" from "_s
        + header;
}

QString clearAllPrompt(qint64 count, const QDateTime &since, const LocalCalendar &calendar)
{
    const QDate date = calendar.date(since);
    const QString day
        = QString::number(date.day()) + u' ' + calendar.standaloneMonthName(date.month());
    // A single entry has no oldest one to go back to, so it gets its own sentence.
    if (count == 1)
        return u"Delete the 1 entry, from "_s + day + u"?"_s;
    return u"Delete all "_s + grouped(count) + u" entries, going back to "_s + day + u"?"_s;
}

QString footer(RetentionPolicy retention)
{
    QString phrase;
    switch (retention) {
    case RetentionPolicy::keepForever:
        phrase = u"Kept forever"_s;
        break;
    case RetentionPolicy::days30:
        phrase = u"Kept for 30 days"_s;
        break;
    case RetentionPolicy::days90:
        phrase = u"Kept for 90 days"_s;
        break;
    case RetentionPolicy::days365:
        phrase = u"Kept for a year"_s;
        break;
    }
    return phrase + u" \u00B7 on this computer \u00B7 the service keeps none of it"_s;
}

} // namespace Quillora::HistoryCopy
