#pragma once

#include <QCoro/QCoroTask>

#include <functional>
#include <memory>
#include <optional>

class QString;

namespace Quillora {

class Clock;
class HistoryService;
class NotesPreferences;
class Permissions;
class ReadinessStore;

namespace Wiring {

class EntryPoints;

// Names the application to the desktop, first thing at start: its name and domain (the folders
// its settings go to), and the desktop entry its windows belong to, the one the link handler
// writes. Desktops match the windows to that entry by it, portals know the application by it,
// and the copied diagnostics name it.
void nameApplication();

// Once onboarding is done, the log says at every start what the desktop allows; before, the
// permissions are still being asked for and the line would only alarm.
void logPermissions(const ReadinessStore &readiness, const Permissions &permissions);

// Old history rows go at every launch, when the user chose to keep them for a while only. The
// sweep runs beside the start-up on the database's own thread; none when rows are kept forever.
std::optional<QCoro::Task<>> sweepOldHistory(const NotesPreferences &notes, HistoryService &history,
                                             const Clock &clock);

// Starts a new copy of the application; this one quits through `entries` only once the new copy
// says it runs, otherwise it stays and `failed` hears why.
void restartApplication(const std::shared_ptr<Clock> &clock, const EntryPoints &entries,
                        std::function<void(const QString &)> failed);

} // namespace Wiring
} // namespace Quillora
