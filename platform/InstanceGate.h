#pragma once

#include <QtCore/QByteArray>
#include <QtCore/QObject>
#include <QtCore/QString>

#include <atomic>
#include <memory>
#include <optional>

class QLocalServer;
class QLocalSocket;
class QThread;

namespace Quillora {

// Keeps the application to one running copy per user and data folder. The first copy holds a lock
// on a file in the data folder and listens on a local socket beside it; a later copy finds the
// lock taken, hands the running copy one message (its arguments) over the socket and steps aside.
//
// Both live in the data folder, which is the user's alone (0700): no other user can take the lock,
// bind the socket or reach it, so nobody else can hold the gate and make a second copy run, or
// receive a sign-in callback meant for this one. The lock goes with its process, so a crash
// leaves nothing that keeps the next copy out, and only the lock's holder replaces a stale socket,
// so two copies starting at the same moment cannot both take over. Each end still asks the kernel
// who is at the other end (SO_PEERCRED) and deals only with its own user; a message is bounded in
// size and must arrive whole within a time limit, or the connection goes.
//
// The running copy takes hand-overs on a thread of its own and answers at once, whatever its main
// thread is busy with (starting up, say): the message waits for the main thread in the queue of
// `messageReceived`. So a running copy that does not answer within a second is not busy but
// stopped or stuck, and a later copy need not wait longer to say so.
class InstanceGate final : public QObject {
    Q_OBJECT

public:
    enum class Role { running, yielding };
    // What became of a hand-over.
    enum class Delivery {
        // The running copy took the message.
        taken,
        // The running copy's process is stopped (a debugger, a job control stop): the message
        // waits in its socket, and it takes it once it continues.
        stopped,
        // The running copy did not answer in time: the message waits in its socket for it.
        unanswered,
        // The running copy holds the lock but nobody listens for it: the message went nowhere.
        unreachable,
    };

    // Larger than any list of arguments, far smaller than what a flood could make the copy keep.
    static constexpr qsizetype maximumMessageBytes = 64 * 1024;
    static constexpr int defaultMessageTimeoutMilliseconds = 5000;
    // How long a later copy waits for the running copy's answer, and for its socket.
    static constexpr int defaultAnswerMilliseconds = 1000;
    static constexpr int socketWaitMilliseconds = 2000;

    // The gate of the copies that keep their files in `dataFolder`.
    explicit InstanceGate(QString dataFolder, QObject *parent = nullptr);
    ~InstanceGate() override;

    // Where the running copy listens: "instance.socket" in the data folder, or, when that path is
    // too long for a local socket, a name of its own (from the data folder's path) in the user's
    // runtime folder, or without a runtime folder in "/tmp/quillora-<uid>", which is made the
    // user's alone (0700); one another user holds is passed over for "/tmp/quillora-<uid>.2" ….
    // When all of those are taken: a name in the abstract namespace, written "@quillora-…", fresh
    // and random each time a copy listens and written down in "instance.name" in the data folder
    // (only "@" while none is): nobody else can read it, so nobody can take it first.
    static QString socketPathFor(const QString &dataFolder);
    // The lock file: "instance.lock" in the data folder.
    static QString lockPathFor(const QString &dataFolder);
    // Whether a copy holds the gate of `dataFolder` now (a copy of this process counts too).
    static bool isHeld(const QString &dataFolder);
    // Whether a running copy of our own user answers on the gate's socket within the time.
    static bool answers(const QString &dataFolder, int timeoutMilliseconds);

    const QString &dataFolder() const { return m_folder; }
    // The socket's path.
    const QString &name() const { return m_name; }

    // Becomes the running copy, or finds the one already running (then role() is `yielding` and
    // handOver() delivers to it). Waits briefly for the running copy's socket, not at all when
    // the lock's holder is stopped; called once, at start. A copy that holds the lock and never
    // answers is still the running copy.
    Role claim();
    Role role() const { return m_role; }

    // A yielding copy: sends `message` to the running copy and waits until it was taken, at most
    // `answerMilliseconds`, and not at all once its process is found stopped.
    Delivery handOver(const QByteArray &message,
                      int answerMilliseconds = defaultAnswerMilliseconds);
    // A yielding copy: the running copy's process, when the kernel could tell.
    std::optional<qint64> runningProcess() const { return m_runningProcess; }

    // How long a connection may take to deliver its whole message before it is dropped.
    void setMessageTimeout(int milliseconds) { m_messageTimeoutMilliseconds = milliseconds; }

Q_SIGNALS:
    // The running copy: a later copy handed this over.
    void messageReceived(const QByteArray &message);

private:
    void accept();
    void readFrom(QLocalSocket *socket);
    bool takeLock();
    void listen();
    void serve(std::unique_ptr<QLocalServer> server);
    bool connectToRunning(int timeoutMilliseconds);
    bool runningCopyIsStopped() const;

    QString m_folder;
    QString m_name;
    int m_lock = -1;
    Role m_role = Role::running;
    std::atomic<int> m_messageTimeoutMilliseconds = defaultMessageTimeoutMilliseconds;
    std::optional<qint64> m_runningProcess;
    // The running copy's listener and the thread it answers on.
    std::unique_ptr<QThread> m_thread;
    QLocalServer *m_server = nullptr;
    std::unique_ptr<QLocalSocket> m_socket;
};

} // namespace Quillora
