#include "Diagnostics/DiagnosticsLog.h"

#include "Base/Clock.h"
#include "Base/Dates.h"
#include "Base/Environment.h"
#include "Base/Files.h"

#include <QtCore/QDateTime>
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QLoggingCategory>

#include <mutex>

#include <fcntl.h>
#include <unistd.h>

namespace Quillora {

namespace {

Q_LOGGING_CATEGORY(lcDiag, "dev.brackwater.quillora.diag")
Q_LOGGING_CATEGORY(lcLatency, "dev.brackwater.quillora.latency")

struct State {
    std::mutex mutex;
    DiagnosticsLog *current = nullptr;
};

State &state()
{
    static State instance;
    return instance;
}

// Callers hold the mutex.
const DiagnosticsLog::Configuration &currentLocked(State &s)
{
    static const DiagnosticsLog::Configuration silent;
    return s.current ? s.current->configuration() : silent;
}

} // namespace

bool diagnosticsSwitchIsOn(const std::optional<QString> &value)
{
    return value && *value == QLatin1String("1");
}

DiagnosticsLog::Configuration DiagnosticsLog::fromEnvironment(const Environment &environment,
                                                              const QString &dataFolder)
{
    Configuration configuration;
    configuration.enabled
        = diagnosticsSwitchIsOn(environment.value(QStringLiteral("QUILLORA_DIAG")));
    configuration.filePath = QDir(dataFolder).filePath(QStringLiteral("diag.log"));
    return configuration;
}

QByteArray DiagnosticsLog::formatLine(const QDateTime &time, const QString &message)
{
    const QString stamp = Dates::formatIso8601WholeSeconds(time);
    return (stamp + QLatin1Char(' ') + message + QLatin1Char('\n')).toUtf8();
}

DiagnosticsLog::DiagnosticsLog(Configuration configuration)
    : m_configuration(std::move(configuration))
{
    State &s = state();
    std::lock_guard lock(s.mutex);
    m_previous = std::exchange(s.current, this);
}

DiagnosticsLog::~DiagnosticsLog()
{
    State &s = state();
    std::lock_guard lock(s.mutex);
    if (s.current == this)
        s.current = m_previous;
}

bool DiagnosticsLog::isEnabled()
{
    State &s = state();
    std::lock_guard lock(s.mutex);
    return currentLocked(s).enabled;
}

QString DiagnosticsLog::filePath()
{
    State &s = state();
    std::lock_guard lock(s.mutex);
    return currentLocked(s).filePath;
}

namespace {

// Callers hold the mutex, so lines from concurrent writers never interleave or overwrite each
// other.
void appendLocked(const DiagnosticsLog::Configuration &configuration, const QString &message)
{
    const QDateTime now = configuration.clock->now();
    const QByteArray line = DiagnosticsLog::formatLine(now, message);
    if (configuration.filePath.isEmpty())
        return;
    try {
        Files::ensureFolder(QFileInfo(configuration.filePath).absolutePath());
    } catch (const Files::FileError &) {
        return;
    }
    // Append mode: every write lands at the end of the file, even when another process appends
    // to it too, so a line is never written over an earlier one. A new log is the owner's alone.
    // Never through a link another user could have made (resolveLinks stops at one).
    const int fd
        = ::open(QFile::encodeName(Files::resolveLinks(configuration.filePath)).constData(),
                 O_WRONLY | O_APPEND | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0)
        return;
    QFile file;
    if (file.open(fd, QIODevice::WriteOnly | QIODevice::Append, QFileDevice::AutoCloseHandle))
        file.write(line);
    else
        ::close(fd);
}

} // namespace

void DiagnosticsLog::diag(const QString &message)
{
    State &s = state();
    std::lock_guard lock(s.mutex);
    const Configuration &configuration = currentLocked(s);
    if (!configuration.enabled)
        return;
    // Streamed as an argument, never as a format string: a per cent sign is just a character.
    qCInfo(lcDiag).noquote() << QStringLiteral("Quillora ◆ ") + message;
    appendLocked(configuration, message);
}

void DiagnosticsLog::record(const QString &message)
{
    State &s = state();
    std::lock_guard lock(s.mutex);
    appendLocked(currentLocked(s), message);
}

void DiagnosticsLog::always(const QString &message)
{
    qCWarning(lcDiag).noquote() << QStringLiteral("Quillora: ") + message;
}

void DiagnosticsLog::signpost(const QString &name)
{
    // Marks for a latency trace, not for the user's terminal: only while diagnostics are on.
    State &s = state();
    std::lock_guard lock(s.mutex);
    if (!currentLocked(s).enabled)
        return;
    qCDebug(lcLatency).noquote() << QStringLiteral("signpost ") + name;
}

} // namespace Quillora
