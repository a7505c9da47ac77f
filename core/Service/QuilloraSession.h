#pragma once

#include "Base/Clock.h"
#include "Base/Coroutines.h"
#include "Base/Environment.h"
#include "Base/SharedTask.h"
#include "Interface/InterfaceLocale.h"
#include "Service/QuilloraAPIError.h"
#include "Service/QuilloraAccountSummary.h"
#include "Service/QuilloraTokenStore.h"

#include <QtCore/QJsonObject>
#include <QtCore/QObject>
#include <QtCore/QStringList>
#include <QtCore/QUrl>
#include <QtNetwork/QNetworkAccessManager>
#include <QtNetwork/QNetworkRequest>

#include <QCoro/QCoroTask>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

namespace Quillora {

// The one authenticated client of the Quillora service. It holds the signed-in user's tokens,
// authorises requests, renews the access token shortly before it expires (one renewal at a time,
// shared by every caller) and turns refusals into QuilloraAPIError. Lives on the main thread;
// its state may change at every co_await.
class QuilloraSession final : public QObject {
    Q_OBJECT

public:
    QuilloraSession(QUrl baseURL, std::shared_ptr<QuilloraTokenStore> store, QString deviceName,
                    QNetworkAccessManager *network, std::shared_ptr<Clock> clock = Clock::system(),
                    QObject *parent = nullptr);
    ~QuilloraSession() override;

    const QUrl &baseURL() const { return m_baseURL; }
    const QString &deviceName() const { return m_deviceName; }
    QNetworkAccessManager *network() const { return m_network; }
    const std::shared_ptr<Clock> &clock() const { return m_clock; }

    // The longest a token refresh may take, however the server paces its answer.
    static constexpr std::chrono::seconds refreshLimit { 60 };
    // The most a reply of the account, sign-in and refresh endpoints may hold: a token pair, an
    // account summary or an error envelope is a few KiB, so anything near this is no such reply.
    static constexpr qsizetype accountReplyCeiling = 1024 * 1024;
    // The most a vocabulary reply may hold: the account's whole vocabulary with its tombstones and
    // snippet texts, tens of thousands of rows with room to spare.
    static constexpr qsizetype vocabularyReplyCeiling = 16 * 1024 * 1024;

    bool isSignedIn() const { return m_tokens.has_value(); }
    const std::optional<QuilloraTokens> &tokens() const { return m_tokens; }

    // Takes a new session (a completed sign-in) and persists it.
    void adoptTokens(const QuilloraTokens &tokens);
    // Forgets the session in memory and in the store (sign-out).
    void forgetTokens();

    // Returns `request` with "authorization: Bearer <access token>", refreshing the tokens first
    // when they expire within 30 seconds. Throws "unauthenticated" without tokens, or the
    // refresh's failure.
    QCoro::Task<QNetworkRequest> authorized(QNetworkRequest request);

    // Renews the tokens now, joining a renewal in flight. For a caller whose request was answered
    // 401.
    QCoro::Task<> refreshAfterRejection();

    // Passes 2xx; otherwise throws the service's error envelope as QuilloraAPIError, or
    // "http_<status>" / "Quillora answered <status>." when the body is no envelope. A missing
    // status (not an HTTP response) throws "internal".
    static void throwIfFailed(const QByteArray &body, std::optional<int> status);

    // "QUILLORA_API_URL" when it parses as a URL, else the production service.
    static QUrl defaultBaseURL(const Environment &environment);
    // "QUILLORA_ACCOUNT_URL" when it parses as a URL, else the account web page.
    static QUrl defaultAccountURL(const Environment &environment);

    // How many seconds before expiry the access token is renewed.
    static constexpr double refreshMargin = 30.0;
    // Tokens the store could not write are tried again after this many seconds, then after twice
    // as long each time, up to the longest wait.
    static constexpr double unsavedRetryDelay = 15.0;
    static constexpr double unsavedRetryLongest = 300.0;

    // Account, vocabulary and sign-in endpoints (QuilloraSessionAccount.cpp).

    // The "v1/me" summary; none when signed out and on every failure. A 401 is not retried.
    QCoro::Task<std::optional<QuilloraAccountSummary>> accountSummary();
    // accountSummary(); the interface language it names is its caller's to apply.
    // The stored session is put to the test here: a 401 brings one refresh and a second read, so
    // a session the service refuses for good ends now (signedInChanged) and not in the middle of
    // the first dictation.
    QCoro::Task<std::optional<QuilloraAccountSummary>> readAccountAtLaunch();
    // Stores the interface language with the account.
    QCoro::Task<> setLocale(InterfaceLocale locale);
    // Sends the name trimmed; a blank name fails with "validation_failed" before any request.
    QCoro::Task<> setDisplayName(QString name);
    // The vocabulary travels as the service's JSON object; the words module reads and writes it.
    QCoro::Task<QJsonObject> syncVocabulary(QJsonObject changes);
    QCoro::Task<QJsonObject> readVocabulary();
    // Exchanges a browser sign-in's code and verifier for tokens, which are adopted and saved.
    QCoro::Task<> completeLink(QString code, QString verifier);
    QCoro::Task<> signIn(QString email, QString password);
    QCoro::Task<> registerAccount(QString email, QString password);
    // Forgets the tokens before anything is sent, then tells the service; never fails.
    QCoro::Task<> signOut();
    // At launch: registers, else signs in, with "QUILLORA_EMAIL" and "QUILLORA_PASSWORD" when
    // "QUILLORA_API_URL" is set and nobody is signed in. Whether the session is signed in after.
    QCoro::Task<bool> signInFromEnvironmentIfNeeded(Environment environment);

    // The user's preferred languages, best first; the system's unless replaced (tests).
    void setPreferredLanguagesSource(std::function<QStringList()> source);

Q_SIGNALS:
    // Signed in or out: a sign-in adopted, a sign-out, or a refresh the service refused for good.
    void signedInChanged(bool signedIn);
    // The store could not write the tokens (the disk is full): the session goes on with them in
    // memory and writes them as soon as the store takes them. Said once until they are written.
    void tokensUnsaved();

private:
    QCoro::Task<> authenticate(QString path, QString email, QString password);
    // One exchange with the service: the reply's body once it passed throwIfFailed.
    // `body` (none for a request without one) must outlive the exchange: callers await it. A reply
    // larger than `ceiling` throws Http::ReplyTooLargeError.
    QCoro::Task<QByteArray> exchange(const char *method, QString path, const QJsonObject *body,
                                     bool authorise, qsizetype ceiling = accountReplyCeiling);

    // Hands the tokens to the store; when it cannot write them, says so and tries again later.
    void persist(const QuilloraTokens &tokens);
    void followUnwritten();
    void retryUnwritten();

    QCoro::Task<> refresh();
    QCoro::Task<> performRefresh();

    QUrl m_baseURL;
    std::shared_ptr<QuilloraTokenStore> m_store;
    QString m_deviceName;
    QNetworkAccessManager *m_network;
    std::shared_ptr<Clock> m_clock;
    std::optional<QuilloraTokens> m_tokens;
    SharedTask<void> m_refreshInFlight;
    ClockTimer m_unsavedRetry;
    double m_unsavedDelay = unsavedRetryDelay;
    bool m_saidUnsaved = false;
    std::function<QStringList()> m_preferredLanguages;
    Lifetime m_lifetime;
};

} // namespace Quillora
