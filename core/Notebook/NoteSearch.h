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
    // finds nothing, and everything else keeps working).
    QCoro::Task<QList<SearchHit>> search(QString text);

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
};

} // namespace Quillora
