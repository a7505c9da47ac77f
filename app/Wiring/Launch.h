#pragma once

#include <QCoro/QCoroTask>

#include <functional>
#include <optional>

class QString;

namespace Quillora {

class AppContext;

namespace Wiring {

// Once onboarding is done, the log says at every start what the desktop allows; before, the
// permissions are still being asked for and the line would only alarm.
void logPermissions(const AppContext &context);

// Old history rows go at every launch, when the user chose to keep them for a while only. The
// sweep runs beside the start-up on the database's own thread; none when rows are kept forever.
std::optional<QCoro::Task<>> sweepOldHistory(const AppContext &context);

// Starts a new copy of the application; this one quits through the context's quit only once the
// new copy says it runs, otherwise it stays and `failed` hears why.
void restartApplication(const AppContext &context, std::function<void(const QString &)> failed);

} // namespace Wiring
} // namespace Quillora
