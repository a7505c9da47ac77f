#include "Onboarding/ApplicationRestart.h"

#include "support/LocalPeers.h"
#include "support/RunTask.h"

#include <QtCore/QCoreApplication>

#include <gtest/gtest.h>

#include <poll.h>
#include <sys/syscall.h>
#include <unistd.h>

using namespace Quillora;
using namespace Quillora::Tests;
using namespace Qt::StringLiterals;

// Runs only as the "new copy" that ApplicationRestartTest starts: it confirms and ends.
TEST(ApplicationRestartChild, ConfirmsRunning)
{
    if (!qEnvironmentVariableIsSet("QUILLORA_RESTART_HANDSHAKE"))
        GTEST_SKIP() << "started by ApplicationRestartTest only";
    ApplicationRestart::confirmRunning();
    EXPECT_FALSE(qEnvironmentVariableIsSet("QUILLORA_RESTART_HANDSHAKE"));
}

namespace {

class RestartFixture : public ::testing::Test {
protected:
    std::shared_ptr<ManualClock> clock = std::make_shared<ManualClock>();
    int quits = 0;
    ApplicationRestart restart { clock, [this] { ++quits; } };
};

} // namespace

TEST_F(RestartFixture, QuitsOnlyOnceTheNewCopyConfirms)
{
    const ApplicationRestart::Launch child {
        QCoreApplication::applicationFilePath(),
        { u"--gtest_filter=ApplicationRestartChild.ConfirmsRunning"_s }
    };
    const std::optional<QString> message
        = runTask(restart.restart(child), std::chrono::seconds(60));
    EXPECT_EQ(message, std::nullopt);
    EXPECT_EQ(quits, 1);
    EXPECT_GT(restart.lastStartedProcess(), 0);
}

// A new copy may confirm and end before this copy looks: its end is then heard in the same
// turn as its connection, before the line on it is read. The line it sent still counts.
TEST_F(RestartFixture, ANewCopyThatConfirmsAndEndsAtOnceStillConfirms)
{
    const ApplicationRestart::Launch child {
        QCoreApplication::applicationFilePath(),
        { u"--gtest_filter=ApplicationRestartChild.ConfirmsRunning"_s }
    };
    auto restarting = start(restart.restart(child));
    ASSERT_FALSE(restarting.isDone());
    // Wait, without turning the event loop, until the new copy has confirmed and ended.
    const int ended = int(::syscall(SYS_pidfd_open, pid_t(restart.lastStartedProcess()), 0));
    ASSERT_GE(ended, 0) << "no process descriptor";
    pollfd watched { ended, POLLIN, 0 };
    const int seen = ::poll(&watched, 1, 60000);
    ::close(ended);
    ASSERT_EQ(seen, 1) << "the new copy did not end";
    ASSERT_TRUE(processEventsUntil([&] { return restarting.isDone(); }));
    EXPECT_EQ(restarting.result(), std::nullopt);
    EXPECT_EQ(quits, 1);
}

// The new copy cannot start, stops at once, or never answers: this copy stays and says why.
TEST_F(RestartFixture, StaysAndSaysWhyWhenTheNewCopyFails)
{
    const std::optional<QString> missing
        = runTask(restart.restart({ u"/nonexistent/quillora"_s, {} }), std::chrono::seconds(30));
    ASSERT_TRUE(missing);
    EXPECT_TRUE(missing->startsWith(u"Quillora could not start a new copy of itself ("_s))
        << missing->toStdString();

    const std::optional<QString> stopped
        = runTask(restart.restart({ u"/bin/true"_s, {} }), std::chrono::seconds(30));
    EXPECT_EQ(stopped, ApplicationRestart::stoppedAtOnce());

    auto silent = start(restart.restart({ u"/bin/sleep"_s, { u"30"_s } }));
    processPendingEvents();
    EXPECT_FALSE(silent.isDone());
    // A second restart while one is under way starts nothing.
    const std::optional<QString> again
        = runTask(restart.restart({ u"/bin/true"_s, {} }), std::chrono::seconds(30));
    EXPECT_EQ(again, u"Quillora is already restarting."_s);
    clock->advance(ApplicationRestart::confirmationTimeout);
    EXPECT_EQ(silent.result(), ApplicationRestart::neverConfirmed());
    EXPECT_EQ(quits, 0);
}

// The confirmation socket is reachable by every user of the machine: a "running" line from
// another user, or a connection that says more than the line, does not make this copy quit.
TEST_F(RestartFixture, OnlyTheUsersOwnNewCopyCanConfirm)
{
    auto silent = start(restart.restart({ u"/bin/sleep"_s, { u"30"_s } }));
    processPendingEvents();
    ASSERT_FALSE(silent.isDone());
    const std::optional<LocalAddress> address = listeningAddress("quillora-restart-");
    ASSERT_TRUE(address);

    if (canBeAnotherUser()) {
        const pid_t other
            = startClientAsOtherUser(*address, ApplicationRestart::handshakeLine, 5000);
        std::optional<OtherClientOutcome> outcome;
        ASSERT_TRUE(processEventsUntil([&] { return bool(outcome = endedClient(other)); }));
        EXPECT_EQ(*outcome, OtherClientOutcome::closedWithoutAnswer);
        processPendingEvents();
        EXPECT_FALSE(silent.isDone()) << "another user's line was believed";
    }

    // Our own user, but more than the line: dropped, and nothing grows with it.
    RawClient flood(*address);
    ASSERT_TRUE(flood.send(QByteArray(4096, 'x') + ApplicationRestart::handshakeLine));
    EXPECT_TRUE(processEventsUntil([&] { return flood.closedByPeer(); }));
    processPendingEvents();
    EXPECT_FALSE(silent.isDone());

    // Our own user, but silent after a start: dropped once its time is up.
    RawClient slow(*address);
    ASSERT_TRUE(slow.send("run"));
    processPendingEvents();
    EXPECT_FALSE(slow.closedByPeer());
    clock->advance(ApplicationRestart::lineTimeout);
    EXPECT_TRUE(processEventsUntil([&] { return slow.closedByPeer(); }));
    EXPECT_FALSE(silent.isDone());

    // The line on a connection of its own confirms, also when it comes in pieces.
    RawClient own(*address);
    ASSERT_TRUE(own.send("runn"));
    processPendingEvents();
    ASSERT_TRUE(own.send("ing\n"));
    EXPECT_EQ(silent.result(), std::nullopt);
    EXPECT_EQ(quits, 1);
    ::kill(pid_t(restart.lastStartedProcess()), SIGTERM);
}
