#include "Files.h"
#include "FilesTestHooks.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QRandomGenerator>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace Quillora::Files {

namespace {

std::function<void(const QString &)> &beforeRenameHook()
{
    static std::function<void(const QString &)> hook;
    return hook;
}

std::function<void(const QString &)> &keepAsideHook()
{
    static std::function<void(const QString &)> hook;
    return hook;
}

// Moves `from` to `to` unless `to` exists; false with errno EEXIST when it does.
bool moveWithoutReplacing(const QByteArray &from, const QByteArray &to)
{
    if (::renameat2(AT_FDCWD, from.constData(), AT_FDCWD, to.constData(), RENAME_NOREPLACE) == 0)
        return true;
    if (errno != EINVAL && errno != ENOSYS)
        return false;
    // The file system cannot refuse to replace in one step: a hard link refuses an existing name.
    if (::link(from.constData(), to.constData()) == 0) {
        ::unlink(from.constData());
        return true;
    }
    if (errno == EEXIST)
        return false;
    // No hard links either (or a folder is being moved): look first, then move.
    struct stat st { };
    if (::lstat(to.constData(), &st) == 0) {
        errno = EEXIST;
        return false;
    }
    return ::rename(from.constData(), to.constData()) == 0;
}

// Whether a link may be followed: one the user (or the administrator) made, in a folder nobody
// else can change. Another user's link, or any link in a folder others can write, could send a
// write, a keep-aside or a removal to a file of the user's that the link's maker picked.
bool mayFollowLink(const QByteArray &link, const struct stat &linkStatus)
{
    const uid_t user = ::geteuid();
    if (linkStatus.st_uid != user && linkStatus.st_uid != 0)
        return false;
    const qsizetype slash = link.lastIndexOf('/');
    const QByteArray folder
        = slash < 0 ? QByteArray(".") : (slash == 0 ? QByteArray("/") : link.first(slash));
    struct stat folderStatus { };
    if (::stat(folder.constData(), &folderStatus) != 0)
        return false;
    if (folderStatus.st_uid != user && folderStatus.st_uid != 0)
        return false;
    return (folderStatus.st_mode & (S_IWGRP | S_IWOTH)) == 0;
}

QString systemMessage(int error)
{
    return QString::fromLocal8Bit(std::strerror(error));
}

[[noreturn]] void fail(const QString &what, const QString &path, int error)
{
    throw FileError(QStringLiteral("Could not %1 “%2”: %3.")
                        .arg(what, QDir::toNativeSeparators(path), systemMessage(error)));
}

// Closes the descriptor and removes the temporary file unless the write went through.
class TemporaryFile final {
public:
    TemporaryFile() = default;
    ~TemporaryFile()
    {
        closeDescriptor();
        if (!m_path.isEmpty())
            ::unlink(QFile::encodeName(m_path).constData());
    }
    TemporaryFile(const TemporaryFile &) = delete;
    TemporaryFile &operator=(const TemporaryFile &) = delete;

    void open(const QString &folder, const QString &name, mode_t mode)
    {
        for (int attempt = 0; attempt < 100; ++attempt) {
            const QString candidate = folder + QStringLiteral("/.") + name + QStringLiteral(".tmp-")
                + QString::number(QRandomGenerator::global()->generate64(), 36);
            const int fd = ::open(QFile::encodeName(candidate).constData(),
                                  O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode);
            if (fd >= 0) {
                m_fd = fd;
                m_path = candidate;
                return;
            }
            if (errno != EEXIST)
                fail(QStringLiteral("create a temporary file for"),
                     folder + QLatin1Char('/') + name, errno);
        }
        fail(QStringLiteral("create a temporary file for"), folder + QLatin1Char('/') + name,
             EEXIST);
    }

    int fd() const { return m_fd; }
    const QString &path() const { return m_path; }

    void closeDescriptor()
    {
        if (m_fd >= 0) {
            ::close(m_fd);
            m_fd = -1;
        }
    }
    int closeChecked()
    {
        const int fd = m_fd;
        m_fd = -1;
        return ::close(fd);
    }
    // The file now lives under the target's name; nothing to clean up.
    void release() { m_path.clear(); }

private:
    int m_fd = -1;
    QString m_path;
};

void syncFolder(const QString &folder)
{
    // Makes the rename itself durable; a failure here does not undo the write.
    const int fd
        = ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
}

} // namespace

namespace Internal {
void setBeforeRenameHook(std::function<void(const QString &)> hook)
{
    beforeRenameHook() = std::move(hook);
}

void setKeepAsideHook(std::function<void(const QString &)> hook)
{
    keepAsideHook() = std::move(hook);
}
} // namespace Internal

void writeAtomically(const QString &path, const QByteArray &data, WriteOptions options,
                     const QString &linksWithin)
{
    // Through a link: replacing the link itself would cut the user's file loose from it.
    const QFileInfo info(linksWithin.isEmpty() ? resolveLinks(path)
                                               : resolveLinksWithin(path, linksWithin));
    const QString folder = info.absolutePath();
    const QString name = info.fileName();
    if (name.isEmpty())
        throw FileError(QStringLiteral("Could not write “%1”: the path names no file.")
                            .arg(QDir::toNativeSeparators(path)));
    ensureFolder(folder);
    const QString target = folder + QLatin1Char('/') + name;
    const QByteArray targetName = QFile::encodeName(target);

    // A link left where resolveLinks would not follow it is replaced, never written through.
    struct stat existing { };
    const bool targetExists
        = ::lstat(targetName.constData(), &existing) == 0 && S_ISREG(existing.st_mode);

    TemporaryFile temporary;
    // Nothing is readable by anyone else while it is being written; a secret never is, and a new
    // file stays the owner's (set exactly: the umask may have taken more or less away).
    temporary.open(folder, name, 0600);
    if (options.secret || !targetExists) {
        if (::fchmod(temporary.fd(), 0600) != 0)
            fail(QStringLiteral("restrict the permissions of"), target, errno);
    } else if (::fchmod(temporary.fd(), (existing.st_mode & 07777) | S_IRUSR | S_IWUSR) != 0) {
        // The owner's reading and writing are kept too: a file written here is one it can read
        // back and write again.
        fail(QStringLiteral("keep the permissions of"), target, errno);
    }

    const char *bytes = data.constData();
    qsizetype remaining = data.size();
    while (remaining > 0) {
        const ssize_t written = ::write(temporary.fd(), bytes, static_cast<size_t>(remaining));
        if (written < 0) {
            if (errno == EINTR)
                continue;
            fail(QStringLiteral("write"), target, errno);
        }
        bytes += written;
        remaining -= written;
    }
    if (::fsync(temporary.fd()) != 0)
        fail(QStringLiteral("write"), target, errno);
    if (temporary.closeChecked() != 0)
        fail(QStringLiteral("write"), target, errno);

    if (const auto &hook = beforeRenameHook())
        hook(temporary.path());

    if (::rename(QFile::encodeName(temporary.path()).constData(), targetName.constData()) != 0)
        fail(QStringLiteral("replace"), target, errno);
    temporary.release();
    syncFolder(folder);
}

std::optional<QByteArray> readIfExists(const QString &path, qint64 maximumBytes)
{
    const QString resolved = resolveLinks(path);
    struct stat st { };
    if (::lstat(QFile::encodeName(resolved).constData(), &st) == 0 && S_ISLNK(st.st_mode)) {
        throw FileError(QStringLiteral("Could not read “%1”: it is a link another user could "
                                       "have made.")
                            .arg(QDir::toNativeSeparators(path)));
    }
    const QFileInfo info(resolved);
    if (!info.exists())
        return std::nullopt;
    if (info.isDir())
        fail(QStringLiteral("read"), path, EISDIR);
    QFile file(resolved);
    if (!file.open(QIODevice::ReadOnly)) {
        throw FileError(QStringLiteral("Could not read “%1”: %2.")
                            .arg(QDir::toNativeSeparators(path), file.errorString()));
    }
    const auto tooLarge = [&] {
        return FileError(QStringLiteral("Could not read “%1”: it is larger than %2 bytes, more "
                                        "than such a file ever holds.")
                             .arg(QDir::toNativeSeparators(path), QString::number(maximumBytes)));
    };
    // Judged before a byte is read: a huge file costs neither the time nor the memory.
    if (maximumBytes >= 0 && file.size() > maximumBytes)
        throw tooLarge();
    // One byte more than allowed tells a file that grew meanwhile (or a pipe) from one that fits.
    QByteArray data = maximumBytes >= 0 ? file.read(maximumBytes + 1) : file.readAll();
    if (maximumBytes >= 0 && data.size() > maximumBytes)
        throw tooLarge();
    if (file.error() != QFileDevice::NoError) {
        throw FileError(QStringLiteral("Could not read “%1”: %2.")
                            .arg(QDir::toNativeSeparators(path), file.errorString()));
    }
    return data;
}

QString keepAsideUnreadable(const QString &path, WriteOptions options, const QString &linksWithin)
{
    // The file the next write goes to: behind a link, that is the linked file.
    const QString file
        = linksWithin.isEmpty() ? resolveLinks(path) : resolveLinksWithin(path, linksWithin);
    const QByteArray source = QFile::encodeName(file);
    struct stat st { };
    if (::lstat(source.constData(), &st) != 0)
        return {};
    if (const auto &hook = keepAsideHook())
        hook(file);
    // Each incident gets its own name: a later one never destroys the copy an earlier one kept.
    constexpr int maximumCopies = 1000;
    for (int number = 1; number <= maximumCopies; ++number) {
        QString aside = file + QStringLiteral(".unreadable");
        if (number > 1)
            aside += QLatin1Char('.') + QString::number(number);
        const QByteArray asideName = QFile::encodeName(aside);
        if (moveWithoutReplacing(source, asideName)) {
            // Whatever mode the damaged secret had, its copy is kept as the secret would be.
            if (options.secret && S_ISREG(st.st_mode))
                ::chmod(asideName.constData(), 0600);
            return aside;
        }
        if (errno != EEXIST)
            fail(QStringLiteral("keep aside"), file, errno);
    }
    fail(QStringLiteral("keep aside"), file, EEXIST);
}

void ensureFolder(const QString &path)
{
    ensureFolder(path, 0700);
}

void ensureFolder(const QString &path, unsigned mode)
{
    // Whatever the caller asks, nobody but the owner may add, remove or replace entries.
    const mode_t made = mode_t(mode) & 0755;
    const QString folder = QDir::cleanPath(QDir(path).absolutePath());
    if (QFileInfo(folder).isDir())
        return;
    // The missing folders, outermost first; each is made the owner's alone.
    QStringList missing;
    for (QString current = folder; !QFileInfo::exists(current) && !QFileInfo(current).isSymLink();
         current = QFileInfo(current).absolutePath()) {
        missing.prepend(current);
        if (QFileInfo(current).isRoot())
            break;
    }
    for (const QString &each : std::as_const(missing)) {
        const QByteArray name = QFile::encodeName(each);
        if (::mkdir(name.constData(), made) == 0) {
            // The umask may have taken bits away (never added any); the mode is set as asked.
            ::chmod(name.constData(), made);
            continue;
        }
        // Made meanwhile by someone else: fine when it is a folder.
        if (errno == EEXIST && QFileInfo(each).isDir())
            continue;
        throw FileError(QStringLiteral("Could not create the folder “%1”: %2.")
                            .arg(QDir::toNativeSeparators(each), systemMessage(errno)));
    }
    if (!QFileInfo(folder).isDir()) {
        throw FileError(QStringLiteral("Could not create the folder “%1”.")
                            .arg(QDir::toNativeSeparators(path)));
    }
}

QString resolveLinks(const QString &path)
{
    QString current = path;
    for (int hop = 0; hop < 40; ++hop) {
        const QByteArray name = QFile::encodeName(current);
        struct stat st { };
        if (::lstat(name.constData(), &st) != 0 || !S_ISLNK(st.st_mode))
            return current;
        if (!mayFollowLink(name, st))
            return current;
        const QString target = QFileInfo(current).symLinkTarget();
        if (target.isEmpty())
            return current;
        current = target;
    }
    return current;
}

namespace {

// The path with the links of its folders resolved, however much of it exists: the part that does
// not exist yet is kept as it is spelt.
QString canonicalSpelling(const QString &path)
{
    QString existing = QDir::cleanPath(QDir(path).absolutePath());
    QString rest;
    while (!QFileInfo::exists(existing)) {
        const QFileInfo info(existing);
        if (info.isRoot() || info.fileName().isEmpty())
            return QDir::cleanPath(QDir(path).absolutePath());
        rest
            = rest.isEmpty() ? info.fileName() : QString(info.fileName() + QLatin1Char('/') + rest);
        existing = info.absolutePath();
    }
    const QString canonical = QFileInfo(existing).canonicalFilePath();
    if (rest.isEmpty())
        return canonical;
    if (canonical.endsWith(QLatin1Char('/')))
        return canonical + rest;
    return canonical + QLatin1Char('/') + rest;
}

} // namespace

QString resolveLinksWithin(const QString &path, const QString &folder)
{
    const QString resolved = resolveLinks(path);
    if (resolved == path)
        return path;
    // The final file's folder, as the file system spells it, must lie in the folder's.
    const QString within = canonicalSpelling(folder);
    const QString lands = canonicalSpelling(QFileInfo(resolved).absolutePath());
    const QString prefix = within.endsWith(QLatin1Char('/')) ? within : within + QLatin1Char('/');
    if (lands == within || lands.startsWith(prefix))
        return resolved;
    return path;
}

namespace {

// A name keepAsideUnreadable gives: "<name>.unreadable" or "<name>.unreadable.<number>".
bool isKeptAsideName(const QString &name)
{
    constexpr QStringView marker = u".unreadable";
    const qsizetype at = name.lastIndexOf(marker);
    if (at < 0)
        return false;
    const QStringView rest = QStringView(name).sliced(at + marker.size());
    if (rest.isEmpty())
        return true;
    if (rest.size() < 2 || rest.front() != u'.')
        return false;
    for (const QChar c : rest.sliced(1)) {
        if (!c.isDigit())
            return false;
    }
    return true;
}

void narrowEntries(const QString &folder, int depth, Narrowing &narrowing)
{
    const QStringList names = QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System
                                                     | QDir::NoDotAndDotDot);
    const uid_t user = ::geteuid();
    for (const QString &name : names) {
        const QString path = folder + QLatin1Char('/') + name;
        const QByteArray encoded = QFile::encodeName(path);
        struct stat st { };
        if (::lstat(encoded.constData(), &st) != 0)
            continue;
        // What another user put here (a link, or a file they could still change) goes aside;
        // the administrator's entries and the user's own links stay as they are.
        const bool planted = S_ISLNK(st.st_mode) ? !mayFollowLink(encoded, st)
                                                 : st.st_uid != user && st.st_uid != 0;
        // Already kept aside (nothing reads those) stays where it is.
        if (planted && !isKeptAsideName(name)) {
            try {
                narrowing.keptAside.append(keepAsideUnreadable(path));
            } catch (const FileError &error) {
                narrowing.failures.append(error.description());
            }
            continue;
        }
        if (S_ISLNK(st.st_mode) || st.st_uid != user)
            continue;
        if (S_ISDIR(st.st_mode)) {
            if ((st.st_mode & 077) != 0) {
                if (::chmod(encoded.constData(), st.st_mode & 0700) == 0)
                    ++narrowing.narrowed;
                else
                    narrowing.failures.append(path + QStringLiteral(": ") + systemMessage(errno));
            }
            if (depth > 0)
                narrowEntries(path, depth - 1, narrowing);
        } else if (S_ISREG(st.st_mode) && (st.st_mode & 077) != 0) {
            if (::chmod(encoded.constData(), st.st_mode & 0700) == 0)
                ++narrowing.narrowed;
            else
                narrowing.failures.append(path + QStringLiteral(": ") + systemMessage(errno));
        }
    }
}

} // namespace

Narrowing narrowToOwner(const QString &path)
{
    const QString folder = QDir::cleanPath(QDir(path).absolutePath());
    ensureFolder(folder);
    const QByteArray encoded = QFile::encodeName(folder);
    struct stat st { };
    if (::stat(encoded.constData(), &st) != 0)
        fail(QStringLiteral("look at"), folder, errno);
    if (st.st_uid != ::geteuid()) {
        throw FileError(QStringLiteral("The folder “%1” belongs to another user.")
                            .arg(QDir::toNativeSeparators(folder)));
    }
    Narrowing narrowing;
    // The folder first: while its entries are looked at, nobody else can add or swap any.
    if ((st.st_mode & 077) != 0) {
        if (::chmod(encoded.constData(), st.st_mode & 0700) != 0)
            fail(QStringLiteral("restrict the permissions of"), folder, errno);
        ++narrowing.narrowed;
    }
    constexpr int subfolderDepth = 8;
    narrowEntries(folder, subfolderDepth, narrowing);
    return narrowing;
}

int removeLeftoverTemporaries(const QString &folder, const QString &fileName)
{
    // writeAtomically names them "." + the file's name + ".tmp-" + a base-36 number.
    const QString prefix = QLatin1Char('.') + fileName + QStringLiteral(".tmp-");
    const auto isTemporaryName = [&prefix](const QString &name) {
        if (!name.startsWith(prefix) || name.size() == prefix.size())
            return false;
        for (qsizetype i = prefix.size(); i < name.size(); ++i) {
            const QChar c = name.at(i);
            if (!((c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'z')))
                return false;
        }
        return true;
    };
    int removed = 0;
    const QStringList names
        = QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    for (const QString &name : names) {
        if (!isTemporaryName(name))
            continue;
        const QByteArray file = QFile::encodeName(folder + QLatin1Char('/') + name);
        struct stat st { };
        if (::lstat(file.constData(), &st) != 0 || !S_ISREG(st.st_mode) || st.st_uid != ::geteuid())
            continue;
        if (::unlink(file.constData()) == 0)
            ++removed;
    }
    return removed;
}

} // namespace Quillora::Files
