#pragma once

// The pure logic behind the note list: dated sections with "Pinned" on top, the one section of
// search results with highlighted excerpts, the row to select when a row goes away, and the set
// of pinned notes. No files, no clocks: callers pass `now` and the calendar.

#include "NoteStore.h"

#include "Editor/DocumentTextMap.h"

#include <QtCore/QDateTime>
#include <QtCore/QLocale>
#include <QtCore/QSet>
#include <QtCore/QTimeZone>
#include <QtCore/QUuid>

#include <optional>

namespace Quillora {

struct SearchHit;

namespace NoteCalendar {

// The time zone days are counted in and the locale whose standalone names title them.
struct Calendar final {
    QTimeZone timeZone = QTimeZone::systemTimeZone();
    QLocale locale = QLocale::system();
};

enum class Bucket { today, yesterday, pastWeek, thisYear, older };

Bucket bucket(const QDateTime &date, const QDateTime &now, const Calendar &calendar);
// "Today", "Yesterday", a weekday name, "9 December", or "9 December 2024".
QString rowTitle(const QDateTime &date, const QDateTime &now, const Calendar &calendar);
// As rowTitle, but an older date gives its month and year ("December 2024").
QString groupHeader(const QDateTime &date, const QDateTime &now, const Calendar &calendar);
// The standalone name of a 1-based month; empty out of range.
QString monthName(int month, const Calendar &calendar);
QString dayAndMonth(const QDateTime &date, const Calendar &calendar);

} // namespace NoteCalendar

struct NoteRow final {
    QUuid id;
    QString path; // relative
    QString title;
    std::optional<QString> time; // "HH:mm" of the modification; absent in search results
    QString preview;
    QList<CharacterRange> highlights; // character ranges of preview

    // What differs between two searches' rows of one note is mostly where its matches stand: they
    // are compared before the texts, which are mostly equal and so read to their ends.
    friend bool operator==(const NoteRow &a, const NoteRow &b)
    {
        return a.id == b.id && a.highlights == b.highlights && a.time == b.time
            && a.preview == b.preview && a.title == b.title && a.path == b.path;
    }
};

struct NoteGroup final {
    QString id; // "Pinned", "results", or the header of a date section
    QString header;
    QList<NoteRow> rows;

    friend bool operator==(const NoteGroup &, const NoteGroup &) = default;
};

// The pinned note ids; stored as canonical upper-case UUID strings sorted ascending.
class NotePins final {
public:
    NotePins() = default;
    // Strings that are not UUIDs are dropped; duplicates collapse.
    explicit NotePins(const QStringList &stored);

    const QSet<QUuid> &ids() const { return m_ids; }
    QStringList stored() const;
    bool contains(const QUuid &id) const { return m_ids.contains(id); }
    void toggle(const QUuid &id);

    friend bool operator==(const NotePins &, const NotePins &) = default;

private:
    QSet<QUuid> m_ids;
};

namespace NoteGrouping {

inline const QString pinnedHeader = QStringLiteral("Pinned");
inline constexpr int previewWidth = 64;

// "Pinned" first (when it has rows), then date sections newest first.
QList<NoteGroup> groups(const QList<NoteRecord> &notes, const NotePins &pinned,
                        const QDateTime &now, const NoteCalendar::Calendar &calendar);
// The one section ("results") of the hits, in hit order: a loaded note's row from the note, any
// other from what the index holds of it.
NoteGroup results(const QList<SearchHit> &hits, const QList<NoteRecord> &notes,
                  const QString &query);
// The row after the removed one, else the one before, else none; the first row when the id is
// not listed.
std::optional<QUuid> selection(const QUuid &removed, const QList<NoteGroup> &groups);

} // namespace NoteGrouping

} // namespace Quillora
