#pragma once

// A web-socket server on 127.0.0.1 (ephemeral port) standing in for the service's transcription
// socket and AssemblyAI's streaming socket. It records every connection's opening request and
// messages, and lets the test (or a scripted responder) answer.

#include <QtCore/QByteArray>
#include <QtCore/QList>
#include <QtCore/QObject>
#include <QtCore/QPointer>
#include <QtCore/QUrl>
#include <QtWebSockets/QWebSocket>
#include <QtWebSockets/QWebSocketServer>
#include <QtNetwork/QTcpServer>

#include <functional>
#include <memory>
#include <optional>
#include <variant>

namespace Quillora::Tests {

struct PeerMessage {
    bool isText = false;
    QString text;
    QByteArray data;
};

class FakeWebSocketPeer {
public:
    QUrl requestURL;
    QByteArray authorization; // the opening request's authorization header, when readable
    QList<PeerMessage> messages;
    QPointer<QWebSocket> socket;
    bool closedByClient = false;
    int closeCode = -1;

    QList<QString> texts() const;
    QByteArray binaryJoined() const;
    QList<int> binarySizes() const;
    void sendText(const QString &text);
    void close(int code = 1000);
    void abort();
};

class FakeWebSocketServer final : public QObject {
    Q_OBJECT

public:
    explicit FakeWebSocketServer(QObject *parent = nullptr);
    ~FakeWebSocketServer() override;

    // ws://127.0.0.1:<port>
    QUrl baseURL() const;
    QUrl url(const QString &pathAndQuery) const;

    // When set, new connections are accepted at TCP level but the handshake is never answered.
    void setSilent(bool silent);

    // When set, only an opening request whose authorization header is exactly this value is
    // answered as a web socket; any other is refused with 401 and the service's error envelope
    // (code "unauthenticated"), as a service that no longer knows the token does.
    std::optional<QByteArray> acceptedAuthorization;
    // The opening requests refused so far, with the authorization header each carried.
    QList<QByteArray> refusedHandshakes;

    // Called for every message a client sends, after it has been recorded.
    std::function<void(FakeWebSocketPeer &, const PeerMessage &)> onMessage;
    // Called when a client has connected.
    std::function<void(FakeWebSocketPeer &)> onConnect;

    const QList<std::shared_ptr<FakeWebSocketPeer>> &peers() const { return m_peers; }
    FakeWebSocketPeer *lastPeer() const
    {
        return m_peers.isEmpty() ? nullptr : m_peers.last().get();
    }

private:
    void admit(QTcpSocket *socket);

    // Takes the connections first, so a handshake can be refused before the web-socket server
    // sees it.
    QTcpServer m_gate;
    QWebSocketServer m_server;
    bool m_silent = false;
    QList<std::shared_ptr<FakeWebSocketPeer>> m_peers;
};

} // namespace Quillora::Tests
