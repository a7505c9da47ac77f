/*
 * Runs one background thread per watched tree, which turns inotify events into batches of paths
 * for the callback. start() builds a Thread whose constructor watches the whole tree on the
 * calling thread and only then launches run(); from there the folder table belongs to that thread,
 * so it needs no lock. run() waits for events, handle() turns each into paths and extends the
 * watch to new folders, and a time window decides when a batch goes out. Stopping wakes the thread
 * through an eventfd and joins it before the descriptors are closed.
 */
#include "NotesFolderWatcher.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QHash>
#include <QtCore/QSet>

#include <chrono>
#include <thread>

#include <dirent.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

namespace Quillora {

namespace {

// IN_ONLYDIR makes adding a watch fail for anything but a folder, and IN_DONT_FOLLOW keeps it from
// following a symbolic link, so linked folders cannot lead the walk out of the tree or round in a
// circle.
constexpr uint32_t watchMask = IN_CREATE | IN_DELETE | IN_MODIFY | IN_CLOSE_WRITE | IN_MOVED_FROM
    | IN_MOVED_TO | IN_ATTRIB | IN_DELETE_SELF | IN_MOVE_SELF | IN_ONLYDIR | IN_DONT_FOLLOW;

using Clock = std::chrono::steady_clock;

} // namespace

class NotesFolderWatcher::Thread final {
public:
    Thread(const QString &root, Callback onChange, double latency)
        : m_onChange(std::move(onChange))
        , m_latency(
              std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(latency)))
    {
        // Non-blocking mode is required by run(), which reads until nothing is left; a blocking
        // read would hang there and miss the wake-up.
        m_inotify = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
        m_wake = ::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
        // Each early return leaves m_thread unstarted, which is how isRunning() reports failure.
        // The destructor still closes whichever descriptor was opened.
        if (m_inotify < 0 || m_wake < 0)
            return;
        // Files present at the start are not changes, so the list is thrown away.
        QStringList ignored;
        if (!addTree(QDir::cleanPath(root), ignored))
            return;
        // Has to be the last step: run() uses the descriptors and m_folders without a lock.
        m_thread = std::thread([this] { run(); });
    }

    ~Thread()
    {
        if (m_thread.joinable()) {
            const uint64_t one = 1;
            // Makes the eventfd readable, which ends the poll() in run() even when it waits
            // without a timeout.
            [[maybe_unused]] const ssize_t written = ::write(m_wake, &one, sizeof one);
            // Waits for a callback in progress to return. Closing the descriptors before this
            // would pull them from under the running thread.
            m_thread.join();
        }
        if (m_inotify >= 0)
            ::close(m_inotify);
        if (m_wake >= 0)
            ::close(m_wake);
    }

    bool isRunning() const { return m_thread.joinable(); }

private:
    // Watches a folder and every folder below it; files met on the way go to `found`.
    bool addTree(const QString &folder, QStringList &found)
    {
        // The watch is added before the folder is listed, so an item created in between shows up
        // in the listing, as an event, or both; add() in run() removes the duplicate. The other
        // order could lose it.
        const int wd
            = ::inotify_add_watch(m_inotify, QFile::encodeName(folder).constData(), watchMask);
        if (wd < 0)
            return false;
        // inotify returns the same descriptor for a folder it already watches, so walking a folder
        // that was renamed inside the tree replaces its old path here.
        m_folders.insert(wd, folder);
        DIR *dir = ::opendir(QFile::encodeName(folder).constData());
        // The folder is watched even though it cannot be listed, so this counts as success.
        if (!dir)
            return true;
        while (const dirent *entry = ::readdir(dir)) {
            const char *name = entry->d_name;
            // Skips "." and ".." alone, since following them would never end. Other names starting
            // with a dot are kept.
            if (name[0] == '.' && (name[1] == '\0' || (name[1] == '.' && name[2] == '\0')))
                continue;
            const QString path = folder + QLatin1Char('/') + QFile::decodeName(name);
            // The folder's listing says what each entry is; only a file system that does not
            // say is asked entry by entry. A notes folder of a thousand notes is watched on the
            // window's thread as the notebook starts.
            bool isFolder = entry->d_type == DT_DIR;
            if (entry->d_type == DT_UNKNOWN) {
                struct stat st { };
                if (::lstat(QFile::encodeName(path).constData(), &st) != 0)
                    continue;
                isFolder = S_ISDIR(st.st_mode);
            }
            if (isFolder)
                addTree(path, found);
            else
                found.append(path);
        }
        ::closedir(dir);
        return true;
    }

    // With a latency of 0.4 s, a change at 0 ms goes out at once and opens a window. Changes at
    // 100 and 300 ms wait and go out together at 400 ms, which opens another window. If that one
    // stays empty it closes at 800 ms, and a change at 900 ms goes out at once again.
    void run()
    {
        QStringList pending;
        QSet<QString> pendingSet;
        std::optional<Clock::time_point> windowEnd; // set while a batch window is open
        auto add = [&](const QString &path) {
            // The set answers whether a path is already pending, while the list keeps the order of
            // first appearance for the callback.
            if (!pendingSet.contains(path)) {
                pendingSet.insert(path);
                pending.append(path);
            }
        };
        auto deliver = [&] {
            if (!pending.isEmpty())
                m_onChange(pending);
            pending.clear();
            pendingSet.clear();
        };

        alignas(inotify_event) char buffer[64 * 1024];
        for (;;) {
            // -1 waits without limit, which is right only while no window is open.
            int timeout = -1;
            if (windowEnd) {
                const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                    *windowEnd - Clock::now());
                // A deadline already passed must become 0, because a negative timeout would make
                // poll() wait for ever.
                timeout = int(std::max<long long>(0, left.count()));
            }
            pollfd fds[2] = { { m_inotify, POLLIN, 0 }, { m_wake, POLLIN, 0 } };
            const int ready = ::poll(fds, 2, timeout);
            // An interrupted poll() goes on with both revents still 0, so only the window is
            // checked before the next round.
            if (ready < 0 && errno != EINTR)
                return;
            // Stopping comes before reading, so changes still pending are dropped and not
            // delivered.
            if (fds[1].revents & POLLIN)
                return;
            if (fds[0].revents & POLLIN) {
                for (;;) {
                    const ssize_t length = ::read(m_inotify, buffer, sizeof buffer);
                    if (length <= 0)
                        break;
                    for (ssize_t at = 0; at < length;) {
                        const auto *event = reinterpret_cast<const inotify_event *>(buffer + at);
                        // Records vary in length: the fixed header is followed by len bytes of
                        // name, padding included.
                        at += ssize_t(sizeof(inotify_event) + event->len);
                        handle(*event, add);
                    }
                }
            }
            const auto now = Clock::now();
            if (windowEnd) {
                if (now >= *windowEnd) {
                    // The window closes: what gathered goes out as one batch; a quiet window
                    // ends the burst, so the next change is reported at once again.
                    const bool hadAny = !pending.isEmpty();
                    deliver();
                    windowEnd = hadAny ? std::optional(now + m_latency) : std::nullopt;
                }
            } else if (!pending.isEmpty()) {
                deliver(); // the first change after a quiet spell goes out at once
                windowEnd = now + m_latency;
            }
        }
    }

    template<typename Add> void handle(const inotify_event &event, Add &add)
    {
        // Must be tested first, because an overflow event carries descriptor -1 and would not be
        // found in m_folders.
        if (event.mask & IN_Q_OVERFLOW) {
            // Events were lost: report every watched folder so the notebook rescans.
            for (const QString &folder : std::as_const(m_folders))
                add(folder);
            return;
        }
        const auto folder = m_folders.constFind(event.wd);
        if (folder == m_folders.constEnd())
            return;
        // The kernel has already removed this watch, for instance after the folder was deleted, so
        // only the table entry is left to drop.
        if (event.mask & IN_IGNORED) {
            m_folders.remove(event.wd);
            return;
        }
        // An event without a name concerns the watched folder itself, such as its deletion or
        // move.
        if (event.len == 0 || event.name[0] == '\0') {
            add(*folder);
            return;
        }
        // Built as a separate text before addTree() runs, since inserting into m_folders can
        // invalidate the `folder` iterator.
        const QString path = *folder + QLatin1Char('/') + QFile::decodeName(event.name);
        add(path);
        if ((event.mask & IN_ISDIR) && (event.mask & (IN_CREATE | IN_MOVED_TO))) {
            QStringList found;
            // Files may have been put into the new folder before its watch existed, and no event
            // would tell of them; the listing does.
            addTree(path, found);
            for (const QString &file : std::as_const(found))
                add(file);
        }
    }

    Callback m_onChange;
    Clock::duration m_latency;
    int m_inotify = -1;
    int m_wake = -1;
    QHash<int, QString> m_folders; // watch descriptor → folder; used by the thread after start
    std::thread m_thread;
};

NotesFolderWatcher::NotesFolderWatcher(Callback onChange, double latencySeconds)
    : m_onChange(std::move(onChange))
    , m_latency(latencySeconds)
{
}

NotesFolderWatcher::~NotesFolderWatcher()
{
    stop();
}

void NotesFolderWatcher::stop()
{
    // Destroying the Thread joins it, so once this returns the callback no longer runs for that
    // tree.
    m_thread.reset();
}

void NotesFolderWatcher::start(const QString &root)
{
    stop();
    // Recorded even when watching then fails, so root() alone does not show that changes are being
    // reported; isWatching() does.
    m_root = root;
    // The callback is copied, not moved, so that a later start() can use it again.
    auto thread = std::make_unique<Thread>(root, m_onChange, m_latency);
    if (thread->isRunning())
        m_thread = std::move(thread);
}

bool NotesFolderWatcher::isWatching() const
{
    return m_thread && m_thread->isRunning();
}

} // namespace Quillora
