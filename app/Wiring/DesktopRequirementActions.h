#pragma once

#include "Base/NotNull.h"
#include "Onboarding/RequirementCopy.h"
#include "app/Engines/Readiness/SystemReadinessProbe.h"

#include <QtCore/QString>
#include <QtDBus/QDBusConnection>

#include <memory>
#include <optional>

class QWidget;

namespace Quillora {

class AudioInput;
class QuilloraSession;

// What Quillora itself does on a Linux desktop for a requirement a row offers to move forward:
// it turns the accessibility switch on over the session bus, offers the inputs the sound server
// lists, and copies the command that installs a missing package. Each answers the sentence to
// show under the rows, when there is one.
class DesktopRequirementActions {
public:
    DesktopRequirementActions(SharedNotNull<AudioInput> audio, QString dataFolder);

    std::optional<QString> act(Requirement requirement, RequirementAction action, QWidget *anchor);

    // Sets org.a11y.Status.IsEnabled on the session bus: the switch every toolkit reads, which
    // outlives this session. None when it took, else why not.
    static std::optional<QString> turnOnAccessibility(QDBusConnection bus
                                                      = QDBusConnection::sessionBus());
    // Why accessibility is not on, as a status: no session bus, the bus package missing (nothing
    // can start the accessibility bus), or a switch that is simply off.
    static RequirementStatus accessibilityOffStatus(QDBusConnection bus
                                                    = QDBusConnection::sessionBus());

private:
    std::optional<QString> chooseMicrophone(QWidget *anchor);

    SharedNotNull<AudioInput> m_audio;
    QString m_dataFolder;
};

// What the readiness probe asks of the running application: whether the session holds a
// sign-in, and why the desktop's accessibility is off. `session` outlives it.
class DesktopProbeSession final : public SystemReadinessProbe::Session {
public:
    explicit DesktopProbeSession(const QuilloraSession &session)
        : m_session(session)
    {
    }
    bool isSignedIn() const override;
    RequirementStatus accessibilityWhenOff() const override;

private:
    const QuilloraSession &m_session;
};

} // namespace Quillora
