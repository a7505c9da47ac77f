#pragma once

// Follows the notes folder for changes made by other programs: watches it (off in tests and
// benchmarks, which report changes by hand), sets aside the writes the notebook made itself
// (the write fence) and files that are not notes, and announces what is left. What a change
// means for the open page is the notebook's decision.

#include "Notes/NoteStore.h"
#include "Notes/WriteFence.h"

#include <QtCore/QObject>
#include <QtCore/QStringList>

#include <memory>

namespace Quillora {

class NotesFolderWatcher;

class NotesFolderSync final : public QObject {
    Q_OBJECT

public:
    // `store` gives the notes folder as it is now; it outlives the sync.
    NotesFolderSync(const NoteStore &store, bool watches, QObject *parent = nullptr);
    ~NotesFolderSync() override;

    // The notebook records each of its own writes here before making it.
    WriteFence &fence() { return m_fence; }

    // Watches the store's folder from now on; nothing when it is watched already or watching
    // is off.
    void follow();
    void stop();

    // Absolute paths that changed, as the watcher reports them.
    void pathsChanged(const QStringList &paths);

Q_SIGNALS:
    // Notes changed by someone else, relative to the notes folder, in the order reported.
    void notesChangedElsewhere(const QStringList &relativePaths);

private:
    const NoteStore &m_store;
    bool m_watches;
    WriteFence m_fence;
    std::unique_ptr<NotesFolderWatcher> m_watcher;
};

} // namespace Quillora
