// The single-instance gate takes a hand-over only from our own user, only whole, bounded
// messages, and no other user can hold it: not even one who got into the data folder first.

#include "InstanceGate.h"

#include "Base/Files.h"

#include "support/LocalPeers.h"
#include "support/RunTask.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QScopeGuard>
#include <QtCore/QTemporaryDir>
#include <QtCore/QtEndian>
#include <QtNetwork/QLocalServer>

#include <gtest/gtest.h>

#include <functional>
#include <optional>

#include <sys/stat.h>
#include <unistd.h>

using namespace Quillora;
using namespace Quillora::Tests;

namespace {

QByteArray framed(const QByteArray &message, quint32 announced)
{
    QByteArray bytes(4, Qt::Uninitialized);
    qToBigEndian(announced, bytes.data());
    return bytes + message;
}

QByteArray framed(const QByteArray &message)
{
    return framed(message, quint32(message.size()));
}

class RunningGate : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_EQ(gate.claim(), InstanceGate::Role::running);
        QObject::connect(&gate, &InstanceGate::messageReceived,
                         [this](const QByteArray &message) { received.append(message); });
        const std::optional<LocalAddress> found = listeningAddress(gate.name().toUtf8());
        ASSERT_TRUE(found);
        address = *found;
    }

    QTemporaryDir folder;
    InstanceGate gate { folder.path() };
    QList<QByteArray> received;
    LocalAddress address;
};

} // namespace

TEST_F(RunningGate, AnotherUserCannotHandAnythingOver)
{
    if (!canBeAnotherUser())
        GTEST_SKIP() << "being another user needs root";
    // A forged sign-in callback from another user of the machine: the socket lies in a folder
    // only we may enter.
    const pid_t other = startClientAsOtherUser(
        address, framed(R"({"arguments":["quillora://auth?code=forged&state=x"],"stashed":[]})"),
        5000);
    std::optional<OtherClientOutcome> outcome;
    ASSERT_TRUE(processEventsUntil([&] { return bool(outcome = endedClient(other)); }));
    EXPECT_EQ(*outcome, OtherClientOutcome::couldNotConnect);
    processPendingEvents();
    EXPECT_TRUE(received.isEmpty());

    // Our own user still gets through.
    RawClient own(address);
    ASSERT_TRUE(own.send(framed("hello")));
    ASSERT_TRUE(processEventsUntil([&] { return !received.isEmpty(); }));
    EXPECT_EQ(received, QList<QByteArray> { "hello" });
}

TEST_F(RunningGate, OversizedAndUnfinishedMessagesAreDropped)
{
    gate.setMessageTimeout(100);
    struct Case {
        const char *name;
        QByteArray bytes;
    };
    const Case cases[] = {
        { "announces more than a message may hold",
          framed("x", quint32(InstanceGate::maximumMessageBytes) + 1) },
        { "stops half-way", framed("only part", 1000) },
        { "never finishes its length", QByteArray("\0\0", 2) },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        RawClient client(address);
        ASSERT_TRUE(client.send(c.bytes));
        EXPECT_TRUE(processEventsUntil([&] { return client.closedByPeer(); }));
    }
    processPendingEvents();
    EXPECT_TRUE(received.isEmpty());

    // The largest message there may be still arrives.
    RawClient client(address);
    const QByteArray largest(InstanceGate::maximumMessageBytes, 'a');
    gate.setMessageTimeout(InstanceGate::defaultMessageTimeoutMilliseconds);
    ASSERT_TRUE(client.send(framed(largest)));
    ASSERT_TRUE(processEventsUntil([&] { return !received.isEmpty(); }));
    EXPECT_EQ(received.front().size(), largest.size());
}

// An earlier version left the data folder open to everyone, and another user got there first:
// they hold the gate's lock and listen where its socket goes. The folder is made ours again at
// start; then the first copy of ours runs, and a second one yields to it, never to them.
TEST(InstanceGateSquatted, AnotherUserWhoCameFirstHoldsNothing)
{
    if (!canBeAnotherUser())
        GTEST_SKIP() << "being another user needs root";
    QTemporaryDir home;
    ASSERT_EQ(::chmod(QFile::encodeName(home.path()).constData(), 0711), 0);
    const QString folder = home.filePath(QStringLiteral("Quillora"));
    ASSERT_TRUE(QDir().mkdir(folder));
    ASSERT_EQ(::chmod(QFile::encodeName(folder).constData(), 0777), 0);
    const pid_t squatter = startListenerAsOtherUser(
        pathAddress(QFile::encodeName(InstanceGate::socketPathFor(folder))),
        QFile::encodeName(InstanceGate::lockPathFor(folder)));
    ASSERT_GT(squatter, 0);
    EXPECT_TRUE(InstanceGate::isHeld(folder)) << "the squatter holds the lock";

    Files::narrowToOwner(folder);
    InstanceGate first(folder);
    EXPECT_EQ(first.claim(), InstanceGate::Role::running);
    QList<QByteArray> received;
    QObject::connect(&first, &InstanceGate::messageReceived,
                     [&received](const QByteArray &message) { received.append(message); });
    {
        InstanceGate second(folder);
        EXPECT_EQ(second.claim(), InstanceGate::Role::yielding);
        // This process cannot answer while it blocks in handOver: only the delivery counts here.
        second.handOver("quillora://auth?code=secret", 100);
    }
    ASSERT_TRUE(processEventsUntil([&] { return !received.isEmpty(); }));
    EXPECT_EQ(received, QList<QByteArray> { "quillora://auth?code=secret" });
    stopProcess(squatter);
}

// A copy that crashed leaves its socket file behind, but no lock: the next copy runs.
TEST(InstanceGateLeftovers, ACrashedCopysSocketIsNoRunningCopy)
{
    QTemporaryDir folder;
    {
        InstanceGate crashed(folder.path());
        ASSERT_EQ(crashed.claim(), InstanceGate::Role::running);
    }
    // A listener closed without removing its file is what a crash leaves.
    const LocalAddress at
        = pathAddress(QFile::encodeName(InstanceGate::socketPathFor(folder.path())));
    const int listener = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    ASSERT_EQ(::bind(listener, reinterpret_cast<const sockaddr *>(&at.address), at.length), 0);
    ASSERT_EQ(::listen(listener, 1), 0);
    ::close(listener);
    ASSERT_TRUE(QFileInfo::exists(InstanceGate::socketPathFor(folder.path())));
    EXPECT_FALSE(InstanceGate::isHeld(folder.path()));

    InstanceGate next(folder.path());
    EXPECT_EQ(next.claim(), InstanceGate::Role::running);
    EXPECT_TRUE(InstanceGate::isHeld(folder.path()));
    EXPECT_TRUE(InstanceGate::answers(folder.path(), 1000));
}

// A data folder too deep for a local socket's path (108 bytes), with or without a runtime folder
// to fall back on: the running copy still listens, at a path that fits and that only we can
// reach, and a second copy's hand-over arrives.
TEST(InstanceGateDeepFolder, ARunningCopyListensWhereverTheDataFolderLies)
{
    QTemporaryDir home;
    QString deep = home.path();
    while (deep.size() < 160)
        deep += QStringLiteral("/a-rather-long-folder-name");
    QTemporaryDir runtime;
    ASSERT_EQ(::chmod(QFile::encodeName(runtime.path()).constData(), 0700), 0);
    const QString deepRuntime = deep + QStringLiteral("/run");
    Files::ensureFolder(deepRuntime);

    struct Case {
        const char *name;
        std::optional<QString> runtimeFolder;
        QString expectedFolder; // empty: any private folder
    };
    const Case cases[] = {
        { "no runtime folder", std::nullopt, {} },
        { "a runtime folder as deep", deepRuntime, {} },
        { "a runtime folder", runtime.path(), runtime.path() },
    };
    const QByteArray saved = qgetenv("XDG_RUNTIME_DIR");
    const bool wasSet = qEnvironmentVariableIsSet("XDG_RUNTIME_DIR");
    for (const Case &row : cases) {
        SCOPED_TRACE(row.name);
        if (row.runtimeFolder)
            qputenv("XDG_RUNTIME_DIR", QFile::encodeName(*row.runtimeFolder));
        else
            qunsetenv("XDG_RUNTIME_DIR");
        const QString folder = deep + QStringLiteral("/Quillora-") + QString::fromLatin1(row.name);
        const QString path = InstanceGate::socketPathFor(folder);
        EXPECT_LT(QFile::encodeName(path).size(), 108) << path.toStdString();
        const QString socketFolder = QFileInfo(path).absolutePath();
        if (!row.expectedFolder.isEmpty()) {
            EXPECT_EQ(socketFolder, row.expectedFolder);
        }
        struct stat st { };
        ASSERT_EQ(::lstat(QFile::encodeName(socketFolder).constData(), &st), 0);
        EXPECT_TRUE(S_ISDIR(st.st_mode));
        EXPECT_EQ(st.st_uid, ::geteuid());
        EXPECT_EQ(st.st_mode & 077, 0u) << "the socket's folder is ours alone";

        InstanceGate first(folder);
        ASSERT_EQ(first.claim(), InstanceGate::Role::running);
        QList<QByteArray> received;
        QObject::connect(&first, &InstanceGate::messageReceived,
                         [&received](const QByteArray &message) { received.append(message); });
        EXPECT_TRUE(InstanceGate::answers(folder, 1000));
        {
            InstanceGate second(folder);
            EXPECT_EQ(second.claim(), InstanceGate::Role::yielding);
            // This process cannot answer while it blocks in handOver: only the delivery counts.
            second.handOver("quillora://auth?code=c0de", 100);
        }
        EXPECT_TRUE(processEventsUntil([&] { return !received.isEmpty(); }));
        EXPECT_EQ(received, QList<QByteArray> { "quillora://auth?code=c0de" });
    }
    if (wasSet)
        qputenv("XDG_RUNTIME_DIR", saved);
    else
        qunsetenv("XDG_RUNTIME_DIR");
}

// Without a runtime folder the socket of a deep data folder goes to "/tmp/quillora-<uid>". Anyone
// may make that name first: a folder there that is not ours alone is passed over for the next
// name, so nobody else can take or reach the socket.
TEST(InstanceGateDeepFolder, AFolderInTmpThatIsNotOursAloneIsPassedOver)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "making a folder another user owns needs root";
    const QString base = QStringLiteral("/tmp/quillora-") + QString::number(::geteuid());
    const QString aside = base + QStringLiteral(".aside-") + QString::number(::getpid());
    const bool hadBase = QFileInfo::exists(base) || QFileInfo(base).isSymLink();
    if (hadBase) {
        ASSERT_EQ(
            ::rename(QFile::encodeName(base).constData(), QFile::encodeName(aside).constData()), 0);
    }
    const QByteArray savedRuntime = qgetenv("XDG_RUNTIME_DIR");
    const bool runtimeWasSet = qEnvironmentVariableIsSet("XDG_RUNTIME_DIR");
    qunsetenv("XDG_RUNTIME_DIR");
    const auto restore = qScopeGuard([&] {
        QDir(base + QStringLiteral(".2")).removeRecursively();
        if (hadBase)
            ::rename(QFile::encodeName(aside).constData(), QFile::encodeName(base).constData());
        if (runtimeWasSet)
            qputenv("XDG_RUNTIME_DIR", savedRuntime);
    });
    QTemporaryDir home;
    QString deep = home.path();
    while (deep.size() < 160)
        deep += QStringLiteral("/a-rather-long-folder-name");

    struct Case {
        const char *name;
        std::function<void()> squat;
    };
    QTemporaryDir elsewhere;
    const Case cases[] = {
        { "another user's",
          [&] {
              ::mkdir(QFile::encodeName(base).constData(), 0700);
              ::chown(QFile::encodeName(base).constData(), 65534, 65534);
          } },
        { "open to everyone",
          [&] {
              ::mkdir(QFile::encodeName(base).constData(), 0700);
              ::chmod(QFile::encodeName(base).constData(), 0777);
          } },
        { "a link", [&] { QFile::link(elsewhere.path(), base); } },
    };
    for (const Case &row : cases) {
        SCOPED_TRACE(row.name);
        row.squat();
        const QString folder = deep + QStringLiteral("/Quillora");
        const QString path = InstanceGate::socketPathFor(folder);
        EXPECT_TRUE(path.startsWith(base + QStringLiteral(".2/"))) << path.toStdString();
        InstanceGate gate(folder);
        ASSERT_EQ(gate.claim(), InstanceGate::Role::running);
        EXPECT_TRUE(InstanceGate::answers(folder, 1000));
        QFile::remove(base);
        QDir(base).removeRecursively();
        ::rmdir(QFile::encodeName(base).constData());
    }
}

// Another user may make every private folder name under /tmp first ("/tmp/quillora-<uid>" and
// ".2" … ".16", theirs or open to all): a copy with a deep data folder and no runtime folder still
// listens, under a name nobody else can know, and a later copy still hands it the sign-in link.
TEST(InstanceGateDeepFolder, EveryFolderInTmpTakenStillDeliversTheLink)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "making a folder another user owns needs root";
    const QString base = QStringLiteral("/tmp/quillora-") + QString::number(::geteuid());
    QStringList names;
    for (int n = 1; n <= 16; ++n)
        names.append(n == 1 ? base : base + u'.' + QString::number(n));
    // What was there before is put aside and back afterwards.
    const QString asideSuffix = QStringLiteral(".aside-") + QString::number(::getpid());
    QStringList putAside;
    const QByteArray savedRuntime = qgetenv("XDG_RUNTIME_DIR");
    const bool runtimeWasSet = qEnvironmentVariableIsSet("XDG_RUNTIME_DIR");
    const auto restore = qScopeGuard([&] {
        for (const QString &name : std::as_const(names)) {
            ::rmdir(QFile::encodeName(name).constData());
            QFile::remove(name);
        }
        for (const QString &name : std::as_const(putAside))
            ::rename(QFile::encodeName(name + asideSuffix).constData(),
                     QFile::encodeName(name).constData());
        if (runtimeWasSet)
            qputenv("XDG_RUNTIME_DIR", savedRuntime);
    });
    qunsetenv("XDG_RUNTIME_DIR");
    for (int i = 0; i < names.size(); ++i) {
        const QByteArray name = QFile::encodeName(names[i]);
        struct stat st { };
        if (::lstat(name.constData(), &st) == 0) {
            ASSERT_EQ(
                ::rename(name.constData(), QFile::encodeName(names[i] + asideSuffix).constData()),
                0);
            putAside.append(names[i]);
        }
        ASSERT_EQ(::mkdir(name.constData(), 0700), 0);
        // Half another user's, half open to everyone.
        if (i % 2 == 0)
            ASSERT_EQ(::chown(name.constData(), 65534, 65534), 0);
        else
            ASSERT_EQ(::chmod(name.constData(), 0777), 0);
    }
    QTemporaryDir home;
    QString deep = home.path();
    while (deep.size() < 160)
        deep += QStringLiteral("/a-rather-long-folder-name");
    const QString folder = deep + QStringLiteral("/Quillora");
    Files::ensureFolder(folder);

    std::optional<InstanceGate> first(std::in_place, folder);
    ASSERT_EQ(first->claim(), InstanceGate::Role::running);
    const QString seen = first->name();
    EXPECT_TRUE(seen.startsWith(QStringLiteral("@quillora-"))) << seen.toStdString();
    EXPECT_EQ(InstanceGate::socketPathFor(folder), seen);
    QList<QByteArray> received;
    QObject::connect(&*first, &InstanceGate::messageReceived,
                     [&received](const QByteArray &message) { received.append(message); });
    EXPECT_TRUE(InstanceGate::answers(folder, 1000));
    {
        InstanceGate second(folder);
        EXPECT_EQ(second.claim(), InstanceGate::Role::yielding);
        // This process cannot answer while it blocks in handOver: only the delivery counts.
        second.handOver("quillora://auth?code=c0de", 100);
    }
    EXPECT_TRUE(processEventsUntil([&] { return !received.isEmpty(); }));
    EXPECT_EQ(received, QList<QByteArray> { "quillora://auth?code=c0de" });

    // The next running copy listens under a new name: one seen before is worth nothing.
    first.reset();
    first.emplace(folder);
    ASSERT_EQ(first->claim(), InstanceGate::Role::running);
    EXPECT_TRUE(first->name().startsWith(QStringLiteral("@quillora-")));
    EXPECT_NE(first->name(), seen);
    EXPECT_TRUE(InstanceGate::answers(folder, 1000));
}
