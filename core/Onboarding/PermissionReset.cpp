/*
 * Runs an external command from a coroutine and reduces its outcome to true or false, checking
 * every 10 ms until it ends or the deadline passes.
 */
#include "Onboarding/PermissionReset.h"

#include <QtCore/QProcess>

#include "Base/Clock.h"

#include <chrono>
#include <memory>

namespace Quillora::PermissionReset {

QCoro::Task<bool> run(QString program, QStringList arguments, int timeoutMs)
{
    auto process = std::make_unique<QProcess>();
    process->setProgram(program);
    process->setArguments(arguments);
    // With the null device on all three channels, the command can neither wait for input nor stall
    // on output that nobody reads.
    process->setStandardInputFile(QProcess::nullDevice());
    process->setStandardOutputFile(QProcess::nullDevice());
    process->setStandardErrorFile(QProcess::nullDevice());
    process->start();
    // Polled rather than awaited on signals: a command that ends at once may finish before any
    // awaiter could be in place.
    auto clock = Clock::system();
    const double deadline = clock->uptime() + timeoutMs / 1000.0;
    while (process->state() != QProcess::NotRunning && clock->uptime() < deadline) {
        const bool slept = co_await clock->sleep(0.01);
        Q_UNUSED(slept);
    }
    if (process->state() != QProcess::NotRunning) {
        process->kill();
        // Gives the killed process up to a second to end before the QProcess is destroyed.
        process->waitForFinished(1000);
        co_return false;
    }
    // Checked first because a process that never started still reports a normal exit with code 0.
    if (process->error() == QProcess::FailedToStart)
        co_return false;
    co_return process->exitStatus() == QProcess::NormalExit && process->exitCode() == 0;
}

} // namespace Quillora::PermissionReset
