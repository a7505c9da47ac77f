#pragma once

#include <QtCore/QByteArray>
#include <QtCore/QObject>
#include <QtCore/QString>

#include <memory>

class QLocalServer;
class QLocalSocket;

namespace Quillora {

// Keeps the application to one running copy per user and data folder. The first copy listens on
// a local socket; a later copy finds it there, hands it one message (its arguments) and steps
// aside. The socket lives in the abstract namespace: no socket file is left behind by a crash, and
// two copies starting at the same moment cannot both take over a stale one.
//
// An abstract socket has no file permissions, so every user of the machine can reach it: both
// ends ask the kernel who is at the other end (SO_PEERCRED) and deal only with their own user. A
// message is bounded in size and must arrive whole within a time limit, or the connection goes.
class InstanceGate final : public QObject {
    Q_OBJECT

public:
    enum class Role { running, yielding };

    // Larger than any list of arguments, far smaller than what a flood could make the copy keep.
    static constexpr qsizetype maximumMessageBytes = 64 * 1024;
    static constexpr int defaultMessageTimeoutMilliseconds = 5000;

    explicit InstanceGate(QString name, QObject *parent = nullptr);
    ~InstanceGate() override;

    // One gate per user and data folder, so tests with a folder of their own never meet the
    // user's running copy.
    static QString nameFor(const QString &dataFolder);

    const QString &name() const { return m_name; }

    // Becomes the running copy, or finds the one already running (then role() is `yielding` and
    // handOver() delivers to it). Waits briefly for the socket; called once, at start. A socket
    // of that name held by another user is no copy of ours: this copy then runs without a gate.
    Role claim();
    Role role() const { return m_role; }

    // A yielding copy: sends `message` to the running copy and waits until it was taken. False
    // when the running copy did not take it in time (it may just have quit).
    bool handOver(const QByteArray &message, int timeoutMilliseconds = 3000);

    // How long a connection may take to deliver its whole message before it is dropped.
    void setMessageTimeout(int milliseconds) { m_messageTimeoutMilliseconds = milliseconds; }

Q_SIGNALS:
    // The running copy: a later copy handed this over.
    void messageReceived(const QByteArray &message);

private:
    enum class Found { none, ours, foreign };

    void accept();
    void readFrom(QLocalSocket *socket);
    Found connectToRunning(int timeoutMilliseconds);

    QString m_name;
    Role m_role = Role::running;
    int m_messageTimeoutMilliseconds = defaultMessageTimeoutMilliseconds;
    std::unique_ptr<QLocalServer> m_server;
    std::unique_ptr<QLocalSocket> m_socket;
};

} // namespace Quillora
