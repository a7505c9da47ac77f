/*
 * Runs the folder watcher against real folders and checks which paths it reports, how it groups
 * them and when it falls silent. Reports arrive on the watcher's thread and are stored in Batches
 * under a lock, while the test thread processes events until a condition on them holds. Absence
 * and exact counts are mostly checked after a further settling time, because a late batch could
 * still change them.
 */
#include "NoteTestFolder.h"

#include "Notes/NotesFolderWatcher.h"

#include "support/RunTask.h"

#include <gtest/gtest.h>

#include <QtCore/QElapsedTimer>
#include <QtCore/QMutex>
#include <QtCore/QMutexLocker>

using namespace Quillora;
using namespace Quillora::Tests;

namespace {

// Collects batches from the watcher's thread.
struct Batches {
    // Guards batches and times, which the watcher's thread appends to while the test reads.
    QMutex lock;
    QList<QStringList> batches;
    QList<qint64> times;
    QElapsedTimer clock;

    Batches() { clock.start(); }
    // The returned function holds a pointer to this object, so a Batches must outlive the watchers
    // given it. The tests declare it first, which destroys it last.
    NotesFolderWatcher::Callback callback()
    {
        return [this](const QStringList &paths) {
            const QMutexLocker locker(&lock);
            batches.append(paths);
            times.append(clock.elapsed());
        };
    }
    // Joins the batches without removing duplicates, so counting a path in the result tells how
    // often it was reported.
    QStringList all()
    {
        const QMutexLocker locker(&lock);
        QStringList result;
        for (const QStringList &batch : std::as_const(batches))
            result.append(batch);
        return result;
    }
    int count()
    {
        const QMutexLocker locker(&lock);
        return int(batches.size());
    }
    // The condition usually calls all() or count(), which take the lock themselves. The lock must
    // not be held here, as a QMutex is not recursive and would deadlock.
    bool waitFor(const std::function<bool()> &done, int milliseconds = 5000)
    {
        return processEventsUntil(done, std::chrono::milliseconds(milliseconds));
    }
};

// Waits long enough for a coalescing window of the watcher to have closed.
void settle(int milliseconds = 700)
{
    // The default of 700 ms exceeds the 0.4 s window, and events keep being processed meanwhile.
    QElapsedTimer timer;
    timer.start();
    processEventsUntil([&] { return timer.elapsed() >= milliseconds; });
}

} // namespace

TEST(NotesFolderWatcher, ReportsOutsideChangesBelowTheRootIncludingNewFolders)
{
    NoteTestFolder folder;
    folder.put(QStringLiteral("before.md"), "made before start");
    Batches seen;
    NotesFolderWatcher watcher(seen.callback());
    watcher.start(folder.root);
    ASSERT_TRUE(watcher.isWatching());
    EXPECT_EQ(watcher.root(), folder.root);

    folder.put(QStringLiteral("a.md"), "written by another editor");
    ASSERT_TRUE(
        seen.waitFor([&] { return seen.all().contains(folder.at(QStringLiteral("a.md"))); }));
    // The note follows its two new folders without a pause, so the watcher has to report it even
    // though neither folder existed when watching began.
    QDir(folder.root).mkpath(QStringLiteral("New/Deeper"));
    folder.put(QStringLiteral("New/Deeper/b.md"), "in a new folder");
    ASSERT_TRUE(seen.waitFor(
        [&] { return seen.all().contains(folder.at(QStringLiteral("New/Deeper/b.md"))); }));
    QFile::remove(folder.at(QStringLiteral("a.md")));
    ASSERT_TRUE(
        seen.waitFor([&] { return seen.all().count(folder.at(QStringLiteral("a.md"))) >= 2; }));
    EXPECT_FALSE(seen.all().contains(folder.at(QStringLiteral("before.md"))));
}

TEST(NotesFolderWatcher, ABurstOfChangesArrivesAsOneBatchAfterTheFirstReport)
{
    NoteTestFolder folder;
    Batches seen;
    NotesFolderWatcher watcher(seen.callback());
    watcher.start(folder.root);

    folder.put(QStringLiteral("first.md"), "first");
    // Waiting for the first report separates it from the burst, whose files are then expected to
    // be gathered.
    ASSERT_TRUE(seen.waitFor([&] { return seen.count() >= 1; }));
    QElapsedTimer burst;
    burst.start();
    for (int i = 0; i < 100; ++i)
        folder.put(QStringLiteral("burst/%1.md").arg(i), "burst");
    // Taken before the wait below, so the bound counts the time spent writing and not the time
    // spent waiting.
    const qint64 burstTook = burst.elapsed();
    ASSERT_TRUE(seen.waitFor([&] {
        const QStringList all = seen.all();
        return all.contains(folder.at(QStringLiteral("burst/99.md")));
    }));
    settle();
    // The first change went out at once; the hundred files that followed came together, one batch
    // per 0.4 s window the burst lasted (a single window unless the machine is very busy), each
    // path once.
    EXPECT_LE(seen.count(), 3 + int(burstTook / 400));
    const QStringList all = seen.all();
    for (int i = 0; i < 100; ++i)
        EXPECT_EQ(all.count(folder.at(QStringLiteral("burst/%1.md").arg(i))), 1) << i;
}

TEST(NotesFolderWatcher, RestartingSwitchesFoldersAndDestroyingStopsReports)
{
    NoteTestFolder first;
    NoteTestFolder second;
    Batches seen;
    auto watcher = std::make_unique<NotesFolderWatcher>(seen.callback());
    watcher->start(first.root);
    // Starting again on the same root must not add a second watch, which would report the note
    // below twice.
    watcher->start(first.root);
    // The note appears whole, by a rename from beside the folder: a file written in place may be
    // reported at its creation and again when its writing ends, which is no double watch.
    writeBytes(first.dir.filePath(QStringLiteral("once.md")), "x");
    ASSERT_TRUE(QFile::rename(first.dir.filePath(QStringLiteral("once.md")),
                              first.at(QStringLiteral("once.md"))));
    ASSERT_TRUE(
        seen.waitFor([&] { return seen.all().contains(first.at(QStringLiteral("once.md"))); }));
    // The wait above ends at the first report; this gives a duplicate time to arrive before the
    // count.
    settle();
    EXPECT_EQ(seen.all().count(first.at(QStringLiteral("once.md"))), 1);

    watcher->start(second.root);
    // Written before the new folder's note, so a watch left on the old root would have had its
    // change first.
    first.put(QStringLiteral("old folder.md"), "x");
    second.put(QStringLiteral("new folder.md"), "x");
    ASSERT_TRUE(seen.waitFor(
        [&] { return seen.all().contains(second.at(QStringLiteral("new folder.md"))); }));
    EXPECT_FALSE(seen.all().contains(first.at(QStringLiteral("old folder.md"))));

    watcher.reset();
    // Read once the watcher is gone, so a report delivered before its destruction ended is part of
    // the baseline.
    const int before = seen.count();
    second.put(QStringLiteral("after.md"), "x");
    settle(300);
    EXPECT_EQ(seen.count(), before);

    NotesFolderWatcher silent(seen.callback());
    // Starting on a folder that does not exist leaves the watcher idle and does not throw.
    silent.start(first.dir.filePath(QStringLiteral("missing")));
    EXPECT_FALSE(silent.isWatching());
}
