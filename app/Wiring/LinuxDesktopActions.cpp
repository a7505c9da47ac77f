/*
 * Carries out the desktop requests of the windows by passing them to the platform's services, the
 * Qt desktop classes and the coordinator. Most calls are answered on the spot. The second sound of
 * a cue preview and the outcome of a restart come later, so their callbacks must not rely on this
 * object still being there. Sentences meant for the user leave through the `said` signal.
 */
#include "app/Wiring/LinuxDesktopActions.h"

#include "AudioInput.h"
#include "app/Engines/Coordinator/Coordinator.h"
#include "app/Engines/Desktop/FileManagerReveal.h"
#include "app/Engines/Insertion/SelectionSender.h"
#include "app/Engines/Insertion/TextInserter.h"
#include "LoginItem.h"
#include "app/Wiring/DesktopRequirementActions.h"
#include "SoundPlayer.h"
#include "app/Wiring/Launch.h"
#include "Workspace.h"

#include <QtCore/QPointer>
#include <QtGui/QClipboard>
#include <QtGui/QDesktopServices>
#include <QtGui/QGuiApplication>

namespace Quillora {

// `m_requirements` is built from `m_parts`, not from the moved-from argument, so `m_parts` has to
// stay declared first in the class.
LinuxDesktopActions::LinuxDesktopActions(Parts parts)
    : m_parts(std::move(parts))
    , m_requirements(std::make_unique<DesktopRequirementActions>(m_parts.platform.audioInput,
                                                                 m_parts.dataFolder))
{
}

// Defined here, where DesktopRequirementActions is a complete type, as the unique_ptr needs for
// deleting it.
LinuxDesktopActions::~LinuxDesktopActions() = default;

bool LinuxDesktopActions::hasLoginItem() const
{
    return m_parts.platform.loginItem->availability().available;
}

bool LinuxDesktopActions::loginItemEnabled() const
{
    return hasLoginItem() && m_parts.platform.loginItem->isEnabled();
}

bool LinuxDesktopActions::setLoginItem(bool on)
{
    // False covers both a desktop without a login item and a change that did not succeed.
    return hasLoginItem() && m_parts.platform.loginItem->set(on) == ActionResult::ok;
}

void LinuxDesktopActions::reveal(const QString &path)
{
    const QString &address = m_parts.fileManagerBus;
    if (address.isEmpty()) {
        revealInFileManager(path);
        return;
    }
    // QtDBus keeps connections by name, so the address is made part of the name and two different
    // addresses do not share one connection.
    revealInFileManager(
        path,
        QDBusConnection::connectToBus(address, QStringLiteral("quillora-file-manager ") + address));
}

QList<AudioDeviceFacts> LinuxDesktopActions::inputDevices() const
{
    return m_parts.platform.audioInput->devices();
}

void LinuxDesktopActions::previewCue(CueLoudness loudness)
{
    // The very player and volumes a dictation's start and stop use.
    const SharedNotNull<SoundPlayer> sounds = m_parts.platform.sounds;
    const float volume = CueSound::volume(loudness);
    sounds->play(CueSound::rising(), volume);
    // The callback holds its own copies of the player and the volume, so the falling sound plays
    // at the same loudness as the rising one and needs nothing from this object.
    m_parts.clock->schedule(CueSound::previewGap, nullptr,
                            [sounds, volume] { sounds->play(CueSound::falling(), volume); });
}

void LinuxDesktopActions::requirementAction(Requirement requirement, RequirementAction action,
                                            QWidget *anchor)
{
    // A restart needs the clock and the entry points, which `m_requirements` is not given, so it
    // is handled before the rest.
    if (action == RequirementAction::restartApplication) {
        restart();
        return;
    }
    const std::optional<QString> sentence = m_requirements->act(requirement, action, anchor);
    // Announced whether or not the step also returned a sentence, so that device lists are read
    // again after the choice.
    if (action == RequirementAction::chooseMicrophone)
        Q_EMIT inputDevicesChanged();
    if (sentence)
        Q_EMIT said(*sentence);
}

void LinuxDesktopActions::restart()
{
    // The answer comes after a wait in which this object may go with the application.
    QPointer<LinuxDesktopActions> self(this);
    Wiring::restartApplication(m_parts.clock, m_parts.entries, [self](const QString &why) {
        if (self)
            Q_EMIT self->said(why);
    });
}

std::optional<QString> LinuxDesktopActions::lastInsertionApp() const
{
    const auto last = m_parts.coordinator.inserter().history().last();
    // No value means either that nothing was inserted yet or that the last insertion has no
    // application identifier.
    return last ? last->appBundleID : std::nullopt;
}

QHash<QString, QString> LinuxDesktopActions::runningApps() const
{
    QHash<QString, QString> running;
    for (const FrontApplication &app : m_parts.platform.workspace->runningApplications()) {
        // Applications without an identifier are left out. When two entries share one identifier,
        // the hash keeps the name of the later one.
        if (app.bundleID)
            running.insert(*app.bundleID, app.name);
    }
    return running;
}

void LinuxDesktopActions::sendText(const QString &appID, const QString &text)
{
    m_parts.sender.send(appID, text);
}

void LinuxDesktopActions::openPage(const QUrl &url)
{
    QDesktopServices::openUrl(url);
}

void LinuxDesktopActions::copy(const QString &text)
{
    QGuiApplication::clipboard()->setText(text);
}

} // namespace Quillora

#include "moc_LinuxDesktopActions.cpp"
