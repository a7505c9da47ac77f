#pragma once

// The one diagnostics logger of the process. Silent unless the process was started with
// "QUILLORA_DIAG" set to exactly "1"; then every line goes to the system log and is appended,
// time-stamped, to "diag.log" in the per-user folder. Messages carry counts, identifiers and error
// descriptions, never dictated text.
//
// The application's context makes one DiagnosticsLog with its configuration; while it lives, the
// static calls below write through it (from any thread). With none alive they write nothing to
// the file. Tests make their own with the configuration they need.

#include <QtCore/QDateTime>
#include "Base/Clock.h"
#include "Base/NotNull.h"
#include <QtCore/QString>

#include <memory>
#include <optional>

namespace Quillora {

class Clock;

class Environment;

class DiagnosticsLog final {
public:
    // Where and whether lines are written.
    struct Configuration {
        bool enabled = false;
        QString filePath;
        // Supplies the time stamp.
        SharedNotNull<Clock> clock = Clock::system();
    };

    // Writes one line when diagnostics are on. Callable from any thread; never fails.
    static void diag(const QString &message);

    // Appends a time-stamped line to the file whether or not diagnostics are on, without the
    // system log: the sign-in trail, which must be there when a user reports a failed sign-in.
    static void record(const QString &message);

    // A line for the system log that is written whether or not diagnostics are on, after the
    // prefix "Quillora: " and without a time stamp (microphone failures, raw fallbacks).
    static void always(const QString &message);

    // An event marker on the latency log ("insert", "release"), whether or not diagnostics are on.
    static void signpost(const QString &name);

    static bool isEnabled();
    static QString filePath();

    // The process configuration: the switch from the environment, "diag.log" in `dataFolder`.
    static Configuration fromEnvironment(const Environment &environment, const QString &dataFolder);
    // The line as written to the file: ISO 8601 UTC time with seconds, a space, the message, "\n".
    static QByteArray formatLine(const QDateTime &time, const QString &message);

    // Becomes the process's log until destroyed; the one it replaced comes back then.
    explicit DiagnosticsLog(Configuration configuration);
    ~DiagnosticsLog();
    DiagnosticsLog(const DiagnosticsLog &) = delete;
    DiagnosticsLog &operator=(const DiagnosticsLog &) = delete;

    const Configuration &configuration() const { return m_configuration; }

private:
    Configuration m_configuration;
    DiagnosticsLog *m_previous = nullptr;
};

// The switch: exactly "1", no trimming and no case folding; anything else, or unset, is off.
bool diagnosticsSwitchIsOn(const std::optional<QString> &value);

} // namespace Quillora
