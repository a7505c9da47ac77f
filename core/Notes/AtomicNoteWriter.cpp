/*
 * Saves in a fixed order: create the temporary file, give it the old file's owner, mode and
 * attributes, write the bytes, flush, rename, flush the folder. A step that throws passes through
 * one clean-up, which closes the descriptor and removes the temporary file. The two static
 * functions at the top are shared by every write and are replaced through Internal, so they should
 * change only while no write is running.
 */
#include "AtomicNoteWriter.h"

#include "Base/Files.h"
#include "Base/Uuid.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QUuid>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <vector>

namespace Quillora::AtomicNoteWriter {

namespace {

std::function<ssize_t(int, const void *, size_t)> &writeCall()
{
    static std::function<ssize_t(int, const void *, size_t)> call;
    return call;
}

std::function<void(const QString &)> &beforeRename()
{
    static std::function<void(const QString &)> hook;
    return hook;
}

ssize_t writeSome(int fd, const void *bytes, size_t count)
{
    // An empty function tests false, so the system call is used until a replacement is set, and
    // again after {}.
    if (const auto &call = writeCall())
        return call(fd, bytes, count);
    return ::write(fd, bytes, count);
}

QString describe(WriteError::Kind kind, const QString &path)
{
    const QString shown = QDir::toNativeSeparators(path);
    switch (kind) {
    case WriteError::Kind::cannotOpen:
        return QStringLiteral("Could not create the file “%1”.").arg(shown);
    case WriteError::Kind::cannotWrite:
        return QStringLiteral("Could not write the file “%1”.").arg(shown);
    case WriteError::Kind::cannotRename:
        return QStringLiteral("Could not replace the file “%1”.").arg(shown);
    }
    return QString();
}

// Carries the replaced file's extended attributes over to the new one. Best effort: a volume
// without attributes, or one the process may not set (security.*), is not a failed save.
void copyExtendedAttributes(const QByteArray &source, int destination)
{
    // Size 0 only asks how long the name list is; no attributes and an error both end the copy
    // here.
    const ssize_t size = ::listxattr(source.constData(), nullptr, 0);
    if (size <= 0)
        return;
    std::vector<char> names(size_t(size) + 1, '\0');
    const ssize_t listed = ::listxattr(source.constData(), names.data(), names.size());
    if (listed <= 0)
        return;
    // The list is a run of NUL-terminated names: "user.a" and "user.bc" take 7 + 8 bytes, so `at`
    // goes 0, 7, 15 and the loop ends.
    for (ssize_t at = 0; at < listed;) {
        const char *name = names.data() + at;
        const size_t length = ::strlen(name);
        at += ssize_t(length) + 1;
        if (length == 0)
            continue;
        const ssize_t valueSize = ::getxattr(source.constData(), name, nullptr, 0);
        if (valueSize < 0)
            continue;
        // The spare byte keeps the size above 0, at which getxattr would report a length without
        // filling anything. A value that has outgrown the buffer since then fails the call and is
        // skipped.
        std::vector<char> value(size_t(valueSize) + 1);
        const ssize_t read = ::getxattr(source.constData(), name, value.data(), value.size());
        if (read < 0)
            continue;
        ::fsetxattr(destination, name, value.data(), size_t(read), 0);
    }
}

} // namespace

// The base is built first, so describe reads the path before it is moved into m_path.
WriteError::WriteError(Kind kind, QString path)
    : Error(describe(kind, path))
    , m_kind(kind)
    , m_path(std::move(path))
{
}

QString temporaryPath(const QString &targetPath)
{
    // Staying in the target's folder keeps both names on one file system, which rename(2)
    // requires.
    const QFileInfo info(targetPath);
    return info.absolutePath() + QStringLiteral("/.") + info.fileName() + QStringLiteral(".tmp-")
        + uuidText(QUuid::createUuid());
}

bool isTemporaryName(const QString &fileName)
{
    static const QLatin1StringView marker(".md.tmp-");
    constexpr qsizetype uuidLength = 36;
    // For ".a.md.tmp-" and a UUID, 46 characters in all, this is 46 - 36 - 8 = 2, where the marker
    // starts. Below 1 there is no room for the leading dot before the marker, and a short name
    // gives a negative value, refused before mid() is reached.
    const qsizetype at = fileName.size() - uuidLength - marker.size();
    if (!fileName.startsWith(QLatin1Char('.')) || at < 1
        || !QStringView(fileName).mid(at).startsWith(marker))
        return false;
    const QString uuid = fileName.right(uuidLength);
    return !QUuid::fromString(uuid).isNull() && uuid == uuid.toUpper();
}

void write(const QString &text, const QString &targetPath)
{
    // Symbolic links are followed (also a dangling one, whose target the write then creates), so
    // writing a linked note changes the linked file, not the link.
    const QString target = Files::resolveLinks(targetPath);
    const QByteArray targetName = QFile::encodeName(target);
    const QString temporary = temporaryPath(target);
    const QByteArray temporaryName = QFile::encodeName(temporary);
    const QByteArray bytes = text.toUtf8();

    struct stat existing { };
    // When nothing can be found at the target, the temporary file keeps 0644 less the umask and no
    // attributes are carried over.
    const bool replacing = ::stat(targetName.constData(), &existing) == 0;

    const int fd
        = ::open(temporaryName.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0)
        throw WriteError(WriteError::Kind::cannotOpen, temporary);

    bool renamed = false;
    // After a successful rename the temporary name is gone, so only the descriptor is closed.
    auto cleanUp = [&] {
        ::close(fd);
        if (!renamed)
            ::unlink(temporaryName.constData());
    };

    try {
        if (replacing) {
            // Before any byte is written, so a private note is never readable by others.
            // Owner and group only where the process may set them (its own files, or root).
            [[maybe_unused]] const int owned = ::fchown(fd, existing.st_uid, existing.st_gid);
            // Comes after fchown, which may clear the set-user-ID and set-group-ID bits. The mask
            // drops the file type: 0100600 becomes 0600.
            if (::fchmod(fd, existing.st_mode & 07777) != 0)
                throw WriteError(WriteError::Kind::cannotWrite, temporary);
            copyExtendedAttributes(targetName, fd);
        }
        const char *at = bytes.constData();
        size_t remaining = size_t(bytes.size());
        // write(2) may take fewer bytes than asked: of 10, first 4, then the other 6. Empty text
        // skips the loop and leaves an empty file.
        while (remaining > 0) {
            const ssize_t written = writeSome(fd, at, remaining);
            if (written < 0 && errno == EINTR)
                continue;
            // Zero counts as a failure too, since trying again could go on forever.
            if (written <= 0)
                throw WriteError(WriteError::Kind::cannotWrite, temporary);
            at += written;
            remaining -= size_t(written);
        }
        // Flushed before the rename; otherwise a crash could leave the note's name on a file whose
        // text never reached the disk.
        if (::fsync(fd) != 0)
            throw WriteError(WriteError::Kind::cannotWrite, temporary);
        if (const auto &hook = beforeRename())
            hook(temporary);
        if (::rename(temporaryName.constData(), targetName.constData()) != 0)
            throw WriteError(WriteError::Kind::cannotRename, target);
        renamed = true;
        // The rename is a change to the folder, so the folder is flushed as well. The new text is
        // already in place by now, so a failure here does not fail the save.
        const int folder = ::open(QFile::encodeName(QFileInfo(target).absolutePath()).constData(),
                                  O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (folder >= 0) {
            ::fsync(folder);
            ::close(folder);
        }
    } catch (...) {
        cleanUp();
        throw;
    }
    cleanUp();
}

namespace Internal {
void setWriteCall(std::function<ssize_t(int, const void *, size_t)> call)
{
    writeCall() = std::move(call);
}
void setBeforeRenameHook(std::function<void(const QString &)> hook)
{
    beforeRename() = std::move(hook);
}
} // namespace Internal

} // namespace Quillora::AtomicNoteWriter
