#pragma once

#include <memory>

class QMenu;

namespace Quillora {

class AppContext;
class HUDPanelController;

namespace Wiring {

// The pill's clicks start, lock and stop dictations, open the notebook and the settings; its
// context menu (returned, for the root to own) has "Settings…" and "Quit Quillora".
std::unique_ptr<QMenu> wirePill(AppContext &context, HUDPanelController &pill);

} // namespace Wiring
} // namespace Quillora
