#pragma once

#include <memory>

class QMenu;

namespace Quillora {

class Coordinator;
class HUDPanelController;
class KeyPath;
class ReadinessStore;

namespace Wiring {

class EntryPoints;

// The pill's clicks start, lock and stop dictations through the coordinator and the key path,
// open the notebook and the settings (the most urgent repair of `readiness` first); its context
// menu (returned, for the root to own) has "Settings…" and "Quit Quillora".
std::unique_ptr<QMenu> wirePill(HUDPanelController &pill, Coordinator &coordinator,
                                KeyPath &keyPath, ReadinessStore &readiness, EntryPoints &entries);

} // namespace Wiring
} // namespace Quillora
