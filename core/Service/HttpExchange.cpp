#include "HttpExchange.h"

#include "Diagnostics/DiagnosticsLog.h"
#include "Service/ReadAheadLimit.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QPointer>

#include <algorithm>
#include <coroutine>
#include <functional>
#include <vector>

namespace Quillora {

NetworkError::NetworkError(QNetworkReply::NetworkError code, QString description)
    : Error(std::move(description))
    , m_code(code)
{
}

namespace Http {

namespace {

// Resumes the awaiting coroutine on the first of the reply's progress signals. With `later`, the
// arrival of bytes (or of the head) resumes it from the event loop instead, once the events
// already queued have been delivered; the end of the reply, or its destruction, still resumes it
// at once, so a reply aborted or deleted meanwhile is never left to a resumption that comes after
// it is gone.
struct ReplyEventAwaiter {
    QPointer<QNetworkReply> reply;
    bool later = false;

    struct State {
        bool resumed = false;
        bool posted = false;
        std::coroutine_handle<> handle;
        std::vector<QMetaObject::Connection> connections;

        void resume()
        {
            if (resumed)
                return;
            resumed = true;
            for (const auto &connection : connections)
                QObject::disconnect(connection);
            handle.resume();
        }
    };

    bool await_ready() const noexcept { return !reply || reply->isFinished(); }

    void await_suspend(std::coroutine_handle<> handle)
    {
        auto state = std::make_shared<State>();
        state->handle = handle;
        const std::function<void()> now = [state] { state->resume(); };
        std::function<void()> progress = now;
        if (later && QCoreApplication::instance()) {
            progress = [state] {
                if (std::exchange(state->posted, true))
                    return;
                QMetaObject::invokeMethod(
                    QCoreApplication::instance(), [state] { state->resume(); },
                    Qt::QueuedConnection);
            };
        }
        QNetworkReply *target = reply.data();
        state->connections.push_back(
            QObject::connect(target, &QNetworkReply::metaDataChanged, target, progress));
        state->connections.push_back(
            QObject::connect(target, &QIODevice::readyRead, target, progress));
        state->connections.push_back(
            QObject::connect(target, &QNetworkReply::finished, target, now));
        state->connections.push_back(QObject::connect(target, &QObject::destroyed, now));
    }

    void await_resume() const noexcept { }
};

} // namespace

QUrl appendingPath(const QUrl &base, const QString &path)
{
    QUrl url = base;
    QString basePath = base.path();
    if (!basePath.endsWith(QLatin1Char('/')))
        basePath += QLatin1Char('/');
    QString relative = path;
    while (relative.startsWith(QLatin1Char('/')))
        relative.remove(0, 1);
    url.setPath(basePath + relative);
    return url;
}

namespace {
// Marks a reply that a ReplyDeadline aborted, so the failure reads as a time-out.
constexpr char deadlineProperty[] = "quilloraDeadlinePassed";
} // namespace

QNetworkRequest makeRequest(const QUrl &url, std::chrono::milliseconds idleTimeout)
{
    QNetworkRequest request(url);
    request.setTransferTimeout(int(idleTimeout.count()));
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                         QNetworkRequest::ManualRedirectPolicy);
    return request;
}

QCoro::Task<> nextEvent(QNetworkReply *reply)
{
    // named: co_await temporaries (Base/Coroutines.h)
    ReplyEventAwaiter awaiter { QPointer<QNetworkReply>(reply) };
    co_await awaiter;
}

std::optional<int> statusOf(const QNetworkReply *reply)
{
    const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    if (!status.isValid())
        return std::nullopt;
    return status.toInt();
}

void stop(QNetworkReply *reply)
{
    if (!reply || reply->isFinished())
        return;
    if (reply->error() == QNetworkReply::NoError)
        reply->abort();
}

ReplyDeadline::ReplyDeadline(QNetworkReply *reply, Clock &clock,
                             std::chrono::duration<double> limit)
{
    QPointer<QNetworkReply> guard(reply);
    m_timer = clock.schedule(limit.count(), reply, [guard] {
        if (!guard || guard->isFinished())
            return;
        guard->setProperty(deadlineProperty, true);
        guard->abort();
    });
}

ReplyDeadline::~ReplyDeadline()
{
    m_timer.cancel();
}

void throwIfTransportFailed(const QNetworkReply *reply)
{
    if (reply->property(deadlineProperty).toBool())
        throw NetworkError(QNetworkReply::TimeoutError,
                           QStringLiteral("The server took too long to answer."));
    // Codes below 100 are connection-level failures (refused, closed, time-out, cancelled…);
    // they break the exchange even after a status arrived. Higher codes only mirror an HTTP
    // status, which the callers judge themselves.
    const auto error = reply->error();
    if (error == QNetworkReply::NoError)
        return;
    if (int(error) < 100 || !statusOf(reply))
        throw NetworkError(error, reply->errorString());
}

QCoro::Task<std::optional<int>> waitForStatus(QNetworkReply *reply)
{
    QPointer<QNetworkReply> guard(reply);
    while (guard && !statusOf(guard) && !guard->isFinished())
        co_await nextEvent(guard);
    if (!guard)
        throw NetworkError(QNetworkReply::OperationCanceledError,
                           QStringLiteral("The request was cancelled."));
    throwIfTransportFailed(guard);
    co_return statusOf(guard);
}

void reportAbandoned(const QUrl &url, qsizetype ceiling)
{
    DiagnosticsLog::diag(QStringLiteral("HTTP reply from %1 abandoned: larger than its ceiling of "
                                        "%2 (%3 bytes)")
                             .arg(url.path(), describeSize(ceiling))
                             .arg(ceiling));
}

namespace {

// The body length the reply's head declares, once the head is there.
std::optional<qint64> announcedLength(const QNetworkReply *reply)
{
    const QVariant length = reply->header(QNetworkRequest::ContentLengthHeader);
    if (!length.isValid())
        return std::nullopt;
    bool valid = false;
    const qint64 bytes = length.toLongLong(&valid);
    return valid ? std::optional<qint64>(bytes) : std::nullopt;
}

// Ends a reply whose body passed its ceiling: nothing more of it is wanted.
[[noreturn]] void abandonOversized(QNetworkReply *reply, qsizetype ceiling,
                                   std::optional<qint64> announced)
{
    reportAbandoned(reply->url(), ceiling);
    // Aborted even when the reply already failed with its HTTP status: this body is not small.
    if (!reply->isFinished())
        reply->abort();
    throw ReplyTooLargeError(ceiling, announced);
}

} // namespace

void limitReadAhead(QNetworkReply *reply, qsizetype ceiling)
{
    if (!reply || reply->isFinished())
        return;
    const qint64 bytes = std::min<qint64>(qint64(ceiling) + 1, readAheadBytes);
    if (auto *limit = reply->findChild<ReadAheadLimit *>(QString(), Qt::FindDirectChildrenOnly))
        limit->lower(bytes);
    else
        new ReadAheadLimit(reply, bytes);
}

ReplyPtr::ReplyPtr(QNetworkReply *reply)
    : m_reply(reply)
{
    limitReadAhead(reply, readAheadBytes);
}

QCoro::Task<QByteArray> readAll(QNetworkReply *reply, qsizetype ceiling)
{
    QPointer<QNetworkReply> guard(reply);
    limitReadAhead(guard, ceiling);
    QByteArray body;
    const auto take = [&] {
        if (const auto announced = announcedLength(guard); announced && *announced > ceiling)
            abandonOversized(guard, ceiling, announced);
        // Never more than is there: read() sets aside as many bytes as it is asked for.
        body += guard->read(std::min<qint64>(ceiling + 1 - body.size(), guard->bytesAvailable()));
        if (body.size() > ceiling)
            abandonOversized(guard, ceiling, std::nullopt);
    };
    while (guard && !guard->isFinished()) {
        take();
        co_await nextEvent(guard);
    }
    if (!guard)
        throw NetworkError(QNetworkReply::OperationCanceledError,
                           QStringLiteral("The request was cancelled."));
    take();
    throwIfTransportFailed(guard);
    co_return body;
}

ReadAheadLimit::ReadAheadLimit(QNetworkReply *reply, qint64 bytes)
    : QObject(reply)
    , m_reply(reply)
    , m_bytes(bytes)
{
    apply();
    // The hand-over is a signal of the HTTP reply's own class; a reply of another kind sets its
    // limit where it is made, and takes it as it is.
    if (reply->metaObject()->indexOfSignal("startHttpRequest()") >= 0)
        connect(reply, SIGNAL(startHttpRequest()), this, SLOT(handedOver()), Qt::DirectConnection);
    connect(reply, &QNetworkReply::metaDataChanged, this, &ReadAheadLimit::apply);
}

void ReadAheadLimit::lower(qint64 bytes)
{
    if (bytes >= m_bytes)
        return;
    m_bytes = bytes;
    apply();
}

void ReadAheadLimit::handedOver()
{
    QMetaObject::invokeMethod(this, &ReadAheadLimit::apply, Qt::QueuedConnection);
}

void ReadAheadLimit::apply()
{
    m_reply->setReadBufferSize(m_bytes);
}

ReplyTooLargeError::ReplyTooLargeError(qsizetype ceiling, std::optional<qint64> announced)
    : Error(announced ? QStringLiteral("The server announced a reply of %1 bytes, more than the %2 "
                                       "this exchange accepts; the reply was abandoned.")
                            .arg(*announced)
                            .arg(describeSize(ceiling))
                      : QStringLiteral("The server's reply was larger than the %1 this exchange "
                                       "accepts; the reply was abandoned.")
                            .arg(describeSize(ceiling)))
    , m_ceiling(ceiling)
{
}

QString describeSize(qint64 bytes)
{
    constexpr qint64 kib = 1024;
    if (bytes > 0 && bytes % (kib * kib) == 0)
        return QStringLiteral("%1 MiB").arg(bytes / (kib * kib));
    if (bytes > 0 && bytes % kib == 0)
        return QStringLiteral("%1 KiB").arg(bytes / kib);
    return QStringLiteral("%1 bytes").arg(bytes);
}

QCoro::Task<bool> forEachLine(QNetworkReply *reply, qsizetype ceiling,
                              std::function<bool(const QByteArray &)> onLine,
                              std::function<void()> onCaughtUp)
{
    QPointer<QNetworkReply> guard(reply);
    limitReadAhead(guard, ceiling);
    LineSplitter splitter;
    qint64 read = 0;
    const auto nextLine = [&] {
        try {
            return splitter.nextLine();
        } catch (const LineTooLongError &) {
            stop(guard);
            throw;
        }
    };
    for (;;) {
        while (auto line = nextLine()) {
            if (!onLine(*line))
                co_return true;
        }
        if (!guard)
            throw NetworkError(QNetworkReply::OperationCanceledError,
                               QStringLiteral("The request was cancelled."));
        if (const auto announced = announcedLength(guard); announced && *announced > ceiling)
            abandonOversized(guard, ceiling, announced);
        if (guard->bytesAvailable() > 0) {
            // Never more than one byte past the ceiling is taken in.
            const QByteArray piece
                = guard->read(std::min<qint64>(ceiling + 1 - read, guard->bytesAvailable()));
            read += piece.size();
            if (read > ceiling)
                abandonOversized(guard, ceiling, std::nullopt);
            splitter.append(piece);
            continue;
        }
        if (guard->isFinished()) {
            throwIfTransportFailed(guard);
            if (auto rest = splitter.takeRest()) {
                if (!onLine(*rest))
                    co_return true;
            }
            co_return false;
        }
        // What the reader's consumer does here may end the reply; the wait then returns at once.
        if (onCaughtUp)
            onCaughtUp();
        // The network layer hands a body over in pieces, each one event of its own. Resumed from
        // the event loop, the reading finds every piece that came while it was busy already in
        // the reply: a reader that falls behind takes more at once, and its consumer shows it
        // once, instead of redoing its work for each piece.
        ReplyEventAwaiter awaiter { guard, true };
        co_await awaiter;
    }
}

LineTooLongError::LineTooLongError(qsizetype limit)
    : Error(QStringLiteral("The server sent a line longer than %1 bytes; the reply was abandoned.")
                .arg(limit))
{
}

std::optional<QByteArray> LineSplitter::nextLine()
{
    // Bytes already searched hold no line break: a long line arriving in many small pieces is
    // scanned once, not once per piece.
    const qsizetype end = m_buffer.indexOf('\n', std::max(m_start, m_scanned));
    if (end < 0) {
        if (m_buffer.size() - m_start > m_maxLineLength)
            throw LineTooLongError(m_maxLineLength);
        m_scanned = m_buffer.size();
        // Drop what was consumed so the buffer does not grow with the whole body.
        if (m_start > 0) {
            m_buffer.remove(0, m_start);
            m_scanned -= m_start;
            m_start = 0;
        }
        return std::nullopt;
    }
    qsizetype lineEnd = end;
    if (lineEnd > m_start && m_buffer.at(lineEnd - 1) == '\r')
        --lineEnd;
    if (lineEnd - m_start > m_maxLineLength)
        throw LineTooLongError(m_maxLineLength);
    QByteArray line = m_buffer.mid(m_start, lineEnd - m_start);
    m_start = end + 1;
    return line;
}

std::optional<QByteArray> LineSplitter::takeRest()
{
    QByteArray rest = m_buffer.mid(m_start);
    m_buffer.clear();
    m_start = 0;
    m_scanned = 0;
    if (rest.endsWith('\r'))
        rest.chop(1);
    if (rest.size() > m_maxLineLength)
        throw LineTooLongError(m_maxLineLength);
    if (rest.isEmpty())
        return std::nullopt;
    return rest;
}

} // namespace Http
} // namespace Quillora
