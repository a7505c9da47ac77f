#pragma once

#include "Base/AsyncStream.h"
#include "Service/WebSocketConnection.h"

#include <QtCore/QByteArray>
#include <QtCore/QObject>
#include <QtCore/QString>
#include <QtCore/QUrl>

#include <QCoro/QCoroTask>

#include <chrono>
#include <deque>
#include <memory>
#include <optional>
#include <variant>

namespace Quillora {

class QuilloraSession;

// One frame of the service's transcription socket.
struct TranscriptionSocketFrame {
    enum class Kind { partial, final, failed, ready };

    Kind kind = Kind::ready;
    QString text; // Partial, Final
    QString code; // Failed
    QString message; // Failed

    static TranscriptionSocketFrame partial(QString text)
    {
        return { Kind::partial, std::move(text), {}, {} };
    }
    static TranscriptionSocketFrame final_(QString text)
    {
        return { Kind::final, std::move(text), {}, {} };
    }
    static TranscriptionSocketFrame failed(QString code, QString message)
    {
        return { Kind::failed, {}, std::move(code), std::move(message) };
    }
    static TranscriptionSocketFrame ready() { return {}; }

    bool operator==(const TranscriptionSocketFrame &other) const = default;
};

// The streaming side of the service transcriber: audio goes out, frames come back.
class TranscriptionSocket {
public:
    virtual ~TranscriptionSocket() = default;

    // Called once. The stream ends normally after a final or error frame, or with the error that
    // broke the connection.
    virtual AsyncStream<TranscriptionSocketFrame> start() = 0;
    // Throws when the audio cannot go out directly.
    virtual QCoro::Task<> send(QByteArray audio) = 0;
    // No more audio will follow; throws when the end message cannot go out directly.
    virtual QCoro::Task<> finish() = 0;
    // Closes at once; later sends and finish() do nothing.
    virtual void cancel() = 0;
};

// The service's transcription socket "/v1/transcribe/stream" over a web socket, authorised by the
// session. Audio and the end message that arrive before the connection is set up queue, in order.
// Always owned through std::make_shared: the connection task keeps the socket alive while it runs.
class WebTranscriptionSocket final : public TranscriptionSocket,
                                     public std::enable_shared_from_this<WebTranscriptionSocket> {
public:
    // The largest frame the service may send: a partial or final transcript of one dictation
    // (an hour of speech is well under 100 KiB of text) or an error.
    static constexpr qint64 messageCeiling = 4 * 1024 * 1024;
    // How long the service has to answer the opening request: a minute, like the service's other
    // requests, so a slow start of the service is waited out rather than taken for an outage.
    static constexpr std::chrono::seconds handshakeTimeout { 60 };

    // Without a connector, connections are opened with openWebSocket() on the session's clock,
    // with handshakeTimeout and taking no message larger than messageCeiling.
    WebTranscriptionSocket(QuilloraSession *session, QUrl baseURL, std::optional<QString> language,
                           WebSocketConnector connector = {});

    AsyncStream<TranscriptionSocketFrame> start() override;
    QCoro::Task<> send(QByteArray audio) override;
    QCoro::Task<> finish() override;
    void cancel() override;

    // The socket address: https → wss, http → ws, "/v1/transcribe/stream" after the base path,
    // and the single query item "language" when a non-empty language is given.
    static std::optional<QUrl> socketURL(const QUrl &base, const std::optional<QString> &language);
    // A frame from one text message, or nullopt for a message to skip.
    static std::optional<TranscriptionSocketFrame> decode(const QString &text);

    static constexpr int goingAwayCloseCode = 1001;

private:
    static QCoro::Task<> pump(std::shared_ptr<WebTranscriptionSocket> self,
                              AsyncStream<TranscriptionSocketFrame> frames);
    QCoro::Task<> flushPending(std::shared_ptr<WebSocketConnection> connection);

    QPointer<QuilloraSession> m_session;
    QUrl m_baseURL;
    std::optional<QString> m_language;
    WebSocketConnector m_connector;

    std::shared_ptr<WebSocketConnection> m_connection;
    bool m_cancelled = false;
    std::deque<QByteArray> m_pendingAudio;
    bool m_endRequested = false;
    bool m_ready = false;
    bool m_framesEnded = false;
};

} // namespace Quillora
