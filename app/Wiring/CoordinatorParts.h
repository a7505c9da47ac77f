#pragma once

#include "Coordinator/Coordinator.h"

namespace Quillora {

class AppContext;
class HUDPanelController;
class SpokenLanguage;

namespace Wiring {

// What the coordinator reads at each dictation and whom it tells, from the owners in `context`:
// the words, snippets, style and notes settings as their models hold them, the languages, the
// readiness, the dictation key's state. `system` is the language of the user's locale. The
// account check, the notices and the pill are the root's to add.
Coordinator::Parts coordinatorParts(AppContext &context, const SpokenLanguage &system);

// The pill shows the dictation the coordinator runs and hides its notices.
void showDictationOnPill(Coordinator::Parts &parts, HUDPanelController &pill);

} // namespace Wiring
} // namespace Quillora
