// The notebook model's folder: changes other programs make in it, and the move to a new notes
// folder, finished at the next start when a run ended in the middle of it.

#include "NotebookModel.h"
#include "NotebookTasks.h"
#include "Base/ChangeSetter.h"
#include "Base/Text.h"
#include "Base/Worker.h"

#include "Notes/ExcerptPicker.h"
#include "Notes/NoteFile.h"
#include "Notes/Index/NoteIndex.h"
#include "Notes/NoteFileName.h"
#include "Notes/NotesFolder.h"
#include "Notes/NotesPreferences.h"

#include <QtCore/QFileInfo>
#include <QtCore/QJsonArray>
#include <QtCore/QJsonObject>
#include <QtCore/QPointer>
#include <QtCore/QPromise>
#include <QtCore/QScopeGuard>
#include <QtCore/QThread>
#include <QtCore/QThreadPool>

#include <QCoro/QCoroFuture>

#include <cmath>

namespace Quillora {

bool NotebookModel::hasUnfinishedMove(const PreferenceStore &defaults)
{
    const auto move = defaults.value(unfinishedMoveKey);
    return move && move->isObject();
}

// Folder changes.

std::optional<QString> NotebookModel::movedElsewhere(const NoteRecord &open,
                                                     const QStringList &relativePaths) const
{
    // Only a note whose file names its own id can be recognised under another name; one
    // known by its path alone is another note once the path changes.
    if (m_env.fileSystem->exists(m_store->path(open.relativePath)))
        return std::nullopt;
    for (const QString &relative : relativePaths) {
        if (relative == open.relativePath)
            continue;
        const QString path = m_store->path(relative);
        if (!m_env.fileSystem->exists(path))
            continue;
        try {
            const NoteFile file = NoteFileCodec::parse(m_env.fileSystem->contents(path));
            if (file.frontMatter && file.frontMatter->id == open.id)
                return relative;
        } catch (...) {
            // Unreadable now: not the note the page shows.
        }
    }
    return std::nullopt;
}

void NotebookModel::notesChangedElsewhere(const QStringList &relativePaths)
{
    const std::optional<NoteRecord> open = selectedNote();
    // Renamed or moved by another program: the page follows the note to its new name, its words
    // (saved or not) with it, and the list shows the new name.
    if (const std::optional<QString> moved
        = open ? movedElsewhere(*open, relativePaths) : std::nullopt) {
        QList<NoteRecord> notes = m_notes;
        for (NoteRecord &record : notes) {
            if (record.id == open->id)
                record.relativePath = *moved;
        }
        setNotes(std::move(notes));
        // A question about the note's disappearance (a rename seen in two steps) is answered.
        if (m_heldForDisk.remove(open->id) && showsDiskQuestion())
            setNotice(std::nullopt);
        load();
        return;
    }
    const bool touchesOpen = open && relativePaths.contains(open->relativePath);
    if (!touchesOpen) {
        load();
        return;
    }
    flushPage();
    const bool dirty = m_isDraftDirty;
    const bool exists = m_env.fileSystem->exists(m_store->path(open->relativePath));
    if (exists && !dirty) {
        reloadTask(open->id, m_edits, false);
    } else if (dirty) {
        m_heldForDisk.insert(open->id);
        askAboutDisk();
    } else {
        const std::optional<QUuid> next = NoteGrouping::selection(open->id, m_groups);
        load();
        setSelection(next);
    }
}

void NotebookModel::adoptFolder(const QString &folder, const QString &previous,
                                bool movingExistingNotes)
{
    saveDraft(SaveTrigger::windowClosing);
    adoptTask(folder, previous, movingExistingNotes);
}

QCoro::Task<> NotebookModel::adoptTask(QString folder, QString previous, bool moving)
{
    Pending pending(this);
    // Until every note is across, the next start knows to finish the move.
    if (moving)
        rememberMove(previous, folder);
    NotesFolderRelocation relocation;
    try {
        if (NotesFolder::isSameFolder(folder, m_store->root())) {
            // The notebook was made on the recorded folder: only the notes are left to come.
            if (moving) {
                QCoro::Task<NotesFolderRelocation> task = m_store->resumeMove(previous);
                relocation = co_await std::move(task);
            }
        } else {
            QCoro::Task<NotesFolderRelocation> task = m_store->relocate(folder, moving);
            relocation = co_await std::move(task);
        }
    } catch (...) {
        relocation = {};
    }
    // A notebook that went mid-move (the application ending) leaves the move to the next start.
    if (!pending)
        co_return;
    if (moving)
        forgetMove();
    if (relocation.needsAttention()) {
        setNotice(NoticeBarKind::FolderChangeIncomplete {
            int(relocation.conflicts.size()), int(relocation.failed.size()),
            QFileInfo(NotesFolder::standardPath(previous)).fileName() });
    }
    try {
        QCoro::Task<> readying = m_search->ready();
        co_await std::move(readying);
        if (!pending)
            co_return;
        QCoro::Task<> emptying = m_search->index().rebuild({}, {});
        co_await std::move(emptying);
    } catch (...) {
    }
    if (!pending)
        co_return;
    setSelection(std::nullopt);
    setDraft(QString());
    m_folderSync->stop();
    load();
}

void NotebookModel::rememberMove(const QString &from, const QString &into)
{
    if (m_env.defaults)
        m_env.defaults->setValue(
            unfinishedMoveKey,
            QJsonObject { { QStringLiteral("from"), from }, { QStringLiteral("into"), into } });
}

void NotebookModel::forgetMove()
{
    if (m_env.defaults && hasUnfinishedMove(*m_env.defaults))
        m_env.defaults->setValue(unfinishedMoveKey, QJsonValue());
}

} // namespace Quillora
