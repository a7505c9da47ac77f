/*
 * Keeps the token pair of one session and renews, saves and drops it. authorized() refreshes when
 * expiry is near, and every refresh goes through m_refreshInFlight to performRefresh(), which ends
 * in adoptTokens(), in forgetTokens() or with the tokens untouched. Saving runs beside this: after
 * each change followUnwritten() looks at the store and arms or cancels a retry timer. Since the
 * tokens can change or the session can end during a co_await, the code after one checks its
 * Lifetime watch before it touches any member.
 */
#include "QuilloraSession.h"

#include "Base/Json.h"
#include "Service/HttpExchange.h"

#include <algorithm>

#include <QtCore/QJsonObject>

namespace Quillora {

namespace {

std::optional<QUrl> parsedURL(const Environment &environment, const QString &name)
{
    const auto value = environment.value(name);
    if (!value || value->isEmpty())
        return std::nullopt;
    // A value such as "localhost/api" is a valid relative URL, so the scheme is checked too;
    // without one no request could be sent to it.
    const QUrl url(*value, QUrl::StrictMode);
    if (!url.isValid() || url.scheme().isEmpty())
        return std::nullopt;
    return url;
}

// A refusal that means the session itself is gone; anything else (throttling, time-outs, server
// trouble) keeps the tokens so the next request can try again.
bool isDefiniteRejection(int status, const QuilloraAPIError &error)
{
    if (status == 400 || status == 401 || status == 403)
        return true;
    // For other 4xx statuses the code decides: 409 with "token_reused" ends the session, 429 with
    // "rate_limited" does not. A 5xx never does, whatever its code.
    return status >= 400 && status < 500 && error.isAuthFailure();
}

} // namespace

QuilloraSession::QuilloraSession(QUrl baseURL, std::shared_ptr<QuilloraTokenStore> store,
                                 QString deviceName, QNetworkAccessManager *network,
                                 std::shared_ptr<Clock> clock, QObject *parent)
    : QObject(parent)
    , m_baseURL(std::move(baseURL))
    , m_store(std::move(store))
    , m_deviceName(std::move(deviceName))
    , m_network(network)
    , m_clock(std::move(clock))
{
    if (m_store)
        m_tokens = m_store->load();
}

QuilloraSession::~QuilloraSession()
{
    // The last chance for tokens the disk had no room for: without them the next launch would
    // present a spent refresh token.
    m_unsavedRetry.cancel();
    if (m_store && m_store->hasUnwritten())
        m_store->writeUnwritten();
    m_lifetime.end();
}

// The signal comes last, so its receivers find the new tokens in place. It marks only the change
// from signed out to signed in; a renewal passes through here silently.
void QuilloraSession::adoptTokens(const QuilloraTokens &tokens)
{
    const bool wasSignedIn = isSignedIn();
    m_tokens = tokens;
    persist(tokens);
    if (!wasSignedIn)
        Q_EMIT signedInChanged(true);
}

void QuilloraSession::forgetTokens()
{
    const bool wasSignedIn = isSignedIn();
    m_tokens.reset();
    if (m_store)
        m_store->clear();
    followUnwritten();
    if (wasSignedIn)
        Q_EMIT signedInChanged(false);
}

void QuilloraSession::persist(const QuilloraTokens &tokens)
{
    if (!m_store)
        return;
    m_store->save(tokens);
    followUnwritten();
}

// Brings the retry state in line with the store and may be called at any time. Nothing unwritten
// resets the timer, delay and notice; otherwise the notice goes out once and one timer is kept.
// The flag is set before the signal, so a receiver that leads back here does not cause a second
// notice.
void QuilloraSession::followUnwritten()
{
    if (!m_store || !m_store->hasUnwritten()) {
        m_unsavedRetry.cancel();
        m_unsavedDelay = unsavedRetryDelay;
        m_saidUnsaved = false;
        return;
    }
    if (!m_saidUnsaved) {
        m_saidUnsaved = true;
        Q_EMIT tokensUnsaved();
    }
    if (!m_unsavedRetry.isActive())
        m_unsavedRetry = m_clock->schedule(m_unsavedDelay, this, [this] { retryUnwritten(); });
}

// Only a failed attempt lengthens the wait: 15, 30, 60, 120, 240, then 300 seconds, where doubling
// would give 480. followUnwritten() then schedules the next attempt or resets the delay.
void QuilloraSession::retryUnwritten()
{
    // A later save or load may have written them meanwhile.
    if (m_store && m_store->hasUnwritten() && !m_store->writeUnwritten())
        m_unsavedDelay = std::min(m_unsavedDelay * 2, unsavedRetryLongest);
    followUnwritten();
}

QCoro::Task<QNetworkRequest> QuilloraSession::authorized(QNetworkRequest request)
{
    if (m_tokens) {
        const double remaining
            = double(m_clock->now().msecsTo(m_tokens->accessTokenExpiresAt)) / 1000.0;
        // With 29 seconds left the token is renewed first, with 31 it is used as it is. An expired
        // token gives a negative value and is renewed as well.
        if (remaining <= refreshMargin) {
            const Lifetime::Watch alive = m_lifetime.watch();
            co_await refresh();
            // Must come before m_tokens is read again: the session may have been destroyed during
            // the refresh.
            if (!alive)
                throw QuilloraAPIError::unauthenticated();
        }
    }
    // The refresh may have replaced or cleared the tokens meanwhile.
    if (!m_tokens)
        throw QuilloraAPIError::unauthenticated();
    request.setRawHeader("authorization", "Bearer " + m_tokens->accessToken.toUtf8());
    co_return request;
}

QCoro::Task<> QuilloraSession::refreshAfterRejection()
{
    co_await refresh();
}

QCoro::Task<> QuilloraSession::refresh()
{
    // named: co_await temporaries (Base/Coroutines.h)
    std::function<QCoro::Task<>()> start = [this]() { return performRefresh(); };
    co_await m_refreshInFlight.run(start);
}

QCoro::Task<> QuilloraSession::performRefresh()
{
    if (!m_tokens)
        throw QuilloraAPIError::unauthenticated();
    // The outcome belongs to the session this refresh started from; a sign-out or a new sign-in
    // while the request is out must not be overwritten by it.
    const QuilloraTokens startedFrom = *m_tokens;
    const Lifetime::Watch alive = m_lifetime.watch();

    QNetworkRequest request
        = Http::makeRequest(Http::appendingPath(m_baseURL, QStringLiteral("v1/auth/refresh")));
    request.setRawHeader("content-type", "application/json");
    QJsonObject body;
    body.insert(QStringLiteral("refreshToken"), startedFrom.refreshToken);
    body.insert(QStringLiteral("deviceName"), m_deviceName);

    Http::ReplyPtr reply(m_network->post(request, Json::serializeCompact(body)));
    // Declared after `reply`, so it is destroyed first and its timer is cancelled before the reply
    // is let go.
    const Http::ReplyDeadline deadline(reply.get(), *m_clock, refreshLimit);
    const QByteArray data = co_await Http::readAll(reply.get(), accountReplyCeiling);
    const auto status = Http::statusOf(reply.get());
    if (!alive)
        co_return;
    const bool stillCurrent = m_tokens && *m_tokens == startedFrom;

    if (!status || *status >= 400) {
        try {
            // Always throws here, as the status is either missing or at least 400; the catch only
            // decides whether the tokens go too.
            throwIfFailed(data, status);
        } catch (const QuilloraAPIError &error) {
            // A late refusal of the old pair must not sign out a newer session. A 503 or a missing
            // status keeps the tokens, yet the error still reaches the waiting callers.
            if (stillCurrent && status && isDefiniteRejection(*status, error))
                forgetTokens();
            throw;
        }
    }
    QuilloraTokens renewed = QuilloraTokens::fromServiceReply(data);
    // The renewed pair is dropped if the session changed meanwhile. That is no error: authorized()
    // goes on with the tokens it now finds, or throws if there are none.
    if (!stillCurrent)
        co_return;
    adoptTokens(renewed);
}

void QuilloraSession::throwIfFailed(const QByteArray &body, std::optional<int> status)
{
    if (!status)
        throw QuilloraAPIError::notHTTPResponse();
    if (*status >= 200 && *status <= 299)
        return;
    try {
        const QJsonObject envelope = Json::parseObject(body);
        const QJsonObject error = Json::requireObject(envelope, QStringLiteral("error"));
        QString code = Json::requireString(error, QStringLiteral("code"));
        QString message = Json::requireString(error, QStringLiteral("message"));
        auto requestID = Json::optionalString(error, QStringLiteral("requestId"));
        // Leaves the try block unhindered, since the handler below takes only decoding errors. A
        // 502 with an HTML page fails to parse instead and becomes "http_502".
        throw QuilloraAPIError(std::move(code), std::move(message), *status, std::move(requestID));
    } catch (const Json::DecodeError &) {
        throw QuilloraAPIError::httpStatus(*status);
    }
}

QUrl QuilloraSession::defaultBaseURL(const Environment &environment)
{
    // An unset, empty or unusable value falls through to the default without an error.
    if (auto url = parsedURL(environment, QStringLiteral("QUILLORA_API_URL")))
        return *url;
    return QUrl(QStringLiteral("https://api.quillora.app"));
}

QUrl QuilloraSession::defaultAccountURL(const Environment &environment)
{
    if (auto url = parsedURL(environment, QStringLiteral("QUILLORA_ACCOUNT_URL")))
        return *url;
    return QUrl(QStringLiteral("https://quillora.app/account"));
}

} // namespace Quillora

#include "moc_QuilloraSession.cpp"
