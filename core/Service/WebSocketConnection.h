#pragma once

#include "Base/Clock.h"

#include <QtCore/QByteArray>
#include <QtCore/QString>
#include <QtNetwork/QNetworkRequest>

#include <QCoro/QCoroTask>

#include <chrono>
#include <functional>
#include <memory>
#include <variant>

namespace Quillora {

// One web-socket message: text or binary data.
using WebSocketMessage = std::variant<QString, QByteArray>;

// A web-socket connection as the streaming clients use it. Opening does not wait for the
// handshake: a failed handshake shows up as a failing send() or receive(). A handshake the server
// turned down fails them at once, with NetworkError AuthenticationRequiredError for a 401 (the
// credentials were refused) and ConnectionRefusedError for any other status.
class WebSocketConnection {
public:
    virtual ~WebSocketConnection() = default;

    // Waits for the handshake when it is still under way; throws NetworkError when the
    // connection is not open.
    virtual QCoro::Task<> opened() = 0;
    // Waits for the handshake when it is still under way; throws NetworkError when the
    // connection is not open.
    virtual QCoro::Task<> send(WebSocketMessage message) = 0;
    // The next message from the peer, in order; throws NetworkError once the connection is closed
    // or broken and every message that arrived before has been read.
    virtual QCoro::Task<WebSocketMessage> receive() = 0;
    // Closes with the given close code and no reason. Never fails.
    virtual void close(int closeCode) = 0;
};

using WebSocketConnector
    = std::function<std::shared_ptr<WebSocketConnection>(const QNetworkRequest &)>;

inline constexpr std::chrono::seconds defaultHandshakeTimeout { 30 };
// The largest message a streaming client takes in unless it names its own: the streaming peers
// send JSON frames of a transcript's text, far smaller than this.
inline constexpr qint64 defaultMessageCeiling = 4 * 1024 * 1024;

// Opens real connections with QWebSocket (main thread). A handshake the server has not answered
// within `handshakeTimeout` on `clock` closes the connection, so send() and receive() fail with
// NetworkError (TimeoutError) instead of waiting forever. A message (or one frame of it) larger
// than `messageCeiling` is not gathered: the connection is closed ("too much data") and
// receive() fails with NetworkError naming the ceiling.
std::shared_ptr<WebSocketConnection>
openWebSocket(const QNetworkRequest &request, std::shared_ptr<Clock> clock,
              std::chrono::duration<double> handshakeTimeout = defaultHandshakeTimeout,
              qint64 messageCeiling = defaultMessageCeiling);
// The same on the system clock.
std::shared_ptr<WebSocketConnection> openWebSocket(const QNetworkRequest &request);

} // namespace Quillora
