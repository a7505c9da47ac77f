#include "QuickOpenModel.h"

#include "NoteSearch.h"

#include "Base/ChangeSetter.h"
#include "Base/Text.h"

#include <QtCore/QPointer>

#include <algorithm>

namespace Quillora {

QuickOpenModel::QuickOpenModel(NoteSearch &search, const QList<NoteRecord> &notes,
                               std::shared_ptr<Clock> clock, QObject *parent)
    : QObject(parent)
    , m_search(search)
    , m_notes(notes)
    , m_clock(std::move(clock))
{
}

void QuickOpenModel::show()
{
    setQuery(QString());
    requery();
    assignIfChanged(m_isShown, true, this, &QuickOpenModel::isShownChanged);
}

void QuickOpenModel::hide()
{
    assignIfChanged(m_isShown, false, this, &QuickOpenModel::isShownChanged);
    setQuery(QString());
}

void QuickOpenModel::openSelection()
{
    // The notebook opens the note only while it is still there (a row can outlive its note).
    const std::optional<QUuid> id = m_selection;
    const auto row = std::find_if(m_rows.begin(), m_rows.end(),
                                  [&](const NoteRow &r) { return id && r.id == *id; });
    if (row != m_rows.end())
        Q_EMIT openRequested(row->id, row->path);
    hide();
}

void QuickOpenModel::setQuery(const QString &query)
{
    if (assignIfChanged(m_query, query, this, &QuickOpenModel::queryChanged))
        requery();
}

void QuickOpenModel::setSelection(std::optional<QUuid> id)
{
    assignIfChanged(m_selection, id, this, &QuickOpenModel::selectionChanged);
}

void QuickOpenModel::setRows(const QList<SearchHit> &hits, bool keepSelection)
{
    // The whole list after the first rows keeps a row the user moved to, while it is still there.
    const bool moved
        = keepSelection && m_selection && !m_rows.isEmpty() && *m_selection != m_rows.first().id;
    QList<NoteRow> rows = QuickOpen::rows(m_query, hits, m_notes, m_clock->now(), m_calendar);
    assignIfChanged(m_rows, std::move(rows), this, &QuickOpenModel::rowsChanged);
    const bool kept = moved && std::any_of(m_rows.begin(), m_rows.end(), [&](const NoteRow &row) {
                          return row.id == *m_selection;
                      });
    if (!kept)
        setSelection(m_rows.isEmpty() ? std::nullopt : std::optional<QUuid>(m_rows.first().id));
}

QCoro::Task<> QuickOpenModel::requery()
{
    QPointer<QuickOpenModel> self(this);
    ++m_pending;
    const quint64 generation = ++m_generation;
    // The search still running for the query before is of no use now: the index stops it.
    m_cancel.cancel();
    m_cancel = CancelSource();
    const CancelToken cancel = m_cancel.token();
    const QString text = Text::trimWhitespaceAndNewlines(m_query);
    if (text.isEmpty()) {
        setRows({});
        --m_pending;
        co_return;
    }
    // As typed: a space after the last word says it is whole, not the start of a longer one.
    const QString query = m_query;
    // In a large notebook the notes written last come first, while every match is scored.
    QCoro::Task<std::optional<QList<SearchHit>>> first = m_search.searchRecent(query, cancel);
    const std::optional<QList<SearchHit>> firstHits = co_await std::move(first);
    if (!self)
        co_return;
    if (generation != m_generation) {
        --m_pending;
        co_return;
    }
    if (firstHits)
        setRows(*firstHits);
    QCoro::Task<QList<SearchHit>> searching = m_search.search(query, cancel);
    const QList<SearchHit> hits = co_await std::move(searching);
    if (!self)
        co_return;
    --m_pending;
    if (generation != m_generation)
        co_return;
    setRows(hits, firstHits.has_value());
}

} // namespace Quillora

#include "moc_QuickOpenModel.cpp"
