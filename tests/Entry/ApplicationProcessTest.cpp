// The application itself, started twice as real processes with a home of its own: the second
// start hands its sign-in callback to the first and ends; a start with "--quit-after-start"
// comes up and goes away cleanly.

#include "support/LocalPeers.h"
#include "support/RunTask.h"

#include "InstanceGate.h"

#include "Onboarding/ApplicationRestart.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QProcess>
#include <QtCore/QScopeGuard>
#include <QtCore/QStandardPaths>
#include <QtCore/QTemporaryDir>
#include <QtCore/QUuid>
#include <QtNetwork/QLocalServer>
#include <QtNetwork/QLocalSocket>

#include <gtest/gtest.h>

#include <csignal>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace Quillora;

namespace {

// CTest runs tests from the top of the build folder.
const QString application = QStringLiteral("app/quillora");

class ApplicationProcess : public testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(QFileInfo(application).isExecutable())
            << "build the application first: " << QDir::currentPath().toStdString();
        environment.insert(QStringLiteral("HOME"), home.path());
        environment.insert(QStringLiteral("XDG_DATA_HOME"), dataHome());
        environment.insert(QStringLiteral("XDG_CONFIG_HOME"),
                           home.filePath(QStringLiteral("config")));
        environment.insert(QStringLiteral("XDG_CACHE_HOME"),
                           home.filePath(QStringLiteral("cache")));
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        environment.insert(QStringLiteral("QUILLORA_API_URL"),
                           QStringLiteral("http://127.0.0.1:9"));
        environment.remove(QStringLiteral("DISPLAY"));
        environment.remove(QStringLiteral("QUILLORA_EMAIL"));
        environment.remove(QStringLiteral("QUILLORA_PASSWORD"));
    }
    void TearDown() override
    {
        if (running.state() != QProcess::NotRunning) {
            running.kill();
            running.waitForFinished(10000);
        }
    }

    QString dataHome() const { return home.filePath(QStringLiteral("data")); }
    QString dataFolder() const { return dataHome() + QStringLiteral("/Quillora"); }

    // Runs the application to its end; its exit code, or a negative number when it did not end.
    // What it said on its error output goes to `said` when asked for.
    int runToEnd(const QStringList &arguments, QString *said = nullptr)
    {
        QProcess process;
        process.setProcessEnvironment(environment);
        process.setProcessChannelMode(said ? QProcess::ForwardedOutputChannel
                                           : QProcess::ForwardedChannels);
        process.start(application, arguments);
        if (!process.waitForFinished(60000)) {
            process.kill();
            process.waitForFinished();
            return -1;
        }
        if (said)
            *said = QString::fromUtf8(process.readAllStandardError());
        return process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -2;
    }

    // Holds the gate's lock as a running copy would, from this process. -1 when it could not.
    int holdTheLock()
    {
        if (!QDir().mkpath(dataFolder())
            || ::chmod(QFile::encodeName(dataFolder()).constData(), 0700) != 0)
            return -1;
        const int lock
            = ::open(QFile::encodeName(InstanceGate::lockPathFor(dataFolder())).constData(),
                     O_RDWR | O_CREAT | O_CLOEXEC, 0600);
        if (lock >= 0 && ::flock(lock, LOCK_EX | LOCK_NB) != 0) {
            ::close(lock);
            return -1;
        }
        return lock;
    }

    // Starts the application as the running copy and waits until it listens for later ones.
    ::testing::AssertionResult startRunningCopy()
    {
        running.setProcessEnvironment(environment);
        running.setProcessChannelMode(QProcess::ForwardedChannels);
        running.start(application, {});
        if (!running.waitForStarted())
            return ::testing::AssertionFailure() << "the application did not start";
        if (!runningCopyListens())
            return ::testing::AssertionFailure() << "the running copy never listened";
        return ::testing::AssertionSuccess();
    }

    bool runningCopyListens()
    {
        return Tests::processEventsUntil([&] { return InstanceGate::answers(dataFolder(), 100); },
                                         std::chrono::seconds(60));
    }

    QStringList diagLines() const
    {
        QFile file(dataFolder() + QStringLiteral("/diag.log"));
        if (!file.open(QIODevice::ReadOnly))
            return {};
        return QString::fromUtf8(file.readAll()).split(u'\n', Qt::SkipEmptyParts);
    }

    QTemporaryDir home;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    QProcess running;
};

} // namespace

TEST_F(ApplicationProcess, SecondStartHandsTheCallbackToTheRunningCopy)
{
    ASSERT_TRUE(startRunningCopy());

    EXPECT_EQ(runToEnd({ QStringLiteral("quillora://auth?code=abc&state=xyz") }), 0);
    // The running copy has no sign-in under way, so it drops the callback; what matters is that
    // it got it, once, and that nothing stays parked.
    ASSERT_TRUE(Tests::processEventsUntil(
        [&] {
            return diagLines().join(u'\n').contains(u"handleCallback host=auth hadPending=false");
        },
        std::chrono::seconds(30)))
        << diagLines().join(u'\n').toStdString();
    const QString log = diagLines().join(u'\n');
    EXPECT_TRUE(log.contains(u"signin ◆ open urls: forwarded host=auth to incumbent"));
    EXPECT_EQ(log.count(u"handleCallback"), 1);
    EXPECT_FALSE(QFile::exists(dataFolder() + QStringLiteral("/pending-callback")));
    EXPECT_EQ(running.state(), QProcess::Running);
}

TEST_F(ApplicationProcess, QuitAfterStartRegistersTheLinkHandlerAndEnds)
{
    EXPECT_EQ(runToEnd({ QStringLiteral("--quit-after-start") }), 0);
    QFile entry(dataHome() + QStringLiteral("/applications/quillora.desktop"));
    ASSERT_TRUE(entry.open(QIODevice::ReadOnly));
    EXPECT_TRUE(entry.readAll().contains("MimeType=x-scheme-handler/quillora;"));

    // Where xdg-mime is installed the entry becomes the scheme's handler; it runs on its own
    // after the application, so wait for it (and for it to leave the home alone).
    if (QStandardPaths::findExecutable(QStringLiteral("xdg-mime")).isEmpty())
        return;
    QFile associations(home.filePath(QStringLiteral("config/mimeapps.list")));
    EXPECT_TRUE(Tests::processEventsUntil(
        [&] {
            if (!associations.open(QIODevice::ReadOnly))
                return false;
            const bool registered
                = associations.readAll().contains("x-scheme-handler/quillora=quillora.desktop");
            associations.close();
            return registered;
        },
        std::chrono::seconds(30)));
}

// An earlier version, run under a umask of 000, left the data folder and its files open to every
// user; another user linked "preferences.json" to a secret of ours. A start takes the folder
// back, and the window's frame never lands in the secret.
TEST_F(ApplicationProcess, AStartTakesBackAnOpenDataFolderAndFollowsNoPlantedLink)
{
    if (!Tests::canBeAnotherUser())
        GTEST_SKIP() << "being another user needs root";
    for (const QString &folder : { home.path(), dataHome() }) {
        ASSERT_TRUE(QDir().mkpath(folder));
        ASSERT_EQ(::chmod(QFile::encodeName(folder).constData(), 0711), 0);
    }
    ASSERT_TRUE(QDir().mkpath(dataFolder()));
    ASSERT_EQ(::chmod(QFile::encodeName(dataFolder()).constData(), 0777), 0);
    const QString words = dataFolder() + QStringLiteral("/words.json");
    {
        QFile file(words);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("[]");
    }
    ASSERT_EQ(::chmod(QFile::encodeName(words).constData(), 0666), 0);
    const QString secret = home.filePath(QStringLiteral("T"));
    {
        QFile file(secret);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("secret\n");
    }
    ASSERT_EQ(::chmod(QFile::encodeName(secret).constData(), 0600), 0);
    ASSERT_TRUE(Tests::makeLinkAsOtherUser(
        QFile::encodeName(secret),
        QFile::encodeName(dataFolder() + QStringLiteral("/preferences.json"))));

    const mode_t previous = ::umask(0);
    const int exitCode = runToEnd({ QStringLiteral("--quit-after-start") });
    ::umask(previous);
    EXPECT_EQ(exitCode, 0);

    QFile kept(secret);
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    EXPECT_EQ(kept.readAll(), QByteArray("secret\n"));
    EXPECT_FALSE(QFileInfo::exists(secret + QStringLiteral(".unreadable")));
    const auto modeOf = [](const QString &path) {
        struct stat st { };
        return ::lstat(QFile::encodeName(path).constData(), &st) == 0 ? st.st_mode & 07777 : 07777;
    };
    EXPECT_EQ(modeOf(dataFolder()), mode_t(0700));
    // Every file of ours in it is ours alone; no link of the other user's is left in use.
    const QFileInfoList entries
        = QDir(dataFolder())
              .entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    for (const QFileInfo &entry : entries) {
        SCOPED_TRACE(entry.fileName().toStdString());
        if (entry.isSymLink()) {
            EXPECT_TRUE(entry.fileName().endsWith(u".unreadable"));
            continue;
        }
        if (entry.isFile()) {
            EXPECT_EQ(modeOf(entry.filePath()) & 077, 0u);
        }
    }

    // What xdg-mime writes on our behalf is the owner's alone too.
    if (QStandardPaths::findExecutable(QStringLiteral("xdg-mime")).isEmpty())
        return;
    const QString associations = home.filePath(QStringLiteral("config/mimeapps.list"));
    ASSERT_TRUE(Tests::processEventsUntil(
        [&] {
            QFile file(associations);
            return file.open(QIODevice::ReadOnly)
                && file.readAll().contains("x-scheme-handler/quillora=quillora.desktop");
        },
        std::chrono::seconds(30)));
    EXPECT_EQ(modeOf(associations) & 077, 0u);
}

// A restart: the old copy (this test) holds the gate and waits for the new copy to say it runs.
// The new copy says so while the old one is still there, hands nothing over to it, and becomes
// the running copy once the old one has gone.
TEST_F(ApplicationProcess, ARestartedCopyConfirmsAndTakesOverWhenTheOldOneEnds)
{
    auto gate = std::make_unique<InstanceGate>(dataFolder());
    ASSERT_EQ(gate->claim(), InstanceGate::Role::running);
    QList<QByteArray> handedOver;
    QObject::connect(gate.get(), &InstanceGate::messageReceived,
                     [&](const QByteArray &message) { handedOver.append(message); });

    QLocalServer handshake;
    handshake.setSocketOptions(QLocalServer::AbstractNamespaceOption);
    const QString name = QStringLiteral("quillora-test-restart-")
        + QUuid::createUuid().toString(QUuid::WithoutBraces);
    ASSERT_TRUE(handshake.listen(name));
    QByteArray heard;
    QObject::connect(&handshake, &QLocalServer::newConnection, [&] {
        while (QLocalSocket *socket = handshake.nextPendingConnection()) {
            QObject::connect(socket, &QLocalSocket::readyRead,
                             [socket, &heard] { heard += socket->readAll(); });
        }
    });

    environment.insert(ApplicationRestart::handshakeVariable, name);
    running.setProcessEnvironment(environment);
    running.setProcessChannelMode(QProcess::ForwardedChannels);
    running.start(application, { QStringLiteral("--quit-after-start") });
    ASSERT_TRUE(running.waitForStarted());
    ASSERT_TRUE(
        Tests::processEventsUntil([&] { return heard.contains(ApplicationRestart::handshakeLine); },
                                  std::chrono::seconds(60)));
    EXPECT_TRUE(handedOver.isEmpty());
    EXPECT_EQ(running.state(), QProcess::Running) << "it waits for the old copy to go";

    // The old copy quits.
    gate.reset();
    ASSERT_TRUE(running.waitForFinished(60000));
    EXPECT_EQ(running.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(running.exitCode(), 0);
    EXPECT_TRUE(handedOver.isEmpty());
    // Only the running copy registers the link handler.
    EXPECT_TRUE(QFile::exists(dataHome() + QStringLiteral("/applications/quillora.desktop")));
}

// A copy holds the gate but cannot take what a second start hands it: its process is stopped. The
// second start finds that out, says so, parks the sign-in link and leaves its request in the
// running copy's socket; once the copy continues it takes the request and the link.
TEST_F(ApplicationProcess, ASecondStartSaysWhenTheRunningCopyIsStopped)
{
    ASSERT_TRUE(startRunningCopy());
    const pid_t copy = pid_t(running.processId());
    ASSERT_EQ(::kill(copy, SIGSTOP), 0);
    auto resume = qScopeGuard([copy] { ::kill(copy, SIGCONT); });

    QString said;
    EXPECT_EQ(runToEnd({ QStringLiteral("quillora://auth?code=abc&state=xyz") }, &said), 0);
    const QString words = QStringLiteral("Quillora is already running (process %1) but is "
                                         "stopped, so this start ends. The running copy takes "
                                         "this start's request when it continues.")
                              .arg(copy);
    EXPECT_TRUE(said.contains(words)) << said.toStdString();
    EXPECT_TRUE(diagLines().join(u'\n').contains(words));
    EXPECT_TRUE(diagLines().join(u'\n').contains(
        u"signin ◆ open urls: parked host=auth, the running copy did not answer"));
    EXPECT_TRUE(QFile::exists(dataFolder() + QStringLiteral("/pending-callback")));

    resume.dismiss();
    ASSERT_EQ(::kill(copy, SIGCONT), 0);
    ASSERT_TRUE(Tests::processEventsUntil(
        [&] { return diagLines().join(u'\n').contains(u"handleCallback host=auth"); },
        std::chrono::seconds(60)))
        << diagLines().join(u'\n').toStdString();
    ASSERT_TRUE(Tests::processEventsUntil(
        [&] { return !QFile::exists(dataFolder() + QStringLiteral("/pending-callback")); },
        std::chrono::seconds(60)));
    EXPECT_EQ(diagLines().join(u'\n').count(u"handleCallback"), 1);
    EXPECT_EQ(running.state(), QProcess::Running);
}

// A copy holds the gate's lock and either takes the connection and never answers, or listens
// nowhere. A second start with a sign-in link ends, parks the link, and says which it found and
// what becomes of its request.
TEST_F(ApplicationProcess, ASecondStartSaysWhenTheRunningCopyDoesNotAnswer)
{
    struct Case {
        const char *name;
        bool listens;
        QString words;
    };
    const QString holder = QStringLiteral("Quillora is already running (process ")
        + QString::number(QCoreApplication::applicationPid()) + QStringLiteral(")");
    const Case cases[] = {
        { "takes the connection and never answers", true,
          holder
              + QStringLiteral(" but did not answer, so this start ends. The running copy takes "
                               "this start's request if it recovers; if it stays unresponsive, "
                               "quit it and start Quillora again.") },
        { "listens nowhere", false,
          holder
              + QStringLiteral(" but takes no requests from other starts, so this start ends. "
                               "Quit it and start Quillora again.") },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        QFile::remove(dataFolder() + QStringLiteral("/diag.log"));
        QFile::remove(dataFolder() + QStringLiteral("/pending-callback"));
        const int lock = holdTheLock();
        ASSERT_GE(lock, 0);
        const auto unlock = qScopeGuard([lock] { ::close(lock); });
        // This process is the running copy; it takes connections and reads them, but never
        // answers.
        QLocalServer server;
        QByteArray heard;
        if (c.listens) {
            QLocalServer::removeServer(InstanceGate::socketPathFor(dataFolder()));
            ASSERT_TRUE(server.listen(InstanceGate::socketPathFor(dataFolder())));
            QObject::connect(&server, &QLocalServer::newConnection, [&] {
                while (QLocalSocket *socket = server.nextPendingConnection()) {
                    heard += socket->readAll();
                    QObject::connect(socket, &QLocalSocket::readyRead,
                                     [socket, &heard] { heard += socket->readAll(); });
                }
            });
        }

        QString said;
        EXPECT_EQ(runToEnd({ QStringLiteral("quillora://auth?code=abc&state=xyz") }, &said), 0);
        EXPECT_TRUE(said.contains(c.words)) << said.toStdString();
        const QString log = diagLines().join(u'\n');
        EXPECT_TRUE(log.contains(c.words)) << log.toStdString();
        EXPECT_TRUE(
            log.contains(u"signin ◆ open urls: parked host=auth, the running copy did not answer"));
        EXPECT_FALSE(log.contains(u"forwarded"));
        EXPECT_TRUE(QFile::exists(dataFolder() + QStringLiteral("/pending-callback")));
        if (c.listens) {
            // The request waits in the socket for the running copy to read it.
            EXPECT_TRUE(Tests::processEventsUntil([&] {
                return heard.contains("quillora://auth?code=abc&state=xyz");
            })) << heard.toStdString();
        }
    }
}
