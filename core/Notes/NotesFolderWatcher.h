#pragma once

// Watches one notes folder tree with inotify and hands the absolute paths of changed items to a
// callback, on the watcher's own thread. The first change after a quiet spell is reported at
// once; changes that follow within the latency (0.4 s) are gathered into one batch, so a sync
// service touching hundreds of files costs a handful of calls. No filtering or interpretation:
// the notebook decides what each path means (and recognises its own writes with the WriteFence).
//
// Folders created later are watched as they appear (and the files already in them reported).
// The callback must not touch main-thread state directly: hop to the main thread with a queued
// call guarded by its receiver. Destroying the watcher stops it; no callback runs after the
// destructor returns (so never destroy it from inside its own callback).

#include <QtCore/QString>
#include <QtCore/QStringList>

#include <functional>
#include <memory>
#include <optional>

namespace Quillora {

class NotesFolderWatcher final {
public:
    using Callback = std::function<void(const QStringList &paths)>;

    explicit NotesFolderWatcher(Callback onChange, double latencySeconds = 0.4);
    ~NotesFolderWatcher();
    NotesFolderWatcher(const NotesFolderWatcher &) = delete;
    NotesFolderWatcher &operator=(const NotesFolderWatcher &) = delete;

    // Watches `root` from now on, replacing whatever was watched before (events of the old
    // folder stop first). Changes made before the call are not reported. A folder that cannot be
    // watched leaves the watcher silent; nothing is reported as an error. Main thread.
    void start(const QString &root);
    // The folder given to the last start().
    std::optional<QString> root() const { return m_root; }
    // Whether inotify is running on the root.
    bool isWatching() const;

private:
    class Thread;
    void stop();

    Callback m_onChange;
    double m_latency;
    std::optional<QString> m_root;
    std::unique_ptr<Thread> m_thread;
};

} // namespace Quillora
