#pragma once

#include "Base/Clock.h"
#include "Base/Coroutines.h"
#include "Base/LocalCalendar.h"
#include "Base/SerialQueue.h"
#include "History/HistorySections.h"
#include "History/HistoryService.h"
#include "History/HistoryStore.h"

#include <QtCore/QDateTime>
#include <QtCore/QList>
#include <QtCore/QObject>
#include <QtCore/QString>
#include <QtCore/QUuid>

#include <functional>
#include <memory>
#include <optional>

namespace Quillora {

// The state behind the history room: the loaded rows grouped by day, the search text, paging,
// the notice with Undo after a deletion, and whether the history can be read at all. A snapshot
// taken by refresh() and extended by loadMore(); nothing watches the database. Main thread only.
//
// The database work runs on the store's worker; the operations return at once and change the
// state when their reads come back. They take effect one after another in the order they were
// asked for, each whole before the next begins, so the state moves exactly as if every call had
// waited for the disk.
class HistoryRoomModel final : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool hasMore READ hasMore NOTIFY hasMoreChanged)
    Q_PROPERTY(qint64 total READ total NOTIFY totalChanged)
    Q_PROPERTY(QString query READ query WRITE setQuery NOTIFY queryChanged)
    Q_PROPERTY(QUuid expanded READ expanded WRITE setExpanded NOTIFY expandedChanged)
    Q_PROPERTY(QUuid showingRaw READ showingRaw WRITE setShowingRaw NOTIFY showingRawChanged)
    Q_PROPERTY(QString notice READ notice NOTIFY noticeChanged)
    Q_PROPERTY(bool isUnreadable READ isUnreadable NOTIFY isUnreadableChanged)

public:
    // Puts text on the clipboard (the view supplies it; core has no clipboard).
    using CopyText = std::function<void(const QString &text)>;
    // Asks the user to confirm a destructive action: the message, the detail; true confirms.
    using Confirm = std::function<bool(const QString &message, const QString &detail)>;

    // `service` may be null: there is no history at all. A service whose database cannot be
    // opened gives the same unreadable room.
    HistoryRoomModel(HistoryService *service, std::shared_ptr<Clock> clock, LocalCalendar calendar,
                     QObject *parent = nullptr);
    ~HistoryRoomModel() override;

    void setCopyText(CopyText copyText) { m_copyText = std::move(copyText); }
    void setConfirm(Confirm confirm) { m_confirm = std::move(confirm); }

    const QList<HistorySection> &sections() const { return m_sections; }
    bool hasMore() const { return m_hasMore; }
    qint64 total() const { return m_total; }
    const std::optional<QDateTime> &earliest() const { return m_earliest; }
    const QString &query() const { return m_query; }
    void setQuery(const QString &query);
    QUuid expanded() const { return m_expanded; }
    void setExpanded(const QUuid &id);
    QUuid showingRaw() const { return m_showingRaw; }
    void setShowingRaw(const QUuid &id);
    const QString &notice() const { return m_notice; }
    const QList<Dictation> &undoable() const { return m_undoable; }
    bool isUnreadable() const { return m_isUnreadable; }
    // Whether every operation asked for so far has taken effect.
    bool isIdle() const { return m_pending == 0; }

    // Reloads the first page for the current query and the database totals.
    void refresh(const QDateTime &now, const LocalCalendar &calendar);
    // Appends the next older page.
    void loadMore(const QDateTime &now, const LocalCalendar &calendar);
    void copy(const Dictation &row);
    void deleteRow(const Dictation &row);
    void deleteDay(const HistorySection &section);
    void undoDelete();
    void dismissNotice();
    // Counts the rows again, asks for confirmation, then empties the database.
    void clearAll();

Q_SIGNALS:
    // The sections were replaced (a refresh, a search, a deletion).
    void sectionsChanged();
    // A further page was appended: its rows begin at sections()[section].rows[row], so every
    // section and row before that is unchanged and a view can append instead of rebuilding.
    void sectionsAppended(int section, int row);
    void hasMoreChanged();
    void totalChanged();
    void earliestChanged();
    void queryChanged();
    void expandedChanged();
    void showingRawChanged();
    void noticeChanged();
    void undoableChanged();
    void isUnreadableChanged();

private:
    class Pending;

    void refreshNow();
    void say(const QString &text, double seconds);
    QString trimmedQuery() const;
    QCoro::Task<HistoryPage> readPage(HistoryStore *store, std::optional<HistoryCursor> after);
    // The open store, or null when there is none.
    QCoro::Task<HistoryStore *> openStore();

    QCoro::Task<> refreshTask(QDateTime now, LocalCalendar calendar, quint64 generation);
    // The body of a refresh, for operations that already hold the turn.
    QCoro::Task<> reload(HistoryStore *store, QDateTime now, LocalCalendar calendar);
    QCoro::Task<> loadMoreTask(QDateTime now, LocalCalendar calendar);
    QCoro::Task<> deleteRowTask(Dictation row);
    QCoro::Task<> deleteDayTask(HistorySection section);
    QCoro::Task<> undoTask();
    QCoro::Task<> clearAllTask();

    void setSections(QList<HistorySection> sections);
    void setHasMore(bool value);
    void setTotal(qint64 value);
    void setEarliest(const std::optional<QDateTime> &value);
    void setNotice(const QString &value);
    void setUndoable(QList<Dictation> rows);
    void setUnreadable(bool value);

    HistoryService *m_service;
    std::shared_ptr<Clock> m_clock;
    LocalCalendar m_calendar;
    CopyText m_copyText;
    Confirm m_confirm;

    QList<HistorySection> m_sections;
    std::optional<HistoryCursor> m_cursor;
    bool m_hasMore = false;
    bool m_isLoadingMore = false;
    qint64 m_total = 0;
    std::optional<QDateTime> m_earliest;
    QString m_query;
    QUuid m_expanded;
    QUuid m_showingRaw;
    QString m_notice;
    QList<Dictation> m_undoable;
    ClockTimer m_undoJob;
    bool m_isUnreadable = false;
    QList<Dictation> m_loaded;
    // One operation at a time, in the order asked for.
    AsyncMutex m_turn;
    int m_pending = 0;
    // The latest refresh asked for: one still waiting for its turn behind a newer one is
    // dropped, since the newer one reads everything it would.
    quint64 m_refreshGeneration = 0;
    Lifetime m_lifetime;
};

} // namespace Quillora
