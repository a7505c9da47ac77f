#pragma once

// Small building blocks for one HTTP exchange over QNetworkAccessManager, awaited from QCoro
// tasks: wait for the response head, read a streamed body piece by piece, read it whole.

#include "Base/Clock.h"
#include "Service/NetworkError.h"

#include <QtCore/QByteArray>
#include <QtCore/QUrl>
#include <QtNetwork/QNetworkReply>
#include <QtNetwork/QNetworkRequest>

#include <QCoro/QCoroTask>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

namespace Quillora::Http {

// How many body bytes the network layer may read ahead of the reader of any reply: what a peer
// sends faster than the exchange reads waits in the peer's socket, not in this process.
inline constexpr qint64 readAheadBytes = 256 * 1024;

struct ReplyDeleter {
    void operator()(QNetworkReply *reply) const
    {
        if (reply)
            reply->deleteLater();
    }
};

// Owns a reply from the moment it is created. Taking the reply on limits its read-ahead to
// readAheadBytes at once, before any byte of the answer can arrive, so no exchange depends on
// setting a limit itself in time. Letting go deletes the reply later (signals still being
// delivered do not touch a dead object), which also ends a transfer still running.
class ReplyPtr {
public:
    ReplyPtr() = default;
    explicit ReplyPtr(QNetworkReply *reply);

    QNetworkReply *get() const { return m_reply.get(); }
    QNetworkReply *operator->() const { return m_reply.get(); }
    QNetworkReply &operator*() const { return *m_reply; }
    explicit operator bool() const { return bool(m_reply); }

private:
    std::unique_ptr<QNetworkReply, ReplyDeleter> m_reply;
};

// `base` with `path` appended as relative segments: a base path of its own stays in front
// ("/api" + "v1/me" → "/api/v1/me"). QUrl::resolved would drop the base's last segment.
QUrl appendingPath(const QUrl &base, const QString &path);

inline constexpr std::chrono::seconds defaultIdleTimeout { 60 };

// A request with the service conventions: idle time-out, no redirects followed (a bearer token
// must never travel to another address).
QNetworkRequest makeRequest(const QUrl &url,
                            std::chrono::milliseconds idleTimeout = defaultIdleTimeout);

// Bounds a whole exchange in time. The idle time-out of makeRequest() only catches a peer that
// falls silent; one that trickles a byte now and then would hold the exchange open forever. Once
// `limit` has passed on `clock` the reply is aborted, and the readers below (and
// throwIfTransportFailed) throw NetworkError with TimeoutError. Destroying the deadline cancels
// it.
class ReplyDeadline final {
public:
    ReplyDeadline(QNetworkReply *reply, Clock &clock, std::chrono::duration<double> limit);
    ~ReplyDeadline();
    ReplyDeadline(const ReplyDeadline &) = delete;
    ReplyDeadline &operator=(const ReplyDeadline &) = delete;

private:
    ClockTimer m_timer;
};

// Resumes once something happens on the reply: head received, bytes arrived, or finished.
QCoro::Task<> nextEvent(QNetworkReply *reply);

// Waits for the response head (or the end of the exchange). Returns the HTTP status, or nullopt
// when the exchange ended without one; throws NetworkError for a transport failure.
QCoro::Task<std::optional<int>> waitForStatus(QNetworkReply *reply);

// Reads the whole body until the reply has finished, keeping no more than `ceiling` bytes: every
// exchange names the most its kind of reply can sensibly hold. A body that its head announces, or
// that arrives, larger than that aborts the reply and throws ReplyTooLargeError, so a peer that
// never stops sending cannot fill memory. A transport failure with no HTTP status throws
// NetworkError; an HTTP status with a failing body (e.g. 4xx) is not an error here.
QCoro::Task<QByteArray> readAll(QNetworkReply *reply, qsizetype ceiling);

// Lets the network layer read no more than `ceiling` bytes of the body (and never more than
// readAheadBytes) ahead of the reader. A ReplyPtr sets readAheadBytes as it takes the reply on;
// this lowers the limit for an exchange whose whole body is smaller than that.
void limitReadAhead(QNetworkReply *reply, qsizetype ceiling);

// Thrown when a reply's body is larger than its exchange accepts; the reply was aborted first.
// The description names the ceiling.
class ReplyTooLargeError final : public Error {
public:
    // `announced`: the length the reply's head declared, when that is what gave it away.
    ReplyTooLargeError(qsizetype ceiling, std::optional<qint64> announced);

    qsizetype ceiling() const { return m_ceiling; }

private:
    qsizetype m_ceiling;
};

// Notes in the diagnostics log that the reply from `url` was given up at its ceiling.
void reportAbandoned(const QUrl &url, qsizetype ceiling);

// A byte count as written in messages: "4 MiB", "64 KiB", or "1500 bytes".
QString describeSize(qint64 bytes);

// Stops an exchange that is still running (the rest of the body is not wanted). A reply that
// that already failed with its HTTP status is left to finish by itself (its body is small):
// aborting it would report a second error.
void stop(QNetworkReply *reply);

// The status of a reply, once its head arrived.
std::optional<int> statusOf(const QNetworkReply *reply);

// Throws NetworkError when the reply failed in transport (it has no HTTP status), or when a
// ReplyDeadline ended it.
void throwIfTransportFailed(const QNetworkReply *reply);

// Reads a streamed body line by line as it arrives (terminators removed), handing each line to
// `onLine` until it returns false. Resolves true when `onLine` stopped the reading, false when the
// body ended. A broken connection throws NetworkError, a line past LineSplitter's limit
// LineTooLongError (the exchange is stopped first); so does whatever `onLine` throws. The whole
// body may hold no more than `ceiling` bytes: a body announced or arriving larger aborts the reply
// and throws ReplyTooLargeError, as readAll does, so a peer that streams short lines without end
// cannot keep the exchange (and what its reader gathers) growing.
//
// `onCaughtUp`, when given, is called each time every line of the bytes read so far has been
// handed to `onLine` and the reading waits for more: a reader that gathers what the lines carry
// passes it on there, once per network read, however many lines that read held.
QCoro::Task<bool> forEachLine(QNetworkReply *reply, qsizetype ceiling,
                              std::function<bool(const QByteArray &)> onLine,
                              std::function<void()> onCaughtUp = {});

// Thrown when a streamed reply sends a line longer than a reader accepts: a peer that never ends
// its line would otherwise fill memory.
class LineTooLongError final : public Error {
public:
    explicit LineTooLongError(qsizetype limit);
};

// Splits a byte stream into lines as pieces arrive: a line ends at LF (a CR before it is dropped).
// Bytes of a line that is not complete yet stay buffered, so a UTF-8 sequence split between two
// pieces is decoded whole. A line (complete or not) longer than `maxLineLength` bytes throws
// LineTooLongError from nextLine() or takeRest().
class LineSplitter {
public:
    static constexpr qsizetype defaultMaxLineLength = 1024 * 1024;

    explicit LineSplitter(qsizetype maxLineLength = defaultMaxLineLength)
        : m_maxLineLength(maxLineLength)
    {
    }

    void append(const QByteArray &bytes) { m_buffer.append(bytes); }
    // The next complete line without its terminator, or nullopt when none is complete.
    std::optional<QByteArray> nextLine();
    // What is left after the body ended (a last line without terminator), then empty.
    std::optional<QByteArray> takeRest();

private:
    qsizetype m_maxLineLength;
    QByteArray m_buffer;
    qsizetype m_start = 0;
    qsizetype m_scanned = 0; // bytes before this index hold no line break past m_start
};

} // namespace Quillora::Http
