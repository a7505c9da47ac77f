/*
 * Turns events from three sources into one changed(Requirement) signal: a PulseAudio subscription
 * for the microphone, D-Bus signals for accessibility, and the recogniser's own signal for speech.
 * Each signal says only that an answer may differ, so listeners must read the permission again.
 * PulseAudio callbacks run on the server's thread and do no more there than wake waiters and queue
 * calls; the flags and m_pulse change on this object's thread. For the sound server the cycle is
 * watchSoundServer(), then soundServerGone() when the connection ends, then another watch at a
 * later read. lookForSoundServer() fills the gap when a connection could not be opened.
 */
#include "linux/Permissions/LinuxPermissionEvents.h"

#include "Base/Worker.h"
#include "linux/Pulse/PulseConnection.h"
#include "SpeechRecognizer.h"

#include <QtDBus/QDBusServiceWatcher>

#include <pulse/context.h>
#include <pulse/subscribe.h>
#include <pulse/thread-mainloop.h>

using namespace Qt::StringLiterals;

namespace Quillora {

namespace {

const QString launcherName = u"org.a11y.Bus"_s;

} // namespace

LinuxPermissionEvents::LinuxPermissionEvents(std::optional<QDBusConnection> bus, QObject *parent)
    : PermissionEvents(parent)
    , m_bus(std::move(bus))
{
}

LinuxPermissionEvents::~LinuxPermissionEvents()
{
    // The server's thread ends here, before anything its callbacks reach goes away.
    m_pulse.reset();
}

// True means a change will be announced, so a caller may keep its last answer;
// LinuxPermissions::microphone() relies on this to skip the round trip.
bool LinuxPermissionEvents::follows(Requirement requirement) const
{
    switch (requirement) {
    case Requirement::microphone:
        return m_followsSoundServer;
    case Requirement::accessibility:
        return m_followsAccessibility;
    case Requirement::speechRecognition:
        return m_recognizer && m_recognizer->followsAvailability();
    default:
        return false;
    }
}

void LinuxPermissionEvents::followSpeechRecognizer(const SpeechRecognizer *recognizer)
{
    // Dropping the old connection first keeps a replaced recogniser from still announcing; passing
    // null just stops following.
    if (m_recognizer)
        disconnect(m_recognizer, nullptr, this, nullptr);
    m_recognizer = recognizer;
    if (m_recognizer)
        connect(m_recognizer, &SpeechRecognizer::availabilityMayHaveChanged, this,
                [this] { Q_EMIT changed(Requirement::speechRecognition); });
}

void LinuxPermissionEvents::announceLater(Requirement requirement)
{
    // The queue serves two callers. The subscription callback is on the server's thread and must
    // cross to this one. watchSoundServer() runs inside LinuxPermissions::microphone(), which
    // stores its answer after the call: a direct signal would clear the answer before it was
    // stored, and the older reading would then stand.
    QMetaObject::invokeMethod(
        this, [this, requirement] { Q_EMIT changed(requirement); }, Qt::QueuedConnection);
}

void LinuxPermissionEvents::watchSoundServer()
{
    if (m_followsSoundServer)
        return;
    // A connection of its own: the recording's connection is made and dropped with its streams.
    m_pulse = std::make_unique<Internal::PulseConnection>("Quillora readiness");
    if (!m_pulse->open()) {
        m_pulse.reset();
        m_missesSoundServer = true;
        return;
    }
    m_missesSoundServer = false;
    pa_context *context = m_pulse->context();
    // Read by the server's thread, which ends before the connection is made again.
    m_pulseLoop = m_pulse->loop();
    bool subscribed = false;
    {
        // The inner scope releases the lock before m_pulse can be reset below, as the lock is
        // taken on that connection.
        Internal::PulseConnection::Lock lock(*m_pulse);
        // The context's end is heard here too; every waiter on the loop still needs waking.
        pa_context_set_state_callback(
            context,
            [](pa_context *c, void *data) {
                auto *events = static_cast<LinuxPermissionEvents *>(data);
                pa_threaded_mainloop_signal(events->m_pulseLoop, 0);
                // Queued because soundServerGone() destroys the connection, which ends the very
                // thread this callback runs on.
                if (!PA_CONTEXT_IS_GOOD(pa_context_get_state(c))) {
                    QMetaObject::invokeMethod(
                        events, [events] { events->soundServerGone(); }, Qt::QueuedConnection);
                }
            },
            this);
        pa_context_set_subscribe_callback(
            context,
            [](pa_context *, pa_subscription_event_type_t event, uint32_t, void *data) {
                auto *events = static_cast<LinuxPermissionEvents *>(data);
                // The event packs both parts into one number: 0x21 is a source (0x1) removed
                // (0x20) and is announced, 0x11 is a source changed (0x10) and is dropped, 0x17 is
                // the server (0x7) changed and is announced.
                const auto facility = event & PA_SUBSCRIPTION_EVENT_FACILITY_MASK;
                const auto type = event & PA_SUBSCRIPTION_EVENT_TYPE_MASK;
                // A source's own changes (its volume, suspending while idle) say nothing about
                // whether there is one to record from; the server's change may be a new default.
                const bool matters = facility == PA_SUBSCRIPTION_EVENT_SERVER
                    || (facility == PA_SUBSCRIPTION_EVENT_SOURCE
                        && type != PA_SUBSCRIPTION_EVENT_CHANGE);
                if (matters)
                    events->announceLater(Requirement::microphone);
            },
            this);
        struct Done {
            pa_threaded_mainloop *loop;
            bool success = false;
        } done { m_pulseLoop, false };
        pa_operation *subscribing = pa_context_subscribe(
            context,
            pa_subscription_mask_t(PA_SUBSCRIPTION_MASK_SOURCE | PA_SUBSCRIPTION_MASK_SERVER),
            [](pa_context *, int success, void *data) {
                auto *d = static_cast<Done *>(data);
                d->success = success != 0;
                pa_threaded_mainloop_signal(d->loop, 0);
            },
            &done);
        subscribed = m_pulse->wait(subscribing) && done.success;
    }
    // Neither flag is set on this path, so LinuxPermissions keeps no answer and the next read
    // tries the whole connection again.
    if (!subscribed) {
        m_pulse.reset();
        return;
    }
    m_followsSoundServer = true;
    announceLater(Requirement::microphone);
}

void LinuxPermissionEvents::lookForSoundServer()
{
    if (!m_missesSoundServer || (m_look && m_look->isRunning()))
        return;
    // Made once and reused, with its handler connected before the first future is set.
    if (!m_look) {
        m_look = new QFutureWatcher<bool>(this);
        connect(m_look, &QFutureWatcherBase::finished, this, [this] {
            const QFuture<bool> look = m_look->future();
            if (!m_missesSoundServer || look.resultCount() == 0 || !look.result())
                return;
            // Whoever reads next connects and follows on its own thread.
            m_missesSoundServer = false;
            Q_EMIT changed(Requirement::microphone);
        });
    }
    // The probe lives and dies on the worker and only its yes or no comes back, so m_pulse is
    // never touched from there.
    m_look->setFuture(onWorker<bool>([] {
        Internal::PulseConnection probe("Quillora readiness");
        return probe.open();
    }));
}

void LinuxPermissionEvents::soundServerGone()
{
    // A context that fails while subscribing also queues this call; the flag is still false then,
    // and nothing is announced.
    if (!m_followsSoundServer)
        return;
    // Cleared before the signal, so a listener that reads at once finds the server unfollowed and
    // can connect anew.
    m_followsSoundServer = false;
    m_pulse.reset();
    Q_EMIT changed(Requirement::microphone);
}

void LinuxPermissionEvents::watchAccessibility()
{
    if (m_followsAccessibility)
        return;
    if (!m_bus)
        m_bus = QDBusConnection::sessionBus();
    if (!m_bus->isConnected())
        return;
    // The switch as the launcher keeps it; the match follows whoever owns the launcher's name.
    if (!m_bus->connect(launcherName, u"/org/a11y/bus"_s, u"org.freedesktop.DBus.Properties"_s,
                        u"PropertiesChanged"_s, this,
                        SLOT(accessibilityPropertiesChanged(QString, QVariantMap, QStringList))))
        return;
    // The launcher starting or ending takes the bus with it.
    m_launcherWatcher = new QDBusServiceWatcher(launcherName, *m_bus,
                                                QDBusServiceWatcher::WatchForOwnerChange, this);
    connect(m_launcherWatcher, &QDBusServiceWatcher::serviceOwnerChanged, this,
            [this] { Q_EMIT changed(Requirement::accessibility); });
    // Set only once both the match and the name watcher are in place, and not cleared when the
    // launcher goes: both are tied to its name and hear the next owner too.
    m_followsAccessibility = true;
    announceLater(Requirement::accessibility);
}

void LinuxPermissionEvents::accessibilityPropertiesChanged(const QString &interface,
                                                           const QVariantMap &, const QStringList &)
{
    // The match covers every interface at that path, so others are filtered out here; the new
    // values are ignored because listeners read the state themselves.
    if (interface == u"org.a11y.Status"_s)
        Q_EMIT changed(Requirement::accessibility);
}

} // namespace Quillora

#include "moc_LinuxPermissionEvents.cpp"
