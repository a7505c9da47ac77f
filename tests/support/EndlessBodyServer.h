#pragma once

// An HTTP server on 127.0.0.1 that answers its first request with a chunked body that never ends,
// written from a thread of its own as fast as the connection takes it: a peer that floods a
// client, which the test's own event loop could not play (it would only write when the client
// is not reading).

#include <QtCore/QString>
#include <QtCore/QUrl>

#include <atomic>
#include <cerrno>
#include <string>
#include <thread>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace Quillora::Tests {

class EndlessBodyServer {
public:
    EndlessBodyServer()
    {
        m_listener = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in address {};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        if (m_listener < 0
            || ::bind(m_listener, reinterpret_cast<sockaddr *>(&address), length) != 0
            || ::listen(m_listener, 4) != 0
            || ::getsockname(m_listener, reinterpret_cast<sockaddr *>(&address), &length) != 0)
            return;
        m_port = ntohs(address.sin_port);
        m_thread = std::thread([this] { serve(); });
    }
    ~EndlessBodyServer() { stopAndCountSent(); }
    EndlessBodyServer(const EndlessBodyServer &) = delete;
    EndlessBodyServer &operator=(const EndlessBodyServer &) = delete;

    QUrl url(const QString &path) const
    {
        return QUrl(QStringLiteral("http://127.0.0.1:%1%2").arg(m_port).arg(path));
    }

    // Ends the server; the body bytes it managed to send.
    qint64 stopAndCountSent()
    {
        m_stop = true;
        if (m_thread.joinable())
            m_thread.join();
        if (m_listener >= 0) {
            ::close(m_listener);
            m_listener = -1;
        }
        return m_sent;
    }

private:
    // Waits for `fd` to become ready for `events`; false once the server is told to stop.
    bool waitFor(int fd, short events)
    {
        while (!m_stop) {
            pollfd watch { fd, events, 0 };
            const int ready = ::poll(&watch, 1, 50);
            if (ready > 0)
                return true;
            if (ready < 0 && errno != EINTR)
                return false;
        }
        return false;
    }

    void serve()
    {
        if (!waitFor(m_listener, POLLIN))
            return;
        const int client = ::accept4(m_listener, nullptr, nullptr, SOCK_CLOEXEC);
        if (client < 0)
            return;
        // The request head, whatever it asks for.
        std::string request;
        char buffer[4096];
        while (request.find("\r\n\r\n") == std::string::npos && waitFor(client, POLLIN)) {
            const ssize_t got = ::recv(client, buffer, sizeof buffer, 0);
            if (got <= 0)
                break;
            request.append(buffer, size_t(got));
        }
        const std::string head = "HTTP/1.1 200 OK\r\nContent-Type: application/json\r\n"
                                 "Transfer-Encoding: chunked\r\n\r\n";
        std::string chunk = "10000\r\n" + std::string(0x10000, ' ') + "\r\n";
        bool open = ::send(client, head.data(), head.size(), MSG_NOSIGNAL) == ssize_t(head.size());
        while (open && waitFor(client, POLLOUT)) {
            const ssize_t sent = ::send(client, chunk.data(), chunk.size(), MSG_NOSIGNAL);
            if (sent <= 0)
                break;
            m_sent += sent;
            // A partial write: the rest of the chunk first.
            if (size_t(sent) < chunk.size()) {
                std::string rest = chunk.substr(size_t(sent));
                while (!rest.empty() && waitFor(client, POLLOUT)) {
                    const ssize_t more = ::send(client, rest.data(), rest.size(), MSG_NOSIGNAL);
                    if (more <= 0) {
                        open = false;
                        break;
                    }
                    m_sent += more;
                    rest.erase(0, size_t(more));
                }
            }
        }
        ::close(client);
    }

    int m_listener = -1;
    quint16 m_port = 0;
    std::atomic<bool> m_stop { false };
    std::atomic<qint64> m_sent { 0 };
    std::thread m_thread;
};

} // namespace Quillora::Tests
