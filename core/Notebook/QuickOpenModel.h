#pragma once

// The quick-open palette's state: shown or not, the text typed, the rows it lists and the one
// highlighted. The rows follow the text: a blank text lists the newest notes at once, any other
// text waits for the note search (in a large notebook, the first rows from the notes written last
// come before the whole list); an answer that arrives after the text changed again, or after
// the palette closed, is dropped. Opening the highlight asks the notebook to select it.

#include "QuickOpen.h"

#include "Base/Cancel.h"
#include "Base/Clock.h"
#include "Notes/NoteGrouping.h"

#include <QtCore/QObject>

#include <memory>
#include <optional>

namespace Quillora {

class NoteSearch;

class QuickOpenModel final : public QObject {
    Q_OBJECT

public:
    // `notes` are the notebook's loaded notes, which outlive the palette: only they are listed.
    QuickOpenModel(NoteSearch &search, const QList<NoteRecord> &notes, std::shared_ptr<Clock> clock,
                   QObject *parent = nullptr);

    bool isShown() const { return m_isShown; }
    const QString &query() const { return m_query; }
    const QList<NoteRow> &rows() const { return m_rows; }
    std::optional<QUuid> selection() const { return m_selection; }
    // Whether no search started here is still waiting for its answer.
    bool isIdle() const { return m_pending == 0; }

    // Shows the palette with a blank text.
    void show();
    void hide();
    // Asks for the highlighted note (when it is still loaded) and closes the palette.
    void openSelection();
    void setQuery(const QString &query);
    void setSelection(std::optional<QUuid> id);

Q_SIGNALS:
    void isShownChanged();
    void queryChanged();
    void rowsChanged();
    void selectionChanged();
    // The chosen note, which the notebook loads first when it is older than the loaded ones.
    void openRequested(const QUuid &id, const QString &path);

private:
    QCoro::Task<> requery();
    // `keepSelection`: the rows replace first rows the user may have moved in.
    void setRows(const QList<SearchHit> &hits, bool keepSelection = false);

    NoteSearch &m_search;
    const QList<NoteRecord> &m_notes;
    std::shared_ptr<Clock> m_clock;
    NoteCalendar::Calendar m_calendar;
    bool m_isShown = false;
    QString m_query;
    QList<NoteRow> m_rows;
    std::optional<QUuid> m_selection;
    quint64 m_generation = 0;
    CancelSource m_cancel;
    int m_pending = 0;
};

} // namespace Quillora
