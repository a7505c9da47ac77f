#pragma once

namespace Quillora {

class LanguagesModel;
class ReadinessStore;
class TrayMenu;
class UpdateController;

namespace Wiring {

class EntryPoints;

// The tray follows readiness, onboarding and updates, offers the spoken languages, and its
// entries lead where the pill's do: to the main window once there is one, else while signed out
// to the sign-in.
void wireTray(TrayMenu &tray, EntryPoints &entries, ReadinessStore &readiness,
              LanguagesModel &languages, UpdateController &updates);

} // namespace Wiring
} // namespace Quillora
