/*
 * Carries out the note file operations with POSIX calls and hands writing and trashing to
 * AtomicNoteWriter and FreedesktopTrash. Operations on a single path report trouble by throwing
 * NoteFileError through one helper, while the two recursive folder walks pass over what they
 * cannot open or examine. A move tries one atomic rename first and turns to a copy or a plain
 * rename only for the errors that call for it.
 */
#include "NoteDiskFileSystem.h"

#include "AtomicNoteWriter.h"

#include "Base/Files.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QStringDecoder>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace Quillora {

NoteFileError::NoteFileError(QString description, QString reason, int code)
    : Error(std::move(description))
    , m_reason(std::move(reason))
    , m_code(code)
{
}

NoteFileSystem::~NoteFileSystem() = default;

namespace {

QString systemReason(int error)
{
    return QString::fromLocal8Bit(std::strerror(error));
}

// The error number comes in as an argument, and callers that clean up first save errno, since
// closing or removing a file may change it. ENOENT on a read gives, in an English locale, "Could
// not read “/n/a.md”: No such file or directory."
[[noreturn]] void fail(const QString &what, const QString &path, int error)
{
    throw NoteFileError(QStringLiteral("Could not %1 “%2”: %3.")
                            .arg(what, QDir::toNativeSeparators(path), systemReason(error)),
                        systemReason(error), error);
}

QDateTime modificationTime(const struct stat &st)
{
    // Nanoseconds are cut, not rounded: 5 s and 1,999,999 ns give 5001 ms, so two changes within
    // one millisecond can show the same time.
    return QDateTime::fromMSecsSinceEpoch(
        qint64(st.st_mtim.tv_sec) * 1000 + st.st_mtim.tv_nsec / 1000000, Qt::UTC);
}

// Appends in the order the directory yields its entries, unsorted. A folder that cannot be opened
// adds nothing and raises no error, so a short list does not prove that notes are gone.
void walk(const QString &folder, QList<NoteFileStat> &out)
{
    DIR *dir = ::opendir(QFile::encodeName(folder).constData());
    if (!dir)
        return;
    const int dirFd = ::dirfd(dir);
    while (const dirent *entry = ::readdir(dir)) {
        const char *name = entry->d_name;
        // This also drops "." and "..", without which the recursion would enter the same folder
        // again and again.
        if (name[0] == '.')
            continue;
        struct stat st { };
        // Links are not followed here, so a linked folder is not taken for a directory and a link
        // to a parent cannot start a loop.
        if (::fstatat(dirFd, name, &st, AT_SYMLINK_NOFOLLOW) != 0)
            continue;
        const QString path = folder + QLatin1Char('/') + QFile::decodeName(name);
        if (S_ISDIR(st.st_mode)) {
            walk(path, out);
            continue;
        }
        // A link is examined again through its target, so the size and time listed are the
        // target's. A dangling link is skipped here, a linked folder by the next test.
        if (S_ISLNK(st.st_mode) && ::fstatat(dirFd, name, &st, 0) != 0)
            continue;
        if (!S_ISREG(st.st_mode))
            continue;
        const size_t length = ::strlen(name);
        if (length < 3 || ::strcmp(name + length - 3, ".md") != 0)
            continue;
        out.append(NoteFileStat { path, qint64(st.st_size), modificationTime(st) });
    }
    ::closedir(dir);
}

// The writer's temporaries of killed writes in the folder and in the folders the listing enters.
int removeTemporaries(const QString &folder)
{
    DIR *dir = ::opendir(QFile::encodeName(folder).constData());
    if (!dir)
        return 0;
    int removed = 0;
    const int dirFd = ::dirfd(dir);
    while (const dirent *entry = ::readdir(dir)) {
        const char *name = entry->d_name;
        if (::strcmp(name, ".") == 0 || ::strcmp(name, "..") == 0)
            continue;
        struct stat st { };
        if (::fstatat(dirFd, name, &st, AT_SYMLINK_NOFOLLOW) != 0)
            continue;
        // Hidden folders are not entered, as in the listing, but hidden files still reach the test
        // below.
        if (S_ISDIR(st.st_mode)) {
            if (name[0] != '.')
                removed += removeTemporaries(folder + QLatin1Char('/') + QFile::decodeName(name));
            continue;
        }
        // The type comes from the unfollowed entry, so a link is never removed. The count rises
        // only once the unlink has succeeded.
        if (S_ISREG(st.st_mode) && st.st_uid == ::geteuid()
            && AtomicNoteWriter::isTemporaryName(QFile::decodeName(name))
            && ::unlinkat(dirFd, name, 0) == 0)
            ++removed;
    }
    ::closedir(dir);
    return removed;
}

// Copies a file to another volume under a hidden name, then puts it in place without replacing.
void copyAcross(const QString &from, const QString &to)
{
    // For "/n/a.md" this is "/n/.a.md.move": in the destination's folder, so the last step is a
    // rename within one volume, and hidden from the listing meanwhile.
    const QString temporary = QFileInfo(to).absolutePath() + QStringLiteral("/.")
        + QFileInfo(to).fileName() + QStringLiteral(".move");
    // QFile::copy refuses to overwrite, so a leftover from an interrupted move would block this
    // one.
    QFile::remove(temporary);
    if (!QFile::copy(from, temporary))
        fail(QStringLiteral("move"), from, EXDEV);
    const int fd = ::open(QFile::encodeName(temporary).constData(), O_RDONLY | O_CLOEXEC);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
    // If the destination name has been taken meanwhile, the rename fails, the temporary goes and
    // the original stays where it was.
    if (::renameat2(AT_FDCWD, QFile::encodeName(temporary).constData(), AT_FDCWD,
                    QFile::encodeName(to).constData(), RENAME_NOREPLACE)
        != 0) {
        const int error = errno;
        QFile::remove(temporary);
        fail(QStringLiteral("move"), from, error);
    }
    ::unlink(QFile::encodeName(from).constData());
}

} // namespace

NoteDiskFileSystem::NoteDiskFileSystem(FreedesktopTrash trash)
    : m_trash(std::move(trash))
{
}

QString NoteDiskFileSystem::contents(const QString &path)
{
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        fail(QStringLiteral("read"), path, errno);
    QByteArray bytes;
    char buffer[65536];
    for (;;) {
        const ssize_t got = ::read(fd, buffer, sizeof buffer);
        // A signal can interrupt a read before any data arrives; that is not a failure, so the
        // read is tried again.
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0) {
            const int error = errno;
            ::close(fd);
            fail(QStringLiteral("read"), path, error);
        }
        if (got == 0)
            break;
        bytes.append(buffer, got);
    }
    ::close(fd);
    // A byte-order mark stays in the text, so the file writes back exactly as it was.
    QStringDecoder decoder(QStringConverter::Utf8, QStringConverter::Flag::ConvertInitialBom);
    QString text = decoder.decode(bytes);
    // Text the decoder finds invalid is refused, because saving it later would put replacement
    // characters where the original bytes were.
    if (decoder.hasError())
        fail(QStringLiteral("read"), path, EILSEQ);
    return text;
}

void NoteDiskFileSystem::write(const QString &text, const QString &path)
{
    AtomicNoteWriter::write(text, path);
}

std::optional<QString> NoteDiskFileSystem::moveToTrash(const QString &path)
{
    return m_trash.trash(path);
}

void NoteDiskFileSystem::remove(const QString &path)
{
    // A file that is already gone counts as deleted, so removing it twice does no harm.
    if (::unlink(QFile::encodeName(path).constData()) != 0 && errno != ENOENT)
        fail(QStringLiteral("delete"), path, errno);
}

void NoteDiskFileSystem::move(const QString &from, const QString &to)
{
    const QByteArray source = QFile::encodeName(from);
    const QByteArray destination = QFile::encodeName(to);
    // The kernel checks and renames in one step, so a file created at the destination in between
    // is not overwritten.
    if (::renameat2(AT_FDCWD, source.constData(), AT_FDCWD, destination.constData(),
                    RENAME_NOREPLACE)
        != 0) {
        const int error = errno;
        if (error == EXDEV) {
            copyAcross(from, to);
        } else if (error == EINVAL || error == ENOSYS) {
            // A file system without the no-replace flag: check, then rename.
            if (exists(to))
                fail(QStringLiteral("move"), from, EEXIST);
            if (::rename(source.constData(), destination.constData()) != 0)
                fail(QStringLiteral("move"), from, errno);
        } else {
            fail(QStringLiteral("move"), from, error);
        }
    }
    // Reached only when the file has moved, as each failure above throws; a failed move leaves the
    // trash's record alone.
    FreedesktopTrash::forget(from);
}

void NoteDiskFileSystem::createDirectory(const QString &path)
{
    // An existing folder, or a link to one, is accepted as it is and keeps its permissions.
    if (QFileInfo(path).isDir())
        return;
    // Readable by others as the user's documents usually are, but never writable by them (a
    // umask of 000 would otherwise let anyone replace notes).
    try {
        Files::ensureFolder(path, 0755);
    } catch (const Files::FileError &) {
        // The code is worked out from the path: something already there gives EEXIST, nothing
        // there gives EACCES.
        fail(QStringLiteral("create the folder"), path, QFileInfo::exists(path) ? EEXIST : EACCES);
    }
    if (!QFileInfo(path).isDir())
        fail(QStringLiteral("create the folder"), path, EEXIST);
}

QList<NoteFileStat> NoteDiskFileSystem::enumerate(const QString &root)
{
    QList<NoteFileStat> result;
    QString folder = root;
    // "/n//" becomes "/n", since the walk adds its own slash before each name. A lone "/" is kept,
    // as an empty name could not be opened.
    while (folder.size() > 1 && folder.endsWith(QLatin1Char('/')))
        folder.chop(1);
    walk(folder, result);
    return result;
}

NoteFileStat NoteDiskFileSystem::stat(const QString &path)
{
    struct stat st { };
    // Follows links as the listing does, so both report the target's size and time for a linked
    // note.
    if (::stat(QFile::encodeName(path).constData(), &st) != 0)
        fail(QStringLiteral("read the attributes of"), path, errno);
    return NoteFileStat { path, qint64(st.st_size), modificationTime(st) };
}

bool NoteDiskFileSystem::exists(const QString &path)
{
    struct stat st { };
    // The link itself is examined, so a dangling one still counts as a name in use.
    return ::lstat(QFile::encodeName(path).constData(), &st) == 0;
}

int NoteDiskFileSystem::removeUnfinishedWrites(const QString &root)
{
    return removeTemporaries(root);
}

} // namespace Quillora
