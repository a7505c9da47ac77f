/*
 * Reports changes in the notes folder that the notebook did not make itself. follow() starts a
 * watcher on the store's root, whose reports are queued over to this object and handled in
 * pathsChanged(). There each path is reduced to one relative to the root and checked against the
 * write fence, and what remains goes out in a single signal.
 */
#include "NotesFolderSync.h"

#include "Notes/NotesFolder.h"
#include "Notes/NotesFolderWatcher.h"

#include <QtCore/QFileInfo>
#include <QtCore/QPointer>

namespace Quillora {

NotesFolderSync::NotesFolderSync(const NoteStore &store, bool watches, QObject *parent)
    : QObject(parent)
    , m_store(store)
    , m_watches(watches)
{
}

NotesFolderSync::~NotesFolderSync() = default;

void NotesFolderSync::follow()
{
    const QString root = m_store.root();
    // A changed root gets a new watcher in place of the old one; an unchanged root keeps the one
    // already running.
    if (!m_watches || (m_watcher && m_watcher->root() == root))
        return;
    QPointer<NotesFolderSync> self(this);
    m_watcher = std::make_unique<NotesFolderWatcher>([self](const QStringList &paths) {
        // The watcher reports on its own thread.
        QMetaObject::invokeMethod(
            self.get(),
            [self, paths] {
                if (self)
                    self->pathsChanged(paths);
            },
            Qt::QueuedConnection);
    });
    m_watcher->start(root);
}

void NotesFolderSync::stop()
{
    m_watcher.reset();
}

void NotesFolderSync::pathsChanged(const QStringList &paths)
{
    if (paths.isEmpty())
        return;
    const QStringList spellings = NotesFolder::spellings(m_store.root());
    QStringList foreign;
    for (const QString &path : paths) {
        const std::optional<QString> relative = NotesFolder::relativePath(path, spellings);
        // The suffix test is case-sensitive: "a.md" passes, "a.MD" is dropped.
        if (!relative || !relative->endsWith(QStringLiteral(".md")))
            continue;
        const QFileInfo info(path);
        // A file that is gone gets size 0 and a fixed time, so deletions go through the fence
        // check too.
        const qint64 size = info.exists() ? info.size() : 0;
        const QDateTime modified = info.exists()
            ? info.lastModified().toUTC()
            : QDateTime::fromSecsSinceEpoch(-62135596800LL, Qt::UTC);
        if (m_fence.isOurOwn(*relative, size, modified))
            continue;
        foreign.append(*relative);
    }
    if (!foreign.isEmpty())
        Q_EMIT notesChangedElsewhere(foreign);
}

} // namespace Quillora

#include "moc_NotesFolderSync.cpp"
