#pragma once

#include <QtWidgets/QMenu>

namespace Quillora {

class Coordinator;
class HUDPanelController;
class KeyPath;
class ReadinessStore;

namespace Wiring {

class EntryPoints;

// The pill's context menu: "Settings…" and "Quit Quillora". The root makes it before the pill,
// which opens it on a right click, and `wirePill` leads its entries where the application's go.
struct PillMenu {
    PillMenu();
    QMenu menu;
    QAction *const settings;
    QAction *const quit;
};

// The pill's clicks start, lock and stop dictations through the coordinator and the key path,
// open the notebook and the settings (the most urgent repair of `readiness` first); the entries
// of its context menu `menu` lead to the settings and quit.
void wirePill(HUDPanelController &pill, PillMenu &menu, Coordinator &coordinator, KeyPath &keyPath,
              ReadinessStore &readiness, EntryPoints &entries);

} // namespace Wiring
} // namespace Quillora
