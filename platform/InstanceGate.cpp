#include "InstanceGate.h"

#include "Base/LocalPeer.h"
#include "Diagnostics/DiagnosticsLog.h"

#include <QtCore/QCryptographicHash>
#include <QtCore/QDeadlineTimer>
#include <QtCore/QDir>
#include <QtCore/QTimer>
#include <QtCore/QtEndian>
#include <QtNetwork/QLocalServer>
#include <QtNetwork/QLocalSocket>

#include <unistd.h>

namespace Quillora {

namespace {

// A message is its length as four bytes, big-endian, then the bytes; the answer is one byte.
constexpr char taken = 'k';

QByteArray framed(const QByteArray &message)
{
    QByteArray bytes(4, Qt::Uninitialized);
    qToBigEndian(quint32(message.size()), bytes.data());
    return bytes + message;
}

} // namespace

InstanceGate::InstanceGate(QString name, QObject *parent)
    : QObject(parent)
    , m_name(std::move(name))
{
}

InstanceGate::~InstanceGate() = default;

QString InstanceGate::nameFor(const QString &dataFolder)
{
    const QByteArray folder = QDir::cleanPath(QDir(dataFolder).absolutePath()).toUtf8();
    const QByteArray digest = QCryptographicHash::hash(folder, QCryptographicHash::Sha256).toHex();
    return QStringLiteral("dev.brackwater.quillora.") + QString::number(::getuid())
        + QLatin1Char('.') + QString::fromLatin1(digest.left(16));
}

InstanceGate::Found InstanceGate::connectToRunning(int timeoutMilliseconds)
{
    auto socket = std::make_unique<QLocalSocket>();
    socket->setSocketOptions(QLocalSocket::AbstractNamespaceOption);
    socket->connectToServer(m_name);
    if (!socket->waitForConnected(timeoutMilliseconds))
        return Found::none;
    // Whoever listens under our name must be us: a callback handed to another user's process
    // would give it the sign-in.
    if (!LocalPeer::isOwnUser(socket->socketDescriptor())) {
        socket->abort();
        return Found::foreign;
    }
    m_socket = std::move(socket);
    return Found::ours;
}

InstanceGate::Role InstanceGate::claim()
{
    // Listening and connecting can race with a copy starting at the same moment: whoever loses
    // the listen finds the winner on the next round.
    for (int round = 0; round < 5; ++round) {
        switch (connectToRunning(500)) {
        case Found::ours:
            m_role = Role::yielding;
            return m_role;
        case Found::foreign:
            DiagnosticsLog::always(QStringLiteral(
                "another user holds the single-instance socket; running without it"));
            m_role = Role::running;
            return m_role;
        case Found::none:
            break;
        }
        auto server = std::make_unique<QLocalServer>();
        server->setSocketOptions(QLocalServer::AbstractNamespaceOption);
        if (server->listen(m_name)) {
            m_server = std::move(server);
            connect(m_server.get(), &QLocalServer::newConnection, this, &InstanceGate::accept);
            m_role = Role::running;
            return m_role;
        }
    }
    // Neither worked (no local sockets at all): run rather than refuse to start.
    m_role = Role::running;
    return m_role;
}

bool InstanceGate::handOver(const QByteArray &message, int timeoutMilliseconds)
{
    if (!m_socket && connectToRunning(timeoutMilliseconds) != Found::ours)
        return false;
    QDeadlineTimer deadline(timeoutMilliseconds);
    m_socket->write(framed(message));
    while (m_socket->bytesToWrite() > 0) {
        if (!m_socket->waitForBytesWritten(int(deadline.remainingTime())))
            return false;
    }
    while (m_socket->bytesAvailable() < 1) {
        if (deadline.hasExpired() || !m_socket->waitForReadyRead(int(deadline.remainingTime())))
            return false;
    }
    char answer = 0;
    const bool ok = m_socket->getChar(&answer) && answer == taken;
    m_socket->disconnectFromServer();
    return ok;
}

void InstanceGate::accept()
{
    while (QLocalSocket *socket = m_server->nextPendingConnection()) {
        // Only our own user may hand anything over.
        if (!LocalPeer::isOwnUser(socket->socketDescriptor())) {
            socket->abort();
            socket->deleteLater();
            continue;
        }
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        connect(socket, &QLocalSocket::readyRead, this, [this, socket] { readFrom(socket); });
        // A message that does not arrive whole in time is dropped with its connection.
        QTimer::singleShot(m_messageTimeoutMilliseconds, socket, [socket] { socket->abort(); });
        readFrom(socket);
    }
}

void InstanceGate::readFrom(QLocalSocket *socket)
{
    if (socket->bytesAvailable() < 4)
        return;
    char head[4];
    socket->peek(head, 4);
    const quint32 length = qFromBigEndian<quint32>(head);
    if (length > quint32(maximumMessageBytes)) {
        socket->abort();
        return;
    }
    if (socket->bytesAvailable() < 4 + qint64(length))
        return;
    socket->skip(4);
    const QByteArray message = socket->read(length);
    socket->putChar(taken);
    // One message per connection: the answer goes out and the connection ends.
    socket->disconnectFromServer();
    Q_EMIT messageReceived(message);
}

} // namespace Quillora
