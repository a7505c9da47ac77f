/*
 * Holds the account state the interface shows (signed in or not, the account summary, the current
 * problem, busy flags) and keeps it in step with the session it is given. State changes arrive by
 * three roads: the session's own signal, the profile and sign-out coroutines, and the browser
 * sign-in. That sign-in runs from beginSignIn through the opened page to handleCallback, which
 * hands the code and verifier to exchange; the pending link ties those steps together. Coroutines
 * take a lifetime watch before they wait and test it afterwards, because the store may be
 * destroyed in between.
 */
#include "AccountStore.h"

#include "Base/ChangeSetter.h"
#include "Diagnostics/DiagnosticsLog.h"
#include "Interface/Strings.h"
#include "Service/QuilloraSession.h"

#include <QtCore/QPointer>

namespace Quillora {

namespace {

QString yesNo(bool value)
{
    return value ? QStringLiteral("true") : QStringLiteral("false");
}

// Only the host goes into the log, since a callback URL carries the sign-in code. A URL without a
// host is written as "?".
QString hostOf(const QUrl &url)
{
    const QString host = url.host();
    return host.isEmpty() ? QStringLiteral("?") : host;
}

} // namespace

AccountStore::AccountStore(QuilloraSession &session, Environment environment, QString deviceName,
                           std::optional<QString> suggestedName, Hooks hooks, QObject *parent)
    : QObject(parent)
    , m_session(session)
    , m_environment(std::move(environment))
    , m_deviceName(std::move(deviceName))
    , m_suggestedName(std::move(suggestedName))
    , m_hooks(std::move(hooks))
    // A session kept from the last run is signed in from the first moment: nothing may offer a
    // sign-in while the launch read of the account is still out.
    , m_isSignedIn(m_session.isSignedIn())
{
    // The store says what the session holds, at once: a session that ends under it (the service
    // refused its refresh) is no longer signed in anywhere, and every later entry offers the
    // sign-in again.
    connect(&m_session, &QuilloraSession::signedInChanged, this, [this](bool signedIn) {
        // Only the flag is raised here; the summary arrives with a later refresh() or
        // takeLaunchSummary().
        if (signedIn) {
            setSignedIn(true);
            return;
        }
        // signOut() clears the state itself once the session is done, so a sign-out that was asked
        // for does not also emit sessionEnded.
        if (m_isSigningOut)
            return;
        // Read before setSignedIn(false) overwrites it, so sessionEnded is emitted only when a
        // signed-in state really ended.
        const bool wasSignedIn = m_isSignedIn;
        setSummary(std::nullopt);
        setSignedIn(false);
        if (wasSignedIn)
            Q_EMIT sessionEnded();
    });
}

// Ends the watches held by suspended coroutines, which then return on resuming instead of touching
// members that are gone.
AccountStore::~AccountStore()
{
    m_lifetime.end();
}

QCoro::Task<> AccountStore::refresh()
{
    const Lifetime::Watch alive = m_lifetime.watch();
    setSignedIn(m_session.isSignedIn());
    std::optional<QuilloraAccountSummary> summary;
    if (m_isSignedIn)
        summary = co_await m_session.accountSummary();
    if (!alive)
        co_return;
    // A summary that could not be fetched keeps the stored session: being offline is no reason
    // to sign anybody out. A session the service refused for good has already dropped its
    // tokens, which the next line reads.
    setSignedIn(m_session.isSignedIn());
    // With no summary fetched, the one shown before is cleared even though the user stays signed
    // in.
    setSummary(m_isSignedIn ? summary : std::nullopt);
}

// The launch counterpart of refresh(): the caller has already fetched the summary, so nothing is
// awaited. The language is applied before the summary is set, and a locale code that is not
// recognised leaves the language as it is.
void AccountStore::takeLaunchSummary(std::optional<QuilloraAccountSummary> summary)
{
    if (summary && m_hooks.useLocale) {
        if (const auto locale = InterfaceLocales::fromCode(summary->account.locale))
            m_hooks.useLocale(*locale);
    }
    setSignedIn(m_session.isSignedIn());
    setSummary(m_isSignedIn ? std::move(summary) : std::nullopt);
}

QCoro::Task<> AccountStore::signOut()
{
    const Lifetime::Watch alive = m_lifetime.watch();
    // Set before the wait, because the session may report its end while signOut() is still
    // suspended; the constructor's handler reads this flag.
    m_isSigningOut = true;
    co_await m_session.signOut();
    if (!alive)
        co_return;
    m_isSigningOut = false;
    if (m_hooks.forgetLocalData)
        m_hooks.forgetLocalData();
    setSummary(std::nullopt);
    setSignedIn(false);
    setProblem(std::nullopt);
    // A callback from a page still open in the browser then finds no pending link and is ignored.
    m_pending.reset();
    if (m_hooks.reevaluateAccountGate)
        m_hooks.reevaluateAccountGate();
}

// Switches the interface at once and saves afterwards. A failed save reports a problem but leaves
// the new language in place. Without a summary there is nothing to compare with, so the locale is
// always sent.
QCoro::Task<> AccountStore::setLocale(InterfaceLocale locale)
{
    if (m_summary && m_summary->account.locale == InterfaceLocales::rawValue(locale))
        co_return;
    const Lifetime::Watch alive = m_lifetime.watch();
    if (m_hooks.useLocale)
        m_hooks.useLocale(locale);
    setSavingProfile(true);
    std::optional<QString> failure;
    try {
        co_await m_session.setLocale(locale);
    } catch (const QuilloraAPIError &error) {
        failure = sentence(error);
    } catch (const std::exception &) {
        failure = unreachableSentence();
    }
    if (!alive)
        co_return;
    if (failure) {
        setProblem(failure);
        setSavingProfile(false);
        co_return;
    }
    setProblem(std::nullopt);
    co_await refresh();
    if (!alive)
        co_return;
    setSavingProfile(false);
}

// The result says whether the service took the name. A refresh that brings no summary afterwards
// does not turn it into false.
QCoro::Task<bool> AccountStore::setDisplayName(QString name)
{
    const Lifetime::Watch alive = m_lifetime.watch();
    setSavingProfile(true);
    std::optional<QString> failure;
    try {
        co_await m_session.setDisplayName(name);
    } catch (const QuilloraAPIError &error) {
        failure = displayNameSentence(error);
    } catch (const std::exception &) {
        failure = unreachableSentence();
    }
    if (!alive)
        co_return false;
    if (failure) {
        setProblem(failure);
        setSavingProfile(false);
        co_return false;
    }
    setProblem(std::nullopt);
    co_await refresh();
    // The name was already saved, so the answer stays true even though the store is gone.
    if (!alive)
        co_return true;
    setSavingProfile(false);
    co_return true;
}

void AccountStore::beginSignIn()
{
    const bool reused = m_pending.has_value();
    // A second press reuses the pending link, so a page opened by the first press can still
    // complete the sign-in.
    if (!m_pending)
        m_pending = DesktopLink();
    setProblem(std::nullopt);
    setWorking(true);

    const QString device = m_deviceName.isEmpty() ? QStringLiteral("Linux computer") : m_deviceName;
    const QUrl accountBase = QuilloraSession::defaultAccountURL(m_environment);
    const QUrl url = m_pending->authorizationURL(accountBase, device, m_suggestedName);
    const quint64 attempt = ++m_browserAttempts;
    // Recorded before the hook is called, since the hook may answer at once and browserAnswered()
    // looks for it.
    m_awaitedBrowser = AwaitedBrowser { attempt, url, reused };
    // Having no way to open a browser counts as a failed opening and takes the same path.
    if (!m_hooks.openBrowser) {
        browserAnswered(attempt, url, reused, false);
        return;
    }
    const QPointer<AccountStore> self(this);
    m_hooks.openBrowser(url, [self, attempt, url, reused](bool opened) {
        if (self)
            self->browserAnswered(attempt, url, reused, opened);
    });
}

// Logs the launcher's answer and ends the sign-in only if the newest attempt failed. After two
// presses, a failure of attempt 1 is logged but changes nothing, because m_browserAttempts is 2; a
// failure of attempt 2 drops the link and shows the problem.
void AccountStore::browserAnswered(quint64 attempt, const QUrl &url, bool reused, bool opened)
{
    if (m_awaitedBrowser && m_awaitedBrowser->attempt == attempt)
        m_awaitedBrowser.reset();
    // A callback that came first already wrote this attempt's line: the browser had opened.
    if (attempt != m_browserLoggedEarly) {
        signInLog(QStringLiteral("beginSignIn host=") + hostOf(url)
                  + QStringLiteral(" reusedPending=") + yesNo(reused) + QStringLiteral(" opened=")
                  + yesNo(opened));
    }
    // A later attempt, a cancel or a callback that already came decide the state instead.
    if (opened || attempt != m_browserAttempts || !m_isWorking || !m_pending)
        return;
    setWorking(false);
    m_pending.reset();
    setProblem(Strings::format(u"account.browser_failed",
                               { QuilloraSession::defaultAccountURL(m_environment).host() }));
}

// A browser answer that comes later finds the store not working and is only logged.
void AccountStore::cancelSignIn()
{
    m_pending.reset();
    setWorking(false);
}

// True means the link was accepted and the exchange started, not that it succeeded; the outcome
// shows as signInCompleted or a problem. A URL that yields no code leaves the pending sign-in
// untouched, so a stray link cannot end it.
bool AccountStore::handleCallback(const QUrl &url)
{
    const std::optional<QString> code = m_pending ? m_pending->code(url) : std::nullopt;
    if (!code) {
        signInLog(QStringLiteral("handleCallback host=") + hostOf(url)
                  + QStringLiteral(" hadPending=") + yesNo(m_pending.has_value())
                  + QStringLiteral(" code=absent → ignored"));
        return false;
    }
    // The launcher may answer only once the browser is closed again, long after the user came
    // back: the trail still tells the sign-in in the order it happened.
    if (const std::optional<AwaitedBrowser> awaited = std::exchange(m_awaitedBrowser, {})) {
        // Tells browserAnswered() to skip its own line for this attempt when the launcher finally
        // answers.
        m_browserLoggedEarly = awaited->attempt;
        signInLog(QStringLiteral("beginSignIn host=") + hostOf(awaited->url)
                  + QStringLiteral(" reusedPending=") + yesNo(awaited->reused)
                  + QStringLiteral(" opened=true"));
    }
    signInLog(QStringLiteral("handleCallback host=") + hostOf(url)
              + QStringLiteral(" code=present → exchanging"));
    // Copied out first, because the reset below destroys the link that holds it.
    const QString verifier = m_pending->verifier();
    // Dropped before the exchange starts, so the same link can never be used twice.
    m_pending.reset();
    // Not awaited: the coroutine runs on by itself and owns its copies of both strings.
    exchange(*code, verifier);
    return true;
}

QCoro::Task<> AccountStore::exchange(QString code, QString verifier)
{
    const Lifetime::Watch alive = m_lifetime.watch();
    signInLog(QStringLiteral("exchange: completeLink start"));
    std::optional<QString> failure;
    try {
        co_await m_session.completeLink(code, verifier);
    } catch (const QuilloraAPIError &error) {
        signInLog(QStringLiteral("exchange: API error code=") + error.code());
        failure = sentence(error);
    } catch (const std::exception &error) {
        signInLog(QStringLiteral("exchange: transport error ") + QString::fromUtf8(error.what()));
        failure = unreachableSentence();
    }
    if (!alive)
        co_return;
    if (failure) {
        setProblem(failure);
        setWorking(false);
        co_return;
    }

    signInLog(QStringLiteral("exchange: completeLink OK, token persisted=")
              + yesNo(m_session.isSignedIn()));
    // Awaited before the hooks below, so the gate is judged with the refreshed account state. A
    // missing summary does not fail the sign-in.
    co_await refresh();
    if (!alive)
        co_return;
    signInLog(QStringLiteral("exchange: after refresh isSignedIn=") + yesNo(m_isSignedIn)
              + QStringLiteral(" summary=") + yesNo(m_summary.has_value()));
    if (m_hooks.reevaluateAccountGate)
        m_hooks.reevaluateAccountGate();
    if (m_hooks.accountGateReport)
        signInLog(QStringLiteral("exchange: gate ") + m_hooks.accountGateReport());
    if (m_hooks.syncVocabularyNow)
        m_hooks.syncVocabularyNow();
    // Cleared before the signal, so listeners of signInCompleted see a store that is no longer
    // busy.
    setWorking(false);
    Q_EMIT signInCompleted();
}

QString AccountStore::sentence(const QuilloraAPIError &error)
{
    const QString &code = error.code();
    // Both codes share one sentence, so the wording does not tell whether the address has an
    // account.
    if (code == u"invalid_credentials" || code == u"not_found")
        return QStringLiteral("That email and password do not match.");
    if (code == u"email_taken")
        return QStringLiteral("There is already an account with that address. Sign in instead.");
    if (code == u"email_disposable")
        return QStringLiteral(
            "That looks like a temporary address. Please use one you can receive mail at.");
    if (code == u"validation_failed")
        return QStringLiteral("Check the address, and use a password of at least 12 characters.");
    if (code == u"rate_limited")
        return QStringLiteral("Too many attempts. Wait a few minutes and try again.");
    if (code == u"email_unverified")
        return QStringLiteral("Confirm your address first — check your inbox for the link.");
    return QStringLiteral("Something went wrong. Please try again.");
}

// Needed because validation_failed means a rejected name here, while sentence() would speak of an
// address and password.
QString AccountStore::displayNameSentence(const QuilloraAPIError &error)
{
    const QString &code = error.code();
    if (code == u"validation_failed")
        return QStringLiteral("Enter a name to save — it cannot be blank.");
    if (code == u"rate_limited")
        return sentence(error);
    return QStringLiteral("Something went wrong. Please try again.");
}

QString AccountStore::unreachableSentence()
{
    return QStringLiteral("Could not reach Quillora. Check your connection and try again.");
}

void AccountStore::signInLog(const QString &message)
{
    DiagnosticsLog::record(QStringLiteral("signin ◆ ") + message);
}

void AccountStore::setSignedIn(bool value)
{
    assignIfChanged(m_isSignedIn, value, this, &AccountStore::isSignedInChanged);
}

void AccountStore::setSummary(std::optional<QuilloraAccountSummary> value)
{
    assignIfChanged(m_summary, std::move(value), this, &AccountStore::summaryChanged);
}

// Stays true from beginSignIn() until the browser fails to open, the user cancels, or the exchange
// ends either way.
void AccountStore::setWorking(bool value)
{
    assignIfChanged(m_isWorking, value, this, &AccountStore::isWorkingChanged);
}

void AccountStore::setProblem(std::optional<QString> value)
{
    assignIfChanged(m_problem, std::move(value), this, &AccountStore::problemChanged);
}

void AccountStore::setSavingProfile(bool value)
{
    assignIfChanged(m_isSavingProfile, value, this, &AccountStore::isSavingProfileChanged);
}

} // namespace Quillora

#include "moc_AccountStore.cpp"
