/*
 * A TCP gate takes each connection on a port picked by the system and peeks at the opening request
 * until its head is complete. It then either refuses the connection with a 401 or hands the
 * untouched socket to the web-socket server, which does the handshake. Each upgraded socket gets a
 * peer object that records its messages and close code, and through which a test can answer.
 * Everything is driven by signals, so the event loop must run for anything to progress.
 */
#include "FakeWebSocketServer.h"

#include <QtNetwork/QTcpServer>

namespace Quillora::Tests {

QList<QString> FakeWebSocketPeer::texts() const
{
    QList<QString> found;
    for (const auto &message : messages) {
        if (message.isText)
            found.append(message.text);
    }
    return found;
}

QByteArray FakeWebSocketPeer::binaryJoined() const
{
    // Arrival order is kept and text in between is skipped: binary messages of 3 and 5 bytes
    // around a text give 8 bytes here, and 3, 5 from binarySizes().
    QByteArray joined;
    for (const auto &message : messages) {
        if (!message.isText)
            joined += message.data;
    }
    return joined;
}

QList<int> FakeWebSocketPeer::binarySizes() const
{
    QList<int> sizes;
    for (const auto &message : messages) {
        if (!message.isText)
            sizes.append(int(message.data.size()));
    }
    return sizes;
}

void FakeWebSocketPeer::sendText(const QString &text)
{
    // The pointer turns null once the socket is destroyed, so a late call does nothing.
    if (socket)
        socket->sendTextMessage(text);
}

void FakeWebSocketPeer::close(int code)
{
    if (socket)
        socket->close(QWebSocketProtocol::CloseCode(code));
}

void FakeWebSocketPeer::abort()
{
    if (socket)
        socket->abort();
}

FakeWebSocketServer::FakeWebSocketServer(QObject *parent)
    : QObject(parent)
    , m_server(QStringLiteral("fake"), QWebSocketServer::NonSecureMode)
{
    connect(&m_server, &QWebSocketServer::newConnection, this, [this] {
        while (QWebSocket *socket = m_server.nextPendingConnection()) {
            socket->setParent(this);
            auto peer = std::make_shared<FakeWebSocketPeer>();
            peer->socket = socket;
            peer->requestURL = socket->requestUrl();
            peer->authorization = socket->request().rawHeader("authorization");
            m_peers.append(peer);
            // The handlers can hold a plain pointer because m_peers keeps every peer for the
            // server's lifetime, even after a disconnect.
            FakeWebSocketPeer *raw = peer.get();
            connect(socket, &QWebSocket::textMessageReceived, this,
                    [this, raw](const QString &text) {
                        raw->messages.append({ true, text, {} });
                        if (onMessage)
                            onMessage(*raw, raw->messages.last());
                    });
            connect(socket, &QWebSocket::binaryMessageReceived, this,
                    [this, raw](const QByteArray &data) {
                        raw->messages.append({ false, {}, data });
                        if (onMessage)
                            onMessage(*raw, raw->messages.last());
                    });
            connect(socket, &QWebSocket::disconnected, this, [raw, socket] {
                raw->closedByClient = true;
                raw->closeCode = int(socket->closeCode());
            });
            if (onConnect)
                onConnect(*raw);
        }
    });
    // The web-socket server takes only what the gate hands it; it listens nowhere itself.
    connect(&m_gate, &QTcpServer::newConnection, this, [this] {
        while (QTcpSocket *socket = m_gate.nextPendingConnection()) {
            socket->setParent(this);
            // The flag is read once, as the connection arrives: a silent socket stays open with no
            // read handler, and changing the flag later does not affect it.
            if (m_silent)
                continue;
            connect(socket, &QTcpSocket::readyRead, this, [this, socket] { admit(socket); });
            // Bytes that came in before the connect above may raise no further readyRead, so they
            // are looked at now.
            if (socket->bytesAvailable() > 0)
                admit(socket);
        }
    });
    m_gate.listen(QHostAddress::LocalHost, 0);
}

void FakeWebSocketServer::admit(QTcpSocket *socket)
{
    // Nothing is read here: the web-socket server reads the whole request itself.
    const QByteArray head = socket->peek(socket->bytesAvailable());
    const qsizetype end = head.indexOf("\r\n\r\n");
    // A head split over several packets ends here; the bytes stay buffered and the next readyRead
    // tries again.
    if (end < 0)
        return;
    // From here on the socket's data must not come back to this method.
    disconnect(socket, &QTcpSocket::readyRead, this, nullptr);
    QByteArray authorization;
    for (const QByteArray &line : head.left(end).split('\n')) {
        const qsizetype colon = line.indexOf(':');
        // "Authorization: Bearer abc" matches in any letter case and yields "Bearer abc"; trimming
        // also removes the carriage return left by splitting at line feeds.
        if (colon > 0 && line.left(colon).trimmed().toLower() == "authorization")
            authorization = line.mid(colon + 1).trimmed();
    }
    if (acceptedAuthorization && authorization != *acceptedAuthorization) {
        refusedHandshakes.append(authorization);
        const QByteArray body
            = R"({"error":{"code":"unauthenticated","message":"Unknown token."}})";
        socket->write("HTTP/1.1 401 Unauthorized\r\nContent-Type: application/json\r\n"
                      "Content-Length: "
                      + QByteArray::number(body.size()) + "\r\nConnection: close\r\n\r\n" + body);
        // Closes only after the pending reply has been written, unlike an abort.
        socket->disconnectFromHost();
        return;
    }
    m_server.handleConnection(socket);
    // The request arrived before the server listened for it.
    QMetaObject::invokeMethod(socket, &QTcpSocket::readyRead, Qt::QueuedConnection);
}

FakeWebSocketServer::~FakeWebSocketServer()
{
    m_gate.close();
    m_server.close();
}

void FakeWebSocketServer::setSilent(bool silent)
{
    m_silent = silent;
}

QUrl FakeWebSocketServer::baseURL() const
{
    QUrl url;
    url.setScheme(QStringLiteral("ws"));
    url.setHost(QStringLiteral("127.0.0.1"));
    url.setPort(m_gate.serverPort());
    return url;
}

QUrl FakeWebSocketServer::url(const QString &pathAndQuery) const
{
    // A path such as "/a?b=1" keeps the scheme, host and port of the base and replaces the rest.
    return baseURL().resolved(QUrl(pathAndQuery));
}

} // namespace Quillora::Tests

#include "moc_FakeWebSocketServer.cpp"
