#pragma once

namespace Quillora {

class AppShell;
class TrayMenu;
struct AppModels;

namespace Wiring {

class EntryPoints;

// Once the main window's controller exists, the entry points (the tray's, the pill's and a second
// start's) lead to it, its account gate follows the sign-in, its menu checks for updates and runs
// the window's commands over `models`, and the tray (none where there is none) pulses with its
// menu bar.
void attachWindow(AppShell &shell, const AppModels &models, EntryPoints &entries, TrayMenu *tray);

} // namespace Wiring
} // namespace Quillora
