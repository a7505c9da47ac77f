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
    m_server.listen(QHostAddress::LocalHost, 0);
}

FakeWebSocketServer::~FakeWebSocketServer()
{
    m_server.close();
}

void FakeWebSocketServer::setSilent(bool silent)
{
    if (silent)
        m_server.pauseAccepting();
    else
        m_server.resumeAccepting();
}

QUrl FakeWebSocketServer::baseURL() const
{
    QUrl url;
    url.setScheme(QStringLiteral("ws"));
    url.setHost(QStringLiteral("127.0.0.1"));
    url.setPort(m_server.serverPort());
    return url;
}

QUrl FakeWebSocketServer::url(const QString &pathAndQuery) const
{
    return baseURL().resolved(QUrl(pathAndQuery));
}

} // namespace Quillora::Tests
