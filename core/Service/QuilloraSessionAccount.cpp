// The account, vocabulary and sign-in endpoints of the session.

#include "QuilloraSession.h"

#include "Base/Json.h"
#include "Base/Text.h"
#include "Service/HttpExchange.h"

#include <QtCore/QLocale>

namespace Quillora {

// Carries a session's account, vocabulary and sign-in calls to the service. They build a JSON body
// where one is needed and hand it to exchange(), which sends it, checks the status and returns the
// reply bytes. Reading or changing the signed-in user's data is authorised; signing in,
// registering, completing a link and logging out are not. Replies that carry tokens are parsed
// first and adopted last. The session may end during a co_await, so a watch taken before it is
// checked before members are used again.
void QuilloraSession::setPreferredLanguagesSource(std::function<QStringList()> source)
{
    m_preferredLanguages = std::move(source);
}

// named: co_await temporaries (Base/Coroutines.h) — every call below passes names or plain
// values, which is why the path is made on the line before and the body travels as a pointer.
QCoro::Task<QByteArray> QuilloraSession::exchange(const char *method, QString path,
                                                  const QJsonObject *body, bool authorise,
                                                  qsizetype ceiling)
{
    // Taken before the first suspension, so that the check after authorized() does not have to
    // read the session itself.
    const Lifetime::Watch alive = m_lifetime.watch();
    QNetworkRequest request = Http::makeRequest(Http::appendingPath(m_baseURL, path));
    // The pointer decides, not the content: an empty object still counts as a body and gets the
    // content type.
    if (body)
        request.setRawHeader("content-type", "application/json");
    if (authorise) {
        request = co_await authorized(request);
        // m_network is read further down, so a session that ended while the authorisation was
        // under way must stop here.
        if (!alive)
            throw QuilloraAPIError::unauthenticated();
    }
    // The body is read only now, after a possible suspension. Callers therefore keep the object in
    // their own coroutine frame until exchange() has finished.
    const QByteArray payload = body ? Json::serializeCompact(*body) : QByteArray();
    const QByteArray verb(method);
    Http::ReplyPtr reply(body ? m_network->sendCustomRequest(request, verb, payload)
                              : m_network->sendCustomRequest(request, verb));
    const QByteArray data = co_await Http::readAll(reply.get(), ceiling);
    const auto status = Http::statusOf(reply.get());
    // Runs before the bytes are returned, so callers parse only replies that passed this check.
    throwIfFailed(data, status);
    co_return data;
}

// Folds every standard exception into nullopt, so a caller cannot tell a refusal from being
// offline. readAccountAtLaunch() makes its own first request because it needs that difference.
QCoro::Task<std::optional<QuilloraAccountSummary>> QuilloraSession::accountSummary()
{
    if (!m_tokens)
        co_return std::nullopt;
    try {
        const QString path = QStringLiteral("v1/me");
        const QByteArray data = co_await exchange("GET", path, nullptr, true);
        co_return QuilloraAccountSummary::fromJson(data);
    } catch (const std::exception &) {
        // Signed out meanwhile, refresh refused, offline, refused or unreadable: no summary.
        co_return std::nullopt;
    }
}

// Reads the summary and, after a 401 only, renews the tokens and reads once more. A 401 followed
// by a successful refresh leads to accountSummary(); a 503 leaves rejected false and gives nullopt
// without a refresh. The second read swallows its own failure, so there is no further round.
QCoro::Task<std::optional<QuilloraAccountSummary>> QuilloraSession::readAccountAtLaunch()
{
    if (!m_tokens)
        co_return std::nullopt;
    const Lifetime::Watch alive = m_lifetime.watch();
    std::optional<QuilloraAccountSummary> summary;
    // Carries the outcome out of the handler: C++ does not allow co_await inside a catch block, so
    // the refresh has to wait until after it.
    bool rejected = false;
    try {
        const QString path = QStringLiteral("v1/me");
        const QByteArray data = co_await exchange("GET", path, nullptr, true);
        summary = QuilloraAccountSummary::fromJson(data);
    } catch (const QuilloraAPIError &error) {
        rejected = error.statusCode() == 401;
    } catch (const std::exception &) {
        // Offline or unreadable: the stored session stays as it is.
    }
    if (rejected && alive) {
        bool renewed = false;
        try {
            co_await refreshAfterRejection();
            renewed = true;
        } catch (const std::exception &) {
            // A refusal has signed the session out; anything else leaves it for later.
        }
        // accountSummary() reads members, so the session has to be checked again after the
        // refresh.
        if (!alive)
            co_return std::nullopt;
        if (renewed)
            summary = co_await accountSummary();
    }
    // A summary that was read is still withheld when the session ended in the meantime.
    if (!summary || !alive)
        co_return std::nullopt;
    co_return summary;
}

QCoro::Task<> QuilloraSession::setLocale(InterfaceLocale locale)
{
    QJsonObject body;
    body.insert(QStringLiteral("locale"), InterfaceLocales::rawValue(locale));
    const QString path = QStringLiteral("v1/me");
    // The reply's content is not used; a refusal reaches the caller as the exception from
    // exchange().
    co_await exchange("PATCH", path, &body, true);
}

QCoro::Task<> QuilloraSession::setDisplayName(QString name)
{
    // Trimmed before the test, so "  Ana " is sent as "Ana", while a name of spaces alone throws
    // and sends no request.
    const QString trimmed = Text::trimWhitespaceAndNewlines(name);
    if (trimmed.isEmpty())
        throw QuilloraAPIError::nameRequired();
    QJsonObject body;
    body.insert(QStringLiteral("displayName"), trimmed);
    const QString path = QStringLiteral("v1/me");
    co_await exchange("PATCH", path, &body, true);
}

QCoro::Task<QJsonObject> QuilloraSession::syncVocabulary(QJsonObject changes)
{
    QJsonObject body;
    body.insert(QStringLiteral("changes"), changes);
    const QString path = QStringLiteral("v1/me/vocabulary/sync");
    // Both vocabulary calls name their own reply ceiling, where the other calls leave it to the
    // default.
    const QByteArray data = co_await exchange("POST", path, &body, true, vocabularyReplyCeiling);
    co_return Json::parseObject(data);
}

QCoro::Task<QJsonObject> QuilloraSession::readVocabulary()
{
    const QString path = QStringLiteral("v1/me/vocabulary");
    const QByteArray data = co_await exchange("GET", path, nullptr, true, vocabularyReplyCeiling);
    co_return Json::parseObject(data);
}

QCoro::Task<> QuilloraSession::completeLink(QString code, QString verifier)
{
    // Needed because adoptTokens() at the end works on the session after the request has
    // suspended.
    const Lifetime::Watch alive = m_lifetime.watch();
    QJsonObject body;
    body.insert(QStringLiteral("code"), code);
    body.insert(QStringLiteral("verifier"), verifier);
    const QString path = QStringLiteral("v1/auth/link/complete");
    const QByteArray data = co_await exchange("POST", path, &body, false);
    // Parsed before anything is adopted: a malformed reply throws here and leaves the session's
    // tokens as they were.
    const QuilloraTokens tokens = QuilloraTokens::fromServiceReply(data);
    if (!alive)
        throw QuilloraAPIError::unauthenticated();
    adoptTokens(tokens);
}

QCoro::Task<> QuilloraSession::signIn(QString email, QString password)
{
    const QString path = QStringLiteral("/v1/auth/login");
    co_await authenticate(path, email, password);
}

QCoro::Task<> QuilloraSession::registerAccount(QString email, QString password)
{
    const QString path = QStringLiteral("/v1/auth/register");
    co_await authenticate(path, email, password);
}

// Shared by signIn() and registerAccount(), which differ only in the path. It returns normally
// only after the new tokens have been adopted.
QCoro::Task<> QuilloraSession::authenticate(QString path, QString email, QString password)
{
    const Lifetime::Watch alive = m_lifetime.watch();
    // A source that has been set replaces the system's list entirely, even when it returns an
    // empty list.
    const QStringList preferred
        = m_preferredLanguages ? m_preferredLanguages() : QLocale::system().uiLanguages();
    QJsonObject body;
    body.insert(QStringLiteral("email"), email);
    body.insert(QStringLiteral("password"), password);
    body.insert(QStringLiteral("deviceName"), m_deviceName);
    body.insert(QStringLiteral("locale"),
                InterfaceLocales::rawValue(InterfaceLocales::fromSystem(preferred)));
    // Held with a leading "/" like the service's documentation; appended like every other path.
    const QString relative = path.startsWith(QLatin1Char('/')) ? path.mid(1) : path;
    const QByteArray data = co_await exchange("POST", relative, &body, false);
    const QuilloraTokens tokens = QuilloraTokens::fromServiceReply(data);
    if (!alive)
        throw QuilloraAPIError::unauthenticated();
    adoptTokens(tokens);
}

QCoro::Task<> QuilloraSession::signOut()
{
    // Copied out first, because forgetTokens() drops the session's tokens and the logout request
    // still needs this one.
    std::optional<QString> refreshToken;
    if (m_tokens)
        refreshToken = m_tokens->refreshToken;
    // Signed out from here on, before the first suspension: whatever runs while the logout
    // request is out already finds no session.
    forgetTokens();
    if (!refreshToken)
        co_return;
    QJsonObject body;
    body.insert(QStringLiteral("refreshToken"), *refreshToken);
    const QString path = QStringLiteral("v1/auth/logout");
    try {
        // Sent without authorisation, since the tokens are already forgotten; the refresh token in
        // the body identifies the session.
        co_await exchange("POST", path, &body, false);
    } catch (const std::exception &) {
        // The service forgets the token by itself in time; nothing here depends on the answer.
    }
}

// Returns whether a session exists at the end. Held tokens win over the environment; otherwise it
// tries to register and, after any failure of that, to sign in with the same credentials.
QCoro::Task<bool> QuilloraSession::signInFromEnvironmentIfNeeded(Environment environment)
{
    const Lifetime::Watch alive = m_lifetime.watch();
    if (m_tokens)
        co_return true;
    const auto email = environment.value(QStringLiteral("QUILLORA_EMAIL"));
    const auto password = environment.value(QStringLiteral("QUILLORA_PASSWORD"));
    // The service URL only has to be present; its value is not read here. Email and password must
    // also be non-empty.
    if (!environment.value(QStringLiteral("QUILLORA_API_URL")) || !email || email->isEmpty()
        || !password || password->isEmpty())
        co_return m_tokens.has_value();
    try {
        co_await registerAccount(*email, *password);
        co_return true;
    } catch (const std::exception &) {
        // Most often the address is taken: sign in instead.
    }
    // signIn() works on the session, which may have ended while the registration was out.
    if (!alive)
        co_return false;
    try {
        co_await signIn(*email, *password);
        co_return true;
    } catch (const std::exception &) {
        co_return false;
    }
}

} // namespace Quillora
