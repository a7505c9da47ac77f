#include "InstanceGate.h"

#include "Base/Files.h"
#include "Base/LocalPeer.h"
#include "Diagnostics/DiagnosticsLog.h"

#include <QtCore/QCryptographicHash>
#include <QtCore/QDeadlineTimer>
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QRandomGenerator>
#include <QtCore/QThread>
#include <QtCore/QTimer>
#include <QtCore/QtEndian>
#include <QtNetwork/QLocalServer>
#include <QtNetwork/QLocalSocket>

#include <cerrno>
#include <optional>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/un.h>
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

// Opens the lock file for taking the lock: ours alone, a regular file, never through a link. One
// left by someone else (or made wider than ours by an earlier version) is replaced; whoever may
// still hold it then holds a file nobody looks at.
int openLockFile(const QByteArray &path)
{
    for (int attempt = 0; attempt < 3; ++attempt) {
        const int fd = ::open(path.constData(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
        struct stat st { };
        if (fd >= 0 && ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_uid == ::geteuid()
            && (st.st_mode & 077) == 0)
            return fd;
        if (fd >= 0)
            ::close(fd);
        else if (errno != ELOOP)
            return -1;
        ::unlink(path.constData());
    }
    return -1;
}

// The user's runtime folder, when it is theirs alone.
QString privateRuntimeFolder()
{
    const QByteArray folder = qgetenv("XDG_RUNTIME_DIR");
    struct stat st { };
    if (folder.isEmpty() || ::stat(folder.constData(), &st) != 0 || !S_ISDIR(st.st_mode)
        || st.st_uid != ::geteuid() || (st.st_mode & 077) != 0)
        return QString();
    return QFile::decodeName(folder);
}

// A folder of the user's alone in the system's temporary folder, for a socket when the data folder
// is too deep and there is no runtime folder. Each copy of the same user works out the same one:
// "/tmp/quillora-<uid>", made 0700 when missing. One that is not the user's alone (another user
// made it first, or it is a link) is passed over for the next name, ".2", ".3" …, so nobody else
// can bind the socket or swap it. Empty when none can be had.
QString privateTemporaryFolder()
{
    const QString base = QStringLiteral("/tmp/quillora-") + QString::number(::geteuid());
    for (int n = 1; n <= 16; ++n) {
        const QString folder = n == 1 ? base : base + u'.' + QString::number(n);
        const QByteArray path = QFile::encodeName(folder);
        if (::mkdir(path.constData(), 0700) == 0)
            ::chmod(path.constData(), 0700);
        else if (errno != EEXIST)
            return QString();
        struct stat st { };
        if (::lstat(path.constData(), &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == ::geteuid()
            && (st.st_mode & 077) == 0)
            return folder;
    }
    return QString();
}

bool fitsASocket(const QString &path)
{
    return QFile::encodeName(path).size() < qsizetype(sizeof(sockaddr_un::sun_path));
}

// The last way out, when every private folder under /tmp is taken by someone else: a socket of
// the abstract namespace. Such a name carries no permissions and anyone may bind a name they can
// guess first, so the running copy binds a fresh random one each time it listens and writes it
// down in the data folder, which only its user can read; the later copy reads it there. Either end
// still checks who is at the other (LocalPeer).
constexpr QLatin1Char abstractMark('@');
const QString abstractPrefix = QStringLiteral("quillora-");

QString abstractNameFile(const QString &folder)
{
    return folder + QStringLiteral("/instance.name");
}

bool isAbstract(const QString &name)
{
    return name.startsWith(abstractMark);
}

// The name the running copy wrote down, marked as abstract; only the mark when there is none.
QString recordedAbstractName(const QString &folder)
{
    std::optional<QByteArray> recorded;
    try {
        recorded = Files::readIfExists(abstractNameFile(folder), 256);
    } catch (const Files::FileError &) {
    }
    const QString name = recorded ? QString::fromLatin1(recorded->trimmed()) : QString();
    if (!name.startsWith(abstractPrefix) || !fitsASocket(name))
        return QString(abstractMark);
    return abstractMark + name;
}

QString freshAbstractName()
{
    QByteArray random(16, Qt::Uninitialized);
    QRandomGenerator::system()->fillRange(reinterpret_cast<quint32 *>(random.data()),
                                          random.size() / int(sizeof(quint32)));
    return abstractMark + abstractPrefix + QString::number(::geteuid()) + u'-'
        + QString::fromLatin1(random.toHex());
}

// A socket that reaches `name`, abstract or a path.
void aimAt(QLocalSocket &socket, const QString &name)
{
    if (isAbstract(name)) {
        socket.setSocketOptions(QLocalSocket::AbstractNamespaceOption);
        socket.connectToServer(name.mid(1));
        return;
    }
    socket.connectToServer(name);
}

// The process that holds the lock on the file at `path`, from the kernel's table of locks
// ("1: FLOCK  ADVISORY  WRITE 4242 08:01:131090 0 EOF"; "1: -> FLOCK …" is one waiting for it).
std::optional<qint64> lockHolder(const QString &path)
{
    struct stat st { };
    if (::stat(QFile::encodeName(path).constData(), &st) != 0)
        return std::nullopt;
    QFile table(QStringLiteral("/proc/locks"));
    if (!table.open(QIODevice::ReadOnly))
        return std::nullopt;
    const QByteArray file
        = QByteArray::number(qulonglong(::major(st.st_dev)), 16).rightJustified(2, '0') + ':'
        + QByteArray::number(qulonglong(::minor(st.st_dev)), 16).rightJustified(2, '0') + ':'
        + QByteArray::number(qulonglong(st.st_ino));
    for (const QByteArray &line : table.readAll().split('\n')) {
        const QList<QByteArray> fields = line.simplified().split(' ');
        if (fields.size() < 6 || fields[1] != "FLOCK" || fields[5] != file)
            continue;
        bool ok = false;
        const qint64 process = fields[4].toLongLong(&ok);
        if (ok && process > 0)
            return process;
    }
    return std::nullopt;
}

// Whether `process` is stopped (by a signal or a debugger): it answers nothing until it goes on.
bool isStopped(qint64 process)
{
    QFile stat(QStringLiteral("/proc/") + QString::number(process) + QStringLiteral("/stat"));
    if (!stat.open(QIODevice::ReadOnly))
        return false;
    // "4242 (quillora) T …": the state follows the name, which may itself hold ") ".
    const QByteArray text = stat.readAll();
    const qsizetype end = text.lastIndexOf(") ");
    if (end < 0 || end + 2 >= text.size())
        return false;
    const char state = text.at(end + 2);
    return state == 'T' || state == 't';
}

} // namespace

InstanceGate::InstanceGate(QString dataFolder, QObject *parent)
    : QObject(parent)
    , m_folder(QDir::cleanPath(QDir(dataFolder).absolutePath()))
    , m_name(socketPathFor(m_folder))
{
}

InstanceGate::~InstanceGate()
{
    // The socket goes before the lock: a copy that takes the lock next finds no socket of ours.
    // The listener is deleted on its own thread, at the latest as the thread ends.
    if (m_thread) {
        m_server->deleteLater();
        m_thread->quit();
        m_thread->wait();
    }
    if (m_lock >= 0)
        ::close(m_lock);
}

QString InstanceGate::socketPathFor(const QString &dataFolder)
{
    const QString folder = QDir::cleanPath(QDir(dataFolder).absolutePath());
    const QString inFolder = folder + QStringLiteral("/instance.socket");
    if (fitsASocket(inFolder))
        return inFolder;
    // A local socket's path is short; a deep data folder gets a name of its own in the runtime
    // folder, or without one (or with one as deep) in a private folder under /tmp.
    const QByteArray digest
        = QCryptographicHash::hash(QFile::encodeName(folder), QCryptographicHash::Sha256).toHex();
    const QString name = QStringLiteral("/quillora-") + QString::fromLatin1(digest.left(16))
        + QStringLiteral(".socket");
    const QString runtime = privateRuntimeFolder();
    if (!runtime.isEmpty() && fitsASocket(runtime + name))
        return runtime + name;
    const QString temporary = privateTemporaryFolder();
    if (!temporary.isEmpty())
        return temporary + name;
    return recordedAbstractName(folder);
}

QString InstanceGate::lockPathFor(const QString &dataFolder)
{
    return QDir::cleanPath(QDir(dataFolder).absolutePath()) + QStringLiteral("/instance.lock");
}

bool InstanceGate::isHeld(const QString &dataFolder)
{
    const int fd = ::open(QFile::encodeName(lockPathFor(dataFolder)).constData(),
                          O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0)
        return false;
    const bool held = ::flock(fd, LOCK_EX | LOCK_NB) != 0 && errno == EWOULDBLOCK;
    // Closing lets go of the lock when it was taken here.
    ::close(fd);
    return held;
}

bool InstanceGate::answers(const QString &dataFolder, int timeoutMilliseconds)
{
    QLocalSocket socket;
    aimAt(socket, socketPathFor(dataFolder));
    return socket.waitForConnected(timeoutMilliseconds)
        && LocalPeer::isOwnUser(socket.socketDescriptor());
}

bool InstanceGate::takeLock()
{
    if (m_lock >= 0)
        return true;
    try {
        Files::ensureFolder(m_folder);
    } catch (const Files::FileError &) {
        return false;
    }
    const int fd = openLockFile(QFile::encodeName(lockPathFor(m_folder)));
    if (fd < 0)
        return false;
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        ::close(fd);
        return false;
    }
    m_lock = fd;
    return true;
}

void InstanceGate::listen()
{
    auto server = std::make_unique<QLocalServer>();
    if (isAbstract(m_name)) {
        m_name = freshAbstractName();
        server->setSocketOptions(QLocalServer::AbstractNamespaceOption);
        if (!server->listen(m_name.mid(1))) {
            DiagnosticsLog::always(QStringLiteral("the single-instance socket could not listen: ")
                                   + server->errorString());
            return;
        }
        // Written once the name is ours: a later copy never finds a name nobody listens on yet.
        try {
            Files::writeAtomically(abstractNameFile(m_folder), m_name.mid(1).toLatin1(),
                                   { .secret = true });
        } catch (const Files::FileError &error) {
            DiagnosticsLog::always(QStringLiteral("the single-instance socket's name could not "
                                                  "be written down: ")
                                   + error.description());
            return;
        }
        serve(std::move(server));
        return;
    }
    // Only the lock's holder gets here: a socket file still there is a crashed copy's.
    QLocalServer::removeServer(m_name);
    if (!server->listen(m_name)) {
        DiagnosticsLog::always(QStringLiteral("the single-instance socket could not listen: ")
                               + server->errorString());
        return;
    }
    serve(std::move(server));
}

void InstanceGate::serve(std::unique_ptr<QLocalServer> server)
{
    m_thread = std::make_unique<QThread>();
    m_thread->setObjectName(QStringLiteral("instance gate"));
    m_server = server.release();
    connect(m_server, &QLocalServer::newConnection, m_server, [this] { accept(); });
    m_server->moveToThread(m_thread.get());
    m_thread->start();
}

bool InstanceGate::connectToRunning(int timeoutMilliseconds)
{
    // The running copy may write its abstract name down only now: it is read afresh each time.
    if (isAbstract(m_name))
        m_name = recordedAbstractName(m_folder);
    auto socket = std::make_unique<QLocalSocket>();
    aimAt(*socket, m_name);
    if (!socket->waitForConnected(timeoutMilliseconds))
        return false;
    // Whoever listens there must be us: a callback handed to another user's process would give
    // it the sign-in.
    if (!LocalPeer::isOwnUser(socket->socketDescriptor())) {
        socket->abort();
        return false;
    }
    m_runningProcess = LocalPeer::processID(socket->socketDescriptor());
    m_socket = std::move(socket);
    return true;
}

bool InstanceGate::runningCopyIsStopped() const
{
    return m_runningProcess && isStopped(*m_runningProcess);
}

InstanceGate::Role InstanceGate::claim()
{
    // The lock decides; the socket only carries the message. The running copy listens right
    // after taking the lock, so a later copy may have to wait a moment for it to answer; never
    // for one that is stopped.
    const QDeadlineTimer deadline(socketWaitMilliseconds);
    for (;;) {
        if (takeLock()) {
            listen();
            m_role = Role::running;
            return m_role;
        }
        if (!QFileInfo::exists(lockPathFor(m_folder))) {
            // No lock file can be made at all (a folder we cannot write): run rather than refuse
            // to start.
            DiagnosticsLog::always(
                QStringLiteral("the single-instance lock could not be made; running without it"));
            m_role = Role::running;
            return m_role;
        }
        if (connectToRunning(100)) {
            m_role = Role::yielding;
            return m_role;
        }
        m_runningProcess = lockHolder(lockPathFor(m_folder));
        if (runningCopyIsStopped() || deadline.hasExpired()) {
            m_role = Role::yielding;
            return m_role;
        }
        QThread::msleep(20);
    }
}

InstanceGate::Delivery InstanceGate::handOver(const QByteArray &message, int answerMilliseconds)
{
    if (!m_socket && !connectToRunning(answerMilliseconds))
        return Delivery::unreachable;
    const QDeadlineTimer deadline(answerMilliseconds);
    // The message goes into the running copy's socket whatever happens next: a copy that is
    // stopped or slow takes it from there once it gets to it.
    m_socket->write(framed(message));
    while (m_socket->bytesToWrite() > 0) {
        if (!m_socket->waitForBytesWritten(int(qMax<qint64>(deadline.remainingTime(), 1))))
            return runningCopyIsStopped() ? Delivery::stopped : Delivery::unanswered;
    }
    // It answers at once from its own thread unless it is stopped or stuck; a stopped one is
    // told apart at once, a stuck one by the time it takes.
    while (m_socket->bytesAvailable() < 1) {
        if (runningCopyIsStopped())
            return Delivery::stopped;
        if (deadline.hasExpired())
            return Delivery::unanswered;
        if (!m_socket->waitForReadyRead(int(qMin<qint64>(deadline.remainingTime(), 100)))
            && m_socket->state() != QLocalSocket::ConnectedState && m_socket->bytesAvailable() < 1)
            return Delivery::unreachable;
    }
    char answer = 0;
    const bool ok = m_socket->getChar(&answer) && answer == taken;
    m_socket->disconnectFromServer();
    return ok ? Delivery::taken : Delivery::unreachable;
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
        // Read on the gate's thread, where the socket lives.
        connect(socket, &QLocalSocket::readyRead, socket, [this, socket] { readFrom(socket); });
        // A message that does not arrive whole in time is dropped with its connection.
        QTimer::singleShot(m_messageTimeoutMilliseconds.load(), socket,
                           [socket] { socket->abort(); });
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

#include "moc_InstanceGate.cpp"
