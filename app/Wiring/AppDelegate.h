#pragma once

#include "Base/Environment.h"

#include <QtCore/QObject>
#include <QtCore/QPointer>
#include <QtCore/QStringList>
#include <QtCore/QUrl>

#include <QCoro/QCoroTask>

namespace Quillora {

class AccountStore;
class InstanceGate;
class QuilloraSession;

// The application's delegate: keeps the application to one running copy, takes the browser's
// sign-in callbacks, and starts the launch-time account work.
//
// A copy started while another runs (by the user, or by the browser with a "quillora://"
// callback) parks its callback URLs in "pending-callback", hands its arguments to the running
// copy and ends; the running copy takes the parked callbacks whenever another copy hands over,
// as a copy does on becoming active.
class AppDelegate final : public QObject {
    Q_OBJECT

public:
    AppDelegate(QString dataFolder, InstanceGate &gate, QObject *parent = nullptr);
    ~AppDelegate() override;

    // First thing at start, before anything else is built. False when another copy runs: this
    // one has parked its callbacks and handed its arguments over, and the caller ends it.
    bool finishLaunching(const QStringList &arguments);
    bool isYielding() const { return m_isYielding; }

    // The running copy, once the account exists: takes parked callbacks and those of its own
    // command line, sets the interface language from the system, and starts the launch task
    // (sign-in from the environment, the account read, a vocabulary sync). Its signals are
    // connected before: a plain launch asks for the window at once.
    void start(AccountStore &account, QuilloraSession &session, Environment environment);

    // Gives each URL to the account store; the first one it takes brings the main window
    // forward, and the rest are ignored.
    void openURLs(const QList<QUrl> &urls);
    // Another copy handed over (the Linux reading of becoming active): parked callbacks are
    // taken, and a vocabulary sync follows shortly.
    void becameActive();

    // A copy started by a restart: tells the copy that started it that it runs, then waits up
    // to `seconds` for that copy to quit and leave the gate, so that this one becomes the
    // running copy instead of handing itself over to the one that is going away. Nothing for a
    // copy started otherwise. False when the other copy was still there at the end.
    static bool confirmRestart(const Environment &environment, const QString &dataFolder,
                               double seconds);

    // The "quillora" URLs among command-line arguments.
    static QList<QUrl> callbackURLs(const QStringList &arguments);

Q_SIGNALS:
    // Bring the main window forward.
    void presentRequested();
    // A plain launch: show the main window when the installation is sound and onboarding is
    // complete.
    void presentIfReadyRequested();
    // Sync the vocabulary now (the launch read the account).
    void vocabularySyncRequested();
    // Sync the vocabulary after `seconds` (another copy handed over).
    void vocabularySyncScheduled(double seconds);
    // The launch that handed over carried this startup id: the window it brings forward is
    // activated on that launch's behalf.
    void startupIdHanded(const QByteArray &startupId);

private:
    void receive(const QByteArray &message);
    void drainParkedCallbacks();
    QCoro::Task<> launchTask(Environment environment);

    QString m_dataFolder;
    InstanceGate &m_gate;
    bool m_isYielding = false;
    QStringList m_arguments;
    QPointer<AccountStore> m_account;
    QPointer<QuilloraSession> m_session;
};

} // namespace Quillora
