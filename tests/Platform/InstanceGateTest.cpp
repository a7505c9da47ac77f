// The single-instance gate takes a hand-over only from our own user, only whole, bounded
// messages, and no other user can hold it: not even one who got into the data folder first.

#include "InstanceGate.h"

#include "Base/Files.h"

#include "support/LocalPeers.h"
#include "support/RunTask.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QTemporaryDir>
#include <QtCore/QtEndian>
#include <QtNetwork/QLocalServer>

#include <gtest/gtest.h>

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
