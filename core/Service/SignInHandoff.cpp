#include "SignInHandoff.h"

#include "Base/Files.h"
#include "Base/Text.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QRandomGenerator>

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace Quillora::SignInHandoff {

namespace {

// Closes a descriptor on every way out.
class Descriptor {
public:
    explicit Descriptor(int fd)
        : m_fd(fd)
    {
    }
    ~Descriptor()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    Descriptor(const Descriptor &) = delete;
    Descriptor &operator=(const Descriptor &) = delete;
    int get() const { return m_fd; }
    bool isOpen() const { return m_fd >= 0; }
    // Closes now and says whether the kernel accepted the close (a late write error shows here).
    bool close()
    {
        const int fd = m_fd;
        m_fd = -1;
        return ::close(fd) == 0;
    }

private:
    int m_fd;
};

bool lockExclusively(int fd)
{
    while (::flock(fd, LOCK_EX) != 0) {
        if (errno != EINTR)
            return false;
    }
    return true;
}

// True when `fd` is still the file found at `path`: a drain may have moved it away between our
// open and our lock, and a line written into the moved file would be deleted unread.
bool stillAt(int fd, const QByteArray &path)
{
    struct stat opened { };
    struct stat current { };
    if (::fstat(fd, &opened) != 0 || ::stat(path.constData(), &current) != 0)
        return false;
    return opened.st_dev == current.st_dev && opened.st_ino == current.st_ino;
}

bool writeWhole(int fd, const QByteArray &bytes)
{
    qsizetype written = 0;
    while (written < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.constData() + written, size_t(bytes.size() - written));
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        written += n;
    }
    return true;
}

bool isLineBreak(char32_t c)
{
    return c == U'\n' || c == U'\v' || c == U'\f' || c == U'\r' || c == U'\u0085' || c == U'\u2028'
        || c == U'\u2029';
}

bool isCallbackScheme(const QUrl &url)
{
    return Text::lowercased(url.scheme()) == u"quillora";
}

} // namespace

QString defaultFilePath(const QString &dataFolder)
{
    return dataFolder + QLatin1Char('/') + fileName;
}

bool stash(const QUrl &url, const QString &filePath)
{
    if (!isCallbackScheme(url))
        return false;
    const QByteArray entry = url.toString(QUrl::FullyEncoded).toUtf8() + '\n';
    try {
        // The data folder, made the owner's alone when this is the first file in it.
        Files::ensureFolder(QFileInfo(filePath).absolutePath());
    } catch (const Files::FileError &) {
        return false;
    }

    const QByteArray path = QFile::encodeName(filePath);
    // A few tries: each one that finds the file moved away by a drain opens the new one.
    for (int attempt = 0; attempt < 8; ++attempt) {
        Descriptor file(
            ::open(path.constData(), O_WRONLY | O_APPEND | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600));
        if (!file.isOpen() || !lockExclusively(file.get()))
            return false;
        if (!stillAt(file.get(), path))
            continue;
        if (!writeWhole(file.get(), entry) || ::fsync(file.get()) != 0)
            return false;
        return file.close();
    }
    return false;
}

QList<QUrl> drain(const QString &filePath)
{
    const QString taken = filePath + QStringLiteral(".draining-")
        + QString::number(QRandomGenerator::system()->generate64(), 16);
    const QByteArray takenPath = QFile::encodeName(taken);
    if (::rename(QFile::encodeName(filePath).constData(), takenPath.constData()) != 0)
        return {};

    QByteArray bytes;
    bool read = false;
    {
        Descriptor file(::open(takenPath.constData(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC));
        // The lock waits for a stash that opened the file before it was moved and is still
        // writing its line.
        if (file.isOpen() && lockExclusively(file.get())) {
            QFile reader;
            if (reader.open(file.get(), QIODevice::ReadOnly, QFileDevice::DontCloseHandle)) {
                bytes = reader.readAll();
                read = reader.error() == QFileDevice::NoError;
            }
        }
    }
    if (!read) {
        // Put it back for a later drain unless a new stash already made a new file.
        if (::link(takenPath.constData(), QFile::encodeName(filePath).constData()) == 0)
            ::unlink(takenPath.constData());
        return {};
    }
    ::unlink(takenPath.constData());

    QList<QUrl> urls;
    QString line;
    const auto finishLine = [&] {
        if (!line.isEmpty()) {
            const QUrl url(line, QUrl::StrictMode);
            if (url.isValid() && isCallbackScheme(url))
                urls.append(url);
        }
        line.clear();
    };
    for (const char32_t c : Text::scalars(QString::fromUtf8(bytes))) {
        if (isLineBreak(c))
            finishLine();
        else
            line += Text::fromScalars(std::u32string_view(&c, 1));
    }
    finishLine();
    return urls;
}

} // namespace Quillora::SignInHandoff
