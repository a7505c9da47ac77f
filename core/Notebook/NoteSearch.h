#pragma once

// The notebook's one way into the full-text index: opened once on first use (when its file
// cannot be opened, one in memory serves this run), searched by the note list and by the
// quick-open palette alike, and kept up to date as notes are written, renamed and removed.
// Main thread only; the index does its work on its own thread.

#include "Notes/Index/NoteIndex.h"

#include "Base/PendingTask.h"
#include "Base/SharedTask.h"

#include <QtCore/QObject>

#include <functional>
#include <memory>
#include <optional>
#include <type_traits>
#include <utility>

namespace Quillora {

class NoteSearch final : public QObject {
    Q_OBJECT

public:
    static constexpr int limit = 200;

    // `path` is the index file; none keeps it in memory.
    explicit NoteSearch(std::optional<QString> path, QObject *parent = nullptr);
    ~NoteSearch() override;

    // The index as it is now (the one in memory after a failed open).
    NoteIndex &index() { return *m_index; }
    // Whether nothing started here is still waiting for the index.
    bool isIdle() const { return m_pending == 0; }

    // Opens the index once; every caller waits for the same opening.
    QCoro::Task<> ready();
    // The notes matching `text`, best first; none when the index cannot answer (search then
    // finds nothing, and everything else keeps working) or `cancel` is cancelled first. The
    // index answers on its own thread: the caller's keeps painting meanwhile.
    QCoro::Task<QList<SearchHit>> search(QString text, CancelToken cancel = {});
    // The best matches among the notes written last (recentSpan() of them), to show while
    // search() still scores every match; none when the index is no larger than that, or cannot
    // answer.
    QCoro::Task<std::optional<QList<SearchHit>>> searchRecent(QString text,
                                                              CancelToken cancel = {});
    // The same two searches, answering what `use` makes of the hits on the index's thread (see
    // NoteIndex): of none, here, when the index cannot answer or `cancel` is cancelled first;
    // searchRecent answers none where it would answer no hits.
    template<typename Use>
    auto search(QString text, CancelToken cancel, Use use)
        -> QCoro::Task<std::invoke_result_t<Use &, QList<SearchHit>>>
    {
        using Made = std::invoke_result_t<Use &, QList<SearchHit>>;
        Pending pending(this);
        std::optional<Made> made;
        try {
            QCoro::Task<> readying = ready();
            co_await std::move(readying);
            if (pending && !cancel.isCancelled()) {
                QCoro::Task<Made> making = m_index->search(text, limit, cancel, use);
                made = co_await std::move(making);
            }
        } catch (...) {
            made.reset();
        }
        if (!made)
            made = use(QList<SearchHit>());
        co_return std::move(*made);
    }
    template<typename Use>
    auto searchRecent(QString text, CancelToken cancel, Use use)
        -> QCoro::Task<std::optional<std::invoke_result_t<Use &, QList<SearchHit>>>>
    {
        using Made = std::optional<std::invoke_result_t<Use &, QList<SearchHit>>>;
        Pending pending(this);
        Made made;
        try {
            QCoro::Task<> readying = ready();
            co_await std::move(readying);
            if (pending && !cancel.isCancelled()) {
                QCoro::Task<Made> making
                    = m_index->searchRecent(text, limit, m_recentSpan, cancel, std::move(use));
                made = co_await std::move(making);
            }
        } catch (...) {
            made.reset();
        }
        co_return made;
    }
    // How many of the notes written last searchRecent() looks at: enough for a screenful of good
    // first rows, few enough to score within a frame.
    static constexpr int defaultRecentSpan = 2000;
    int recentSpan() const { return m_recentSpan; }
    void setRecentSpan(int span) { m_recentSpan = span; }

    // Changes to the index once it is open. A failure is dropped: the note files are the
    // reference, and a re-index repairs the index.
    QCoro::Task<> upsert(NoteRecord record);
    QCoro::Task<> remove(QString path);
    QCoro::Task<> change(std::function<QCoro::Task<>(NoteIndex &)> change);

private:
    // Counts a task while it runs; tells after each wait whether the search still exists.
    class Pending final : public PendingTask {
    public:
        explicit Pending(NoteSearch *search)
            : PendingTask(search, search->m_pending)
        {
        }
    };
    QCoro::Task<> open();

    std::unique_ptr<NoteIndex> m_index;
    SharedTask<void> m_opening;
    bool m_isOpen = false;
    int m_pending = 0;
    int m_recentSpan = defaultRecentSpan;
};

} // namespace Quillora
