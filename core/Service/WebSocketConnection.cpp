/*
 * Turns the signals of a QWebSocket into calls that coroutines can await. Signal handlers and the
 * handshake timer record what happened in a SocketState and then resume the waiting coroutines,
 * which test the state again and either go on, wait once more or throw. The state is shared, so a
 * coroutine can finish after the connection object is gone. Nothing is locked: signals, timer and
 * callers have to run on the same thread.
 */
#include "WebSocketConnection.h"

#include "Service/HttpExchange.h"
#include "Service/NetworkError.h"

#include <QtCore/QPointer>
#include <QtCore/QRegularExpression>
#include <QtWebSockets/QWebSocket>

#include <coroutine>
#include <deque>
#include <vector>

namespace Quillora {

namespace {

// The status of a refused handshake, from the socket's error text (the only place the web-socket
// library reports it): the first three-digit number after "status code"; 0 when there is none.
int handshakeStatus(const QString &errorText)
{
    // "status code: 401" gives 401, and the colon and spaces may be absent. A number starting with
    // 6 or higher does not match and gives 0.
    const QRegularExpression status(QStringLiteral("status code:? *([1-5][0-9][0-9])"),
                                    QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch match = status.match(errorText);
    return match.hasMatch() ? match.captured(1).toInt() : 0;
}

// What the handlers, the connection and suspended coroutines know in common. Once closed is set,
// nothing here clears it; the other fields explain why and are read by closedError().
struct SocketState {
    std::deque<WebSocketMessage> inbox;
    bool closed = false;
    bool timedOut = false;
    // The HTTP status with which the server turned the opening handshake down; 0 when it did not.
    int refusedStatus = 0;
    QString closeReason;
    std::vector<std::coroutine_handle<>> waiters;

    void wakeAll()
    {
        // The list is emptied before anyone is resumed: a resumed coroutine may wait again at once
        // and add itself to waiters, which would invalidate a loop over that same vector. It then
        // waits for the next change, not this one.
        auto waiting = std::exchange(waiters, {});
        for (auto handle : waiting)
            handle.resume();
    }
};

// Suspends until the socket's state changes in any way (message, connect, close).
struct StateChange {
    std::shared_ptr<SocketState> state;
    // Always suspends, so callers test their condition first and await this inside a loop.
    bool await_ready() const noexcept { return false; }
    void await_suspend(std::coroutine_handle<> handle) { state->waiters.push_back(handle); }
    void await_resume() const noexcept { }
};

class QtWebSocketConnection final : public WebSocketConnection {
public:
    QtWebSocketConnection(const QNetworkRequest &request, Clock &clock,
                          std::chrono::duration<double> handshakeTimeout, qint64 messageCeiling)
        : m_socket(new QWebSocket())
        , m_state(std::make_shared<SocketState>())
    {
        // The handlers capture the shared state and the socket, not the connection object, so they
        // do not depend on its lifetime.
        auto state = m_state;
        QWebSocket *socket = m_socket;
        // A message is gathered whole before it is handed over: past the ceiling the socket
        // closes with "too much data" instead of buffering whatever the peer keeps sending.
        socket->setMaxAllowedIncomingMessageSize(quint64(messageCeiling));
        socket->setMaxAllowedIncomingFrameSize(quint64(messageCeiling));
        QObject::connect(socket, &QWebSocket::textMessageReceived, socket,
                         [state](const QString &text) {
                             state->inbox.emplace_back(text);
                             state->wakeAll();
                         });
        QObject::connect(socket, &QWebSocket::binaryMessageReceived, socket,
                         [state](const QByteArray &data) {
                             state->inbox.emplace_back(data);
                             state->wakeAll();
                         });
        // Records nothing: opened() reads the socket's own state when it wakes.
        QObject::connect(socket, &QWebSocket::connected, socket, [state] { state->wakeAll(); });
        QObject::connect(
            socket, &QWebSocket::disconnected, socket, [state, socket, messageCeiling] {
                // Set before wakeAll(), because waiters run inside that call and look at closed
                // straight away.
                state->closed = true;
                // Replaces any reason an earlier error left. An oversized message gets a text
                // naming the ceiling; everything else takes the socket's own text.
                state->closeReason = socket->closeCode() == QWebSocketProtocol::CloseCodeTooMuchData
                    ? QStringLiteral("The server sent a message larger than %1; the connection was "
                                     "closed.")
                          .arg(Http::describeSize(messageCeiling))
                    : socket->errorString();
                state->wakeAll();
            });
        QObject::connect(socket, qOverload<QAbstractSocket::SocketError>(&QWebSocket::error),
                         socket, [state, socket](QAbstractSocket::SocketError error) {
                             // Keeps the first reason recorded, so a follow-up error does not hide
                             // the cause.
                             if (state->closeReason.isEmpty())
                                 state->closeReason = socket->errorString();
                             // A handshake the server answered with anything but an upgrade leaves
                             // the socket connecting until the handshake deadline: it is over now,
                             // and its status tells the caller whether new credentials would help.
                             if (error == QAbstractSocket::ConnectionRefusedError && !state->closed
                                 && socket->state() != QAbstractSocket::ConnectedState) {
                                 // A refusal whose text holds 401 leads closedError() to
                                 // AuthenticationRequiredError. Without a status in the text this
                                 // stays 0, and the failure is reported as a closed connection.
                                 state->refusedStatus = handshakeStatus(socket->errorString());
                                 state->closed = true;
                                 // Drops the signal connections first, so that abort() cannot run
                                 // these handlers again and overwrite the reason.
                                 socket->disconnect();
                                 socket->abort();
                             }
                             // An error that leaves the socket in another state does not end the
                             // connection; waiters wake, find nothing changed and wait again.
                             if (socket->state() == QAbstractSocket::UnconnectedState)
                                 state->closed = true;
                             state->wakeAll();
                         });
        // The handshake deadline. It does nothing once the connection is open or closed; otherwise
        // it marks both closed and timedOut, which closedError() turns into TimeoutError.
        m_handshakeTimer = clock.schedule(handshakeTimeout.count(), socket, [state, socket] {
            if (state->closed || socket->state() == QAbstractSocket::ConnectedState)
                return;
            state->closed = true;
            state->timedOut = true;
            state->closeReason
                = QStringLiteral("The server did not answer the connection in time.");
            socket->disconnect();
            socket->abort();
            state->wakeAll();
        });
        QObject::connect(socket, &QWebSocket::connected, socket,
                         [timer = m_handshakeTimer]() mutable { timer.cancel(); });
        // Opened last, when the limits, handlers and deadline are all in place, so no early signal
        // goes unheard.
        socket->open(request);
    }

    ~QtWebSocketConnection() override
    {
        // The order matters: the deadline is cancelled and closed is set, then the socket is
        // silenced and aborted, and only then are waiters resumed, to find closed and throw.
        // deleteLater() is used because this destructor may run inside one of the socket's own
        // signals, when a resumed coroutine drops the connection.
        m_handshakeTimer.cancel();
        m_state->closed = true;
        if (m_socket) {
            m_socket->disconnect();
            m_socket->abort();
            m_socket->deleteLater();
        }
        m_state->wakeAll();
    }

    QCoro::Task<> opened() override
    {
        // Copied into the coroutine frame, because the connection may be destroyed while this is
        // suspended; after that only these two locals are used.
        auto state = m_state;
        QPointer<QWebSocket> socket = m_socket;
        // Every change wakes every waiter, including an arriving message, so the condition is
        // tested again each time.
        while (socket && !state->closed && socket->state() != QAbstractSocket::ConnectedState) {
            StateChange change { state }; // named: co_await temporaries (Base/Coroutines.h)
            co_await change;
        }
        if (!socket || state->closed || socket->state() != QAbstractSocket::ConnectedState)
            throw closedError(*state);
    }

    QCoro::Task<> send(WebSocketMessage message) override
    {
        auto state = m_state;
        QPointer<QWebSocket> socket = m_socket;
        auto handshake = opened(); // named: co_await temporaries (Base/Coroutines.h)
        co_await handshake;
        // Checked again after the wait, since the socket pointer may have become null or the
        // connection closed.
        if (!socket || state->closed)
            throw closedError(*state);
        if (const auto *text = std::get_if<QString>(&message))
            socket->sendTextMessage(*text);
        else
            socket->sendBinaryMessage(std::get<QByteArray>(message));
    }

    // Gives out queued messages before reporting a close: with two messages in the inbox and the
    // connection closed, two calls succeed and the third throws. When several calls wait, one
    // message wakes them all; the first takes it and the rest wait again.
    QCoro::Task<WebSocketMessage> receive() override
    {
        auto state = m_state;
        while (state->inbox.empty() && !state->closed) {
            StateChange change { state }; // named: co_await temporaries (Base/Coroutines.h)
            co_await change;
        }
        if (!state->inbox.empty()) {
            WebSocketMessage message = std::move(state->inbox.front());
            state->inbox.pop_front();
            co_return message;
        }
        throw closedError(*state);
    }

    void close(int closeCode) override
    {
        // Does not set closed itself. The disconnected handler does that when the close is done,
        // so messages arriving until then can still be read.
        if (m_socket && !m_state->closed)
            m_socket->close(QWebSocketProtocol::CloseCode(closeCode));
    }

private:
    // Picks the error by the most specific cause: a 401 gives AuthenticationRequiredError, another
    // status such as 503 ConnectionRefusedError, then a missed deadline TimeoutError, and anything
    // else RemoteHostClosedError.
    static NetworkError closedError(const SocketState &state)
    {
        if (state.refusedStatus == 401)
            return NetworkError(QNetworkReply::AuthenticationRequiredError, state.closeReason);
        if (state.refusedStatus != 0)
            return NetworkError(QNetworkReply::ConnectionRefusedError, state.closeReason);
        return NetworkError(
            state.timedOut ? QNetworkReply::TimeoutError : QNetworkReply::RemoteHostClosedError,
            state.closeReason.isEmpty() ? QStringLiteral("The connection was closed.")
                                        : state.closeReason);
    }

    // Becomes null by itself when the socket is destroyed, which is why each use tests it.
    QPointer<QWebSocket> m_socket;
    std::shared_ptr<SocketState> m_state;
    ClockTimer m_handshakeTimer;
};

} // namespace

std::shared_ptr<WebSocketConnection> openWebSocket(const QNetworkRequest &request,
                                                   std::shared_ptr<Clock> clock,
                                                   std::chrono::duration<double> handshakeTimeout,
                                                   qint64 messageCeiling)
{
    return std::make_shared<QtWebSocketConnection>(request, *clock, handshakeTimeout,
                                                   messageCeiling);
}

std::shared_ptr<WebSocketConnection> openWebSocket(const QNetworkRequest &request)
{
    // Takes the default handshake timeout of 30 seconds and the message ceiling of 4 MiB.
    return openWebSocket(request, Clock::system());
}

} // namespace Quillora
