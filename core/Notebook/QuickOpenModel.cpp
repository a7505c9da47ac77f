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
    // A row can outlive its note (trashed or moved away while the palette was up): opening it
    // would leave the page on a note that is not there, so only a loaded note is opened.
    const std::optional<QUuid> id = m_selection;
    const bool loaded = id && std::any_of(m_notes.begin(), m_notes.end(), [&](const NoteRecord &n) {
                            return n.id == *id;
                        });
    if (loaded)
        Q_EMIT openRequested(*id);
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

void QuickOpenModel::setRows(const QList<SearchHit> &hits)
{
    QList<NoteRow> rows = QuickOpen::rows(m_query, hits, m_notes, m_clock->now(), m_calendar);
    assignIfChanged(m_rows, std::move(rows), this, &QuickOpenModel::rowsChanged);
    setSelection(m_rows.isEmpty() ? std::nullopt : std::optional<QUuid>(m_rows.first().id));
}

QCoro::Task<> QuickOpenModel::requery()
{
    QPointer<QuickOpenModel> self(this);
    ++m_pending;
    const quint64 generation = ++m_generation;
    const QString text = Text::trimWhitespaceAndNewlines(m_query);
    if (text.isEmpty()) {
        setRows({});
        --m_pending;
        co_return;
    }
    QCoro::Task<QList<SearchHit>> searching = m_search.search(text);
    const QList<SearchHit> hits = co_await std::move(searching);
    if (!self)
        co_return;
    --m_pending;
    if (generation != m_generation)
        co_return;
    setRows(hits);
}

} // namespace Quillora
