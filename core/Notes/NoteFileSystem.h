#pragma once

// Everything the note store does to the disk goes through this interface, so the store itself
// stays free of file access and tests can steer it. Paths are absolute file paths; relative note
// paths are the store's business.

#include "Base/Error.h"

#include <QtCore/QDateTime>
#include <QtCore/QList>
#include <QtCore/QString>

#include <optional>

namespace Quillora {

// A note file as listed on disk.
struct NoteFileStat final {
    QString path; // absolute, as the listing produced it or as passed to stat()
    qint64 size = 0; // bytes
    QDateTime modified; // last content modification, UTC, millisecond precision

    friend bool operator==(const NoteFileStat &, const NoteFileStat &) = default;
};

// A failure of a file operation; the description names the file and the system's reason.
class NoteFileError : public Error {
public:
    NoteFileError(QString description, QString reason, int code = 0);
    // The system's reason alone ("Permission denied"), for texts that name the file themselves.
    const QString &reason() const { return m_reason; }
    // errno, or 0 when the failure has none.
    int code() const { return m_code; }

private:
    QString m_reason;
    int m_code;
};

// Implementations are called by one store at a time, but also directly by others (re-indexing,
// the settings page); they must tolerate calls from several threads.
class NoteFileSystem {
public:
    virtual ~NoteFileSystem();

    // The whole file as UTF-8 text (a leading byte-order mark is kept as U+FEFF, so the text
    // writes back byte for byte). Throws when unreadable or not valid UTF-8.
    virtual QString contents(const QString &path) = 0;
    // Afterwards the file holds exactly the text's UTF-8 bytes; a reader sees the old content or
    // the new, never a mixture. The folder exists. Throws when the write cannot be completed.
    virtual void write(const QString &text, const QString &path) = 0;
    // Moves the file to the user's Trash; gives its new place there when known. Throws.
    virtual std::optional<QString> moveToTrash(const QString &path) = 0;
    // Deletes the file for good. Throws when it is still there afterwards.
    virtual void remove(const QString &path) = 0;
    // Moves an item; throws when the destination exists (nothing is replaced) or the move is
    // refused.
    virtual void move(const QString &from, const QString &to) = 0;
    // The folder and its missing parents exist afterwards; an existing folder is success.
    virtual void createDirectory(const QString &path) = 0;
    // One entry per note file at any depth below the folder, in no particular order; a missing
    // folder lists nothing.
    virtual QList<NoteFileStat> enumerate(const QString &root) = 0;
    // Size and modification time of one file. Throws when they cannot be read.
    virtual NoteFileStat stat(const QString &path) = 0;
    // Anything (file, folder, link) at the path. Never throws.
    virtual bool exists(const QString &path) = 0;
    // Removes the hidden temporary files that writes stopped before their rename (a killed
    // process, a power cut) left anywhere below the folder; gives how many. Never throws.
    virtual int removeUnfinishedWrites(const QString &root) = 0;
};

} // namespace Quillora
