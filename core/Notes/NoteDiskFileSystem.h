#pragma once

// The note file system on the real disk: POSIX calls, the atomic note writer and the
// freedesktop Trash. Holds no state but the trash location; safe from any thread.

#include "FreedesktopTrash.h"
#include "NoteFileSystem.h"

namespace Quillora {

class NoteDiskFileSystem final : public NoteFileSystem {
public:
    explicit NoteDiskFileSystem(FreedesktopTrash trash = FreedesktopTrash());

    QString contents(const QString &path) override;
    void write(const QString &text, const QString &path) override;
    std::optional<QString> moveToTrash(const QString &path) override;
    void remove(const QString &path) override;
    // Never replaces the destination. Moving a file out of a trash's "files/" folder also drops
    // its ".trashinfo". Across volumes the file is copied, flushed and the original removed.
    void move(const QString &from, const QString &to) override;
    void createDirectory(const QString &path) override;
    // Every regular file (or link to one) named "*.md" below the root; names starting with "."
    // are hidden and skipped with their contents, so the writer's temporary files never appear;
    // linked folders are not entered. A missing root lists nothing.
    QList<NoteFileStat> enumerate(const QString &root) override;
    NoteFileStat stat(const QString &path) override;
    bool exists(const QString &path) override;
    // Only regular files of this user named as the atomic note writer names its temporaries, in
    // the folders the listing enters.
    int removeUnfinishedWrites(const QString &root) override;

private:
    FreedesktopTrash m_trash;
};

} // namespace Quillora
