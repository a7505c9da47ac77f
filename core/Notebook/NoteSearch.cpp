/*
 * Opens the note index on first use and runs searches and changes against it. Each of these first
 * awaits ready(), which leads concurrent callers to a single open(). When the first index cannot
 * be opened, open() replaces it with one that has no path.
 */
#include "NoteSearch.h"

#include <QtCore/QPointer>

namespace Quillora {

NoteSearch::NoteSearch(std::optional<QString> path, QObject *parent)
    : QObject(parent)
    , m_index(std::make_unique<NoteIndex>(path))
{
}

NoteSearch::~NoteSearch() = default;

QCoro::Task<> NoteSearch::open()
{
    // The search may go (its window closed) while its index opens.
    const QPointer<NoteSearch> self(this);
    // Carries the outcome out of the try block, because co_await is not allowed inside a catch
    // handler.
    bool opened = false;
    try {
        QCoro::Task<> opening = m_index->open();
        co_await std::move(opening);
        opened = true;
    } catch (...) {
    }
    // Once the object is gone, touching m_index or m_isOpen would be undefined.
    if (!self)
        co_return;
    if (!opened) {
        m_index = std::make_unique<NoteIndex>();
        try {
            QCoro::Task<> opening = m_index->open();
            co_await std::move(opening);
        } catch (...) {
            // Without any index search finds nothing; everything else keeps working.
        }
        if (!self)
            co_return;
    }
    // Set even when the second index failed to open, so ready() does not try again.
    m_isOpen = true;
}

QCoro::Task<> NoteSearch::ready()
{
    if (m_isOpen)
        co_return;
    QCoro::Task<> opening = m_opening.run([this] { return open(); });
    co_await std::move(opening);
}

QCoro::Task<QList<SearchHit>> NoteSearch::search(QString text, CancelToken cancel)
{
    // Passes the hits through unchanged, so the template holds the only search logic.
    QCoro::Task<QList<SearchHit>> searching
        = search(std::move(text), std::move(cancel), [](QList<SearchHit> hits) { return hits; });
    QList<SearchHit> hits = co_await std::move(searching);
    co_return hits;
}

QCoro::Task<std::optional<QList<SearchHit>>> NoteSearch::searchRecent(QString text,
                                                                      CancelToken cancel)
{
    QCoro::Task<std::optional<QList<SearchHit>>> searching = searchRecent(
        std::move(text), std::move(cancel), [](QList<SearchHit> hits) { return hits; });
    std::optional<QList<SearchHit>> hits = co_await std::move(searching);
    co_return hits;
}

QCoro::Task<> NoteSearch::upsert(NoteRecord record)
{
    // The closure owns the record, which therefore outlives the waits in change().
    QCoro::Task<> task = change(
        [record = std::move(record)](NoteIndex &index) mutable { return index.upsert(record); });
    co_await std::move(task);
}

QCoro::Task<> NoteSearch::remove(QString path)
{
    QCoro::Task<> task
        = change([path = std::move(path)](NoteIndex &index) { return index.remove(path); });
    co_await std::move(task);
}

QCoro::Task<> NoteSearch::change(std::function<QCoro::Task<>(NoteIndex &)> change)
{
    // Counted before the first wait, so isIdle() is false while the change waits for the index.
    Pending pending(this);
    try {
        QCoro::Task<> readying = ready();
        co_await std::move(readying);
        if (!pending)
            co_return;
        QCoro::Task<> task = change(*m_index);
        co_await std::move(task);
    } catch (...) {
        // The note file is the reference; re-indexing repairs the index later.
    }
}

} // namespace Quillora

#include "moc_NoteSearch.cpp"
