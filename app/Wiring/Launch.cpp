/*
 * Holds steps of the application's start and its relaunch: naming the process, logging the
 * permissions, sweeping old history and starting a new copy. The sweep and the relaunch are
 * asynchronous, so they return before their work is done. What they are given by reference or
 * pointer has to stay alive until then.
 */
#include "app/Wiring/Launch.h"

#include "Diagnostics/DiagnosticsLog.h"
#include "History/HistoryService.h"
#include "History/HistoryStore.h"
#include "Notes/NotesPreferences.h"
#include "Notes/NotesSettings.h"
#include "Onboarding/ApplicationRestart.h"
#include "Onboarding/PermissionReport.h"
#include "Onboarding/ReadinessStore.h"
#include "app/Engines/Readiness/SystemReadinessProbe.h"
#include "app/Wiring/EntryPoints.h"
#include "Permissions.h"
#include "SchemeHandler.h"

#include <QtGui/QGuiApplication>

using namespace Qt::StringLiterals;

namespace Quillora::Wiring {

namespace {

// Removes the history rows older than the retention allows. A history that cannot be opened or
// swept only keeps its old rows.
QCoro::Task<> sweepHistory(HistoryService *history, RetentionPolicy retention, QDateTime now)
{
    // Exceptions end here as a log line, so whoever holds the task gets a normal completion even
    // when the sweep fails. The retention and the time are held by value in the coroutine, but
    // `history` is a bare pointer and must outlive the task.
    try {
        HistoryStore *store = co_await history->store();
        if (!store)
            co_return;
        const int removed = co_await store->sweep(retention, now);
        DiagnosticsLog::diag(u"history · swept "_s + QString::number(removed) + u" row(s)"_s);
    } catch (const std::exception &error) {
        DiagnosticsLog::diag(u"history · the sweep failed — "_s + QString::fromUtf8(error.what()));
    }
}

} // namespace

void nameApplication()
{
    QGuiApplication::setApplicationName(u"Quillora"_s);
    QGuiApplication::setOrganizationDomain(u"brackwater.dev"_s);
    QGuiApplication::setDesktopFileName(SchemeHandler::desktopId.toString());
}

void logPermissions(const ReadinessStore &readiness, const Permissions &permissions)
{
    if (!readiness.progress().hasCompletedOnboarding)
        return;
    PermissionPreflightStatus status;
    status.mic = PermissionReport::preflightWord(requirementStatus(permissions.microphone()));
    status.speech
        = PermissionReport::preflightWord(requirementStatus(permissions.speechRecognition()));
    status.accessibility = permissions.isAccessibilityTrusted();
    status.inputMonitoring = permissions.isInputMonitoringAllowed();
    DiagnosticsLog::diag(status.reportLine());
}

std::optional<QCoro::Task<>> sweepOldHistory(const NotesPreferences &notes, HistoryService &history,
                                             const Clock &clock)
{
    const RetentionPolicy retention = notes.settings().retention;
    // No value tells the caller that there is no task to hold or wait for.
    if (retention == RetentionPolicy::keepForever)
        return std::nullopt;
    return sweepHistory(&history, retention, clock.now());
}

void restartApplication(const std::shared_ptr<Clock> &clock, const EntryPoints &entries,
                        std::function<void(const QString &)> failed)
{
    // The application object is the parent, so a relaunch still waiting at exit is deleted with
    // it.
    auto *restart = new ApplicationRestart(
        clock, [&entries] { entries.quit(); }, QCoreApplication::instance());
    // `restart` is also the context of the continuation, which therefore does not run once that
    // object is gone.
    QCoro::connect(restart->restart(), restart,
                   [restart, failed = std::move(failed)](const std::optional<QString> &why) {
                       // A reason is present only when the relaunch failed; on success `failed` is
                       // not called. The helper object is released either way.
                       if (why && failed)
                           failed(*why);
                       restart->deleteLater();
                   });
}

} // namespace Quillora::Wiring
