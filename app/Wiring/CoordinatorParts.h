#pragma once

#include "app/Engines/Coordinator/Coordinator.h"

namespace Quillora {

class AppContext;
class HUDPanelController;
class SpokenLanguage;

namespace Wiring {

// What the coordinator reads at each dictation and whom it tells, from the owners in `context`:
// the words, snippets, style and notes settings as their models hold them, the languages, the
// readiness, the dictation key's state. `system` is the language of the user's locale. The
// account check is the root's to add.
Coordinator::Parts coordinatorParts(AppContext &context, const SpokenLanguage &system);

// What the coordinator asks for reaches its owners: readiness rechecks a failed requirement, the
// window shows the onboarding, the context presents the notices.
void followCoordinator(AppContext &context);

// The pill shows the dictation the coordinator runs, comes and goes as it asks, and hides its
// notices.
void showDictationOnPill(Coordinator &coordinator, HUDPanelController &pill);

} // namespace Wiring
} // namespace Quillora
