#pragma once

#include "app/Updates/UpdateWindow.h"

#include <memory>

namespace Quillora {

class TrayMenu;
class UpdateController;
class UpdateNotifier;
class WindowActions;

namespace Wiring {

// A found version is announced once; a click on its notification shows the update window with a
// fresh check, as the menu's "Check for Updates…" does. `window` is made at the first check the
// user asked for and opens the release page with `openPage`.
void followUpdates(UpdateController &updates, UpdateNotifier &notifier,
                   UpdateWindow::OpenPage openPage, std::unique_ptr<UpdateWindow> &window);

// The main menu's "Check for Updates…": titled by the status, enabled while a check can run.
void addUpdateAction(UpdateController &updates, WindowActions &actions);

// The tray's glyph carries a badge while a newer version waits; its update entry follows the
// status and is enabled while a check can run.
void showUpdatesInTray(UpdateController &updates, TrayMenu &tray);

} // namespace Wiring
} // namespace Quillora
