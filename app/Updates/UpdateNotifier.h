#pragma once

#include <QtCore/QObject>
#include <QtCore/QString>
#include <QtDBus/QDBusConnection>

#include <optional>

namespace Quillora {

// Announces a found version through the desktop's notification service
// (org.freedesktop.Notifications on the session bus), with a default action that opens the
// update window. Posting never waits for the service; without one nothing is posted (the version
// still counts as announced: the controller recorded it before asking).
class UpdateNotifier final : public QObject {
    Q_OBJECT
public:
    explicit UpdateNotifier(QDBusConnection bus = QDBusConnection::sessionBus(),
                            QObject *parent = nullptr);

    // Posts "Quillora <version> is ready" / "Click to open the download page.".
    void post(const QString &version);
    // The id the service gave the last notification, once it answered.
    std::optional<uint> lastNotification() const { return m_lastID; }

Q_SIGNALS:
    // The user clicked the notification of `version`.
    void activated(const QString &version);
    // The service answered a post (with an id, or with an error when there is none).
    void posted(bool accepted);

private Q_SLOTS:
    void actionInvoked(uint id, const QString &action);

private:
    QDBusConnection m_bus;
    std::optional<uint> m_lastID;
    QString m_lastVersion;
    // Posts the service has not answered yet.
    int m_unanswered = 0;
    // Default actions heard for ids not known yet: with posts unanswered, the click can be read
    // before the answer that names its notification.
    QList<uint> m_earlyClicks;
};

} // namespace Quillora
