#pragma once

// An HTTP server on 127.0.0.1 that answers every request with a body that never ends, written
// from a thread of its own as fast as the connection takes it: a peer that floods a client, which
// the test's own event loop could not play (it would only write when the client is not reading).
// The body goes out in pieces of 64 KiB, chunked, delimited by the connection's close, or under a
// Content-Length that announces more than is ever sent. At most `pieces` pieces go out on one
// connection; then the server keeps the connection open, sending nothing more, until the client
// hangs up: a client that stops reading at a ceiling below that hangs up, one that waits for the
// body to end does not. The body is spaces, one line without end or short lines, or a unit of the
// caller's (event-stream lines, say) repeated; it may go out in small writes, as a slow drip does,
// rather than in whole pieces.

#include <QtCore/QString>
#include <QtCore/QUrl>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <map>
#include <string>
#include <thread>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace Quillora::Tests {

class EndlessBodyServer {
public:
    enum class Framing { chunked, untilClose, announced };

    static constexpr qint64 pieceBytes = 64 * 1024;
    static constexpr size_t dripBytes = 1024;

    struct Options {
        Framing framing = Framing::chunked;
        int status = 200;
        // The most pieces sent on one connection (4 GiB by default).
        qint64 pieces = 64 * 1024;
        // The length an announced body declares.
        qint64 announced = qint64(1) << 40;
        // Short lines (63 spaces and a line feed) rather than one line that never ends: a
        // stream whose every line is harmless.
        bool lines = false;
        // When not empty: the body is this unit over and over (a piece holds as many whole units
        // as fit in 64 KiB), in place of spaces.
        std::string unit = {};
        // The body goes out in small writes (and chunks) of whole units, each sent at once: as
        // many units as fit in dripBytes, at least one.
        bool drip = false;
        // When not negative, also no more than about this many body bytes on one connection: a
        // safety stop for a client that takes in everything, far past any ceiling.
        qint64 bytes = -1;
        // Requests for these paths get this body whole, with its length, and the connection
        // closed: the peer's ordinary answers (a server's version, its list of models) ahead of
        // the exchange it floods. They count in none of the figures below.
        std::map<std::string, std::string> ordinary = {};
    };

    EndlessBodyServer()
        : EndlessBodyServer(Options {})
    {
    }
    explicit EndlessBodyServer(Options options)
        : m_options(options)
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

    // Body bytes sent so far over all connections (framing included).
    qint64 sent() const { return m_sent; }
    // Connections whose answer has ended.
    int ended() const { return m_ended; }
    // Of those, the connections the client closed while the body had not ended.
    int hungUp() const { return m_hungUp; }
    // Connections on which the server sent all that `bytes` allows.
    int stoppedBySelf() const { return m_stoppedBySelf; }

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

    // Sends all of `bytes`; false when the client is gone (or the server told to stop).
    bool sendAll(int client, const std::string &bytes, bool countAsBody)
    {
        size_t at = 0;
        while (at < bytes.size()) {
            if (!waitFor(client, POLLOUT))
                return false;
            const ssize_t sent = ::send(client, bytes.data() + at, bytes.size() - at, MSG_NOSIGNAL);
            if (sent <= 0)
                return false;
            at += size_t(sent);
            if (countAsBody)
                m_sent += sent;
        }
        return true;
    }

    std::string head() const
    {
        std::string text = "HTTP/1.1 " + std::to_string(m_options.status)
            + (m_options.status == 200 ? " OK" : " Failed")
            + "\r\nContent-Type: application/json\r\n";
        switch (m_options.framing) {
        case Framing::chunked:
            text += "Transfer-Encoding: chunked\r\n";
            break;
        case Framing::untilClose:
            text += "Connection: close\r\n";
            break;
        case Framing::announced:
            text += "Content-Length: " + std::to_string(m_options.announced) + "\r\n";
            break;
        }
        return text + "\r\n";
    }

    // Answers one connection's request; false when it was given an ordinary answer.
    bool answer(int client)
    {
        // The request head, whatever it asks for.
        std::string request;
        char buffer[4096];
        while (request.find("\r\n\r\n") == std::string::npos && waitFor(client, POLLIN)) {
            const ssize_t got = ::recv(client, buffer, sizeof buffer, 0);
            if (got <= 0)
                return true;
            request.append(buffer, size_t(got));
        }
        // "GET /api/tags HTTP/1.1": the path is the second word of the first line.
        const size_t pathStart = request.find(' ') + 1;
        const std::string path
            = request.substr(pathStart, request.find(' ', pathStart) - pathStart);
        if (const auto found = m_options.ordinary.find(path); found != m_options.ordinary.end()) {
            sendAll(client,
                    "HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nContent-Length: "
                        + std::to_string(found->second.size()) + "\r\nConnection: close\r\n\r\n"
                        + found->second,
                    false);
            return false;
        }
        const bool chunked = m_options.framing == Framing::chunked;
        std::string body(size_t(pieceBytes), ' ');
        if (m_options.lines) {
            for (size_t at = 63; at < body.size(); at += 64)
                body[at] = '\n';
        }
        if (!m_options.unit.empty()) {
            const std::string &unit = m_options.unit;
            const size_t most = m_options.drip ? dripBytes : size_t(pieceBytes);
            body.clear();
            do
                body += unit;
            while (body.size() + unit.size() <= most);
        }
        const auto chunkOf = [](const std::string &bytes) {
            char size[20];
            std::snprintf(size, sizeof size, "%zx\r\n", bytes.size());
            return size + bytes + "\r\n";
        };
        const std::string piece = chunked ? chunkOf(body) : body;
        if (m_options.drip) {
            const int on = 1;
            ::setsockopt(client, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
        }
        if (!sendAll(client, head(), false))
            return true;
        const qint64 before = m_sent;
        for (qint64 sent = 0; sent < m_options.pieces; ++sent) {
            if (m_options.bytes >= 0 && m_sent - before >= m_options.bytes) {
                ++m_stoppedBySelf;
                break;
            }
            if (!sendAll(client, piece, true)) {
                if (!m_stop)
                    ++m_hungUp;
                return true;
            }
        }
        // The body has not ended: wait for the client to give up on it. What it still sends (the
        // rest of a request body) is dropped.
        while (waitFor(client, POLLIN)) {
            const ssize_t got = ::recv(client, buffer, sizeof buffer, 0);
            if (got <= 0) {
                ++m_hungUp;
                return true;
            }
        }
        return true;
    }

    void serve()
    {
        while (waitFor(m_listener, POLLIN)) {
            const int client = ::accept4(m_listener, nullptr, nullptr, SOCK_CLOEXEC);
            if (client < 0)
                return;
            const bool flooded = answer(client);
            ::close(client);
            if (flooded)
                ++m_ended;
        }
    }

    Options m_options;
    int m_listener = -1;
    quint16 m_port = 0;
    std::atomic<bool> m_stop { false };
    std::atomic<qint64> m_sent { 0 };
    std::atomic<int> m_ended { 0 };
    std::atomic<int> m_hungUp { 0 };
    std::atomic<int> m_stoppedBySelf { 0 };
    std::thread m_thread;
};

} // namespace Quillora::Tests
