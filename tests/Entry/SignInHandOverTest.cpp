// The sign-in hand-over between two real processes. This test program plays both parts: the
// running copy in the test body, and the second copy in a child process started from the same
// program with the filter "EntryChild.*" and the callback in the environment.

#include "../Service/InMemoryTokenStore.h"
#include "support/FakeHttpServer.h"
#include "support/RunTask.h"

#include "Account/AccountStore.h"
#include "app/Wiring/AppDelegate.h"
#include "Diagnostics/DiagnosticsLog.h"
#include "InstanceGate.h"
#include "Service/QuilloraSession.h"
#include "Service/SignInHandoff.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QFile>
#include <QtCore/QProcess>
#include <QtCore/QScopeGuard>
#include <QtCore/QTemporaryDir>
#include <QtCore/QUrlQuery>
#include <QtNetwork/QNetworkAccessManager>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

using namespace Quillora;
using Quillora::Tests::FakeHttpServer;
using Quillora::Tests::InMemoryTokenStore;
using Quillora::Tests::ScriptedReply;

namespace {

const char *const childFolderVariable = "QUILLORA_ENTRY_TEST_FOLDER";
const char *const childArgumentsVariable = "QUILLORA_ENTRY_TEST_ARGUMENTS";
const QString linkPath = QStringLiteral("/v1/auth/link/complete");

DiagnosticsLog::Configuration logIn(const QString &folder)
{
    return { false, folder + QStringLiteral("/diag.log"), Clock::system() };
}

QStringList signInLines(const QString &folder)
{
    QFile file(folder + QStringLiteral("/diag.log"));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QStringList lines;
    for (const QByteArray &line : file.readAll().split('\n')) {
        const qsizetype at = line.indexOf("signin ◆ ");
        if (at >= 0)
            lines.append(QString::fromUtf8(line.mid(at + qsizetype(strlen("signin ◆ ")))));
    }
    return lines;
}

qsizetype countStarting(const QStringList &lines, const QString &prefix)
{
    qsizetype count = 0;
    for (const QString &line : lines)
        count += line.startsWith(prefix);
    return count;
}

// The running copy: a session against the fake service, its account store and the delegate
// holding the gate of a data folder of its own.
class RunningCopy : public testing::Test {
protected:
    void SetUp() override
    {
        server.replace("POST", linkPath,
                       ScriptedReply::json(200,
                                           "{\"accessToken\":\"a\",\"refreshToken\":\"r\","
                                           "\"accessTokenExpiresAt\":\"2030-01-01T00:00:00Z\"}"));
        server.replace("GET", QStringLiteral("/v1/me"),
                       ScriptedReply::json(200,
                                           "{\"account\":{\"email\":\"sam@example.com\","
                                           "\"emailVerified\":true,\"locale\":\"en\"}}"));
        session = std::make_unique<QuilloraSession>(server.baseURL(),
                                                    std::make_shared<InMemoryTokenStore>(),
                                                    QStringLiteral("box"), &network);
        AccountStore::Hooks hooks;
        hooks.openBrowser = [this](const QUrl &url, auto answer) {
            opened = url;
            answer(true);
        };
        account = std::make_unique<AccountStore>(*session, Environment(), QStringLiteral("box"),
                                                 std::nullopt, hooks);
        gate = std::make_unique<InstanceGate>(folder.path());
        delegate = std::make_unique<AppDelegate>(folder.path(), *gate);
    }
    void TearDown() override
    {
        delegate.reset();
        gate.reset();
        account.reset();
        session.reset();
        Tests::processPendingEvents();
    }

    void launch()
    {
        ASSERT_TRUE(delegate->finishLaunching({ QStringLiteral("quillora") }));
        QObject::connect(delegate.get(), &AppDelegate::presentRequested, delegate.get(), [this] {
            ++presented;
            startupIdAtPresent = startupId;
        });
        QObject::connect(delegate.get(), &AppDelegate::startupIdHanded, delegate.get(),
                         [this](const QByteArray &id) { startupId = id; });
        QObject::connect(delegate.get(), &AppDelegate::vocabularySyncScheduled, delegate.get(),
                         [this](double delay) { syncDelays.append(delay); });
        delegate->start(*account, *session, Environment());
    }

    QUrl callback()
    {
        const QString state = QUrlQuery(opened).queryItemValue(QStringLiteral("state"));
        return QUrl(u"quillora://auth?code=c0de&state=" + state, QUrl::StrictMode);
    }

    // Starts this program again as a second copy with `arguments`; its exit code.
    int runSecondCopy(const QStringList &arguments, const QByteArray &launchId = {})
    {
        QProcess child;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.remove(QStringLiteral("DESKTOP_STARTUP_ID"));
        if (!launchId.isEmpty())
            environment.insert(QStringLiteral("DESKTOP_STARTUP_ID"), QString::fromUtf8(launchId));
        environment.insert(QString::fromLatin1(childFolderVariable), folder.path());
        environment.insert(QString::fromLatin1(childArgumentsVariable),
                           arguments.join(QLatin1Char('\n')));
        child.setProcessEnvironment(environment);
        child.setProcessChannelMode(QProcess::ForwardedChannels);
        child.start(QCoreApplication::applicationFilePath(),
                    { QStringLiteral("--gtest_filter=EntryChild.*") });
        if (!child.waitForStarted())
            return -1;
        // The running copy must go on answering its socket while the child runs.
        if (!Tests::processEventsUntil([&] { return child.state() == QProcess::NotRunning; },
                                       std::chrono::seconds(30)))
            return -2;
        return child.exitStatus() == QProcess::NormalExit ? child.exitCode() : -3;
    }

    QTemporaryDir folder;
    DiagnosticsLog log { logIn(folder.path()) };
    FakeHttpServer server;
    QNetworkAccessManager network;
    std::unique_ptr<QuilloraSession> session;
    std::unique_ptr<AccountStore> account;
    std::unique_ptr<InstanceGate> gate;
    std::unique_ptr<AppDelegate> delegate;
    QUrl opened;
    int presented = 0;
    QByteArray startupId;
    QByteArray startupIdAtPresent;
    QList<double> syncDelays;
};

} // namespace

// The second copy: finds the running one, parks the callback and hands over. Does nothing when
// started by CTest itself.
TEST(EntryChild, SecondCopyYields)
{
    const QString folder = qEnvironmentVariable(childFolderVariable);
    if (folder.isEmpty())
        GTEST_SKIP() << "runs only as the second copy of the hand-over tests";
    DiagnosticsLog log(logIn(folder));
    InstanceGate gate(folder);
    AppDelegate delegate(folder, gate);
    QStringList arguments { QStringLiteral("quillora") };
    const QString extra = qEnvironmentVariable(childArgumentsVariable);
    if (!extra.isEmpty())
        arguments += extra.split(QLatin1Char('\n'));
    EXPECT_FALSE(delegate.finishLaunching(arguments));
    EXPECT_TRUE(delegate.isYielding());
}

TEST_F(RunningCopy, SecondCopyHandsTheCallbackToTheRunningOne)
{
    launch();
    account->beginSignIn();
    ASSERT_TRUE(account->isWorking());
    const QUrl url = callback();

    ASSERT_EQ(runSecondCopy({ url.toString(QUrl::FullyEncoded) }), 0);
    ASSERT_TRUE(Tests::processEventsUntil([&] { return !account->isWorking(); }));
    EXPECT_TRUE(account->isSignedIn());
    EXPECT_EQ(server.count(linkPath), 1);
    EXPECT_EQ(presented, 1);
    EXPECT_EQ(syncDelays, QList<double> { 0.2 });
    EXPECT_FALSE(QFile::exists(SignInHandoff::defaultFilePath(folder.path())));

    // Becoming active again finds nothing more to take.
    delegate->becameActive();
    Tests::processPendingEvents();
    EXPECT_EQ(server.count(linkPath), 1);
    const QStringList lines = signInLines(folder.path());
    EXPECT_TRUE(lines.contains(QStringLiteral("open urls: forwarded host=auth to incumbent")))
        << lines.join(u'\n').toStdString();
    EXPECT_EQ(countStarting(lines, QStringLiteral("handleCallback")), 1);
    EXPECT_TRUE(
        lines.contains(QStringLiteral("handleCallback host=auth code=present → exchanging")));
}

TEST_F(RunningCopy, SecondPlainStartShowsTheRunningCopy)
{
    launch();
    ASSERT_EQ(runSecondCopy({}), 0);
    ASSERT_TRUE(Tests::processEventsUntil([&] { return presented == 1; }));
    EXPECT_EQ(syncDelays, QList<double> { 0.2 });
    EXPECT_TRUE(signInLines(folder.path()).isEmpty());
}

// The launcher's startup id of a second start reaches the running copy before it presents its
// window, so the window can come forward on that launch's behalf.
TEST_F(RunningCopy, ASecondStartHandsOverItsStartupId)
{
    launch();
    ASSERT_EQ(runSecondCopy({}, "launcher-7_TIME4242"), 0);
    ASSERT_TRUE(Tests::processEventsUntil([&] { return presented == 1; }));
    EXPECT_EQ(startupIdAtPresent, QByteArray("launcher-7_TIME4242"));
}

// A callback parked while the running copy was not listening (it was starting, or a second copy
// could not reach it) is taken by the next drain, and by that one only.
TEST_F(RunningCopy, ParkedCallbackIsTakenExactlyOnce)
{
    launch();
    account->beginSignIn();
    const QUrl url = callback();
    ASSERT_TRUE(SignInHandoff::stash(url, SignInHandoff::defaultFilePath(folder.path())));

    delegate->becameActive();
    delegate->becameActive();
    ASSERT_TRUE(Tests::processEventsUntil([&] { return !account->isWorking(); }));
    EXPECT_TRUE(account->isSignedIn());
    EXPECT_EQ(server.count(linkPath), 1);
    EXPECT_EQ(presented, 1);
    EXPECT_EQ(countStarting(signInLines(folder.path()), QStringLiteral("handleCallback")), 1);
}

TEST_F(RunningCopy, CallbackOnTheRunningCopysOwnCommandLineIsOpened)
{
    account->beginSignIn();
    const QUrl url = callback();
    ASSERT_TRUE(delegate->finishLaunching(
        { QStringLiteral("quillora"), url.toString(QUrl::FullyEncoded) }));
    int readyChecks = 0;
    QObject::connect(delegate.get(), &AppDelegate::presentRequested, delegate.get(),
                     [this] { ++presented; });
    QObject::connect(delegate.get(), &AppDelegate::presentIfReadyRequested, delegate.get(),
                     [&readyChecks] { ++readyChecks; });
    delegate->start(*account, *session, Environment());
    ASSERT_TRUE(Tests::processEventsUntil([&] { return !account->isWorking(); }));
    EXPECT_TRUE(account->isSignedIn());
    EXPECT_EQ(presented, 1);
    // A launch to open a link is no plain launch.
    EXPECT_EQ(readyChecks, 0);
}

// A copy holds the gate but nobody listens on its socket (it cannot, or it hangs): the second
// copy parks the callback for later and its log says so, never that the running copy has it.
TEST_F(RunningCopy, ACallbackNobodyTookIsNeverLoggedAsForwarded)
{
    const int lock = ::open(QFile::encodeName(InstanceGate::lockPathFor(folder.path())).constData(),
                            O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    ASSERT_GE(lock, 0);
    const auto unlock = qScopeGuard([lock] { ::close(lock); });
    ASSERT_EQ(::flock(lock, LOCK_EX | LOCK_NB), 0);

    const QUrl url(QStringLiteral("quillora://auth?code=c0de&state=s"), QUrl::StrictMode);
    ASSERT_EQ(runSecondCopy({ url.toString(QUrl::FullyEncoded) }), 0);
    const QStringList lines = signInLines(folder.path());
    EXPECT_EQ(countStarting(lines, QStringLiteral("open urls: forwarded")), 0)
        << lines.join(u'\n').toStdString();
    EXPECT_TRUE(lines.contains(
        QStringLiteral("open urls: parked host=auth, the running copy did not answer")))
        << lines.join(u'\n').toStdString();
    EXPECT_EQ(SignInHandoff::drain(SignInHandoff::defaultFilePath(folder.path())),
              QList<QUrl> { url });
}

TEST(InstanceGate, EachDataFolderHasItsOwnGate)
{
    const QString a = InstanceGate::socketPathFor(QStringLiteral("/tmp/a"));
    EXPECT_EQ(a, InstanceGate::socketPathFor(QStringLiteral("/tmp/a/")));
    EXPECT_NE(a, InstanceGate::socketPathFor(QStringLiteral("/tmp/b")));
    EXPECT_TRUE(a.startsWith(u"/tmp/a/"));
}

TEST(InstanceGate, SecondGateOfTheSameFolderYields)
{
    QTemporaryDir folder;
    InstanceGate first(folder.path());
    ASSERT_EQ(first.claim(), InstanceGate::Role::running);
    QList<QByteArray> received;
    QObject::connect(&first, &InstanceGate::messageReceived,
                     [&received](const QByteArray &message) { received.append(message); });
    {
        InstanceGate second(folder.path());
        EXPECT_EQ(second.claim(), InstanceGate::Role::yielding);
        // The same process cannot answer while it blocks in handOver, so only the delivery is
        // checked here; the answer is the child-process tests' part.
        second.handOver("hello", 100);
    }
    ASSERT_TRUE(Tests::processEventsUntil([&] { return !received.isEmpty(); }));
    EXPECT_EQ(received, QList<QByteArray> { "hello" });
}
