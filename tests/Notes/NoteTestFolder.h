/*
 * Lets note tests work on real files while choosing which moves and trashings fail. NoteTestFolder
 * makes the temporary tree and a disk file system for it; that disk can be wrapped in
 * FaultyFileSystem, which forwards each call unless a predicate refuses it. The free helpers go
 * straight to the disk, so what they read and write bypasses the injected failures.
 */
#pragma once

// A notes folder on a real temporary folder, with its own freedesktop Trash beside it.

#include "Notes/NoteDiskFileSystem.h"

#include <QtCore/QDateTime>
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <fcntl.h>
#include <sys/stat.h>

namespace Quillora::Tests {

// A file that cannot be opened yields a marker text, so a comparison with the expected bytes shows
// the problem instead of passing for an empty file.
inline QByteArray readBytes(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QByteArray("<unreadable>");
    return file.readAll();
}

inline void writeBytes(const QString &path, const QByteArray &bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        ADD_FAILURE() << "cannot write " << path.toStdString();
    file.write(bytes);
}

// Sets the modification time to whole seconds since 1970.
inline void setModified(const QString &path, qint64 seconds)
{
    // The first entry is the access time and the second the modification time; both get the same
    // value.
    const timespec times[2] = { { seconds, 0 }, { seconds, 0 } };
    ::utimensat(AT_FDCWD, QFile::encodeName(path).constData(), times, 0);
}

// The disk file system with failures injected per call: a predicate returning true makes that
// call throw before touching the disk.
class FaultyFileSystem final : public NoteFileSystem {
public:
    explicit FaultyFileSystem(std::shared_ptr<NoteDiskFileSystem> disk)
        : m_disk(std::move(disk))
    {
    }
    // Left empty, a predicate injects nothing, because each call tests it before invoking it. This
    // one sees the source path, not the destination.
    std::function<bool(const QString &from)> failMove;
    std::function<bool(const QString &path)> failTrash;

    QString contents(const QString &path) override { return m_disk->contents(path); }
    void write(const QString &text, const QString &path) override { m_disk->write(text, path); }
    std::optional<QString> moveToTrash(const QString &path) override
    {
        // Throwing before the forward leaves the file where it was, so a test can check what the
        // caller does with a note that stayed in place.
        if (failTrash && failTrash(path))
            throw NoteFileError(QStringLiteral("trash refused"), QStringLiteral("refused"));
        return m_disk->moveToTrash(path);
    }
    void remove(const QString &path) override { m_disk->remove(path); }
    void move(const QString &from, const QString &to) override
    {
        if (failMove && failMove(from))
            throw NoteFileError(QStringLiteral("move refused"), QStringLiteral("refused"));
        m_disk->move(from, to);
    }
    void createDirectory(const QString &path) override { m_disk->createDirectory(path); }
    QList<NoteFileStat> enumerate(const QString &root) override { return m_disk->enumerate(root); }
    NoteFileStat stat(const QString &path) override { return m_disk->stat(path); }
    bool exists(const QString &path) override { return m_disk->exists(path); }
    int removeUnfinishedWrites(const QString &root) override
    {
        return m_disk->removeUnfinishedWrites(root);
    }

private:
    std::shared_ptr<NoteDiskFileSystem> m_disk;
};

// Members are initialised in the order declared: root and trash need dir, and disk needs trash, so
// they must not be reordered. Destruction runs backwards, which makes dir, and with it the
// temporary tree, go last.
struct NoteTestFolder {
    QTemporaryDir dir;
    QString root = dir.filePath(QStringLiteral("Notes"));
    QString trash = dir.filePath(QStringLiteral("Trash"));
    std::shared_ptr<NoteDiskFileSystem> disk
        = std::make_shared<NoteDiskFileSystem>(FreedesktopTrash(trash));

    NoteTestFolder() { QDir().mkpath(root); }
    QString at(const QString &relative) const { return root + QLatin1Char('/') + relative; }
    // Zero means the time the write itself gave. The time is set after writing, since writing
    // would move it again.
    void put(const QString &relative, const QByteArray &bytes, qint64 modified = 0) const
    {
        writeBytes(at(relative), bytes);
        if (modified)
            setModified(at(relative), modified);
    }
};

} // namespace Quillora::Tests
