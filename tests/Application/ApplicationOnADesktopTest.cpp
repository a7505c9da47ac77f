// The application as a user meets it on a plain X11 desktop (openbox, i3: no desktop
// environment, so xdg-open runs in its generic mode): a real process with a home of its own, the
// service on 127.0.0.1, and a "browser" that is a script writing down what it was asked to open.

#include "DesktopSession.h"
#include "InstanceGate.h"

#include "support/DesktopDriving.h"
#include "support/FakeHttpServer.h"
#include "support/RunTask.h"

#include "Service/FileTokenStore.h"
#include "Service/QuilloraTokens.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QJsonDocument>
#include <QtCore/QJsonObject>
#include <QtCore/QProcess>
#include <QtCore/QStandardPaths>
#include <QtCore/QTemporaryDir>
#include <QtCore/QUrlQuery>
#include <QtNetwork/QLocalSocket>

#include <gtest/gtest.h>

#include <csignal>
#include <unistd.h>

using namespace Quillora;
using namespace Qt::StringLiterals;
using Quillora::Tests::FakeHttpServer;
using Quillora::Tests::ScriptedReply;

namespace {

// CTest runs tests from the top of the build folder.
const QString application = u"app/quillora"_s;

const QByteArray tokenReply = R"({"accessToken":"a2","refreshToken":"r2",)"
                              R"("accessTokenExpiresAt":"2030-01-01T00:00:00Z"})";
const QByteArray meReply
    = R"({"account":{"email":"sam@example.com","emailVerified":true,"locale":"en"}})";

class ApplicationOnADesktop : public testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(QFileInfo(application).isExecutable())
            << "build the application first: " << QDir::currentPath().toStdString();
        QString why = desktop.startDisplay();
        ASSERT_TRUE(why.isEmpty()) << why.toStdString();
        why = desktop.startSessionBus();
        ASSERT_TRUE(why.isEmpty()) << why.toStdString();

        service.replace("GET", u"/v1/me"_s, ScriptedReply::json(200, meReply));
        service.replace("POST", u"/v1/auth/link/complete"_s, ScriptedReply::json(200, tokenReply));
        service.replace("GET", u"/readyz"_s, ScriptedReply::json(200, "{}"));

        // A desktop without a desktop environment: nothing names one, so xdg-open is generic.
        const QProcessEnvironment session = desktop.environment();
        environment.insert(u"PATH"_s, session.value(u"PATH"_s));
        environment.insert(u"HOME"_s, desktop.home());
        environment.insert(u"DISPLAY"_s, QString::fromLatin1(desktop.display()));
        environment.insert(u"XDG_RUNTIME_DIR"_s, session.value(u"XDG_RUNTIME_DIR"_s));
        environment.insert(u"DBUS_SESSION_BUS_ADDRESS"_s,
                           session.value(u"DBUS_SESSION_BUS_ADDRESS"_s));
        environment.insert(u"XDG_DATA_HOME"_s, dataHome());
        environment.insert(u"XDG_CONFIG_HOME"_s, desktop.home() + u"/.config"_s);
        environment.insert(u"XDG_CACHE_HOME"_s, desktop.home() + u"/.cache"_s);
        environment.insert(u"TMPDIR"_s, temporary.path());
        environment.insert(u"QT_QPA_PLATFORM"_s, u"xcb"_s);
        environment.insert(u"QUILLORA_API_URL"_s, service.baseURL().toString());
        environment.insert(u"QUILLORA_ACCOUNT_URL"_s, service.url(u"/account"_s).toString());
        environment.insert(u"QUILLORA_DIAG"_s, u"1"_s);
        // The browser writes down each page it is asked to open and, as a browser started for a
        // link does, stays open until the user closes it (the test, by writing its file).
        const QString browser = desktop.home() + u"/browser"_s;
        QFile script(browser);
        ASSERT_TRUE(script.open(QIODevice::WriteOnly));
        script.write("#!/bin/sh\necho \"$1\" >> '" + openedFile().toUtf8() + "'\n"
                     + "while [ ! -e '" + browserClosedFile().toUtf8()
                     + "' ]; do sleep 0.2; done\n");
        script.close();
        script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        environment.insert(u"BROWSER"_s, browser);
    }

    void TearDown() override
    {
        closeBrowser();
        if (running.state() != QProcess::NotRunning) {
            running.kill();
            running.waitForFinished(10000);
        }
    }

    QString dataHome() const { return desktop.home() + u"/.local/share"_s; }
    QString dataFolder() const { return dataHome() + u"/Quillora"_s; }
    QString openedFile() const { return desktop.home() + u"/opened"_s; }
    QString browserClosedFile() const { return desktop.home() + u"/browser-closed"_s; }

    // Starts the running copy and waits until it listens for later copies and the desktop knows
    // it as the handler of its links.
    void startRunningCopy()
    {
        running.setProcessEnvironment(environment);
        running.setProcessChannelMode(QProcess::SeparateChannels);
        running.start(application, {});
        ASSERT_TRUE(running.waitForStarted());
        ASSERT_TRUE(Tests::processEventsUntil(
            [&] { return InstanceGate::answers(dataFolder(), 100); }, std::chrono::seconds(60)))
            << "the application never listened";
        ASSERT_TRUE(Tests::processEventsUntil(
            [&] {
                QProcess query;
                query.setProcessEnvironment(environment);
                query.start(u"xdg-mime"_s,
                            { u"query"_s, u"default"_s, u"x-scheme-handler/quillora"_s });
                return query.waitForFinished(10000)
                    && query.readAllStandardOutput().trimmed() == "quillora.desktop";
            },
            std::chrono::seconds(30)))
            << "the link handler was never registered";
    }

    // Runs a program of the desktop to its end, as the user's session would; its exit code.
    int run(const QString &program, const QStringList &arguments, QByteArray *output = nullptr)
    {
        QProcess process;
        process.setProcessEnvironment(environment);
        process.setProcessChannelMode(QProcess::MergedChannels);
        process.start(program, arguments);
        const bool ended = Tests::processEventsUntil(
            [&] { return process.state() == QProcess::NotRunning; }, std::chrono::seconds(60));
        if (output)
            *output = process.readAll();
        if (!ended) {
            process.kill();
            process.waitForFinished();
            return -1;
        }
        return process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -2;
    }

    // Starts the application again, plainly, as a user would while it runs.
    void startAgain() { EXPECT_EQ(run(application, {}), 0); }

    // Signed out, starting again brings the window forward on its sign-in step; the browser
    // opens when the user asks, here with Return on the step's button.
    void askForSignIn()
    {
        startAgain();
        // The main window is the large one of the application's windows (the pill is small).
        const QString script = uR"(for i in $(seq 1 60); do
  for w in $(xdotool search --onlyvisible --name '^Quillora$'); do
    eval $(xdotool getwindowgeometry --shell $w); echo "$w $WIDTH"x"$HEIGHT"
    if [ "$WIDTH" -gt 400 ]; then
      xdotool windowactivate --sync $w; echo "activate $?"
      sleep 0.3
      xdotool key --clearmodifiers Return
      exit $?
    fi
  done
  sleep 0.5
done
exit 1)"_s;
        QProcess press;
        press.start(u"sh"_s, { u"-c"_s, script });
        ASSERT_TRUE(press.waitForFinished(40000));
        ASSERT_EQ(press.exitCode(), 0)
            << "the window never came forward; windows: " << windowNames().toStdString()
            << press.readAllStandardOutput().right(400).toStdString();
    }
    static QString windowNames()
    {
        QProcess list;
        list.start(u"sh"_s,
                   { u"-c"_s,
                     u"for w in $(xdotool search --onlyvisible --name .); do "
                     u"xdotool getwindowname $w; done"_s });
        list.waitForFinished(10000);
        return QString::fromUtf8(list.readAllStandardOutput()).replace(u'\n', u'|');
    }

    QStringList opened() const
    {
        QFile file(openedFile());
        if (!file.open(QIODevice::ReadOnly))
            return {};
        return QString::fromUtf8(file.readAll()).split(u'\n', Qt::SkipEmptyParts);
    }

    void closeBrowser() const
    {
        QFile closed(browserClosedFile());
        closed.open(QIODevice::WriteOnly);
    }

    QString diagnostics() const
    {
        QFile file(dataFolder() + u"/diag.log"_s);
        return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
    }

    bool waitForDiagnostics(const QString &text)
    {
        return Tests::processEventsUntil([&] { return diagnostics().contains(text); },
                                         std::chrono::seconds(30));
    }

    void storeSession()
    {
        FileTokenStore(dataFolder())
            .save(
                QuilloraTokens { u"a1"_s, u"r1"_s, QDateTime::currentDateTimeUtc().addSecs(3600) });
    }

    Tests::DesktopSession desktop;
    QTemporaryDir temporary;
    FakeHttpServer service;
    QProcessEnvironment environment;
    QProcess running;
};

} // namespace

// The browser hands the sign-in back with a quillora:// link. The desktop opens it with the
// entry the application wrote, which starts a second copy; that copy hands the link to the
// running one, which completes the sign-in.
TEST_F(ApplicationOnADesktop, TheBrowsersCallbackReachesTheRunningCopyThroughTheDesktop)
{
    struct Case {
        const char *name;
        QString program;
        QStringList arguments; // the link follows
    };
    const Case cases[] = {
        { "xdg-open in its generic mode", u"xdg-open"_s, {} },
        { "gio open", u"gio"_s, { u"open"_s } },
    };
    for (const Case &row : cases) {
        SCOPED_TRACE(row.name);
        if (QStandardPaths::findExecutable(row.program).isEmpty())
            FAIL() << row.program.toStdString() << " is not installed";
        QFile::remove(openedFile());
        QFile::remove(browserClosedFile());
        QFile::remove(dataFolder() + u"/session.json"_s);
        QFile::remove(dataFolder() + u"/diag.log"_s);
        startRunningCopy();

        // Signed out, starting it again shows the sign-in, which goes on in the browser.
        askForSignIn();
        ASSERT_TRUE(Tests::processEventsUntil([&] { return !opened().isEmpty(); },
                                              std::chrono::seconds(30)))
            << "the browser was never asked to open the sign-in page";
        const QUrl page(opened().constFirst());
        EXPECT_EQ(page.path(), u"/link"_s);
        const QString state = QUrlQuery(page).queryItemValue(u"state"_s);
        ASSERT_FALSE(state.isEmpty());

        QByteArray said;
        const QStringList arguments
            = row.arguments + QStringList { u"quillora://auth?code=c0de&state="_s + state };
        EXPECT_EQ(run(row.program, arguments, &said), 0) << said.toStdString();
        ASSERT_TRUE(waitForDiagnostics(u"exchange: completeLink OK"_s))
            << said.toStdString() << diagnostics().toStdString();
        // The trail tells the sign-in in the order it happened, while the browser is still open.
        ASSERT_TRUE(waitForDiagnostics(u"exchange: after refresh"_s))
            << diagnostics().toStdString();
        // Then where the window's gate stands once the account is read.
        ASSERT_TRUE(waitForDiagnostics(u"exchange: gate hasAccount="_s))
            << diagnostics().toStdString();
        const QString trail = diagnostics();
        const qsizetype begun = trail.indexOf(u"beginSignIn host="_s);
        ASSERT_GE(begun, 0) << trail.toStdString();
        EXPECT_LT(begun, trail.indexOf(u"handleCallback host=auth code=present"_s))
            << trail.toStdString();
        EXPECT_TRUE(trail.contains(u"beginSignIn host=127.0.0.1 reusedPending=false opened=true"_s))
            << trail.toStdString();
        closeBrowser();
        EXPECT_TRUE(QFile::exists(dataFolder() + u"/session.json"_s));
        const QList<Tests::RecordedRequest> exchanges
            = service.requestsTo(u"/v1/auth/link/complete"_s);
        ASSERT_FALSE(exchanges.isEmpty());
        EXPECT_TRUE(exchanges.last().body.contains("\"code\":\"c0de\""));

        running.terminate();
        ASSERT_TRUE(running.waitForFinished(30000));
    }
}

// The entry decides what the desktop runs for every quillora:// link: nobody else may change it.
TEST_F(ApplicationOnADesktop, TheLinkHandlerEntryIsWritableByItsOwnerOnly)
{
    // Started under a umask that lets everybody write, over an entry that already does.
    const QString entry = dataHome() + u"/applications/quillora.desktop"_s;
    QDir().mkpath(QFileInfo(entry).absolutePath());
    QFile stale(entry);
    ASSERT_TRUE(stale.open(QIODevice::WriteOnly));
    stale.write("[Desktop Entry]\n");
    stale.close();
    ASSERT_TRUE(stale.setPermissions(QFileDevice::Permissions(0x6666)));
    EXPECT_EQ(
        run(u"/bin/sh"_s, { u"-c"_s, u"umask 000; exec \"$0\" --quit-after-start"_s, application }),
        0);
    const QFileDevice::Permissions permissions = QFile::permissions(entry);
    EXPECT_FALSE(permissions & (QFileDevice::WriteGroup | QFileDevice::WriteOther));
    EXPECT_TRUE(permissions & QFileDevice::ReadOther);
    QFile written(entry);
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    const QByteArray program = QFileInfo(application).canonicalFilePath().toUtf8();
    EXPECT_TRUE(written.readAll().contains(QByteArray("\nExec=" + program + " %u\n")));
}

// No browser at all: the sign-in says so, prints no address, and can be tried again.
TEST_F(ApplicationOnADesktop, WithoutABrowserTheSignInSaysSoAndStaysRetryable)
{
    environment.insert(u"BROWSER"_s, u"/nonexistent/browser"_s);
    startRunningCopy();
    askForSignIn();
    ASSERT_TRUE(waitForDiagnostics(u"opened=false"_s)) << diagnostics().toStdString();
    askForSignIn();
    ASSERT_TRUE(Tests::processEventsUntil(
        [&] { return diagnostics().count(u"beginSignIn host="_s) == 2; }, std::chrono::seconds(30)))
        << "a second attempt did nothing: " << diagnostics().toStdString();
    EXPECT_EQ(diagnostics().count(u"opened=false"_s), 2);
    EXPECT_EQ(diagnostics().count(u"opened=true"_s), 0);

    running.terminate();
    ASSERT_TRUE(running.waitForFinished(30000));
    const QByteArray said = running.readAllStandardOutput() + running.readAllStandardError();
    EXPECT_FALSE(said.contains("challenge=")) << said.toStdString();
    EXPECT_FALSE(said.contains("state=")) << said.toStdString();
}

// Started again with the session of the last run, the application is signed in from the first
// moment: starting it once more does not send the user to the browser.
TEST_F(ApplicationOnADesktop, ARelaunchWithAValidSessionIsSignedIn)
{
    storeSession();
    startRunningCopy();
    ASSERT_TRUE(Tests::processEventsUntil([&] { return service.count(u"/v1/me"_s) >= 1; },
                                          std::chrono::seconds(30)));
    startAgain();
    ASSERT_TRUE(waitForDiagnostics(u"a second start brings this copy forward"_s))
        << diagnostics().toStdString();
    Tests::processEventsUntil([] { return false; }, std::chrono::seconds(2));
    EXPECT_TRUE(opened().isEmpty()) << "a signed-in user was sent to sign in again";
    EXPECT_FALSE(diagnostics().contains(u"beginSignIn"_s));
    EXPECT_TRUE(QFile::exists(dataFolder() + u"/session.json"_s));
}

// The service no longer takes the stored session: one refresh is tried, and when it is refused
// the user is signed out at once (the next start offers the sign-in).
TEST_F(ApplicationOnADesktop, ASessionTheServiceRefusesEndsAtLaunchAfterOneRefresh)
{
    service.replace(
        "GET", u"/v1/me"_s,
        ScriptedReply::json(401, R"({"error":{"code":"unauthenticated","message":"x"}})"));
    service.replace("POST", u"/v1/auth/refresh"_s,
                    ScriptedReply::json(401, R"({"error":{"code":"token_reused","message":"x"}})"));
    storeSession();
    startRunningCopy();
    ASSERT_TRUE(
        Tests::processEventsUntil([&] { return !QFile::exists(dataFolder() + u"/session.json"_s); },
                                  std::chrono::seconds(30)))
        << "the refused session was kept";
    EXPECT_EQ(service.count(u"/v1/auth/refresh"_s), 1);
    EXPECT_EQ(service.count(u"/v1/me"_s), 1);
    askForSignIn();
    ASSERT_TRUE(
        Tests::processEventsUntil([&] { return !opened().isEmpty(); }, std::chrono::seconds(30)))
        << "signed out, starting again should lead to the sign-in";
}

// Ended by a signal (the session logging out, a kill), the application goes as on "Quit", ending
// normally, and leaves nothing in the temporary folder.
TEST_F(ApplicationOnADesktop, ATerminatedApplicationLeavesNoTemporaryFiles)
{
    QString why = desktop.startSoundServer();
    ASSERT_TRUE(why.isEmpty()) << why.toStdString();
    environment.insert(u"PULSE_SERVER"_s, desktop.environment().value(u"PULSE_SERVER"_s));
    startRunningCopy();
    const auto left
        = [&] { return QDir(temporary.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot); };
    ::kill(pid_t(running.processId()), SIGTERM);
    ASSERT_TRUE(running.waitForFinished(30000));
    EXPECT_EQ(running.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(left(), QStringList());
}

// Every store of the data folder is 60 MB of a document that never decodes (an array that never
// ends, the costliest kind to find out about): a signal during the start still ends the
// application at once, and each file is still there, whole, in place or kept aside.
TEST_F(ApplicationOnADesktop, HugeStoresThatDoNotDecodeDoNotHoldUpTheEnd)
{
    const QStringList stores
        = { u"commands.json"_s,     u"dock.json"_s,           u"language.json"_s,
            u"notes.json"_s,        u"notice-budgets.json"_s, u"onboarding.json"_s,
            u"preferences.json"_s,  u"seen-keys.json"_s,      u"session.json"_s,
            u"shortcuts.json"_s,    u"snippets.json"_s,       u"style-previews.json"_s,
            u"style.json"_s,        u"updates.json"_s,        u"usage.json"_s,
            u"vocab-synced.json"_s, u"words.json"_s };
    constexpr qint64 size = 60 * 1024 * 1024;
    ASSERT_TRUE(QDir().mkpath(dataFolder()));
    // One file on disk under every store's name.
    const QString huge = desktop.home() + u"/huge.json"_s;
    {
        QFile file(huge);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        QByteArray bytes = "[";
        bytes += QByteArray(R"({"a":1},)").repeated(int((size - 1) / 8));
        bytes += QByteArray(size - bytes.size(), ' ');
        ASSERT_EQ(file.write(bytes), size);
    }
    for (const QString &store : stores)
        ASSERT_EQ(::link(QFile::encodeName(huge).constData(),
                         QFile::encodeName(dataFolder() + u'/' + store).constData()),
                  0);

    running.setProcessEnvironment(environment);
    running.setProcessChannelMode(QProcess::SeparateChannels);
    running.start(application, {});
    ASSERT_TRUE(running.waitForStarted());
    // The signal comes while the stores are being read: once the first of them has been judged.
    QByteArray said;
    ASSERT_TRUE(Tests::processEventsUntil(
        [&] {
            said += running.readAllStandardError();
            return said.contains("cannot be used") || running.state() == QProcess::NotRunning;
        },
        std::chrono::seconds(60)))
        << said.toStdString();
    ::kill(pid_t(running.processId()), SIGTERM);
    ASSERT_TRUE(running.waitForFinished(30000)) << "the signal did not end the application";
    EXPECT_EQ(running.exitStatus(), QProcess::NormalExit);
    for (const QString &store : stores) {
        const QString path = dataFolder() + u'/' + store;
        const qint64 kept
            = QFileInfo(QFileInfo::exists(path + u".unreadable"_s) ? path + u".unreadable"_s : path)
                  .size();
        EXPECT_EQ(kept, size) << store.toStdString();
    }
}

// With diagnostics off the terminal hears nothing of an ordinary start and stop.
TEST_F(ApplicationOnADesktop, TheTerminalStaysQuietWithoutDiagnostics)
{
    environment.remove(u"QUILLORA_DIAG"_s);
    // A desktop with its sound server: the toolkit's own complaint about a missing one is not
    // what this is about.
    const QString why = desktop.startSoundServer();
    ASSERT_TRUE(why.isEmpty()) << why.toStdString();
    environment.insert(u"PULSE_SERVER"_s, desktop.environment().value(u"PULSE_SERVER"_s));
    storeSession();
    startRunningCopy();
    startAgain();
    Tests::processEventsUntil([] { return false; }, std::chrono::seconds(2));
    running.terminate();
    ASSERT_TRUE(running.waitForFinished(30000));
    const QByteArray said = running.readAllStandardOutput() + running.readAllStandardError();
    EXPECT_EQ(said, QByteArray());
}

namespace {

// The ids of the mapped windows titled exactly `title` and at least the main window's minimum
// wide (the pill's panel bears the application's name too).
QStringList visibleWindows(const QProcessEnvironment &environment, const QString &title)
{
    const auto xdotool = [&environment](const QStringList &arguments) {
        QProcess process;
        process.setProcessEnvironment(environment);
        process.start(u"xdotool"_s, arguments);
        process.waitForFinished(10000);
        return QString::fromUtf8(process.readAllStandardOutput());
    };
    QStringList windows;
    const QString found
        = xdotool({ u"search"_s, u"--onlyvisible"_s, u"--name"_s, u'^' + title + u'$' });
    for (const QString &id : found.split(u'\n', Qt::SkipEmptyParts)) {
        const QString geometry = xdotool({ u"getwindowgeometry"_s, id });
        const qsizetype at = geometry.indexOf(u"Geometry: "_s);
        if (at >= 0 && geometry.mid(at + 10).section(u'x', 0, 0).toInt() >= 1120)
            windows.append(id);
    }
    return windows;
}

} // namespace

// The main window is reached from each way in: a plain launch once onboarding is complete, a
// second start after it was closed (Ctrl+W, the menu's Close), and never at a plain launch before
// onboarding is complete.
TEST_F(ApplicationOnADesktop, TheMainWindowComesAtEachWayIn)
{
    if (QStandardPaths::findExecutable(u"xdotool"_s).isEmpty())
        FAIL() << "xdotool is not installed";
    storeSession();
    QDir().mkpath(dataFolder());
    {
        QFile progress(dataFolder() + u"/onboarding.json"_s);
        ASSERT_TRUE(progress.open(QIODevice::WriteOnly));
        progress.write(R"({"hasCompletedOnboarding":true})");
    }
    startRunningCopy();
    QStringList windows;
    ASSERT_TRUE(Tests::processEventsUntil(
        [&] {
            windows = visibleWindows(environment, u"Quillora"_s);
            return !windows.isEmpty();
        },
        std::chrono::seconds(30)))
        << "a plain launch with onboarding complete shows the window";
    const QString window = windows.first();

    // No window manager here: the window is given the focus, and the key is typed as a user would.
    run(u"xdotool"_s, { u"windowfocus"_s, u"--sync"_s, window });
    run(u"xdotool"_s, { u"key"_s, u"ctrl+w"_s });
    ASSERT_TRUE(Tests::processEventsUntil(
        [&] { return visibleWindows(environment, u"Quillora"_s).isEmpty(); },
        std::chrono::seconds(30)))
        << "Ctrl+W closes the window";

    startAgain();
    ASSERT_TRUE(Tests::processEventsUntil(
        [&] { return !visibleWindows(environment, u"Quillora"_s).isEmpty(); },
        std::chrono::seconds(30)))
        << "a second start brings the window back";
}

// Before onboarding is complete a plain launch shows it: signed out at the sign-in, signed in
// where the progress file resumes. Finishing it is written down and survives a restart, which
// then shows the rooms.
TEST_F(ApplicationOnADesktop, APlainLaunchBeforeOnboardingShowsItAndItsCompletionLasts)
{
    if (QStandardPaths::findExecutable(u"xdotool"_s).isEmpty())
        FAIL() << "xdotool is not installed";
    startRunningCopy();
    ASSERT_TRUE(Tests::processEventsUntil(
        [&] { return !visibleWindows(environment, u"Quillora"_s).isEmpty(); },
        std::chrono::seconds(30)))
        << "signed out, a plain launch shows the sign-in";
    running.terminate();
    ASSERT_TRUE(running.waitForFinished(30000));

    storeSession();
    QDir().mkpath(dataFolder());
    const QString progressPath = dataFolder() + u"/onboarding.json"_s;
    {
        QFile progress(progressPath);
        ASSERT_TRUE(progress.open(QIODevice::WriteOnly));
        progress.write(R"({"resumeStep":"allSet"})");
    }
    startRunningCopy();
    QStringList windows;
    ASSERT_TRUE(Tests::processEventsUntil(
        [&] {
            windows = visibleWindows(environment, u"Quillora"_s);
            return !windows.isEmpty();
        },
        std::chrono::seconds(30)))
        << "signed in, a plain launch shows onboarding where it resumes";
    // Return is the finish screen's "Start using Quillora".
    run(u"xdotool"_s, { u"windowfocus"_s, u"--sync"_s, windows.first() });
    run(u"xdotool"_s, { u"key"_s, u"Return"_s });
    const auto completed = [&] {
        QFile progress(progressPath);
        if (!progress.open(QIODevice::ReadOnly))
            return false;
        const QJsonObject object = QJsonDocument::fromJson(progress.readAll()).object();
        return object.value(u"hasCompletedOnboarding"_s).toBool();
    };
    ASSERT_TRUE(Tests::processEventsUntil(
        [&] { return completed() && visibleWindows(environment, u"Quillora"_s).isEmpty(); },
        std::chrono::seconds(30)))
        << "finishing writes the progress file and closes the window";
    running.terminate();
    ASSERT_TRUE(running.waitForFinished(30000));

    startRunningCopy();
    ASSERT_TRUE(Tests::processEventsUntil(
        [&] { return !visibleWindows(environment, u"Quillora"_s).isEmpty(); },
        std::chrono::seconds(30)))
        << "after a restart the completed onboarding leads to the rooms";
    EXPECT_TRUE(completed());
}
