#include "HttpExchange.h"

#include <QtCore/QPointer>

#include <algorithm>
#include <coroutine>
#include <vector>

namespace Quillora {

NetworkError::NetworkError(QNetworkReply::NetworkError code, QString description)
    : Error(std::move(description))
    , m_code(code)
{
}

namespace Http {

namespace {

// Resumes the awaiting coroutine on the first of the reply's progress signals.
struct ReplyEventAwaiter {
    QPointer<QNetworkReply> reply;

    struct State {
        bool fired = false;
        std::coroutine_handle<> handle;
        std::vector<QMetaObject::Connection> connections;
    };

    bool await_ready() const noexcept { return !reply || reply->isFinished(); }

    void await_suspend(std::coroutine_handle<> handle)
    {
        auto state = std::make_shared<State>();
        state->handle = handle;
        auto fire = [state] {
            if (state->fired)
                return;
            state->fired = true;
            for (const auto &connection : state->connections)
                QObject::disconnect(connection);
            state->handle.resume();
        };
        QNetworkReply *target = reply.data();
        state->connections.push_back(
            QObject::connect(target, &QNetworkReply::metaDataChanged, target, fire));
        state->connections.push_back(QObject::connect(target, &QIODevice::readyRead, target, fire));
        state->connections.push_back(
            QObject::connect(target, &QNetworkReply::finished, target, fire));
        state->connections.push_back(QObject::connect(target, &QObject::destroyed, fire));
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

QNetworkRequest makeRequest(const QUrl &url, int timeoutSeconds)
{
    QNetworkRequest request(url);
    request.setTransferTimeout(timeoutSeconds * 1000);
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

void throwIfTransportFailed(const QNetworkReply *reply)
{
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

QCoro::Task<QByteArray> readAll(QNetworkReply *reply)
{
    QPointer<QNetworkReply> guard(reply);
    QByteArray body;
    while (guard && !guard->isFinished()) {
        body += guard->readAll();
        co_await nextEvent(guard);
    }
    if (!guard)
        throw NetworkError(QNetworkReply::OperationCanceledError,
                           QStringLiteral("The request was cancelled."));
    body += guard->readAll();
    throwIfTransportFailed(guard);
    co_return body;
}

QCoro::Task<bool> forEachLine(QNetworkReply *reply, std::function<bool(const QByteArray &)> onLine)
{
    QPointer<QNetworkReply> guard(reply);
    LineSplitter splitter;
    for (;;) {
        while (auto line = splitter.nextLine()) {
            if (!onLine(*line))
                co_return true;
        }
        if (!guard)
            throw NetworkError(QNetworkReply::OperationCanceledError,
                               QStringLiteral("The request was cancelled."));
        if (guard->bytesAvailable() > 0) {
            splitter.append(guard->readAll());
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
        co_await nextEvent(guard);
    }
}

std::optional<QByteArray> LineSplitter::nextLine()
{
    // Bytes already searched hold no line break: a long line arriving in many small pieces is
    // scanned once, not once per piece.
    const qsizetype end = m_buffer.indexOf('\n', std::max(m_start, m_scanned));
    if (end < 0) {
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
    if (rest.isEmpty())
        return std::nullopt;
    return rest;
}

} // namespace Http
} // namespace Quillora
