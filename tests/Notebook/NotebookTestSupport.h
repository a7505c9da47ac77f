#pragma once

// A notebook model on a real notes folder, with time driven by hand and file writes that can be
// made to fail.

#include "Notes/NoteTestFolder.h"

#include "Interface/PreferenceStore.h"
#include "Notebook/NotebookModel.h"
#include "Notes/Index/NoteIndex.h"

#include "support/RunTask.h"

#include <atomic>
#include <condition_variable>
#include <mutex>

namespace Quillora::Tests {

// The disk, with writes and trashing that fail while asked to.
class SwitchableFileSystem final : public NoteFileSystem {
public:
    explicit SwitchableFileSystem(std::shared_ptr<NoteDiskFileSystem> disk)
        : m_disk(std::move(disk))
    {
    }
    std::atomic<bool> failWrites = false;
    // What a failed write says; set before writes fail.
    QString writeFailure = QStringLiteral("The disk is full.");
    std::atomic<bool> failTrash = false;
    std::atomic<int> writes = 0;
    // How many listings waited while held: one that waits keeps the store busy.
    std::atomic<int> waitingToList = 0;

    // How many reads of the held file wait for releaseRead().
    std::atomic<int> waitingToRead = 0;

    QString contents(const QString &path) override
    {
        {
            std::unique_lock lock(m_gateMutex);
            if (!m_heldRead.isEmpty() && path.endsWith(m_heldRead) && ++m_reads == m_heldReadAt) {
                ++waitingToRead;
                m_gate.wait(lock, [this] { return m_heldRead.isEmpty(); });
                --waitingToRead;
            }
        }
        return m_disk->contents(path);
    }
    void write(const QString &text, const QString &path) override
    {
        if (failWrites)
            throw NoteFileError(writeFailure, QStringLiteral("full"));
        ++writes;
        m_disk->write(text, path);
    }
    std::optional<QString> moveToTrash(const QString &path) override
    {
        if (failTrash)
            throw NoteFileError(QStringLiteral("trash refused"), QStringLiteral("refused"));
        return m_disk->moveToTrash(path);
    }
    void remove(const QString &path) override { m_disk->remove(path); }
    void move(const QString &from, const QString &to) override { m_disk->move(from, to); }
    void createDirectory(const QString &path) override { m_disk->createDirectory(path); }
    QList<NoteFileStat> enumerate(const QString &root) override
    {
        {
            std::unique_lock lock(m_gateMutex);
            if (m_listingHeld)
                ++waitingToList;
            m_gate.wait(lock, [this] { return !m_listingHeld; });
        }
        return m_disk->enumerate(root);
    }
    // While held, listing the folder waits on the store's worker: a request stays in flight for
    // as long as a test needs it to.
    void holdListing()
    {
        std::lock_guard lock(m_gateMutex);
        m_listingHeld = true;
    }
    void releaseListing()
    {
        {
            std::lock_guard lock(m_gateMutex);
            m_listingHeld = false;
        }
        m_gate.notify_all();
    }
    // The `nth` read of the file whose path ends in `name` waits on the store's worker until
    // releaseRead(): whatever the store does next stays in flight for as long as a test needs.
    void holdRead(const QString &name, int nth)
    {
        std::lock_guard lock(m_gateMutex);
        m_heldRead = QLatin1Char('/') + name;
        m_heldReadAt = nth;
        m_reads = 0;
    }
    void releaseRead()
    {
        {
            std::lock_guard lock(m_gateMutex);
            m_heldRead.clear();
        }
        m_gate.notify_all();
    }
    NoteFileStat stat(const QString &path) override { return m_disk->stat(path); }
    bool exists(const QString &path) override { return m_disk->exists(path); }
    int removeUnfinishedWrites(const QString &root) override
    {
        return m_disk->removeUnfinishedWrites(root);
    }

private:
    std::shared_ptr<NoteDiskFileSystem> m_disk;
    std::mutex m_gateMutex;
    std::condition_variable m_gate;
    bool m_listingHeld = false;
    QString m_heldRead;
    int m_heldReadAt = 0;
    int m_reads = 0;
};

class NotebookFixture : public ::testing::Test {
protected:
    static constexpr qint64 base = 1'700'000'000;

    NoteTestFolder folder;
    std::shared_ptr<SwitchableFileSystem> fs = std::make_shared<SwitchableFileSystem>(folder.disk);
    std::shared_ptr<ManualClock> clock = std::make_shared<ManualClock>();
    MemoryPreferenceStore defaults;
    QStringList rescued;
    std::unique_ptr<NotebookModel> model;
    int recentSearchSpan = NoteSearch::defaultRecentSpan;
    std::optional<QString> indexPath; // nothing: the index is kept in memory
    int indexBatch = NotebookEnvironment::defaultIndexBatch;

    void makeModel()
    {
        NotebookEnvironment env;
        env.root = folder.root;
        env.fileSystem = fs;
        env.clock = clock;
        env.defaults = &defaults;
        env.watchFolder = false;
        env.rescueDictation = [this](const QString &text) { rescued.append(text); };
        env.recentSearchSpan = recentSearchSpan;
        env.indexPath = indexPath;
        env.indexBatch = indexBatch;
        model = std::make_unique<NotebookModel>(env);
    }
    // `count` notes in the folder, and the model that has listed them.
    void loadNotes(int count)
    {
        putNotes(count);
        makeModel();
        model->load();
        settle();
    }

    void TearDown() override
    {
        if (model)
            settle();
    }

    // Lets every task the model started finish.
    void settle()
    {
        for (int round = 0; round < 3; ++round) {
            ASSERT_TRUE(processEventsUntil([&] { return model->isIdle(); }));
            processPendingEvents();
        }
    }
    void advance(double seconds)
    {
        // In small steps, so a save that a tick started completes before the next tick.
        for (double done = 0; done < seconds - 1e-9; done += 0.25) {
            clock->advance(std::min(0.25, seconds - done));
            settle();
        }
    }
    // "n<i>.md" with the title "Note <i>", modified <i> minutes after `base`.
    void putNotes(int count, int first = 0)
    {
        for (int i = first; i < first + count; ++i) {
            folder.put(QStringLiteral("n%1.md").arg(i, 4, 10, QLatin1Char('0')),
                       QStringLiteral("# Note %1\nword%1\n").arg(i).toUtf8(), base + 60 * i);
        }
    }
    QString file(const QString &relative) const
    {
        return QString::fromUtf8(readBytes(folder.at(relative)));
    }
    QStringList rowIDs() const
    {
        QStringList ids;
        for (const NoteGroup &group : model->groups()) {
            for (const NoteRow &row : group.rows)
                ids.append(row.id.toString());
        }
        return ids;
    }
    std::optional<NoteRecord> byPath(const QString &relative) const
    {
        for (const NoteRecord &note : model->notes()) {
            if (note.relativePath == relative)
                return note;
        }
        return std::nullopt;
    }
    void select(const QString &relative)
    {
        auto note = byPath(relative);
        ASSERT_TRUE(note) << relative.toStdString();
        model->setSelection(note->id);
        settle();
    }
    // The trash's copy of a trashed note.
    QString trashed(const NoteTrashReceipt &receipt) const
    {
        return receipt.trashedPath ? QString::fromUtf8(readBytes(*receipt.trashedPath)) : QString();
    }
};

} // namespace Quillora::Tests
