#pragma once

#include "Base/Coroutines.h"
#include "Base/Environment.h"
#include "Interface/InterfaceLocale.h"
#include "Service/DesktopLink.h"
#include "Service/QuilloraAPIError.h"
#include "Service/QuilloraAccountSummary.h"

#include <QtCore/QObject>
#include <QtCore/QString>
#include <QtCore/QUrl>

#include <QCoro/QCoroTask>

#include <functional>
#include <optional>

namespace Quillora {

class QuilloraSession;

// The account as the interface sees it, and the one place the interface starts account
// operations: browser sign-in (open the account page, take the callback, exchange the code),
// sign-out, the summary, and the two profile changes. Main thread only. Every failure reaches the
// interface as one sentence in `problem`.
class AccountStore final : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool isSignedIn READ isSignedIn NOTIFY isSignedInChanged)
    Q_PROPERTY(bool isWorking READ isWorking NOTIFY isWorkingChanged)
    Q_PROPERTY(bool isSavingProfile READ isSavingProfile NOTIFY isSavingProfileChanged)

public:
    // What the store asks of the rest of the application.
    struct Hooks {
        // Opens the URL in the default browser and reports, once, whether that worked; the
        // report may come later. Without one nothing opens.
        std::function<void(const QUrl &, std::function<void(bool opened)>)> openBrowser;
        // Empties the user's words, corrections and snippets and forgets the last-synced
        // vocabulary, so nothing of this account survives into the next one.
        std::function<void()> forgetLocalData;
        // Re-decides what the main window shows (sign-in gate or rooms).
        std::function<void()> reevaluateAccountGate;
        // The gate's state for the sign-in trail: "hasAccount=… step=… completed=…".
        std::function<QString()> accountGateReport;
        // Starts a vocabulary sync; nothing waits for it.
        std::function<void()> syncVocabularyNow;
        // Shows the interface in this language: the account's at launch, the user's choice at
        // once, whatever the service makes of it.
        std::function<void(InterfaceLocale)> useLocale;
    };

    AccountStore(QuilloraSession &session, Environment environment, QString deviceName,
                 std::optional<QString> suggestedName, Hooks hooks, QObject *parent = nullptr);
    ~AccountStore() override;

    bool isSignedIn() const { return m_isSignedIn; }
    const std::optional<QuilloraAccountSummary> &summary() const { return m_summary; }
    bool isWorking() const { return m_isWorking; }
    const std::optional<QString> &problem() const { return m_problem; }
    bool isSavingProfile() const { return m_isSavingProfile; }
    // The link of the browser sign-in under way, if any.
    const std::optional<DesktopLink> &pendingLink() const { return m_pending; }

    QCoro::Task<> refresh();
    // What the launch read of the account found (none when it found nothing): the store then
    // says what the stored session says, without asking the service again.
    void takeLaunchSummary(std::optional<QuilloraAccountSummary> summary);
    QCoro::Task<> signOut();
    QCoro::Task<> setLocale(InterfaceLocale locale);
    // True when the service took the name.
    QCoro::Task<bool> setDisplayName(QString name);

    // Opens the account page in the browser; a sign-in already under way keeps its link. When
    // the browser cannot be opened, the sign-in ends with the could-not-open sentence in
    // `problem` and may be begun again.
    void beginSignIn();
    void cancelSignIn();
    // Takes a callback URL; true when it belongs to the pending sign-in and the code exchange
    // has started (it runs on by itself).
    bool handleCallback(const QUrl &url);

    // The user sentence for a refused sign-in or account operation.
    static QString sentence(const QuilloraAPIError &error);
    // The sentence for a refused display name: the address-and-password sentences would send
    // the user looking for a mistake in a field they did not touch.
    static QString displayNameSentence(const QuilloraAPIError &error);
    static QString unreachableSentence();
    // One line of the sign-in trail in "diag.log", written whether or not diagnostics are on.
    static void signInLog(const QString &message);

Q_SIGNALS:
    void isSignedInChanged(bool signedIn);
    void summaryChanged();
    void isWorkingChanged(bool working);
    void problemChanged();
    void isSavingProfileChanged(bool saving);
    // A completed browser sign-in (tokens stored and the store refreshed).
    void signInCompleted();
    // The service refused the session for good (a refresh it turned down): the user is signed
    // out without having asked for it.
    void sessionEnded();

private:
    QCoro::Task<> exchange(QString code, QString verifier);
    void browserAnswered(quint64 attempt, const QUrl &url, bool reused, bool opened);

    void setSignedIn(bool value);
    void setSummary(std::optional<QuilloraAccountSummary> value);
    void setWorking(bool value);
    void setProblem(std::optional<QString> value);
    void setSavingProfile(bool value);

    QuilloraSession &m_session;
    Environment m_environment;
    QString m_deviceName;
    std::optional<QString> m_suggestedName;
    Hooks m_hooks;

    bool m_isSignedIn = false;
    std::optional<QuilloraAccountSummary> m_summary;
    bool m_isWorking = false;
    std::optional<QString> m_problem;
    bool m_isSavingProfile = false;
    std::optional<DesktopLink> m_pending;
    bool m_isSigningOut = false;
    // Counts the browser openings, so a late answer about an earlier one changes nothing.
    quint64 m_browserAttempts = 0;
    // The newest browser attempt whose answer is still awaited, with what its log line says.
    struct AwaitedBrowser {
        quint64 attempt = 0;
        QUrl url;
        bool reused = false;
    };
    std::optional<AwaitedBrowser> m_awaitedBrowser;
    // The attempt whose line a callback wrote before its browser answered.
    quint64 m_browserLoggedEarly = 0;
    Lifetime m_lifetime;
};

} // namespace Quillora
