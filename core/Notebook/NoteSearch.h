#pragma once

// The notebook's one way into the full-text index: opened once on first use (when its file
// cannot be opened, one in memory serves this run), searched by the note list and by the
// quick-open palette alike, and kept up to date as notes are written, renamed and removed.
// Main thread only; the index does its work on its own thread.

#include "Notes/Index/NoteIndex.h"

#include "Base/SharedTask.h"

#include <QtCore/QObject>

#include <functional>
#include <memory>
#include <optional>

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
    class Pending;
    QCoro::Task<> open();

    std::unique_ptr<NoteIndex> m_index;
    SharedTask<void> m_opening;
    bool m_isOpen = false;
    int m_pending = 0;
    int m_recentSpan = defaultRecentSpan;
};

} // namespace Quillora
