/*
 * Sorts notes into titled sections by the local day they were modified, turns search hits into a
 * single section, and picks the row to move to when one goes away. Row titles and section headers
 * both come from the same bucket choice, which rests on one conversion to a local day, so they
 * agree on where a date falls. The grouping functions keep nothing between calls: they hold
 * pointers into the caller's lists while they run and hand back rows of their own. The set of pins
 * is the only lasting state, and it is read while the sections are formed.
 */
#include "NoteGrouping.h"

#include "ExcerptPicker.h"
#include "Index/NoteIndex.h"

#include "Base/Uuid.h"

#include <QtCore/QHash>

#include <algorithm>

namespace Quillora {

namespace NoteCalendar {

namespace {

// The zone decides the day, so the conversion comes before the date is taken: 23:30 UTC on 5 March
// is already 6 March at UTC+1.
QDate localDate(const QDateTime &date, const Calendar &calendar)
{
    return date.toTimeZone(calendar.timeZone).date();
}

} // namespace

Bucket bucket(const QDateTime &date, const QDateTime &now, const Calendar &calendar)
{
    const QDate day = localDate(date, calendar);
    const QDate today = localDate(now, calendar);
    if (day == today)
        return Bucket::today;
    // Counts calendar days, not spans of 24 hours: 23:59 and 00:01 two minutes later are one day
    // apart. A date after today gives a negative count.
    const qint64 days = day.daysTo(today);
    if (days == 1)
        return Bucket::yesterday;
    // Ends at six because seven days back has the same weekday name as today. It is tested before
    // the year, so on 2 January the date 30 December, three days back, still gets its weekday.
    if (days >= 2 && days <= 6)
        return Bucket::pastWeek;
    if (day.year() == today.year() && days >= 0)
        return Bucket::thisYear;
    // Dates after today land here too, since a negative count fails the tests above; they are then
    // titled with their year.
    return Bucket::older;
}

QString monthName(int month, const Calendar &calendar)
{
    if (month < 1 || month > 12)
        return QString();
    return calendar.locale.standaloneMonthName(month, QLocale::LongFormat);
}

QString dayAndMonth(const QDateTime &date, const Calendar &calendar)
{
    const QDate day = localDate(date, calendar);
    return QString::number(day.day()) + QLatin1Char(' ') + monthName(day.month(), calendar);
}

QString rowTitle(const QDateTime &date, const QDateTime &now, const Calendar &calendar)
{
    switch (bucket(date, now, calendar)) {
    case Bucket::today:
        return QStringLiteral("Today");
    case Bucket::yesterday:
        return QStringLiteral("Yesterday");
    case Bucket::pastWeek:
        return calendar.locale.standaloneDayName(localDate(date, calendar).dayOfWeek(),
                                                 QLocale::LongFormat);
    case Bucket::thisYear:
        return dayAndMonth(date, calendar);
    case Bucket::older:
        return dayAndMonth(date, calendar) + QLatin1Char(' ')
            + QString::number(localDate(date, calendar).year());
    }
    return QString();
}

QString groupHeader(const QDateTime &date, const QDateTime &now, const Calendar &calendar)
{
    if (bucket(date, now, calendar) != Bucket::older)
        return rowTitle(date, now, calendar);
    const QDate day = localDate(date, calendar);
    return monthName(day.month(), calendar) + QLatin1Char(' ') + QString::number(day.year());
}

} // namespace NoteCalendar

NotePins::NotePins(const QStringList &stored)
{
    for (const QString &text : stored) {
        if (const auto id = parseUuid(text))
            m_ids.insert(*id);
    }
}

QStringList NotePins::stored() const
{
    QStringList result;
    for (const QUuid &id : m_ids)
        result.append(uuidText(id));
    // A set has no fixed order, so without the sort equal sets could be stored as different lists.
    std::sort(result.begin(), result.end());
    return result;
}

void NotePins::toggle(const QUuid &id)
{
    // The removal reports whether the id was there, so only an absent id is inserted.
    if (!m_ids.remove(id))
        m_ids.insert(id);
}

namespace NoteGrouping {

QList<NoteGroup> groups(const QList<NoteRecord> &notes, const NotePins &pinned,
                        const QDateTime &now, const NoteCalendar::Calendar &calendar)
{
    QList<const NoteRecord *> sorted;
    sorted.reserve(notes.size());
    for (const NoteRecord &note : notes)
        sorted.append(&note);
    // Newest first settles the order of the rows and, through the loop below, that of the
    // sections. The sort is stable, so notes with equal times keep the order they came in.
    std::stable_sort(sorted.begin(), sorted.end(), [](const NoteRecord *a, const NoteRecord *b) {
        return a->modified > b->modified;
    });

    NoteGroup pins { pinnedHeader, pinnedHeader, {} };
    QList<NoteGroup> dated;
    QHash<QString, qsizetype> sectionOf;
    for (const NoteRecord *note : sorted) {
        const QTime time = note->modified.toTimeZone(calendar.timeZone).time();
        NoteRow row { note->id,
                      note->relativePath,
                      note->title,
                      QStringLiteral("%1:%2")
                          .arg(time.hour(), 2, 10, QLatin1Char('0'))
                          .arg(time.minute(), 2, 10, QLatin1Char('0')),
                      ExcerptPicker::preview(note->body, previewWidth),
                      {} };
        // A pinned note is left out of its date section, so it has one row in the whole list.
        if (pinned.contains(note->id)) {
            pins.rows.append(row);
            continue;
        }
        // The header text is the key of a section. Its first note opens the section at the end of
        // the list, and the hash keeps an index, not a pointer, because appending may move the
        // elements.
        const QString header = NoteCalendar::groupHeader(note->modified, now, calendar);
        auto found = sectionOf.constFind(header);
        if (found == sectionOf.constEnd()) {
            found = sectionOf.insert(header, dated.size());
            dated.append(NoteGroup { header, header, {} });
        }
        dated[*found].rows.append(row);
    }
    QList<NoteGroup> result;
    if (!pins.rows.isEmpty())
        result.append(pins);
    result.append(dated);
    return result;
}

NoteGroup results(const QList<SearchHit> &hits, const QList<NoteRecord> &notes,
                  const QString &query)
{
    QHash<QString, const NoteRecord *> byPath;
    for (const NoteRecord &note : notes) {
        // When two records share a path, the first one supplies the row.
        if (!byPath.contains(note.relativePath))
            byPath.insert(note.relativePath, &note);
    }
    NoteGroup group { QStringLiteral("results"), QString(), {} };
    for (const SearchHit &hit : hits) {
        // A note older than the loaded ones is a hit all the same: its row comes from the index.
        if (const NoteRecord *note = byPath.value(hit.path)) {
            // Text and highlights must come from the same call, as the ranges count characters of
            // this excerpt and not of the body.
            const Excerpt excerpt = ExcerptPicker::excerpt(query, note->body, previewWidth);
            group.rows.append(NoteRow { note->id, note->relativePath, note->title, std::nullopt,
                                        excerpt.text, excerpt.highlights });
            continue;
        }
        const Excerpt excerpt = ExcerptPicker::excerpt(query, hit.body, previewWidth);
        group.rows.append(NoteRow { hit.noteID, hit.path, hit.title, std::nullopt, excerpt.text,
                                    excerpt.highlights });
    }
    group.header = group.rows.size() == 1
        ? QStringLiteral("1 result")
        : QString::number(group.rows.size()) + QStringLiteral(" results");
    return group;
}

std::optional<QUuid> selection(const QUuid &removed, const QList<NoteGroup> &groups)
{
    // Flattened in display order, so the neighbour may lie in another section: with rows a, b and
    // then c in the next section, removing b gives c and removing c gives b. The groups must still
    // contain the removed row, or its place cannot be found.
    QList<QUuid> ids;
    for (const NoteGroup &group : groups) {
        for (const NoteRow &row : group.rows)
            ids.append(row.id);
    }
    const qsizetype at = ids.indexOf(removed);
    if (at < 0)
        return ids.isEmpty() ? std::nullopt : std::optional<QUuid>(ids.first());
    if (at + 1 < ids.size())
        return ids.at(at + 1);
    if (at > 0)
        return ids.at(at - 1);
    return std::nullopt;
}

} // namespace NoteGrouping

} // namespace Quillora
