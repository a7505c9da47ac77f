/*
 * Starts the servers a desktop test needs as child processes and points both those children and
 * the test process at them. The state they share is m_environment: a started display, session bus
 * or sound server adds its address there, applyToProcess() copies it into this process, and
 * spawn() and run() hand it to later programs. Dependencies come up on demand, so the window
 * manager starts the display and the accessibility bus starts the session bus. Trouble is returned
 * as text, and the destructor ends the children before it puts the old variables back.
 */
#include "DesktopSession.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QDeadlineTimer>
#include <QtCore/QFile>
#include <QtCore/QStandardPaths>
#include <QtCore/QThread>

#include <unistd.h>

using namespace Qt::StringLiterals;

namespace Quillora::Tests {

namespace {

// Blocks the calling thread without running an event loop. The limit is checked between polls
// only, so a condition that itself takes seconds can overrun it.
bool waitUntil(const std::function<bool()> &condition, int timeoutMs)
{
    QDeadlineTimer deadline(timeoutMs);
    while (!deadline.hasExpired()) {
        if (condition())
            return true;
        QThread::msleep(20);
    }
    return condition();
}

} // namespace

DesktopSession::DesktopSession()
    : m_environment(QProcessEnvironment::systemEnvironment())
{
    m_environment.insert(u"XDG_RUNTIME_DIR"_s, m_runtime.path());
    m_environment.insert(u"HOME"_s, m_home.path());
    m_environment.insert(u"XDG_CONFIG_HOME"_s, m_home.path() + u"/.config"_s);
    m_environment.insert(u"XDG_DATA_HOME"_s, m_home.path() + u"/.local/share"_s);
    m_environment.insert(u"QT_LINUX_ACCESSIBILITY_ALWAYS_ON"_s, u"1"_s);
    // Inherited addresses would lead to the user's own bus and sound server. With them gone,
    // startSessionBus() can take an address it finds here for one it set itself.
    m_environment.remove(u"DBUS_SESSION_BUS_ADDRESS"_s);
    m_environment.remove(u"PULSE_SERVER"_s);
    applyToProcess();
}

DesktopSession::~DesktopSession()
{
    // The newest first: the sound server and the buses before the display they may use.
    for (auto it = m_children.rbegin(); it != m_children.rend(); ++it) {
        QProcess *child = it->get();
        if (child->state() == QProcess::NotRunning)
            continue;
        // Each child gets 2 s to end by itself, then a kill and another wait, so it is gone before
        // its QProcess is destroyed and the temporary folders are removed.
        child->terminate();
        if (!child->waitForFinished(2000)) {
            child->kill();
            child->waitForFinished(2000);
        }
    }
    m_children.clear();
    // No value means the variable was not set before, which differs from being set to an empty
    // text.
    for (const auto &[name, value] : m_savedEnvironment) {
        if (value)
            qputenv(name.constData(), *value);
        else
            qunsetenv(name.constData());
    }
}

void DesktopSession::applyToProcess()
{
    for (const QString &name : m_environment.keys()) {
        const QByteArray key = name.toUtf8();
        const QByteArray value = m_environment.value(name).toUtf8();
        if (qgetenv(key.constData()) == value)
            continue;
        // Only the first value is kept. When DISPLAY goes from :0 to :97, :0 is saved, and a later
        // change must not record :97 as the value to restore.
        bool saved = false;
        for (const auto &entry : m_savedEnvironment)
            saved = saved || entry.first == key;
        if (!saved) {
            m_savedEnvironment.emplace_back(
                key,
                qEnvironmentVariableIsSet(key.constData())
                    ? std::optional<QByteArray>(qgetenv(key.constData()))
                    : std::nullopt);
        }
        qputenv(key.constData(), value);
    }
    // The loop above only sets variables. These two must also vanish from the process while the
    // session has no such server, or libraries used by the test itself would reach the user's.
    for (const char *name : { "DBUS_SESSION_BUS_ADDRESS", "PULSE_SERVER" }) {
        if (!m_environment.contains(QString::fromLatin1(name)) && qEnvironmentVariableIsSet(name)) {
            m_savedEnvironment.emplace_back(QByteArray(name), qgetenv(name));
            qunsetenv(name);
        }
    }
}

// The returned pointer belongs to m_children and stays valid until the session ends, even as the
// vector grows, since no entry is removed earlier. Null means the program did not start within 5
// s.
QProcess *DesktopSession::spawn(const QString &program, const QStringList &arguments,
                                const QProcessEnvironment &extra)
{
    auto process = std::make_unique<QProcess>();
    QProcessEnvironment environment = m_environment;
    for (const QString &name : extra.keys())
        environment.insert(name, extra.value(name));
    process->setProcessEnvironment(environment);
    process->setProgram(program);
    process->setArguments(arguments);
    // Error output goes to the test's own, while standard output stays readable through the
    // QProcess; startSessionBus() reads the bus address from there.
    process->setProcessChannelMode(QProcess::ForwardedErrorChannel);
    process->start();
    if (!process->waitForStarted(5000))
        return nullptr;
    m_children.push_back(std::move(process));
    return m_children.back().get();
}

// Blocks until the program ends. One that cannot start, overruns the limit or crashes gives -1.
// The output is filled only if the program ended in time, whatever its exit code.
int DesktopSession::run(const QString &program, const QStringList &arguments, int timeoutMs,
                        QByteArray *output)
{
    QProcess process;
    process.setProcessEnvironment(m_environment);
    process.start(program, arguments);
    if (!process.waitForFinished(timeoutMs)) {
        process.kill();
        process.waitForFinished(1000);
        return -1;
    }
    if (output)
        *output = process.readAllStandardOutput();
    return process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
}

QString DesktopSession::startDisplay()
{
    if (!m_display.isEmpty())
        return {};
    if (QStandardPaths::findExecutable(u"Xvfb"_s).isEmpty())
        return u"Xvfb is not installed"_s;
    int fds[2];
    if (pipe(fds) != 0)
        return u"no pipe for Xvfb"_s;
    // Xvfb picks a free display and writes its number to the inherited descriptor.
    QProcess *xvfb = spawn(u"Xvfb"_s,
                           { u"-displayfd"_s, QString::number(fds[1]), u"-noreset"_s,
                             u"-nolisten"_s, u"tcp"_s, u"-screen"_s, u"0"_s,
                             u"%1x%2x24"_s.arg(m_screenSize.width()).arg(m_screenSize.height()) });
    ::close(fds[1]);
    if (!xvfb) {
        ::close(fds[0]);
        return u"Xvfb did not start"_s;
    }
    // This process has closed its copy of the write end, so read() returns 0 instead of waiting on
    // if Xvfb exits without sending a number.
    QByteArray number;
    char c = 0;
    QDeadlineTimer deadline(10000);
    while (!deadline.hasExpired() && ::read(fds[0], &c, 1) == 1 && c != '\n')
        number += c;
    ::close(fds[0]);
    if (number.isEmpty())
        return u"Xvfb reported no display"_s;
    // For example, the bytes 97 and a newline become :97, the form DISPLAY takes.
    m_display = ':' + number.trimmed();
    m_environment.insert(u"DISPLAY"_s, QString::fromLatin1(m_display));
    // Children that prefer Wayland would otherwise open their windows on the user's compositor.
    m_environment.remove(u"WAYLAND_DISPLAY"_s);
    applyToProcess();
    return {};
}

QString DesktopSession::startWindowManager()
{
    if (QString why = startDisplay(); !why.isEmpty())
        return why;
    if (QStandardPaths::findExecutable(u"openbox"_s).isEmpty())
        return u"openbox is not installed"_s;
    // Openbox runs its start-up command once it manages the screen and holds its key grabs.
    const QString ready = m_runtime.path() + u"/openbox-ready"_s;
    // A file left by an earlier call would end the wait below before this Openbox is ready.
    QFile::remove(ready);
    if (!spawn(u"openbox"_s, { u"--startup"_s, u"touch "_s + ready }))
        return u"openbox did not start"_s;
    return waitUntil([&] { return QFile::exists(ready); }, 10000)
        ? QString()
        : u"openbox never took the screen"_s;
}

QString DesktopSession::startSessionBus()
{
    if (m_environment.contains(u"DBUS_SESSION_BUS_ADDRESS"_s))
        return {};
    if (QStandardPaths::findExecutable(u"dbus-daemon"_s).isEmpty())
        return u"dbus-daemon is not installed"_s;
    QProcess *bus
        = spawn(u"dbus-daemon"_s,
                { u"--session"_s, u"--nofork"_s, u"--nopidfile"_s, u"--print-address=1"_s });
    if (!bus || !bus->waitForReadyRead(5000))
        return u"the session bus did not start"_s;
    const QString address = QString::fromUtf8(bus->readLine().trimmed());
    if (address.isEmpty())
        return u"the session bus gave no address"_s;
    m_environment.insert(u"DBUS_SESSION_BUS_ADDRESS"_s, address);
    applyToProcess();
    return {};
}

QString DesktopSession::startAccessibilityBus()
{
    if (QString why = startSessionBus(); !why.isEmpty())
        return why;
    const QString launcher = u"/usr/libexec/at-spi-bus-launcher"_s;
    if (!QFile::exists(launcher))
        return u"at-spi-bus-launcher is not installed"_s;
    if (!spawn(launcher, { u"--launch-immediately"_s }))
        return u"the accessibility bus did not start"_s;
    // Asking NameHasOwner does not activate a second launcher, unlike GetAddress.
    const bool up = waitUntil(
        [this] {
            QByteArray out;
            run(u"dbus-send"_s,
                { u"--session"_s, u"--print-reply"_s, u"--dest=org.freedesktop.DBus"_s,
                  u"/org/freedesktop/DBus"_s, u"org.freedesktop.DBus.NameHasOwner"_s,
                  u"string:org.a11y.Bus"_s },
                3000, &out);
            return out.contains("boolean true");
        },
        10000);
    return up ? QString() : u"the accessibility bus never took its name"_s;
}

namespace {
DesktopSession *soundSession = nullptr;
// Kept beside the session so later callers get the same reason; a failed start is not tried again.
QString soundSessionProblem;
} // namespace

DesktopSession &DesktopSession::sharedSound(QString *whyNot)
{
    if (!soundSession) {
        soundSession = new DesktopSession;
        soundSessionProblem = soundSession->startSoundServer();
        // Runs while the application object is being destroyed, so the child processes are not
        // left to static destruction.
        qAddPostRoutine([] {
            delete soundSession;
            soundSession = nullptr;
        });
    }
    if (whyNot)
        *whyNot = soundSessionProblem;
    return *soundSession;
}

void DesktopSession::pointAtSoundServer()
{
    m_environment.insert(u"PULSE_SERVER"_s, u"unix:"_s + m_runtime.path() + u"/pulse-native"_s);
    applyToProcess();
}

QString DesktopSession::startSoundServer()
{
    if (m_soundServer && m_soundServer->state() != QProcess::NotRunning)
        return {};
    if (QStandardPaths::findExecutable(u"pulseaudio"_s).isEmpty())
        return u"pulseaudio is not installed"_s;
    const QString socket = m_runtime.path() + u"/pulse-native"_s;
    const QString script = m_runtime.path() + u"/quillora.pa"_s;
    QFile file(script);
    if (!file.open(QIODevice::WriteOnly))
        return u"cannot write the sound server's script"_s;
    // The null sink takes playback without hardware. Its monitor is offered again as the source
    // quillora_test_mic, so what a test plays is also what a recording from that microphone hears.
    // Both become the defaults for clients that name no device.
    file.write("load-module module-native-protocol-unix auth-anonymous=1 socket=" + socket.toUtf8()
               + "\nload-module module-null-sink sink_name=quillora_test_sink\n"
                 "load-module module-remap-source master=quillora_test_sink.monitor "
                 "source_name=quillora_test_mic\n"
                 "set-default-sink quillora_test_sink\nset-default-source quillora_test_mic\n");
    file.close();
    // A server of an earlier start leaves its state in the runtime folder; each start is fresh.
    QFile::remove(socket);
    m_soundServer
        = spawn(u"pulseaudio"_s,
                { u"-n"_s, u"--daemonize=no"_s, u"--exit-idle-time=-1"_s, u"--disallow-exit"_s,
                  u"--use-pid-file=no"_s, u"--system=false"_s, u"-F"_s, script });
    if (!m_soundServer)
        return u"pulseaudio did not start"_s;
    // pactl finds the server through PULSE_SERVER, so the address must be set before the wait.
    pointAtSoundServer();
    const bool up = waitUntil([this] { return run(u"pactl"_s, { u"info"_s }, 3000) == 0; }, 10000);
    return up ? QString() : u"pulseaudio never answered"_s;
}

// m_soundServer keeps pointing at the ended process, still owned by m_children; its state tells
// startSoundServer() to launch a new one on the same socket path.
void DesktopSession::stopSoundServer()
{
    if (!m_soundServer || m_soundServer->state() == QProcess::NotRunning)
        return;
    m_soundServer->terminate();
    if (!m_soundServer->waitForFinished(5000)) {
        m_soundServer->kill();
        m_soundServer->waitForFinished(2000);
    }
}

} // namespace Quillora::Tests
