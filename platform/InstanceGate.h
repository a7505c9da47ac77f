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
class InstanceGate final : public QObject {
    Q_OBJECT

public:
    enum class Role { running, yielding };

    explicit InstanceGate(QString name, QObject *parent = nullptr);
    ~InstanceGate() override;

    // One gate per user and data folder, so tests with a folder of their own never meet the
    // user's running copy.
    static QString nameFor(const QString &dataFolder);

    const QString &name() const { return m_name; }

    // Becomes the running copy, or finds the one already running (then role() is `yielding` and
    // handOver() delivers to it). Waits briefly for the socket; called once, at start.
    Role claim();
    Role role() const { return m_role; }

    // A yielding copy: sends `message` to the running copy and waits until it was taken. False
    // when the running copy did not take it in time (it may just have quit).
    bool handOver(const QByteArray &message, int timeoutMilliseconds = 3000);

Q_SIGNALS:
    // The running copy: a later copy handed this over.
    void messageReceived(const QByteArray &message);

private:
    void accept();
    void readFrom(QLocalSocket *socket);
    bool connectToRunning(int timeoutMilliseconds);

    QString m_name;
    Role m_role = Role::running;
    std::unique_ptr<QLocalServer> m_server;
    std::unique_ptr<QLocalSocket> m_socket;
};

} // namespace Quillora
