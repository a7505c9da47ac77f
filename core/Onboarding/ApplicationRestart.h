#pragma once

// Restarting the application so a changed permission takes effect: a new copy is started, and
// this copy quits only once the new one has said that it is running. A copy that cannot be
// started, that stops at once, or that stays silent past the time limit is stopped (when it
// started at all), and this copy keeps running and says why, so the user is never left with no
// Quillora at all.
//
// The handshake: the new copy finds the name of a local socket in its environment and, once it
// is up, connects to it and writes one line (confirmRunning()).

#include "Base/Clock.h"
#include "Base/Environment.h"

#include <QtCore/QObject>
#include <QtCore/QString>
#include <QtCore/QStringList>

#include <QCoro/QCoroTask>

#include <functional>
#include <memory>
#include <optional>

namespace Quillora {

class ApplicationRestart final : public QObject {
    Q_OBJECT

public:
    static constexpr double confirmationTimeout = 10.0;
    // A connection to the confirmation socket that has not said its line by then is dropped.
    static constexpr double lineTimeout = 2.0;
    static inline const QString handshakeVariable = QStringLiteral("QUILLORA_RESTART_HANDSHAKE");
    static inline const QByteArray handshakeLine = QByteArrayLiteral("running\n");

    struct Launch {
        QString program;
        QStringList arguments;
        // This process's own program and arguments.
        static Launch current();
    };

    // `quit` ends this copy; it is called at most once, and only after the new copy confirmed.
    ApplicationRestart(std::shared_ptr<Clock> clock, std::function<void()> quit,
                       QObject *parent = nullptr);
    ~ApplicationRestart() override;

    // Starts the new copy and waits for it. Nothing when it confirmed (and quit was called);
    // otherwise the sentence to show. A restart already under way answers like it.
    QCoro::Task<std::optional<QString>> restart(Launch launch = Launch::current());

    // The process id of the last copy started, 0 when none started.
    qint64 lastStartedProcess() const { return m_pid; }

    // Called by every copy once it is up: tells the copy that started it, if one did, that it
    // runs. The variable is removed, so copies this one starts never answer for it.
    static void confirmRunning(const Environment &environment = Environment::system());

    static QString couldNotStart(const QString &reason);
    static QString stoppedAtOnce();
    static QString neverConfirmed();

private:
    std::shared_ptr<Clock> m_clock;
    std::function<void()> m_quit;
    qint64 m_pid = 0;
    bool m_running = false;
    bool m_quitCalled = false;
};

} // namespace Quillora
