#pragma once

namespace Quillora {

class AppContext;
class TrayMenu;

namespace Wiring {

// The tray follows readiness, onboarding and updates, and its entries lead where the pill's do:
// to the main window once there is one, else while signed out to the sign-in.
void wireTray(AppContext &context, TrayMenu &tray);

} // namespace Wiring
} // namespace Quillora
