#pragma once

// The logic of the quick-open palette: which notes it lists for the text typed so far, and where
// the highlight goes on an arrow key. Pure: the notebook model hands in the index's hits, the
// loaded notes, the time and the calendar.

#include "Notes/NoteGrouping.h"

#include <QtCore/QList>
#include <QtCore/QUuid>

#include <optional>

namespace Quillora {

struct SearchHit;

namespace QuickOpen {

inline constexpr int panelWidth = 560; // points
inline constexpr int recentLimit = 12;

// With a query that is blank after trimming white space and line breaks: the rows of the 12 most
// recently modified notes, newest first, pins ignored, with their time and preview. Otherwise the
// search-result rows of the hits whose note is loaded, in hit order.
QList<NoteRow> rows(const QString &query, const QList<SearchHit> &hits,
                    const QList<NoteRecord> &notes, const QDateTime &now,
                    const NoteCalendar::Calendar &calendar);

// The id to highlight after an arrow key (-1 up, +1 down): none without rows; the first row when
// nothing listed is highlighted; otherwise the neighbour, held at both ends.
std::optional<QUuid> move(const std::optional<QUuid> &selection, int delta,
                          const QList<NoteRow> &rows);

} // namespace QuickOpen

} // namespace Quillora
