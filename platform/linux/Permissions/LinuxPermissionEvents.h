#pragma once

#include "PermissionEvents.h"

#include <QtCore/QFutureWatcher>
#include <QtCore/QStringList>
#include <QtCore/QVariant>
#include <QtDBus/QDBusConnection>

#include <memory>
#include <optional>

class QDBusServiceWatcher;
struct pa_threaded_mainloop;

namespace Quillora {

class SpeechRecognizer;

namespace Internal {
class PulseConnection;
}

// The on-device recogniser's permission followed through the recogniser, which watches its model.
// The microphone followed through the sound server's events (sources added and removed, the
// default source changed, the server gone), the accessibility switch through the accessibility
// bus launcher's "org.a11y.Status" properties and its name coming and going. Nothing is heard
// until the first question about each: watching starts when the permission is first read, and
// a watch that lost its source is taken up again by the next read that finds the source back.
class LinuxPermissionEvents final : public PermissionEvents {
    Q_OBJECT

public:
    // `bus` is where the accessibility bus launcher is looked for; none is the session bus, taken
    // when it is first needed.
    explicit LinuxPermissionEvents(std::optional<QDBusConnection> bus = std::nullopt,
                                   QObject *parent = nullptr);
    ~LinuxPermissionEvents() override;

    bool follows(Requirement requirement) const override;

    // Follows `recognizer`'s availability, which is what its permission stands for here. The
    // recogniser outlives this object.
    void followSpeechRecognizer(const SpeechRecognizer *recognizer);
    // Starts following the sound server when it is not followed yet and one answers.
    void watchSoundServer();
    // The last watch found no sound server to follow. A connection that fails is a millisecond or
    // two of the caller's thread (the socket paths, the X server's properties), and readiness
    // reads every second: meanwhile the server is looked for on a worker instead, one look at a
    // time, and the look that finds it announces the microphone.
    bool missesSoundServer() const { return m_missesSoundServer; }
    void lookForSoundServer();
    // Starts following the accessibility switch when it is not followed yet and the bus answers.
    void watchAccessibility();

private Q_SLOTS:
    void accessibilityPropertiesChanged(const QString &interface, const QVariantMap &changed,
                                        const QStringList &invalidated);

private:
    void soundServerGone();
    // Announced from the event loop rather than inside the read that started the watch.
    void announceLater(Requirement requirement);

    std::unique_ptr<Internal::PulseConnection> m_pulse;
    pa_threaded_mainloop *m_pulseLoop = nullptr;
    bool m_followsSoundServer = false;
    bool m_missesSoundServer = false;
    QFutureWatcher<bool> *m_look = nullptr;
    std::optional<QDBusConnection> m_bus;
    QDBusServiceWatcher *m_launcherWatcher = nullptr;
    bool m_followsAccessibility = false;
    const SpeechRecognizer *m_recognizer = nullptr;
};

} // namespace Quillora
