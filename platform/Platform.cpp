#include "Platform.h"

#include "linux/AudioInput/QtAudioInput.h"
#include "linux/FocusedElement/AtspiFocusedElement.h"
#include "linux/Keys/X11KeyTap.h"
#include "linux/LoginItem/XdgLoginItem.h"
#include "linux/Pasteboard/QtPasteboard.h"
#include "linux/SoundPlayer/QtSoundPlayer.h"
#include "linux/SpeechRecognizer/SphinxRecognizer.h"
#include "linux/Workspace/DesktopApplicationCatalog.h"
#include "linux/Workspace/X11Workspace.h"
#include "linux/Permissions/LinuxPermissions.h"
#include "unavailable/UnavailableApplicationCatalog.h"
#include "unavailable/UnavailableAudioInput.h"
#include "unavailable/UnavailableFocusedElement.h"
#include "unavailable/UnavailableKeyEventSource.h"
#include "unavailable/UnavailableKeystrokePoster.h"
#include "unavailable/UnavailableLegacySecretStore.h"
#include "unavailable/UnavailableLoginItem.h"
#include "unavailable/UnavailablePasteboard.h"
#include "unavailable/UnavailableSoundPlayer.h"
#include "unavailable/UnavailableSpeechRecognizer.h"
#include "unavailable/UnavailablePermissions.h"
#include "unavailable/UnavailableSystemHotkeysSource.h"
#include "unavailable/UnavailableWorkspace.h"

using namespace Qt::StringLiterals;

namespace Quillora {

namespace {

// The backend when there is one and it works here, else the stand-in, told why.
template<typename StandIn, typename Capability>
std::shared_ptr<Capability> backendOrStandIn(std::shared_ptr<Capability> backend,
                                             const QString &reasonWithoutBackend)
{
    if (!backend)
        return std::make_shared<StandIn>(reasonWithoutBackend);
    const Availability availability = backend->availability();
    if (availability.available)
        return backend;
    return std::make_shared<StandIn>(availability.reason);
}

} // namespace

Platform createPlatform()
{
    Platform platform;
    platform.keyEvents = backendOrStandIn<UnavailableKeyEventSource, KeyEventSource>(
        std::make_shared<X11KeyTap>(), u"Global keys are not available in this desktop session."_s);
    platform.keystrokes = backendOrStandIn<UnavailableKeystrokePoster, KeystrokePoster>(
        std::make_shared<X11KeystrokePoster>(),
        u"Keys cannot be posted in this desktop session."_s);
    platform.focusedElement = backendOrStandIn<UnavailableFocusedElement, FocusedElement>(
        std::make_shared<AtspiFocusedElement>(), u"The accessibility bus cannot be reached."_s);
    platform.audioInput = backendOrStandIn<UnavailableAudioInput, AudioInput>(
        std::make_shared<QtAudioInput>(), u"No audio input device is available."_s);
    platform.loginItem = backendOrStandIn<UnavailableLoginItem, LoginItem>(
        std::make_shared<XdgLoginItem>(), u"There is no autostart folder."_s);
    platform.sounds = backendOrStandIn<UnavailableSoundPlayer, SoundPlayer>(
        std::make_shared<QtSoundPlayer>(), u"No audio output device is available."_s);
    platform.speech = backendOrStandIn<UnavailableSpeechRecognizer, SpeechRecognizer>(
        std::make_shared<SphinxRecognizer>(), u"No speech model is installed."_s);
    platform.legacySecrets = backendOrStandIn<UnavailableLegacySecretStore, LegacySecretStore>(
        nullptr, u"Earlier versions never ran on Linux, so there is no legacy item to find."_s);
    platform.systemHotkeys = backendOrStandIn<UnavailableSystemHotkeysSource, SystemHotkeysSource>(
        nullptr, u"Linux desktops keep no system shortcut list of that shape."_s);
    platform.permissions = backendOrStandIn<UnavailablePermissions, Permissions>(
        std::make_shared<LinuxPermissions>(platform.audioInput, platform.speech,
                                           platform.focusedElement, platform.keyEvents),
        u"The desktop's settings cannot be reached."_s);
    platform.pasteboard = backendOrStandIn<UnavailablePasteboard, Pasteboard>(
        std::make_shared<QtPasteboard>(),
        u"The clipboard cannot be reached in this desktop session."_s);
    // One catalog answers both which application is in front and which are installed, so the
    // identifiers the two report are the same.
    auto catalog = std::make_shared<DesktopApplicationCatalog>();
    platform.applications = catalog;
    platform.workspace = backendOrStandIn<UnavailableWorkspace, Workspace>(
        std::make_shared<X11Workspace>(QByteArray(), catalog),
        u"The active window cannot be read in this desktop session."_s);
    return platform;
}

} // namespace Quillora
