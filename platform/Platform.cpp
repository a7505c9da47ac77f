#include "Platform.h"

#include "Compositing.h"

#include "linux/AudioInput/PulseAudioInput.h"
#include "linux/DesktopShortcuts/DesktopShortcuts.h"
#include "linux/FocusedElement/AtspiFocusedElement.h"
#include "linux/Keys/X11KeyTap.h"
#include "linux/LoginItem/XdgLoginItem.h"
#include "linux/Pasteboard/QtPasteboard.h"
#include "linux/SoundPlayer/PulseSoundPlayer.h"
#include "linux/SpeechRecognizer/SphinxRecognizer.h"
#include "linux/Spelling/EnchantSpellChecker.h"
#include "linux/Workspace/DesktopApplicationCatalog.h"
#include "linux/Workspace/X11Workspace.h"
#include "linux/Permissions/LinuxPermissions.h"
#include "unavailable/UnavailableApplicationCatalog.h"
#include "unavailable/UnavailableKeyEventSource.h"
#include "unavailable/UnavailableKeystrokePoster.h"
#include "unavailable/UnavailableLegacySecretStore.h"
#include "unavailable/UnavailableLoginItem.h"
#include "unavailable/UnavailablePasteboard.h"
#include "unavailable/UnavailablePermissions.h"
#include "unavailable/UnavailableSpellChecker.h"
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
    const std::shared_ptr<KeyEventSource> keyEvents
        = backendOrStandIn<UnavailableKeyEventSource, KeyEventSource>(
            std::make_shared<X11KeyTap>(),
            u"Global keys are not available in this desktop session."_s);
    // What may come while the application runs (the accessibility bus started, the sound server
    // started or a microphone plugged in, the speech model installed) keeps its backend whatever
    // it says now; each answers for its availability every time it is asked.
    // The focused element is looked for in the application of the active window first.
    auto catalog = std::make_shared<DesktopApplicationCatalog>();
    auto workspace = std::make_shared<X11Workspace>(QByteArray(), catalog);
    const bool readsWindows = workspace->availability().available;
    const std::shared_ptr<FocusedElement> focusedElement = std::make_shared<AtspiFocusedElement>(
        readsWindows ? std::shared_ptr<ActiveWindowOwner>(workspace)
                     : std::make_shared<UnknownActiveWindowOwner>());
    const std::shared_ptr<AudioInput> audioInput = std::make_shared<PulseAudioInput>();
    const std::shared_ptr<SpeechRecognizer> speech = std::make_shared<SphinxRecognizer>();
    return Platform {
        .keyEvents = keyEvents,
        .keystrokes = backendOrStandIn<UnavailableKeystrokePoster, KeystrokePoster>(
            std::make_shared<X11KeystrokePoster>(),
            u"Keys cannot be posted in this desktop session."_s),
        .focusedElement = focusedElement,
        .audioInput = audioInput,
        .loginItem = backendOrStandIn<UnavailableLoginItem, LoginItem>(
            std::make_shared<XdgLoginItem>(), u"There is no autostart folder."_s),
        .sounds = std::make_shared<PulseSoundPlayer>(),
        .speech = speech,
        .legacySecrets = backendOrStandIn<UnavailableLegacySecretStore, LegacySecretStore>(
            nullptr, u"Earlier versions never ran on Linux, so there is no legacy item to find."_s),
        // The running desktop's own shortcuts, where it keeps them.
        .systemHotkeys = std::make_shared<LinuxSystemHotkeysSource>(Environment::system()),
        .permissions = backendOrStandIn<UnavailablePermissions, Permissions>(
            std::make_shared<LinuxPermissions>(audioInput, speech, focusedElement, keyEvents),
            u"The desktop's settings cannot be reached."_s),
        .pasteboard = backendOrStandIn<UnavailablePasteboard, Pasteboard>(
            std::make_shared<QtPasteboard>(),
            u"The clipboard cannot be reached in this desktop session."_s),
        .workspace = backendOrStandIn<UnavailableWorkspace, Workspace>(
            std::move(workspace), u"The active window cannot be read in this desktop session."_s),
        // One catalog answers both which application is in front and which are installed, so
        // the identifiers the two report are the same.
        .applications = catalog,
        .spelling = backendOrStandIn<UnavailableSpellChecker, SpellChecker>(
            std::make_shared<EnchantSpellChecker>(),
            u"There is no spell checker on this computer."_s),
        .compositing = createCompositing(),
    };
}

} // namespace Quillora
