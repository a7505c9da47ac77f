/*
 * Turns the palette's text into rows and an arrow key into a new highlight, keeping no state
 * between calls. Text that survives trimming goes with the hits to NoteGrouping::results; blank
 * text ranks positions in `notes` by modification time, copies the first few records and flattens
 * the groups made from them. move looks the highlight up by id, so it works on whatever row list
 * it is handed.
 */
#include "QuickOpen.h"

#include "Base/Text.h"
#include "Notes/Index/NoteIndex.h"

#include <algorithm>
#include <numeric>
#include <vector>

namespace Quillora::QuickOpen {

QList<NoteRow> rows(const QString &query, const QList<SearchHit> &hits,
                    const QList<NoteRecord> &notes, const QDateTime &now,
                    const NoteCalendar::Calendar &calendar)
{
    const QString trimmed = Text::trimWhitespaceAndNewlines(query);
    if (!trimmed.isEmpty())
        return NoteGrouping::results(hits, notes, trimmed).rows;

    // Only the newest twelve are needed: a partial sort keeps this cheap with thousands of notes.
    // Ties keep the order of `notes` (the position breaks them), as a stable sort would.
    std::vector<qsizetype> order(size_t(notes.size()));
    std::iota(order.begin(), order.end(), qsizetype(0));
    const auto newer = [&notes](qsizetype a, qsizetype b) {
        const QDateTime &ma = notes.at(a).modified;
        const QDateTime &mb = notes.at(b).modified;
        if (ma != mb)
            return ma > mb;
        return a < b;
    };
    // The sort's middle iterator must not pass end(): 5 notes keep 5, 3000 keep 12.
    const auto kept = std::min<size_t>(order.size(), size_t(recentLimit));
    std::partial_sort(order.begin(), order.begin() + std::ptrdiff_t(kept), order.end(), newer);
    QList<NoteRecord> recent;
    recent.reserve(qsizetype(kept));
    for (size_t i = 0; i < kept; ++i)
        recent.append(notes.at(order[i]));

    QList<NoteRow> result;
    for (const NoteGroup &group : NoteGrouping::groups(recent, NotePins(), now, calendar))
        result.append(group.rows);
    return result;
}

std::optional<QUuid> move(const std::optional<QUuid> &selection, int delta,
                          const QList<NoteRow> &rows)
{
    if (rows.isEmpty())
        return std::nullopt;
    qsizetype at = -1;
    if (selection) {
        for (qsizetype i = 0; i < rows.size(); ++i) {
            if (rows.at(i).id == *selection) {
                at = i;
                break;
            }
        }
    }
    // A highlight whose row has gone counts as none, whichever way the key points.
    if (at < 0)
        return rows.first().id;
    // With 5 rows, 4 + 1 is held at 4 and 0 - 1 at 0. The upper bound needs the empty list to have
    // returned already.
    return rows.at(std::clamp<qsizetype>(at + delta, 0, rows.size() - 1)).id;
}

} // namespace Quillora::QuickOpen
