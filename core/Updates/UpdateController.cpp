/*
 * Fetches a signed update feed, compares its version with the running one, and turns the result
 * into a status, log lines and signals. start() restores the remembered version and arms the
 * timer; the timer, the launch request and the user's request all lead to check(). That awaits
 * fetch(), which gets the feed and then its signature under one shared deadline. m_inFlight keeps
 * a second fetch from starting beside the first, and m_userWaiting carries a user's request into a
 * check that is already running.
 */
#include "Updates/UpdateController.h"

#include "Base/ChangeSetter.h"
#include "Base/Environment.h"
#include "Diagnostics/DiagnosticsLog.h"
#include "Interface/PreferenceStore.h"
#include "Service/BoundedGet.h"
#include "Service/HttpExchange.h"
#include "Service/NetworkError.h"

#include <QtCore/QPointer>
#include <QtNetwork/QHostAddress>

namespace Quillora {

using Failure = UpdateCheckFailure;
using Kind = UpdateCheckFailure::Kind;

UpdateConfiguration UpdateConfiguration::fromBuild()
{
    UpdateConfiguration configuration;
    const QString feed = QStringLiteral(QUILLORA_UPDATE_FEED_URL);
    // With no address the QUrl stays empty and isAvailable() is false. StrictMode gives the same
    // result for a malformed address, which would otherwise be quietly corrected.
    if (!feed.isEmpty())
        configuration.feed = QUrl(feed, QUrl::StrictMode);
    // A key that does not decode to 32 bytes is not noticed here; verify() then refuses every
    // signature.
    configuration.publicKey = QByteArray::fromBase64(QByteArrayLiteral(QUILLORA_UPDATE_PUBLIC_KEY));
    configuration.scheduledChecks = QUILLORA_UPDATE_SCHEDULED;
    return configuration;
}

// Client ---------------------------------------------------------------------------------------

UpdateFeedClient::UpdateFeedClient(std::shared_ptr<Clock> clock, UpdateConfiguration configuration)
    : m_clock(std::move(clock))
    , m_configuration(std::move(configuration))
{
}

namespace {

bool isLoopback(const QUrl &url)
{
    // Only a literal address counts, such as 127.0.0.1. A name like "localhost" does not parse as
    // a QHostAddress and so is not loopback here.
    return QHostAddress(url.host()).isLoopback();
}

// A redirect is followed to https, or from a loopback feed to loopback; anything else would
// fetch the feed over a less safe road than the build asked for.
bool mayFollow(const QUrl &from, const QUrl &to)
{
    if (to.scheme() == u"https")
        return true;
    // Both ends are tested, so a remote https feed cannot redirect to http on this machine.
    return to.scheme() == u"http" && isLoopback(from) && isLoopback(to);
}

} // namespace

// Makes up to four requests, so at most three redirects are followed. `deadline` is a point on the
// clock's uptime, not a duration, which lets the redirects and both downloads use up the same
// allowance.
QCoro::Task<std::variant<QByteArray, UpdateCheckFailure>> UpdateFeedClient::get(QUrl url,
                                                                                double deadline)
{
    for (int hop = 0; hop < 4; ++hop) {
        if (deadline - m_clock->uptime() <= 0)
            co_return Failure { Kind::deadline, {} };
        // Over a socket of its own: a reply of the network access manager can read a body past
        // its ceiling before its limit reaches the manager's thread.
        Http::BoundedGetOptions options;
        // One second longer than the time left, so that a silent server meets the deadline before
        // the idle limit: 15 s left gives 16000 ms.
        options.idleTimeout
            = std::chrono::milliseconds(qint64((deadline - m_clock->uptime()) * 1000) + 1000);
        options.deadline.emplace(Http::BoundedGetDeadline { *m_clock, deadline });
        options.bodyOfSuccessOnly = true;
        Http::BoundedReply reply;
        try {
            auto reading = Http::boundedGet(url, UpdateFeeds::bodyCap, options);
            reply = co_await std::move(reading);
        } catch (const Http::ReplyTooLargeError &) {
            co_return Failure { Kind::tooLarge, {} };
        } catch (const NetworkError &error) {
            // A timeout is reported as a missed deadline, so the user reads that the feed did not
            // answer in time rather than that it could not be reached.
            co_return Failure { error.code() == QNetworkReply::TimeoutError ? Kind::deadline
                                                                            : Kind::network,
                                error.description() };
        }
        // A redirect names where to go; one that names nothing (a 304 Not Modified among them,
        // since the feed is never asked conditionally) is an answer the check cannot use.
        if (reply.status >= 300 && reply.status < 400 && reply.status != 304
            && !reply.location.isEmpty()) {
            // The location may be relative: "/new/feed.json" is resolved against the address just
            // asked, and mayFollow() then judges the full result.
            const QUrl target
                = url.resolved(QUrl(QString::fromUtf8(reply.location), QUrl::StrictMode));
            if (!target.isValid() || !mayFollow(url, target))
                co_return Failure { Kind::insecureRedirect, target.scheme() };
            url = target;
            continue;
        }
        // A 304 or a redirect without a location ends here too, with its number as the detail.
        if (reply.status != 200)
            co_return Failure { Kind::httpStatus, QString::number(reply.status) };
        co_return std::move(reply.body);
    }
    // Reached when the fourth reply is still a redirect.
    co_return Failure { Kind::insecureRedirect, QStringLiteral("too many redirects") };
}

QCoro::Task<std::variant<UpdateFeed, UpdateCheckFailure>> UpdateFeedClient::fetch()
{
    // Fixed once for both downloads: starting at uptime 100 with 15 s allowed, both must end by
    // 115, so a feed that takes 12 s leaves 3 s for the signature.
    const double deadline = m_clock->uptime() + m_configuration.deadlineSeconds;
    QUrl signatureURL = m_configuration.feed;
    // The suffix goes on the path, so a query stays behind it: "/feed.json?a=1" becomes
    // "/feed.json.sig?a=1". The base is the configured address, not one the feed was redirected
    // to.
    signatureURL.setPath(signatureURL.path() + QStringLiteral(".sig"));
    std::variant<QByteArray, UpdateCheckFailure> body
        = co_await get(m_configuration.feed, deadline);
    if (auto *failure = std::get_if<UpdateCheckFailure>(&body))
        co_return *failure;
    std::variant<QByteArray, UpdateCheckFailure> signature = co_await get(signatureURL, deadline);
    if (auto *failure = std::get_if<UpdateCheckFailure>(&signature))
        co_return *failure;
    co_return UpdateFeeds::read(std::get<QByteArray>(body), std::get<QByteArray>(signature),
                                m_configuration.publicKey);
}

// Controller -----------------------------------------------------------------------------------

UpdateController::UpdateController(PreferenceStore &preferences, QString runningVersion,
                                   std::unique_ptr<UpdateFeedClient> client,
                                   std::shared_ptr<Clock> clock, QObject *parent)
    : QObject(parent)
    , m_preferences(preferences)
    , m_running(std::move(runningVersion))
    , m_client(std::move(client))
    , m_clock(std::move(clock))
    , m_memory(StoredVersion::standard(preferences, RememberedUpdate::key))
    , m_policy(StoredVersion::standard(preferences, UpdateNoticePolicy::key))
{
}

UpdateController::~UpdateController()
{
    // The timer's callback uses this controller, so it must not fire after this point.
    m_schedule.cancel();
}

void UpdateController::setStatus(const UpdateStatus &status)
{
    assignIfChanged(m_status, status, this, &UpdateController::statusChanged);
}

void UpdateController::start()
{
    // Only the status comes back from memory; m_found stays empty until a check finds the version
    // again.
    setStatus(m_memory.status(m_running));
    if (m_status.hasUpdate())
        DiagnosticsLog::diag(QStringLiteral("update · ") + m_status.version()
                             + QStringLiteral(" was already known at launch"));
    schedule();
}

void UpdateController::schedule()
{
    if (!m_client || !m_client->configuration().scheduledChecks)
        return;
    // Drops a timer still pending, so calling this again does not leave two running.
    m_schedule.cancel();
    // The callback arms the next timer itself. check() returns here as soon as it has to wait, so
    // the interval runs from the start of one check to the start of the next, whatever the check's
    // outcome.
    m_schedule = m_clock->schedule(m_client->configuration().scheduleSeconds, this, [this] {
        check(false);
        schedule();
    });
}

void UpdateController::checkNowIfAsked(const Environment &environment)
{
    // scheduledChecks is not consulted, so the variable also works in a build without a schedule.
    if (!m_client
        || !updateCheckRequested(environment.value(QStringLiteral("QUILLORA_UPDATE_CHECK_NOW"))))
        return;
    DiagnosticsLog::diag(QStringLiteral("update · running the scheduled check now"));
    check(false);
}

void UpdateController::checkForUpdates()
{
    // The signal is sent before this call returns, and the status is left as it was; lastFailure()
    // holds the explanation.
    if (!m_client) {
        m_failure = Failure { Kind::unavailable, {} };
        Q_EMIT userCheckFinished();
        return;
    }
    // Set here because check() returns early when a background check is in flight; the user still
    // sees `checking` until that one ends.
    setStatus(UpdateStatus::checking());
    check(true);
}

QCoro::Task<> UpdateController::check(bool userInitiated)
{
    // Comes before the in-flight test, so that a background check already running also ends with
    // userCheckFinished().
    if (userInitiated)
        m_userWaiting = true;
    if (!m_client || m_inFlight)
        co_return;
    m_inFlight = true;
    // The controller may be destroyed during the wait. This pointer lives in the coroutine, not in
    // the object, so it can be tested before any member is touched.
    QPointer<UpdateController> self(this);
    std::variant<UpdateFeed, UpdateCheckFailure> outcome = co_await m_client->fetch();
    if (!self)
        co_return;
    // Cleared before any signal goes out, so a slot that asks canCheck() gets the answer for a
    // finished check.
    m_inFlight = false;
    if (const auto *feed = std::get_if<UpdateFeed>(&outcome)) {
        m_failure.reset();
        if (UpdateVersions::isNewer(feed->version, m_running)) {
            found(*feed);
        } else {
            // The remembered version goes as well, or the next launch would offer it again.
            m_found.reset();
            setStatus(UpdateStatus::current());
            m_memory.forget();
            DiagnosticsLog::diag(QStringLiteral("update · none available"));
        }
    } else {
        // A failure leaves m_found and the remembered version alone: an earlier find is hidden by
        // the failed status but not forgotten.
        m_failure = std::get<UpdateCheckFailure>(outcome);
        setStatus(UpdateStatus::failed());
        DiagnosticsLog::diag(QStringLiteral("update · check failed: ") + m_failure->reason());
    }
    if (m_userWaiting) {
        // Cleared before the signal, so a slot that starts another user check does not have its
        // request wiped.
        m_userWaiting = false;
        Q_EMIT userCheckFinished();
    }
}

void UpdateController::found(const UpdateFeed &feed)
{
    const QString &version = feed.version;
    // Stored before the status changes, so slots of statusChanged() can already read the page from
    // foundFeed().
    m_found = feed;
    setStatus(UpdateStatus::available(version));
    m_memory.remember(version);
    DiagnosticsLog::diag(QStringLiteral("update · found ") + version);
    // Status and memory are updated on each find; only the announcement is held back.
    if (!m_policy.shouldAnnounce(version, m_running))
        return;
    // Recorded before anything is shown, so a version is never announced twice even when the
    // desktop has no notification service.
    m_policy.recordAnnounced(version);
    DiagnosticsLog::diag(QStringLiteral("update · notifying about ") + version);
    Q_EMIT announce(version, feed.page);
}

} // namespace Quillora

#include "moc_UpdateController.cpp"
