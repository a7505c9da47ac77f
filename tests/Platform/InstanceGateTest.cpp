// The single-instance socket takes a hand-over only from our own user, only whole, bounded
// messages, and never yields to a socket of that name that another user holds.

#include "InstanceGate.h"

#include "support/LocalPeers.h"
#include "support/RunTask.h"

#include <QtCore/QTemporaryDir>
#include <QtCore/QtEndian>
#include <QtNetwork/QLocalServer>

#include <gtest/gtest.h>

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
    InstanceGate gate { InstanceGate::nameFor(folder.path()) };
    QList<QByteArray> received;
    LocalAddress address;
};

} // namespace

TEST_F(RunningGate, AnotherUserCannotHandAnythingOver)
{
    if (!canBeAnotherUser())
        GTEST_SKIP() << "being another user needs root";
    // A forged sign-in callback from another user of the machine.
    const pid_t other = startClientAsOtherUser(
        address, framed(R"({"arguments":["quillora://auth?code=forged&state=x"],"stashed":[]})"),
        5000);
    std::optional<OtherClientOutcome> outcome;
    ASSERT_TRUE(processEventsUntil([&] { return bool(outcome = endedClient(other)); }));
    EXPECT_EQ(*outcome, OtherClientOutcome::closedWithoutAnswer);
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

// Someone else listens under our name first: we neither yield to it nor hand it a callback.
TEST(InstanceGateSquatted, ASocketOfAnotherUserIsNoRunningCopy)
{
    if (!canBeAnotherUser())
        GTEST_SKIP() << "being another user needs root";
    QTemporaryDir folder;
    const QString name = InstanceGate::nameFor(folder.path());
    // The address a listener of that name has, taken from a short-lived one of our own.
    LocalAddress address;
    {
        QLocalServer probe;
        probe.setSocketOptions(QLocalServer::AbstractNamespaceOption);
        ASSERT_TRUE(probe.listen(name));
        const std::optional<LocalAddress> found = listeningAddress(name.toUtf8());
        ASSERT_TRUE(found);
        address = *found;
    }
    const pid_t squatter = startListenerAsOtherUser(address);
    ASSERT_GT(squatter, 0);

    InstanceGate gate(name);
    EXPECT_EQ(gate.claim(), InstanceGate::Role::running);
    EXPECT_FALSE(gate.handOver("quillora://auth?code=secret", 500));
    stopProcess(squatter);
}
