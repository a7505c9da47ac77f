#include "Onboarding/ApplicationRestart.h"

#include "Base/Coroutines.h"
#include "Base/LocalPeer.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QFuture>
#include <QtCore/QPointer>
#include <QtCore/QProcess>
#include <QtCore/QPromise>
#include <QtCore/QSocketNotifier>
#include <QtCore/QUuid>
#include <QtNetwork/QLocalServer>
#include <QtNetwork/QLocalSocket>

#include <QCoro/QCoroFuture>

#include <cerrno>
#include <csignal>
#include <sys/syscall.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace Quillora {

namespace {

enum class Outcome { confirmed, exited, timedOut };

// One outcome, whichever of the handshake, the process's end and the time limit comes first.
class Race final {
public:
    Race() { m_promise.start(); }
    void settle(Outcome outcome)
    {
        if (m_settled)
            return;
        m_settled = true;
        m_promise.addResult(outcome);
        m_promise.finish();
    }
    QFuture<Outcome> future() { return m_promise.future(); }

private:
    bool m_settled = false;
    QPromise<Outcome> m_promise;
};

// A descriptor that becomes readable when the process ends; -1 where the kernel offers none.
int openProcessDescriptor(qint64 pid)
{
#ifdef SYS_pidfd_open
    return int(::syscall(SYS_pidfd_open, pid_t(pid), 0));
#else
    (void)pid;
    return -1;
#endif
}

} // namespace

ApplicationRestart::Launch ApplicationRestart::Launch::current()
{
    QStringList arguments = QCoreApplication::arguments();
    if (!arguments.isEmpty())
        arguments.removeFirst();
    return { QCoreApplication::applicationFilePath(), arguments };
}

ApplicationRestart::ApplicationRestart(std::shared_ptr<Clock> clock, std::function<void()> quit,
                                       QObject *parent)
    : QObject(parent)
    , m_clock(std::move(clock))
    , m_quit(std::move(quit))
{
}

ApplicationRestart::~ApplicationRestart() = default;

QString ApplicationRestart::couldNotStart(const QString &reason)
{
    return u"Quillora could not start a new copy of itself ("_s + reason
        + u"), so it keeps running. Quit and open it again yourself."_s;
}

QString ApplicationRestart::stoppedAtOnce()
{
    return u"The new copy of Quillora stopped as soon as it started, so this one keeps running. "
           u"Quit and open it again yourself."_s;
}

QString ApplicationRestart::neverConfirmed()
{
    return u"The new copy of Quillora did not finish starting, so this one keeps running. Quit "
           u"and open it again yourself."_s;
}

QCoro::Task<std::optional<QString>> ApplicationRestart::restart(Launch launch)
{
    if (m_quitCalled)
        co_return std::nullopt;
    if (m_running)
        co_return u"Quillora is already restarting."_s;
    m_running = true;
    const QPointer<ApplicationRestart> self(this);

    QLocalServer server;
    // An abstract socket name leaves no file behind after a crash, and no stale one to trip on.
    server.setSocketOptions(QLocalServer::AbstractNamespaceOption);
    const QString name
        = u"quillora-restart-"_s + QUuid::createUuid().toString(QUuid::WithoutBraces);
    if (!server.listen(name)) {
        m_running = false;
        co_return couldNotStart(server.errorString());
    }

    auto race = std::make_shared<Race>();
    // The socket is reachable by every user of the machine: only our own user's word counts,
    // each connection is heard on its own, and one that says more than the line is dropped.
    const std::shared_ptr<Clock> clock = m_clock;
    QObject::connect(&server, &QLocalServer::newConnection, &server, [&server, race, clock] {
        while (QLocalSocket *socket = server.nextPendingConnection()) {
            if (!LocalPeer::isOwnUser(socket->socketDescriptor())) {
                socket->abort();
                socket->deleteLater();
                continue;
            }
            clock->schedule(lineTimeout, socket, [socket] { socket->abort(); });
            auto heard = std::make_shared<QByteArray>();
            QObject::connect(socket, &QLocalSocket::readyRead, socket, [socket, race, heard] {
                *heard += socket->read(handshakeLine.size() + 1 - heard->size());
                if (*heard == handshakeLine) {
                    race->settle(Outcome::confirmed);
                } else if (!handshakeLine.startsWith(*heard)) {
                    socket->abort();
                }
            });
        }
    });
    // A new copy that confirms and ends at once may be heard ending in the same turn of the
    // event loop as it connects, before its line is read: what it sent is read first, here and
    // now, and only a copy that said nothing "stopped at once".
    auto ended = [&server, race] {
        // Each look takes one waiting connection; a bounded number, so that another user
        // connecting without end cannot hold this copy here.
        bool noneWaiting = false;
        for (int look = 0; look < 16 && !noneWaiting && server.isListening(); ++look)
            server.waitForNewConnection(0, &noneWaiting);
        // Accepted connections are the server's children; a dropped one is no longer connected.
        for (QLocalSocket *socket :
             server.findChildren<QLocalSocket *>(Qt::FindDirectChildrenOnly)) {
            if (socket->state() == QLocalSocket::ConnectedState)
                socket->waitForReadyRead(0);
        }
        race->settle(Outcome::exited);
    };

    QProcess process;
    process.setProgram(launch.program);
    process.setArguments(launch.arguments);
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(handshakeVariable, name);
    process.setProcessEnvironment(environment);
    qint64 pid = 0;
    if (!process.startDetached(&pid)) {
        m_running = false;
        co_return couldNotStart(process.errorString());
    }
    m_pid = pid;

    std::unique_ptr<QSocketNotifier> endWatch;
    const int descriptor = openProcessDescriptor(pid);
    if (descriptor < 0 && errno == ESRCH) {
        // Gone before it could be watched.
        ended();
    } else if (descriptor >= 0) {
        endWatch = std::make_unique<QSocketNotifier>(descriptor, QSocketNotifier::Read);
        QObject::connect(endWatch.get(), &QSocketNotifier::activated, endWatch.get(), ended);
    }
    ClockTimer limit
        = m_clock->schedule(confirmationTimeout, this, [race] { race->settle(Outcome::timedOut); });

    QFuture<Outcome> settled = race->future();
    const Outcome outcome = co_await settled;
    limit.cancel();
    endWatch.reset();
    if (descriptor >= 0)
        ::close(descriptor);
    if (!self)
        co_return std::nullopt;
    m_running = false;
    switch (outcome) {
    case Outcome::confirmed:
        m_quitCalled = true;
        if (m_quit)
            m_quit();
        co_return std::nullopt;
    case Outcome::exited:
        co_return stoppedAtOnce();
    case Outcome::timedOut:
        // Two copies must never both run: the silent one goes.
        ::kill(pid_t(pid), SIGTERM);
        co_return neverConfirmed();
    }
    co_return neverConfirmed();
}

void ApplicationRestart::confirmRunning(const Environment &environment)
{
    const std::optional<QString> name = environment.value(handshakeVariable);
    qunsetenv(handshakeVariable.toLatin1().constData());
    if (!name || name->isEmpty())
        return;
    QLocalSocket socket;
    socket.setSocketOptions(QLocalSocket::AbstractNamespaceOption);
    socket.connectToServer(*name);
    if (!socket.waitForConnected(1000))
        return;
    socket.write(handshakeLine);
    socket.waitForBytesWritten(1000);
    socket.disconnectFromServer();
}

} // namespace Quillora

#include "moc_ApplicationRestart.cpp"
