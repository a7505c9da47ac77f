/*
 * Moves files into a freedesktop.org trash by renaming them, and reads or removes the records of
 * where they came from. trash lets trashFor choose the folder, claims a name by creating its
 * record in "info/", then renames the file into "files/"; once the record exists, a failed step
 * removes it before throwing or trying the next name. info and forget work back from the trashed
 * path, relying on the pairing of "files/NAME" with "info/NAME.trashinfo".
 */
#include "FreedesktopTrash.h"

#include "NoteFileSystem.h"

#include "Base/Files.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QStandardPaths>
#include <QtCore/QUrl>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace Quillora {

namespace {

QString reasonOf(int error)
{
    return QString::fromLocal8Bit(std::strerror(error));
}

// Takes the error number as an argument because errno may have changed since the failing call.
// trash relies on this not returning: its last statement is such a call.
[[noreturn]] void failTrash(const QString &path, int error)
{
    throw NoteFileError(QStringLiteral("Could not move “%1” to the Trash: %2.")
                            .arg(QDir::toNativeSeparators(path), reasonOf(error)),
                        reasonOf(error), error);
}

bool sameDevice(const QString &a, const QString &b)
{
    struct stat sa { };
    struct stat sb { };
    // A path that cannot be examined counts as lying on another device.
    return ::stat(QFile::encodeName(a).constData(), &sa) == 0
        && ::stat(QFile::encodeName(b).constData(), &sb) == 0 && sa.st_dev == sb.st_dev;
}

// The mount point of the volume the path lies on: the highest ancestor on the same device.
QString topDirectory(const QString &path)
{
    struct stat st { };
    if (::stat(QFile::encodeName(path).constData(), &st) != 0)
        return QString();
    QString current = QFileInfo(path).absolutePath();
    // For "/mnt/usb/notes/a.md" on a volume mounted at "/mnt/usb", this climbs from
    // "/mnt/usb/notes" to "/mnt/usb" and stops, as "/mnt" is on another device. The root is its
    // own parent, hence the loop's condition.
    while (current != u"/") {
        const QString parent = QFileInfo(current).absolutePath();
        struct stat ps { };
        if (::stat(QFile::encodeName(parent).constData(), &ps) != 0 || ps.st_dev != st.st_dev)
            break;
        current = parent;
    }
    return current;
}

// The trash and its two folders are the owner's alone, whatever the umask: what lies there is
// what the user threw away, and the records say where it came from.
bool ensureTrashFolders(const QString &trash)
{
    try {
        Files::ensureFolder(trash + QStringLiteral("/files"), 0700);
        Files::ensureFolder(trash + QStringLiteral("/info"), 0700);
    } catch (const Files::FileError &) {
        return false;
    }
    return true;
}

// The ".trashinfo" beside a path in "<trash>/files/", or nothing.
std::optional<QString> infoPathFor(const QString &trashedPath)
{
    const QFileInfo file(trashedPath);
    const QDir filesFolder = file.absoluteDir();
    // "/t/files/a.md" leads to "/t/info/a.md.trashinfo"; a path whose folder is not called "files"
    // has no record.
    if (filesFolder.dirName() != u"files")
        return std::nullopt;
    const QString trash = QFileInfo(filesFolder.absolutePath()).absolutePath();
    return trash + QStringLiteral("/info/") + file.fileName() + QStringLiteral(".trashinfo");
}

} // namespace

FreedesktopTrash::FreedesktopTrash(QString homeTrash)
    : m_homeTrash(std::move(homeTrash))
{
    if (m_homeTrash.isEmpty()) {
        QString dataHome = qEnvironmentVariable("XDG_DATA_HOME");
        // The XDG base directory rules have a relative XDG_DATA_HOME ignored, the same as an unset
        // one.
        if (dataHome.isEmpty() || !QDir::isAbsolutePath(dataHome))
            dataHome = QDir::homePath() + QStringLiteral("/.local/share");
        m_homeTrash = dataHome + QStringLiteral("/Trash");
    }
}

QString FreedesktopTrash::trashFor(const QString &path) const
{
    try {
        // Created before the comparison below, since a folder that does not exist would look like
        // another device.
        Files::ensureFolder(m_homeTrash, 0700);
    } catch (const Files::FileError &) {
        // Not there: the file goes to its own volume's trash, or the move fails there.
    }
    if (sameDevice(path, m_homeTrash))
        return m_homeTrash;
    const QString top = topDirectory(path);
    // The path could not be followed, as with a dangling link, so its volume is unknown.
    if (top.isEmpty())
        return m_homeTrash;
    // A rename cannot cross file systems, so a file elsewhere goes to a trash at the top of its
    // own volume, such as "/mnt/usb/.Trash-1000" for user 1000.
    return top + QStringLiteral("/.Trash-") + QString::number(::getuid());
}

QString FreedesktopTrash::trash(const QString &path) const
{
    const QString absolute = QFileInfo(path).absoluteFilePath();
    struct stat st { };
    // lstat looks at a symbolic link itself, so a link is trashed as a link, even a dangling one.
    if (::lstat(QFile::encodeName(absolute).constData(), &st) != 0)
        failTrash(absolute, errno);

    const QString trash = trashFor(absolute);
    if (!ensureTrashFolders(trash))
        failTrash(absolute, EACCES);

    // The record is made first and exclusively: it reserves the name in "files/".
    const QFileInfo info(absolute);
    const QString stem = info.completeBaseName();
    // The number goes before the last suffix: a second "a.tar.gz" becomes "a.tar.2.gz", and a
    // second "notes" becomes "notes.2".
    const QString suffix = info.suffix().isEmpty() ? QString() : QLatin1Char('.') + info.suffix();
    // Percent-encoding keeps the path on one line even if a file name holds a line break; the
    // slashes stay readable. The date is local time without a zone.
    const QByteArray record = QByteArrayLiteral("[Trash Info]\nPath=")
        + QUrl::toPercentEncoding(absolute, "/") + QByteArrayLiteral("\nDeletionDate=")
        + QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss")).toUtf8()
        + '\n';
    for (int n = 1; n < 10000; ++n) {
        const QString name
            = n == 1 ? info.fileName() : stem + QLatin1Char('.') + QString::number(n) + suffix;
        const QString infoPath
            = trash + QStringLiteral("/info/") + name + QStringLiteral(".trashinfo");
        const QString trashed = trash + QStringLiteral("/files/") + name;
        const QByteArray infoName = QFile::encodeName(infoPath);
        // O_EXCL makes checking and claiming the name one step, so two processes trashing "a.md"
        // at once cannot share a record; the loser gets EEXIST and tries the next number.
        const int fd = ::open(infoName.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        if (fd < 0) {
            if (errno == EEXIST)
                continue;
            failTrash(absolute, errno);
        }
        // A short write counts as a failure, so no truncated record is left behind.
        const bool written
            = ::write(fd, record.constData(), size_t(record.size())) == ssize_t(record.size());
        ::close(fd);
        if (!written) {
            ::unlink(infoName.constData());
            failTrash(absolute, EIO);
        }
        // A file can lie in "files/" without a record, and the rename would replace it silently.
        // exists() follows links, so a dangling one needs the second test.
        if (QFileInfo::exists(trashed) || QFileInfo(trashed).isSymLink()) {
            ::unlink(infoName.constData());
            continue;
        }
        if (::rename(QFile::encodeName(absolute).constData(),
                     QFile::encodeName(trashed).constData())
            != 0) {
            // Saved first, because unlink may overwrite errno.
            const int error = errno;
            ::unlink(infoName.constData());
            failTrash(absolute, error);
        }
        return trashed;
    }
    failTrash(absolute, EEXIST);
}

std::optional<TrashInfo> FreedesktopTrash::info(const QString &trashedPath)
{
    const auto infoPath = infoPathFor(trashedPath);
    if (!infoPath)
        return std::nullopt;
    QFile file(*infoPath);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    const QList<QByteArray> lines = file.readAll().split('\n');
    // The group header must come first; trimming allows for a CR at the line's end.
    if (lines.isEmpty() || lines.first().trimmed() != "[Trash Info]")
        return std::nullopt;
    TrashInfo result;
    for (const QByteArray &line : lines) {
        if (line.startsWith("Path="))
            result.originalPath = QString::fromUtf8(QByteArray::fromPercentEncoding(line.mid(5)));
        else if (line.startsWith("DeletionDate="))
            result.deletionDate = QDateTime::fromString(QString::fromUtf8(line.mid(13)).trimmed(),
                                                        QStringLiteral("yyyy-MM-ddTHH:mm:ss"));
    }
    // The path is required, while a missing or unreadable date does not reject the record.
    if (result.originalPath.isEmpty())
        return std::nullopt;
    if (!QDir::isAbsolutePath(result.originalPath)) {
        // Records in a volume's own trash may name the file relative to the volume's top.
        const QString trash = QFileInfo(QFileInfo(*infoPath).absolutePath()).absolutePath();
        // With the record in "/mnt/usb/.Trash-1000/info/", "notes/a.md" becomes
        // "/mnt/usb/notes/a.md".
        result.originalPath
            = QFileInfo(trash).absolutePath() + QLatin1Char('/') + result.originalPath;
    }
    return result;
}

void FreedesktopTrash::forget(const QString &trashedPath)
{
    // The record is deleted only if it parses as one, so some other file at that path stays. The
    // trashed file itself is not touched.
    if (!info(trashedPath))
        return;
    if (const auto infoPath = infoPathFor(trashedPath))
        ::unlink(QFile::encodeName(*infoPath).constData());
}

} // namespace Quillora
