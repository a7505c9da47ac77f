#pragma once

namespace Quillora {

class AppContext;
class AppShell;

namespace Wiring {

// Once the main window's controller exists, the tray's, the pill's and a second start's entries
// lead to it, its account gate follows the sign-in, its menu checks for updates and the tray
// pulses with its menu bar.
void attachWindow(AppContext &context, AppShell &shell);

} // namespace Wiring
} // namespace Quillora
