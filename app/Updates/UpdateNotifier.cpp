/*
 * Sends Notify calls over D-Bus and turns the service's ActionInvoked signals into activated. post
 * counts a call as unanswered, its reply stores the id with the version, and actionInvoked
 * compares incoming ids with the stored one. A click may be read before that reply, so both sides
 * share m_earlyClicks, which holds such ids until an answer claims them.
 */
#include "app/Updates/UpdateNotifier.h"

#include "Updates/UpdateCopy.h"

#include <QtCore/QPointer>
#include <QtCore/QVariantMap>
#include <QtDBus/QDBusMessage>
#include <QtDBus/QDBusPendingCallWatcher>
#include <QtDBus/QDBusPendingReply>

namespace Quillora {

namespace {
const QString service = QStringLiteral("org.freedesktop.Notifications");
const QString path = QStringLiteral("/org/freedesktop/Notifications");
const QString interface = QStringLiteral("org.freedesktop.Notifications");
} // namespace

UpdateNotifier::UpdateNotifier(QDBusConnection bus, QObject *parent)
    : QObject(parent)
    , m_bus(std::move(bus))
{
    if (m_bus.isConnected())
        m_bus.connect(service, path, interface, QStringLiteral("ActionInvoked"), this,
                      SLOT(actionInvoked(uint, QString)));
}

void UpdateNotifier::post(const QString &version)
{
    // Asked without waiting: where no service answers, the call fails on its own and nothing is
    // shown.
    if (!m_bus.isConnected()) {
        Q_EMIT posted(false);
        return;
    }
    QDBusMessage call
        = QDBusMessage::createMethodCall(service, path, interface, QStringLiteral("Notify"));
    QVariantMap hints;
    hints.insert(QStringLiteral("desktop-entry"), QStringLiteral("quillora"));
    // D-Bus matches argument types exactly, hence uint(0) and int(-1): 0 asks for a new
    // notification instead of replacing one, and -1 leaves the timeout to the service. Actions are
    // pairs of key and label; actionInvoked tests for the key "default".
    call << QStringLiteral("Quillora") << uint(0) << QStringLiteral("quillora")
         << UpdateCopy::notificationTitle(version) << UpdateCopy::notificationBody.toString()
         << QStringList { QStringLiteral("default"), UpdateCopy::openDownloadPage.toString() }
         << hints << int(-1);
    ++m_unanswered;
    auto *watcher = new QDBusPendingCallWatcher(m_bus.asyncCall(call), this);
    QPointer<UpdateNotifier> self(this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this,
            [self, version](QDBusPendingCallWatcher *finished) {
                finished->deleteLater();
                const QDBusPendingReply<uint> reply = *finished;
                if (!self)
                    return;
                // Counted down on errors too, otherwise early clicks would never be cleared. A
                // failed post keeps the previous id and version, so the earlier notification still
                // responds.
                --self->m_unanswered;
                bool clicked = false;
                if (!reply.isError()) {
                    self->m_lastID = reply.value();
                    self->m_lastVersion = version;
                    // If a click on id 7 came first, 7 is in the list; when the reply brings 7,
                    // removeAll returns 1 and activated follows posted(true).
                    clicked = self->m_earlyClicks.removeAll(reply.value()) > 0;
                }
                // Once every post is answered, an early click left over was another's.
                if (self->m_unanswered == 0)
                    self->m_earlyClicks.clear();
                Q_EMIT self->posted(!reply.isError());
                if (clicked)
                    Q_EMIT self->activated(version);
            });
}

void UpdateNotifier::actionInvoked(uint id, const QString &action)
{
    // Only the default action of our latest notification; other applications' notifications
    // and other actions are not ours.
    if (action != u"default")
        return;
    // With 7 stored and no post pending, a click on 5 is dropped; with one pending, 5 is kept, as
    // it may be the new id.
    if (!m_lastID || id != *m_lastID) {
        if (m_unanswered > 0)
            m_earlyClicks.append(id);
        return;
    }
    Q_EMIT activated(m_lastVersion);
}

} // namespace Quillora

#include "moc_UpdateNotifier.cpp"
