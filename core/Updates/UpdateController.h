#pragma once

#include "Base/Clock.h"
#include "Updates/UpdateFeed.h"
#include "Updates/UpdateStatus.h"

#include <QtCore/QObject>
#include <QtCore/QUrl>

#include <QCoro/QCoroTask>

#include <memory>
#include <optional>
#include <variant>

namespace Quillora {

class Environment;
class PreferenceStore;

// Where the feed is and who signs it: build configuration. An empty feed address means this
// build has no updater.
struct UpdateConfiguration {
    QUrl feed;
    // The Ed25519 public key, 32 raw bytes.
    QByteArray publicKey;
    // Off unless the build turns it on: no check runs unless the user asks for one.
    bool scheduledChecks = false;
    double scheduleSeconds = 24 * 60 * 60;
    // The whole check (feed and signature) ends by then, whatever the server does.
    double deadlineSeconds = 15;

    bool isAvailable() const { return feed.isValid() && !feed.isEmpty(); }
    // What the build was configured with.
    static UpdateConfiguration fromBuild();
};

// Fetches the feed and its signature and reads them: at most 64 KiB each, within the deadline,
// following a redirect only to https (or, for a loopback feed, to loopback).
class UpdateFeedClient {
public:
    UpdateFeedClient(std::shared_ptr<Clock> clock, UpdateConfiguration configuration);
    const UpdateConfiguration &configuration() const { return m_configuration; }
    QCoro::Task<std::variant<UpdateFeed, UpdateCheckFailure>> fetch();

private:
    QCoro::Task<std::variant<QByteArray, UpdateCheckFailure>> get(QUrl url, double deadline);

    std::shared_ptr<Clock> m_clock;
    UpdateConfiguration m_configuration;
};

// The update status the tray, the main menu, the window's badge and the About page show, and
// the checks that change it. A check the user starts passes through `checking` and ends with
// userCheckFinished(), on which the application shows the result; a background check (at launch
// when asked, or on the build's schedule) only changes the status. A found version is remembered
// across launches until a check finds nothing, and announced once.
class UpdateController final : public QObject {
    Q_OBJECT
public:
    // `client` none: this build has no updater; checks are refused and the status stays put.
    UpdateController(PreferenceStore &preferences, QString runningVersion,
                     std::unique_ptr<UpdateFeedClient> client, std::shared_ptr<Clock> clock,
                     QObject *parent = nullptr);
    ~UpdateController() override;

    const UpdateStatus &status() const { return m_status; }
    const QString &runningVersion() const { return m_running; }
    bool isAvailable() const { return m_client != nullptr; }
    // Whether "Check for Updates…" is enabled: an updater exists and no check runs.
    bool canCheck() const { return isAvailable() && !m_inFlight; }
    // The page of the found version, from its feed; none when the version was found in an
    // earlier run (its page is asked for again by the next check).
    const std::optional<UpdateFeed> &foundFeed() const { return m_found; }
    // Why the last check failed; none after a check that worked.
    const std::optional<UpdateCheckFailure> &lastFailure() const { return m_failure; }

    // At launch: the status the remembered version gives, and the build's schedule.
    void start();
    // "QUILLORA_UPDATE_CHECK_NOW" set to "1", "true" or "yes": a background check now.
    void checkNowIfAsked(const Environment &environment);
    // The user's "Check for Updates…": `checking` (also while one already runs), then the
    // result.
    void checkForUpdates();
    // The check itself, for tests to await; a check already in flight is joined.
    QCoro::Task<> check(bool userInitiated);

Q_SIGNALS:
    void statusChanged(const Quillora::UpdateStatus &status);
    // A check the user asked for ended; status() and lastFailure() say how.
    void userCheckFinished();
    // A newly found version to announce (already recorded as announced).
    void announce(const QString &version, const QUrl &page);

private:
    void setStatus(const UpdateStatus &status);
    void found(const UpdateFeed &feed);
    void schedule();

    PreferenceStore &m_preferences;
    QString m_running;
    std::unique_ptr<UpdateFeedClient> m_client;
    std::shared_ptr<Clock> m_clock;
    RememberedUpdate m_memory;
    UpdateNoticePolicy m_policy;
    UpdateStatus m_status = UpdateStatus::current();
    std::optional<UpdateFeed> m_found;
    std::optional<UpdateCheckFailure> m_failure;
    bool m_inFlight = false;
    bool m_userWaiting = false;
    ClockTimer m_schedule;
};

} // namespace Quillora
