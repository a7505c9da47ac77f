#pragma once

// Clients and listeners of local sockets for the tests of who may talk to the application: this
// process's own raw client, and processes that run as another user of the machine ("nobody").
// Being someone else needs root; the tests that need it say so when they cannot run.

#include <QtCore/QByteArray>
#include <QtCore/QByteArrayView>

#include <optional>
#include <vector>

#include <cerrno>
#include <csignal>
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <grp.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

namespace Quillora::Tests {

// The user the other processes run as.
inline constexpr uid_t otherUser = 65534;
inline constexpr gid_t otherGroup = 65534;

inline bool canBeAnotherUser()
{
    return ::geteuid() == 0;
}

struct LocalAddress {
    sockaddr_un address {};
    socklen_t length = 0;
};

// The address of a listening local socket of this process whose name (abstract or not) holds
// `fragment`, found among the process's open descriptors.
inline std::optional<LocalAddress> listeningAddress(QByteArrayView fragment)
{
    std::vector<int> descriptors;
    if (DIR *folder = ::opendir("/proc/self/fd")) {
        while (const dirent *entry = ::readdir(folder)) {
            char *end = nullptr;
            const long fd = std::strtol(entry->d_name, &end, 10);
            if (end != entry->d_name && *end == '\0')
                descriptors.push_back(int(fd));
        }
        ::closedir(folder);
    }
    for (const int fd : descriptors) {
        LocalAddress found;
        found.length = sizeof found.address;
        if (::getsockname(fd, reinterpret_cast<sockaddr *>(&found.address), &found.length) != 0
            || found.address.sun_family != AF_UNIX)
            continue;
        int listening = 0;
        socklen_t size = sizeof listening;
        if (::getsockopt(fd, SOL_SOCKET, SO_ACCEPTCONN, &listening, &size) != 0 || !listening)
            continue;
        const qsizetype nameLength
            = qsizetype(found.length) - qsizetype(offsetof(sockaddr_un, sun_path));
        if (nameLength <= 0)
            continue;
        const QByteArray name(found.address.sun_path, nameLength);
        if (name.contains(fragment))
            return found;
    }
    return std::nullopt;
}

// A connected raw client of this process; closes on destruction.
class RawClient {
public:
    explicit RawClient(const LocalAddress &to)
    {
        m_fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        if (m_fd >= 0
            && ::connect(m_fd, reinterpret_cast<const sockaddr *>(&to.address), to.length) != 0) {
            ::close(m_fd);
            m_fd = -1;
        }
    }
    ~RawClient()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    RawClient(const RawClient &) = delete;
    RawClient &operator=(const RawClient &) = delete;

    bool isConnected() const { return m_fd >= 0; }
    bool send(const QByteArray &bytes) const
    {
        return m_fd >= 0
            && ::send(m_fd, bytes.constData(), size_t(bytes.size()), MSG_NOSIGNAL)
            == ssize_t(bytes.size());
    }
    // The other end closed the connection (everything it sent before is skipped).
    bool closedByPeer() const
    {
        char buffer[256];
        for (;;) {
            const ssize_t got = ::recv(m_fd, buffer, sizeof buffer, MSG_DONTWAIT);
            if (got == 0)
                return true;
            if (got < 0)
                return errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR;
        }
    }

private:
    int m_fd = -1;
};

// How a client run as another user ended.
enum class OtherClientOutcome {
    answered = 0,
    closedWithoutAnswer = 1,
    couldNotConnect = 2,
    stillOpen = 3,
    couldNotSwitchUser = 4,
    unknown = 5
};

// A process running as another user that connects to `to`, writes `bytes` and waits up to
// `waitMilliseconds` for a byte of answer or the end of the connection. Only system calls run in
// it. Returns its process id.
inline pid_t startClientAsOtherUser(const LocalAddress &to, const QByteArray &bytes,
                                    int waitMilliseconds)
{
    const pid_t pid = ::fork();
    if (pid != 0)
        return pid;
    if (::setgroups(0, nullptr) != 0 || ::setgid(otherGroup) != 0 || ::setuid(otherUser) != 0)
        ::_exit(int(OtherClientOutcome::couldNotSwitchUser));
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    if (fd < 0 || ::connect(fd, reinterpret_cast<const sockaddr *>(&to.address), to.length) != 0)
        ::_exit(int(OtherClientOutcome::couldNotConnect));
    ::send(fd, bytes.constData(), size_t(bytes.size()), MSG_NOSIGNAL);
    pollfd watch { fd, POLLIN, 0 };
    if (::poll(&watch, 1, waitMilliseconds) <= 0)
        ::_exit(int(OtherClientOutcome::stillOpen));
    char answer = 0;
    ::_exit(int(::recv(fd, &answer, 1, 0) == 1 ? OtherClientOutcome::answered
                                               : OtherClientOutcome::closedWithoutAnswer));
}

// The address of a local socket file at `path`.
inline LocalAddress pathAddress(const QByteArray &path)
{
    LocalAddress at;
    at.address.sun_family = AF_UNIX;
    std::strncpy(at.address.sun_path, path.constData(), sizeof at.address.sun_path - 1);
    at.length = socklen_t(offsetof(sockaddr_un, sun_path) + std::strlen(at.address.sun_path) + 1);
    return at;
}

// Makes the symbolic link `link` to `target` as another user, as someone else on the machine
// would plant it in a folder they may write. True when the link was made.
inline bool makeLinkAsOtherUser(const QByteArray &target, const QByteArray &link)
{
    const pid_t pid = ::fork();
    if (pid == 0) {
        if (::setgroups(0, nullptr) != 0 || ::setgid(otherGroup) != 0 || ::setuid(otherUser) != 0)
            ::_exit(1);
        ::_exit(::symlink(target.constData(), link.constData()) == 0 ? 0 : 2);
    }
    int status = 0;
    return pid > 0 && ::waitpid(pid, &status, 0) == pid && WIFEXITED(status)
        && WEXITSTATUS(status) == 0;
}

// A process running as another user that listens at `at` and takes every connection until it is
// stopped; returns once it listens (or -1 when it could not). With a `lockPath`, it first makes
// that file (writable by all) and holds an exclusive lock on it, as a running copy holds its gate.
inline pid_t startListenerAsOtherUser(const LocalAddress &at, const QByteArray &lockPath = {})
{
    int ready[2];
    if (::pipe(ready) != 0)
        return -1;
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::close(ready[0]);
        if (::setgroups(0, nullptr) != 0 || ::setgid(otherGroup) != 0 || ::setuid(otherUser) != 0)
            ::_exit(1);
        if (!lockPath.isEmpty()) {
            const int lock = ::open(lockPath.constData(), O_RDWR | O_CREAT, 0666);
            if (lock < 0 || ::fchmod(lock, 0666) != 0 || ::flock(lock, LOCK_EX) != 0)
                ::_exit(4);
        }
        const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
        if (fd < 0 || ::bind(fd, reinterpret_cast<const sockaddr *>(&at.address), at.length) != 0
            || ::listen(fd, 16) != 0)
            ::_exit(2);
        const char one = 1;
        if (::write(ready[1], &one, 1) != 1)
            ::_exit(3);
        for (;;) {
            const int client = ::accept(fd, nullptr, nullptr);
            if (client >= 0) {
                char buffer[256];
                ::recv(client, buffer, sizeof buffer, MSG_DONTWAIT);
                ::close(client);
            }
        }
    }
    ::close(ready[1]);
    char got = 0;
    const bool listening = pid > 0 && ::read(ready[0], &got, 1) == 1;
    ::close(ready[0]);
    if (!listening && pid > 0) {
        ::kill(pid, SIGKILL);
        ::waitpid(pid, nullptr, 0);
        return -1;
    }
    return pid;
}

// The process has ended: its outcome, reaped. None while it runs.
inline std::optional<OtherClientOutcome> endedClient(pid_t pid)
{
    int status = 0;
    if (::waitpid(pid, &status, WNOHANG) != pid)
        return std::nullopt;
    if (!WIFEXITED(status))
        return OtherClientOutcome::unknown;
    return OtherClientOutcome(WEXITSTATUS(status));
}

inline void stopProcess(pid_t pid)
{
    if (pid <= 0)
        return;
    ::kill(pid, SIGKILL);
    ::waitpid(pid, nullptr, 0);
}

} // namespace Quillora::Tests
