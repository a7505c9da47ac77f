/*
 * Carries out the step a requirement row offers and returns a sentence to show, or nothing.
 * Accessibility is switched on, and its absence explained, by blocking calls on the session bus.
 * The microphone choice opens a menu and is written to the notes settings in the data folder. The
 * probe session answers from the sign-in session and from the same accessibility check.
 */
#include "app/Wiring/DesktopRequirementActions.h"

#include "Service/QuilloraSession.h"

#include "Notes/NotesSettings.h"

#include "AudioInput.h"

#include <QtDBus/QDBusConnection>
#include <QtDBus/QDBusConnectionInterface>
#include <QtDBus/QDBusReply>
#include <QtDBus/QDBusMessage>
#include <QtDBus/QDBusVariant>
#include <QtGui/QClipboard>
#include <QtGui/QGuiApplication>
#include <QtWidgets/QMenu>
#include <QtWidgets/QWidget>

using namespace Qt::StringLiterals;

namespace Quillora {

DesktopRequirementActions::DesktopRequirementActions(SharedNotNull<AudioInput> audio,
                                                     QString dataFolder)
    : m_audio(std::move(audio))
    , m_dataFolder(std::move(dataFolder))
{
}

RequirementStatus DesktopRequirementActions::accessibilityOffStatus(QDBusConnection bus)
{
    if (!bus.isConnected())
        return RequirementStatus::unavailable(LinuxReadiness::busUnreachable);
    QDBusConnectionInterface *daemon = bus.interface();
    if (!daemon)
        return RequirementStatus::unavailable(LinuxReadiness::busUnreachable);
    // A registered name means the accessibility bus already runs, so the switch is merely off and
    // the activatable list need not be asked.
    const QDBusReply<bool> owned = daemon->isServiceRegistered(u"org.a11y.Bus"_s);
    if (owned.isValid() && owned.value())
        return RequirementStatus::denied();
    const QDBusReply<QStringList> activatable = daemon->activatableServiceNames();
    // A service that is not running may still be startable, so only a valid list lacking the name
    // reports a missing package. If this query fails, the answer falls through to denied.
    if (activatable.isValid() && !activatable.value().contains(u"org.a11y.Bus"_s))
        return RequirementStatus::unavailable(LinuxReadiness::notInstalled);
    return RequirementStatus::denied();
}

std::optional<QString> DesktopRequirementActions::turnOnAccessibility(QDBusConnection bus)
{
    if (!bus.isConnected())
        return LinuxReadiness::busUnreachable;
    // Asking the bus launcher starts it by activation when it is not running yet.
    QDBusMessage set = QDBusMessage::createMethodCall(
        u"org.a11y.Bus"_s, u"/org/a11y/bus"_s, u"org.freedesktop.DBus.Properties"_s, u"Set"_s);
    // Properties.Set expects its value as a D-Bus variant, so the bool is wrapped; a bare bool
    // would give the call the wrong signature.
    set << u"org.a11y.Status"_s << u"IsEnabled"_s << QVariant::fromValue(QDBusVariant(true));
    // Blocks the calling thread for at most 5000 ms; a timeout also comes back as an error message
    // and takes the branch below.
    const QDBusMessage reply = bus.call(set, QDBus::Block, 5000);
    if (reply.type() == QDBusMessage::ErrorMessage) {
        // ServiceUnknown means the name has no owner and cannot be activated, so the user gets the
        // install command instead of the bus's own error text.
        if (reply.errorName() == u"org.freedesktop.DBus.Error.ServiceUnknown"_s)
            return u"The accessibility bus is not installed. Install it with “"_s
                + LinuxReadiness::installCommand(Requirement::accessibility) + u"”."_s;
        return u"The desktop did not turn accessibility on: "_s + reply.errorMessage();
    }
    return std::nullopt;
}

std::optional<QString> DesktopRequirementActions::act(Requirement requirement,
                                                      RequirementAction action, QWidget *anchor)
{
    switch (action) {
    case RequirementAction::turnOn:
        if (requirement != Requirement::accessibility)
            return std::nullopt;
        if (const std::optional<QString> why = turnOnAccessibility())
            return why;
        return u"Accessibility is on. "_s + LinuxReadiness::restartSentence();
    case RequirementAction::copyInstallCommand: {
        const QString command = LinuxReadiness::installCommand(requirement);
        if (command.isEmpty())
            return std::nullopt;
        if (QClipboard *clipboard = QGuiApplication::clipboard())
            clipboard->setText(command);
        return u"Copied “"_s + command
            + u"”. Run it in a terminal; Quillora notices the package by itself."_s;
    }
    case RequirementAction::chooseMicrophone:
        return chooseMicrophone(anchor);
    default:
        return std::nullopt;
    }
}

std::optional<QString> DesktopRequirementActions::chooseMicrophone(QWidget *anchor)
{
    const QList<AudioDeviceFacts> devices = m_audio->devices();
    QList<AudioDeviceFacts> inputs;
    // Devices without input channels cannot record, and one without a uid could not be stored as
    // the choice.
    for (const AudioDeviceFacts &device : devices)
        if (device.inputChannels > 0 && !device.uid.isEmpty())
            inputs.append(device);
    if (inputs.isEmpty())
        return u"No microphone found. Plug one in; Quillora notices it within a second."_s;
    QMenu menu(anchor);
    NotesSettingsStore store(m_dataFolder);
    const NotesSettings settings = store.load();
    for (const AudioDeviceFacts &device : std::as_const(inputs)) {
        // The label falls back to the uid for a nameless device; the uid also travels as the
        // item's data, since two devices may share a name.
        QAction *item = menu.addAction(device.name.isEmpty() ? device.uid : device.name);
        item->setData(device.uid);
        item->setCheckable(true);
        item->setChecked(settings.microphoneUID == device.uid);
    }
    const QPoint at = anchor ? anchor->mapToGlobal(QPoint(0, anchor->height())) : QCursor::pos();
    // Runs until the user picks or dismisses; dismissing gives null and leaves the stored settings
    // untouched.
    QAction *chosen = menu.exec(at);
    if (!chosen)
        return std::nullopt;
    // Starting from the loaded settings keeps their other fields when the whole set is saved.
    NotesSettings changed = settings;
    changed.microphoneUID = chosen->data().toString();
    store.save(changed);
    return std::nullopt;
}

bool DesktopProbeSession::isSignedIn() const
{
    return m_session.isSignedIn();
}

RequirementStatus DesktopProbeSession::accessibilityWhenOff() const
{
    return DesktopRequirementActions::accessibilityOffStatus();
}

} // namespace Quillora
