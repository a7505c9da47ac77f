#pragma once

// Crash-safe writes of note files: the text goes to a hidden temporary file beside the target,
// is flushed to the disk and replaces the target in one rename, so a reader sees the old file or
// the new one, never a mixture.
//
// Unlike a plain rename over the target, the write keeps what the user set on the note: its
// permission bits (a private note stays 0600), its owner and group where the process may set
// them, and its extended attributes (tags, ACLs). A symbolic link is written through: the file it
// points to gets the new text and the link stays a link.

#include "Base/Error.h"

#include <QtCore/QString>

#include <functional>
#include <sys/types.h>

namespace Quillora {

namespace AtomicNoteWriter {

class WriteError final : public Error {
public:
    enum class Kind {
        cannotOpen, // the temporary file could not be created (path: the temporary file)
        cannotWrite, // writing or flushing the text failed (path: the temporary file)
        cannotRename, // the temporary file could not replace the target (path: the target)
    };
    WriteError(Kind kind, QString path);

    Kind kind() const { return m_kind; }
    const QString &path() const { return m_path; }
    friend bool operator==(const WriteError &a, const WriteError &b)
    {
        return a.m_kind == b.m_kind && a.m_path == b.m_path;
    }

private:
    Kind m_kind;
    QString m_path;
};

// "." + the target's file name + ".tmp-" + a fresh upper-case UUID, in the target's folder. The
// leading dot hides it from the note listing and the name no longer ends in ".md".
QString temporaryPath(const QString &targetPath);
// True for a name temporaryPath gives a note file ("*.md"): what a write killed before its
// rename leaves behind.
bool isTemporaryName(const QString &fileName);

// Afterwards the target (or the file a symbolic link at the target points to) holds exactly the
// text's UTF-8 bytes. Throws WriteError and leaves the target untouched on failure; the folder
// must exist.
void write(const QString &text, const QString &targetPath);

} // namespace AtomicNoteWriter

namespace AtomicNoteWriter::Internal {
// Replaces the write(2) call (tests interrupt it or make it write nothing). {} restores it.
void setWriteCall(std::function<ssize_t(int fd, const void *bytes, size_t count)> call);
// Called after the temporary file is flushed and before the rename. {} removes it.
void setBeforeRenameHook(std::function<void(const QString &temporaryPath)> hook);
} // namespace AtomicNoteWriter::Internal

} // namespace Quillora
