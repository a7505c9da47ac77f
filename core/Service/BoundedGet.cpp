/*
 * Performs one HTTP GET over a plain or TLS socket and returns the status, the location and a body
 * held to a ceiling. One coroutine loop drives it: it sends the request once the connection is
 * ready, feeds arriving bytes to an incremental parser, and otherwise sleeps until a socket or
 * timer event. Time-outs do not end the exchange themselves; they set a shared flag and wake the
 * loop, which throws. The coroutine's frame owns the socket and the socket owns the idle timer, so
 * leaving by any path runs the deleter, which silences both before closing.
 */
#include "Service/BoundedGet.h"

#include <QtCore/QPointer>
#include <QtCore/QTimer>
#include <QtNetwork/QSslSocket>
#include <QtNetwork/QTcpSocket>

#include <coroutine>
#include <memory>
#include <optional>
#include <vector>

namespace Quillora::Http {

namespace {

// The most an answer's head may hold, and a chunk's size line.
constexpr qsizetype headLimit = 64 * 1024;
constexpr qsizetype chunkLineLimit = 1024;

[[noreturn]] void throwMalformed()
{
    throw NetworkError(QNetworkReply::ProtocolFailure,
                       QStringLiteral("The server's answer was not HTTP."));
}

// Takes an answer in as its bytes arrive: the head, then the body as its head frames it (a
// length, chunks, or up to the close), holding the body to the ceiling.
class AnswerReader {
public:
    // The ceiling applies to the body; the head and the chunk lines have fixed limits of their
    // own.
    AnswerReader(qsizetype ceiling, bool bodyOfSuccessOnly)
        : m_ceiling(ceiling)
        , m_bodyOfSuccessOnly(bodyOfSuccessOnly)
    {
    }

    const std::optional<int> &status() const { return m_status; }
    const QByteArray &location() const { return m_location; }
    // Moves the body out, so it is meant to be called once, when the answer is complete.
    QByteArray takeBody() { return std::move(m_body); }

    // True once the body has ended. Throws ReplyTooLargeError past the ceiling, NetworkError for
    // an answer that is not HTTP.
    bool take(const QByteArray &bytes)
    {
        qsizetype at = 0;
        // The second condition gives the loop one more turn when the last input byte also ended
        // the body, or when the head alone completes the answer; without it take() would return
        // false and the caller would wait on. Bytes after the end are ignored.
        while (at < bytes.size() || m_stage == Stage::done) {
            switch (m_stage) {
            case Stage::head:
                at = takeHead(bytes, at);
                break;
            case Stage::sized:
            case Stage::untilClose:
            case Stage::chunkData: {
                qsizetype count = bytes.size() - at;
                // Takes no more than the length or chunk still owes: with 10 bytes left and 25 at
                // hand, 10 are body and the rest go to the next stage.
                if (m_stage != Stage::untilClose)
                    count = qsizetype(std::min<qint64>(count, m_remaining));
                append(bytes.mid(at, count));
                at += count;
                if (m_stage != Stage::untilClose) {
                    m_remaining -= count;
                    if (m_remaining == 0)
                        m_stage = m_stage == Stage::sized ? Stage::done : Stage::chunkEnd;
                }
                break;
            }
            case Stage::chunkSize:
            case Stage::chunkEnd:
                at = takeChunkLine(bytes, at);
                break;
            case Stage::done:
                return true;
            }
        }
        return false;
    }

    // The connection closed: true when that ends the body.
    bool closed() const { return m_stage == Stage::untilClose || m_stage == Stage::done; }

private:
    // A head leads to one of sized, untilClose, chunkSize or done. Chunks cycle through chunkSize,
    // chunkData and chunkEnd until a size of zero leads to done.
    enum class Stage { head, sized, untilClose, chunkSize, chunkData, chunkEnd, done };

    // For chunked and until-close bodies this is the one place the ceiling is enforced. The check
    // follows the append, so the buffer can pass the ceiling by one piece before the throw; the
    // full length is unknown here, hence nullopt.
    void append(const QByteArray &piece)
    {
        m_body += piece;
        if (m_body.size() > m_ceiling)
            throw ReplyTooLargeError(m_ceiling, std::nullopt);
    }

    qsizetype takeHead(const QByteArray &bytes, qsizetype at)
    {
        // The blank line that ends the head may be split between two reads, so the search backs up
        // over the last three bytes already held.
        const qsizetype searchFrom = std::max<qsizetype>(0, m_head.size() - 3);
        m_head += bytes.mid(at);
        const qsizetype end = m_head.indexOf("\r\n\r\n", searchFrom);
        if (end < 0) {
            if (m_head.size() > headLimit)
                throwMalformed();
            return bytes.size();
        }
        // Turns a position in the gathered head into a count of bytes used from this input. With
        // 30 bytes held, 20 arriving and the terminator at 36, the head ends at 40, so 10 new
        // bytes are used and the other 10 belong to what follows.
        const qsizetype consumed = end + 4 - (m_head.size() - (bytes.size() - at));
        // Splitting at the line feed leaves a carriage return on the lines; the trimmed() calls
        // below take it off. The value() calls give an empty string for a missing part, which then
        // fails the status check.
        const QList<QByteArray> lines = m_head.left(end).split('\n');
        m_head.clear();
        const QList<QByteArray> statusLine = lines.value(0).trimmed().split(' ');
        bool valid = false;
        const int status = statusLine.value(1).toInt(&valid);
        if (!statusLine.value(0).startsWith("HTTP/1.") || !valid)
            throwMalformed();
        // An interim answer is followed by the real one.
        if (status >= 100 && status < 200)
            return at + consumed;
        m_status = status;
        std::optional<qint64> length;
        bool chunked = false;
        for (qsizetype i = 1; i < lines.size(); ++i) {
            const qsizetype colon = lines[i].indexOf(':');
            if (colon <= 0)
                continue;
            const QByteArray name = lines[i].left(colon).trimmed().toLower();
            const QByteArray value = lines[i].mid(colon + 1).trimmed();
            if (name == "content-length") {
                length = value.toLongLong(&valid);
                if (!valid || *length < 0)
                    throwMalformed();
            } else if (name == "transfer-encoding") {
                chunked = value.toLower().contains("chunked");
            } else if (name == "location") {
                m_location = value;
            }
        }
        // Decided before the ceiling is looked at: when only successful bodies are wanted, a 404
        // announcing a huge page still returns its status instead of throwing.
        const bool bodyWanted = !m_bodyOfSuccessOnly || (status >= 200 && status < 300);
        if (status == 204 || status == 304 || !bodyWanted) {
            m_stage = Stage::done;
        } else if (chunked) {
            // Chunked framing outranks a length sent beside it, and that length is then not held
            // against the ceiling.
            m_stage = Stage::chunkSize;
        } else if (length) {
            // An announced length over the ceiling is refused before any of the body is stored.
            if (*length > m_ceiling)
                throw ReplyTooLargeError(m_ceiling, length);
            m_remaining = *length;
            // A length of zero must end here, because the sized stage moves on only when bytes
            // arrive.
            m_stage = m_remaining == 0 ? Stage::done : Stage::sized;
        } else {
            m_stage = Stage::untilClose;
        }
        return at + consumed;
    }

    // A chunk's size line, or the line ending that closes its data.
    qsizetype takeChunkLine(const QByteArray &bytes, qsizetype at)
    {
        const qsizetype end = bytes.indexOf('\n', at);
        // The line is gathered in m_line because it may arrive in several reads. The limit covers
        // the total, so a line that never ends cannot grow without bound.
        m_line += bytes.mid(at, end < 0 ? -1 : end - at);
        if (m_line.size() > chunkLineLimit)
            throwMalformed();
        if (end < 0)
            return bytes.size();
        const QByteArray line = m_line.trimmed();
        m_line.clear();
        // After a chunk's data only an empty line is accepted; anything else means the sizes and
        // the data are out of step.
        if (m_stage == Stage::chunkEnd) {
            if (!line.isEmpty())
                throwMalformed();
            m_stage = Stage::chunkSize;
            return end + 1;
        }
        bool valid = false;
        const qsizetype extension = line.indexOf(';');
        // The size is hexadecimal and anything from a semicolon on is dropped: "1a;x" gives 26.
        const qint64 size
            = (extension < 0 ? line : line.left(extension)).trimmed().toLongLong(&valid, 16);
        if (!valid || size < 0)
            throwMalformed();
        // The last chunk ends the body; its trailer is not wanted.
        m_remaining = size;
        m_stage = size == 0 ? Stage::done : Stage::chunkData;
        return end + 1;
    }

    qsizetype m_ceiling;
    bool m_bodyOfSuccessOnly;
    Stage m_stage = Stage::head;
    std::optional<int> m_status;
    QByteArray m_head;
    QByteArray m_location;
    QByteArray m_line;
    QByteArray m_body;
    // Bytes still owed by the sized body or the current chunk; it has no meaning in the other
    // stages.
    qint64 m_remaining = 0;
};

// Resumes the awaiting coroutine on the first of the socket's events or the timer's time-out.
struct SocketEventAwaiter {
    QPointer<QAbstractSocket> socket;
    QPointer<QTimer> idle;

    struct State {
        bool fired = false;
        std::coroutine_handle<> handle;
        std::vector<QMetaObject::Connection> connections;
    };

    // With the socket or the timer gone there would be nothing to wake the coroutine, so it does
    // not suspend.
    bool await_ready() const noexcept { return !socket || !idle; }

    void await_suspend(std::coroutine_handle<> handle)
    {
        // Shared by all the connections' callbacks, so it outlives this awaiter, which may be
        // destroyed while a callback is still running.
        auto state = std::make_shared<State>();
        state->handle = handle;
        auto fire = [state] {
            if (state->fired)
                return;
            state->fired = true;
            // Disconnected before resuming, because the resumed coroutine may reach its next wait,
            // with connections of its own, or end the exchange before resume() returns. Dropping
            // the connections also breaks the cycle between the state and the callbacks that hold
            // it.
            for (const auto &connection : state->connections)
                QObject::disconnect(connection);
            state->handle.resume();
        };
        QAbstractSocket *target = socket.data();
        state->connections.push_back(QObject::connect(target, &QIODevice::readyRead, target, fire));
        state->connections.push_back(
            QObject::connect(target, &QAbstractSocket::stateChanged, target, fire));
        state->connections.push_back(
            QObject::connect(target, &QAbstractSocket::errorOccurred, target, fire));
        // A TLS socket reports itself connected before its handshake is done, so readiness to send
        // needs this further signal.
        if (auto *secure = qobject_cast<QSslSocket *>(target))
            state->connections.push_back(
                QObject::connect(secure, &QSslSocket::encrypted, target, fire));
        state->connections.push_back(QObject::connect(idle.data(), &QTimer::timeout, target, fire));
        state->connections.push_back(QObject::connect(target, &QObject::destroyed, fire));
    }

    void await_resume() const noexcept { }
};

// Errors without a counterpart here become UnknownNetworkError; the socket's own error text still
// travels with the exception.
QNetworkReply::NetworkError networkErrorOf(QAbstractSocket::SocketError error)
{
    switch (error) {
    case QAbstractSocket::ConnectionRefusedError:
        return QNetworkReply::ConnectionRefusedError;
    case QAbstractSocket::RemoteHostClosedError:
        return QNetworkReply::RemoteHostClosedError;
    case QAbstractSocket::HostNotFoundError:
        return QNetworkReply::HostNotFoundError;
    case QAbstractSocket::SocketTimeoutError:
        return QNetworkReply::TimeoutError;
    case QAbstractSocket::SslHandshakeFailedError:
        return QNetworkReply::SslHandshakeFailedError;
    default:
        return QNetworkReply::UnknownNetworkError;
    }
}

struct SocketDeleter {
    void operator()(QAbstractSocket *socket) const
    {
        // Nothing may resume the exchange's frame while it goes, and the exchange may end inside
        // one of the socket's own signals.
        for (QTimer *timer : socket->findChildren<QTimer *>()) {
            timer->stop();
            timer->disconnect();
        }
        // Must come before abort(), whose state change would otherwise resume a frame that is
        // being destroyed.
        socket->disconnect();
        socket->abort();
        socket->deleteLater();
    }
};

} // namespace

// Not a coroutine itself: it passes the inner task on, with no deadline set here.
QCoro::Task<BoundedReply> boundedGet(QUrl url, qsizetype ceiling,
                                     std::chrono::milliseconds idleTimeout)
{
    BoundedGetOptions options;
    options.idleTimeout = idleTimeout;
    return boundedGet(std::move(url), ceiling, options);
}

// The parameters are taken by value so that they live in the coroutine's frame across its
// suspensions.
QCoro::Task<BoundedReply> boundedGet(QUrl url, qsizetype ceiling, BoundedGetOptions options)
{
    const bool secure = url.scheme() == QLatin1String("https");
    std::unique_ptr<QAbstractSocket, SocketDeleter> socket(secure ? new QSslSocket
                                                                  : new QTcpSocket);
    // Before any byte can arrive: what the peer sends faster than this exchange reads waits in
    // the peer's socket.
    socket->setReadBufferSize(readAheadBytes);
    // A child of the socket, which is how the deleter finds it and why it needs no owner of its
    // own.
    auto *idle = new QTimer(socket.get());
    idle->setSingleShot(true);
    idle->setInterval(options.idleTimeout);
    auto timedOut = std::make_shared<bool>(false);
    // Connected before any wait connects to the same signal. Slots run in the order of connection,
    // so the flag is already set when the loop resumes.
    QObject::connect(idle, &QTimer::timeout, socket.get(), [timedOut] { *timedOut = true; });
    // The deadline only marks the exchange and wakes it through its idle timer: ending the
    // socket from here would resume the exchange inside the clock's callback, which the exchange
    // cancels as it ends.
    struct CancelOnExit {
        ClockTimer timer;
        // The guard is declared after the socket and so destroyed first: the deadline is cancelled
        // while the socket still exists.
        ~CancelOnExit() { timer.cancel(); }
    } deadline;
    if (options.deadline) {
        QPointer<QTimer> waking(idle);
        Clock &clock = options.deadline->clock;
        // A deadline already past gives no negative delay: due at 10 with the uptime at 12, it is
        // scheduled for 0.
        deadline.timer = clock.schedule(std::max(0.0, options.deadline->at - clock.uptime()),
                                        socket.get(), [timedOut, waking] {
                                            *timedOut = true;
                                            if (waking)
                                                waking->start(0);
                                        });
    }

    // An address without a path still needs "/" in the request line. The encoded forms keep spaces
    // and other special characters from breaking that line.
    QByteArray target = url.path(QUrl::FullyEncoded).toUtf8();
    if (target.isEmpty())
        target = "/";
    if (url.hasQuery())
        target += '?' + url.query(QUrl::FullyEncoded).toUtf8();
    // User information is left out of the Host header. Asking the server to close lets a body
    // without a length or chunks end at the close.
    const QByteArray request = "GET " + target
        + " HTTP/1.1\r\nHost: " + url.authority(QUrl::RemoveUserInfo | QUrl::FullyEncoded).toUtf8()
        + "\r\nAccept: application/json\r\nConnection: close\r\n\r\n";
    // A port named in the address wins over the scheme's default.
    const quint16 port = quint16(url.port(secure ? 443 : 80));
    if (secure)
        static_cast<QSslSocket *>(socket.get())->connectToHostEncrypted(url.host(), port);
    else
        socket->connectToHost(url.host(), port);
    // This first interval covers the connection, any handshake and the wait for the first bytes,
    // as only arriving bytes restart the timer.
    idle->start();

    AnswerReader reader(ceiling, options.bodyOfSuccessOnly);
    bool sent = false;
    // An event does not say what happened, so each turn looks at the flag and the socket afresh.
    for (;;) {
        if (*timedOut)
            throw NetworkError(QNetworkReply::TimeoutError,
                               QStringLiteral("The server took too long to answer."));
        // On a TLS connection the request waits for encryption, not merely for the connection.
        const bool ready = secure ? static_cast<QSslSocket *>(socket.get())->isEncrypted()
                                  : socket->state() == QAbstractSocket::ConnectedState;
        if (!sent && ready) {
            socket->write(request);
            sent = true;
        }
        // Read before the state is examined: a server may send its answer and close at once, and
        // the bytes still buffered must not be lost to the close.
        if (socket->bytesAvailable() > 0) {
            idle->start();
            bool ended = false;
            try {
                ended = reader.take(socket->read(socket->bytesAvailable()));
            } catch (const ReplyTooLargeError &) {
                reportAbandoned(url, ceiling);
                throw;
            }
            if (ended)
                co_return BoundedReply { *reader.status(), reader.location(), reader.takeBody() };
            continue;
        }
        if (socket->state() == QAbstractSocket::UnconnectedState) {
            // A close completes a body that has no other framing. A sized or chunked body cut
            // short fails this test and becomes the error below.
            if (reader.status() && reader.closed())
                co_return BoundedReply { *reader.status(), reader.location(), reader.takeBody() };
            if (reader.status())
                throw NetworkError(QNetworkReply::RemoteHostClosedError,
                                   QStringLiteral("The server closed the connection before its "
                                                  "answer ended."));
            // No final status was received, so the failure is reported as the socket's own, such
            // as a refused connection or an unknown host.
            throw NetworkError(networkErrorOf(socket->error()), socket->errorString());
        }
        // Named, not a temporary: GCC 12 may destroy the operand of an inline co_await twice.
        SocketEventAwaiter next { QPointer<QAbstractSocket>(socket.get()), QPointer<QTimer>(idle) };
        co_await next;
    }
}

} // namespace Quillora::Http
