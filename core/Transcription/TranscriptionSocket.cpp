#include "TranscriptionSocket.h"

#include "Base/Json.h"
#include "Base/Text.h"
#include "Service/HttpExchange.h"
#include "Service/NetworkError.h"
#include "Service/QuilloraAPIError.h"
#include "Service/QuilloraSession.h"

#include <QtCore/QJsonDocument>
#include <QtCore/QUrlQuery>

namespace Quillora {

namespace {
const QString endMessage = QStringLiteral("{\"type\":\"end\"}");
}

WebTranscriptionSocket::WebTranscriptionSocket(QuilloraSession *session, QUrl baseURL,
                                               std::optional<QString> language,
                                               WebSocketConnector connector)
    : m_session(session)
    , m_baseURL(std::move(baseURL))
    , m_language(std::move(language))
    , m_connector(std::move(connector))
{
    if (!m_connector) {
        std::shared_ptr<Clock> clock = session ? session->clock() : Clock::system();
        m_connector = [clock](const QNetworkRequest &request) {
            return openWebSocket(request, clock, handshakeTimeout, messageCeiling);
        };
    }
}

std::optional<QUrl> WebTranscriptionSocket::socketURL(const QUrl &base,
                                                      const std::optional<QString> &language)
{
    if (!base.isValid())
        return std::nullopt;
    QUrl url = base;
    if (url.scheme() == u"https")
        url.setScheme(QStringLiteral("wss"));
    else if (url.scheme() == u"http")
        url.setScheme(QStringLiteral("ws"));
    QString path = url.path();
    if (path.endsWith(QLatin1Char('/')))
        path.chop(1);
    url.setPath(path + QStringLiteral("/v1/transcribe/stream"));
    if (language && !language->isEmpty()) {
        QUrlQuery query;
        query.addQueryItem(QStringLiteral("language"), *language);
        url.setQuery(query);
    }
    if (!url.isValid())
        return std::nullopt;
    return url;
}

std::optional<TranscriptionSocketFrame> WebTranscriptionSocket::decode(const QString &text)
{
    const QJsonDocument document = QJsonDocument::fromJson(text.toUtf8());
    if (!document.isObject())
        return std::nullopt;
    const QJsonObject object = document.object();
    const QJsonValue type = object.value(u"type");
    if (!type.isString())
        return std::nullopt;
    const QString name = type.toString();
    if (name == u"ready")
        return TranscriptionSocketFrame::ready();
    if (name == u"partial" || name == u"final") {
        const QJsonValue value = object.value(u"text");
        if (!value.isString())
            return std::nullopt;
        QString trimmed = Text::trimWhitespaceAndNewlines(value.toString());
        return name == u"partial" ? TranscriptionSocketFrame::partial(std::move(trimmed))
                                  : TranscriptionSocketFrame::final_(std::move(trimmed));
    }
    if (name == u"error") {
        const QJsonValue code = object.value(u"code");
        const QJsonValue message = object.value(u"message");
        return TranscriptionSocketFrame::failed(
            code.isString() ? code.toString() : QStringLiteral("internal"),
            message.isString() ? message.toString() : QStringLiteral("The dictation failed."));
    }
    return std::nullopt;
}

AsyncStream<TranscriptionSocketFrame> WebTranscriptionSocket::start()
{
    AsyncStream<TranscriptionSocketFrame> frames;
    std::weak_ptr<WebTranscriptionSocket> weak = weak_from_this();
    // A consumer that stops reading closes the connection, which ends the pump. The handler
    // holds no copy of the stream: the stream would keep itself alive through its own handler.
    frames.onTermination([weak] {
        if (auto self = weak.lock(); self && !self->m_framesEnded)
            self->cancel();
    });
    pump(shared_from_this(), frames);
    return frames;
}

QCoro::Task<> WebTranscriptionSocket::pump(std::shared_ptr<WebTranscriptionSocket> self,
                                           AsyncStream<TranscriptionSocketFrame> frames)
{
    // Every ending of the frames goes through here, so the termination handler can tell the
    // pump's own end from a consumer that stopped reading.
    const auto end = [&self, &frames](std::exception_ptr error) {
        self->m_framesEnded = true;
        frames.finish(std::move(error));
    };
    const auto url = socketURL(self->m_baseURL, self->m_language);
    if (!url) {
        end(std::make_exception_ptr(QuilloraAPIError::badAPIURL()));
        co_return;
    }
    if (!self->m_session) {
        end(std::make_exception_ptr(QuilloraAPIError::unauthenticated()));
        co_return;
    }
    // A handshake refused with 401 means the access token is no longer good: it is renewed at
    // once and the socket opened again with the new one, once. Audio waits in the queue until a
    // connection is open, so none is lost to the refused one.
    std::shared_ptr<WebSocketConnection> connection;
    for (bool renewed = false;;) {
        QNetworkRequest request = Http::makeRequest(*url);
        try {
            request = co_await self->m_session->authorized(request);
        } catch (...) {
            end(std::current_exception());
            co_return;
        }
        if (self->m_cancelled) {
            end(nullptr);
            co_return;
        }
        try {
            connection = self->m_connector(request);
        } catch (...) {
            // Nobody else would ever end the frames: the consumer would wait for good.
            end(std::current_exception());
            co_return;
        }
        self->m_connection = connection;
        if (renewed)
            break;
        bool refusedToken = false;
        try {
            auto handshake = connection->opened(); // named: co_await temporaries
            co_await handshake;
        } catch (const NetworkError &error) {
            refusedToken = error.code() == QNetworkReply::AuthenticationRequiredError;
        } catch (...) {
            // Any other failure is the receive loop's to report.
        }
        if (!refusedToken || self->m_cancelled || !self->m_session)
            break;
        renewed = true;
        if (self->m_connection == connection)
            self->m_connection = nullptr;
        try {
            auto renewal = self->m_session->refreshAfterRejection(); // named, as above
            co_await renewal;
        } catch (...) {
            end(std::current_exception());
            co_return;
        }
        if (self->m_cancelled) {
            end(nullptr);
            co_return;
        }
    }
    co_await self->flushPending(connection);

    for (;;) {
        WebSocketMessage message;
        try {
            message = co_await connection->receive();
        } catch (...) {
            end(std::current_exception());
            co_return;
        }
        const auto *text = std::get_if<QString>(&message);
        if (!text)
            continue;
        const auto frame = decode(*text);
        if (!frame)
            continue;
        frames.yield(*frame);
        if (frame->kind == TranscriptionSocketFrame::Kind::final
            || frame->kind == TranscriptionSocketFrame::Kind::failed) {
            end(nullptr);
            co_return;
        }
    }
}

QCoro::Task<> WebTranscriptionSocket::flushPending(std::shared_ptr<WebSocketConnection> connection)
{
    // Audio queued while this loop waits joins the same queue, so the order never changes.
    while (!m_pendingAudio.empty()) {
        QByteArray audio = std::move(m_pendingAudio.front());
        m_pendingAudio.pop_front();
        if (m_cancelled)
            continue;
        try {
            WebSocketMessage message { std::move(audio) };
            co_await connection->send(std::move(message));
        } catch (...) {
            // A closed connection is reported by the receive loop, which ends the stream.
        }
    }
    m_ready = true;
    if (m_endRequested && !m_cancelled) {
        m_endRequested = false;
        try {
            WebSocketMessage message { endMessage };
            co_await connection->send(std::move(message));
        } catch (...) {
            // As above: the receive loop reports the closed connection.
        }
    }
}

QCoro::Task<> WebTranscriptionSocket::send(QByteArray audio)
{
    if (m_cancelled)
        co_return;
    if (m_ready && m_connection) {
        auto connection = m_connection;
        WebSocketMessage message { std::move(audio) };
        co_await connection->send(std::move(message));
        co_return;
    }
    m_pendingAudio.push_back(std::move(audio));
}

QCoro::Task<> WebTranscriptionSocket::finish()
{
    if (m_cancelled)
        co_return;
    if (m_ready && m_connection) {
        auto connection = m_connection;
        WebSocketMessage message { endMessage };
        co_await connection->send(std::move(message));
        co_return;
    }
    m_endRequested = true;
}

void WebTranscriptionSocket::cancel()
{
    m_cancelled = true;
    m_pendingAudio.clear();
    if (auto connection = std::exchange(m_connection, nullptr))
        connection->close(goingAwayCloseCode);
}

} // namespace Quillora
