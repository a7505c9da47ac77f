#pragma once

// The one owner of the note files of one notes folder (the root). Its operations run one at a
// time, in the order they were asked for; the file work itself runs on a worker thread, so the
// caller's event loop keeps going while a folder of thousands of notes is listed. The store touches
// the disk only through the NoteFileSystem it was given, and keeps no cache: every page lists the
// folder again.
//
// Every path it reads or writes is derived from the current root: a receipt or record made under
// an earlier root never leads a write outside the current notes folder.
//
// Main thread only (the operations' results come back there).

#include "NoteFileSystem.h"

#include "Base/Error.h"
#include "Base/SerialQueue.h"

#include <QtCore/QDateTime>
#include <QtCore/QHash>
#include <QtCore/QList>
#include <QtCore/QObject>
#include <QtCore/QSet>
#include <QtCore/QString>
#include <QtCore/QUuid>

#include <QCoro/QCoroTask>

#include <functional>
#include <limits>
#include <memory>
#include <optional>

namespace Quillora {

// One loaded note.
struct NoteRecord final {
    // The front matter's id, else derived from relativePath (NoteStore::stableID); a copy that
    // carries the id of another note file answers to a fresh one of its own (NoteIdentities).
    QUuid id;
    QString relativePath; // below the root, "/"-separated, with ".md" ("Ideas/plan.md")
    QString title; // the body's title, or "Untitled"
    QString body; // the text after the front-matter block
    QDateTime created; // the front matter's time, else the file's modification time
    QDateTime modified; // the file's modification time
    qint64 size = 0; // bytes

    friend bool operator==(const NoteRecord &, const NoteRecord &) = default;
};

// The file the store's most recent write produced, as stat() saw it right after writing; handed
// to the WriteFence so the watcher's report of that write is recognised.
struct NoteLastWrite final {
    QString path; // relative
    qint64 size = 0;
    QDateTime modified;

    friend bool operator==(const NoteLastWrite &, const NoteLastWrite &) = default;
};

// A place in the page order: newest modification first, notes with the same modification time by
// relative path. Many notes can share one modification time (a copied or restored folder), so a
// time alone cannot tell where a page ended.
struct NotePageCursor final {
    QDateTime modified;
    QString relativePath;

    friend bool operator==(const NotePageCursor &, const NotePageCursor &) = default;
};

// Whether a note at `a` is listed before one at `b`.
bool listsBefore(const NotePageCursor &a, const NotePageCursor &b);
// The place of the note listed last among these; nothing for none.
std::optional<NotePageCursor> lastListed(const QList<NoteRecord> &notes);

struct NotePage final {
    QList<NoteRecord> notes; // the page newest first, then the kept extras
    bool hasMore = false; // older notes remain beyond the page
    // The `before` of the next page: the place of the last note of the by-date part of this page
    // (kept extras never move it). Nothing for an empty page.
    std::optional<NotePageCursor> nextBefore;
};

// The undo receipt of a trashed note.
struct NoteTrashReceipt final {
    NoteRecord record; // as it was when trashed
    std::optional<QString> trashedPath; // where it went in the Trash, when known
    QString originalPath; // the root at the time of trashing + the relative path

    friend bool operator==(const NoteTrashReceipt &, const NoteTrashReceipt &) = default;
};

// What became of each note when the notes folder moved; relative paths, in the order handled.
struct NotesFolderRelocation final {
    QStringList moved; // moved into the new folder
    QStringList alreadyThere; // an identical file stood there; the old one went to the Trash
    QStringList conflicts; // a different (or unreadable) file stood there; both left alone
    QStringList failed; // the move (or trashing the identical old file) failed; left in place

    bool isEmpty() const;
    // Conflicts or failures: the notebook shows the incomplete-folder-change notice.
    bool needsAttention() const;
    friend bool operator==(const NotesFolderRelocation &, const NotesFolderRelocation &) = default;
};

class NoteRestoreError final : public Error {
public:
    enum class Kind { noTrashURL };
    explicit NoteRestoreError(Kind kind = Kind::noTrashURL);
    Kind kind() const { return m_kind; }

private:
    Kind m_kind;
};

// Another program changed or removed a note's file since the page last read or saved it: the save
// wrote nothing, so that version stays on disk until the user chooses.
class NoteChangedOnDiskError final : public Error {
public:
    NoteChangedOnDiskError();
};

// Whether a save may replace what another program wrote.
enum class NoteOverwrite {
    always, // the user chose the page's words over the file's
    ifUnchanged, // only the file as the record has it, or as this store last wrote it
};

class NoteStore final : public QObject {
    Q_OBJECT

public:
    static constexpr qsizetype noLimit = std::numeric_limits<qsizetype>::max();

    // Where fresh UUIDs come from: the file names and ids of new notes and copies.
    using UuidSource = std::function<QUuid()>;

    // Creates nothing on disk. New notes get random UUIDs.
    NoteStore(const QString &root, std::shared_ptr<NoteFileSystem> fileSystem,
              QObject *parent = nullptr);
    // The same, with fresh UUIDs from `uuids`.
    NoteStore(const QString &root, std::shared_ptr<NoteFileSystem> fileSystem, UuidSource uuids,
              QObject *parent = nullptr);
    ~NoteStore() override;

    QString root() const;
    std::optional<NoteLastWrite> lastWrite() const;
    // The root with the relative path appended.
    QString path(const QString &relativePath) const;

    // The id of a note without front matter: stable while the note keeps its path (FNV-1a of
    // the path's UTF-8 bytes, h and h·31 as the UUID's 16 bytes).
    static QUuid stableID(const QString &relativePath);

    // Every note, newest modification first.
    QCoro::Task<QList<NoteRecord>> loadAll(QDateTime now);
    // The first `limit` notes listed after `before` (from the newest when absent). Without
    // `before`, notes whose id is in `keeping` follow the page when it does not hold them: found
    // by their path-derived id, or, for notes with front matter, at `keepingPaths` (where the
    // index last saw them) when the file there still carries a kept id. Files that cannot be
    // read are left out silently. Throws when the folder cannot be listed.
    QCoro::Task<NotePage> page(QDateTime now, qsizetype limit, std::optional<NotePageCursor> before,
                               QSet<QUuid> keeping, QSet<QString> keepingPaths = {});
    // Where the index last saw each note id (relative paths): which of several files carrying one
    // id is the note that had it before the others came (NoteIdentities).
    QCoro::Task<> learn(QHash<QUuid, QString> indexed);
    // The notes at these relative paths as they are on disk now, in the given order; paths whose
    // file cannot be read are left out. Never throws.
    QCoro::Task<QList<NoteRecord>> read(QStringList relativePaths);

    // A new note directly in the root, named with 8 random hex digits; it never replaces a file
    // that already has the generated name.
    QCoro::Task<NoteRecord> newNote(QDateTime created, QString body);
    // Writes the body behind the front-matter block the file has on disk now. A file that has
    // gone is written again (without a block); a file that exists but cannot be read is never
    // overwritten: the save fails. With `ifUnchanged` the file must still hold the record's body,
    // or be as this store last wrote it, right before the write; else nothing is written and the
    // save throws NoteChangedOnDiskError.
    QCoro::Task<NoteRecord> save(QString body, NoteRecord record,
                                 NoteOverwrite overwrite = NoteOverwrite::always);
    // Renames within the note's folder; the given record back unchanged when the name already is
    // the note's. Throws NoteRenameError for a name that sanitises to nothing.
    QCoro::Task<NoteRecord> rename(NoteRecord record, QString name);
    // Moves the note's file to the Trash.
    QCoro::Task<NoteTrashReceipt> trash(NoteRecord record);
    // Deletes a note nobody wrote in: only while its file is still empty (white space at most).
    // Answers whether it went.
    QCoro::Task<bool> discardBlank(NoteRecord record);
    // Brings a trashed note back: to where it was when that place is free and still inside the
    // current root, else under a free name in its folder of the current root. Succeeds only when
    // the note is in the current notes folder afterwards.
    QCoro::Task<NoteRecord> restore(NoteTrashReceipt receipt);
    // A copy with a fresh front matter beside the note ("plan 2.md"); the body given, else the
    // body on disk.
    QCoro::Task<NoteRecord> duplicate(NoteRecord record, std::optional<QString> body,
                                      QDateTime created);
    // Switches the root to `folder` (created when missing) and, when asked, moves the notes of
    // the old root note by note, never overwriting anything.
    QCoro::Task<NotesFolderRelocation> relocate(QString folder, bool movingExistingNotes);
    // Moves what is left in a former notes folder into the current root by the same rules.
    QCoro::Task<NotesFolderRelocation> resumeMove(QString formerFolder);

    class Core;

private:
    template<typename R> QCoro::Task<R> serially(std::function<R(Core &)> body);

    std::shared_ptr<Core> m_core;
    SerialQueue m_queue;
};

} // namespace Quillora
