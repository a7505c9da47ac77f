#pragma once

#include <QtWidgets/QMenu>
#include <QtWidgets/QSystemTrayIcon>

namespace Quillora {

// The status icon and its menu. Without a tray on this desktop the icon stays hidden and the
// application runs on.
class TrayMenu final {
public:
    TrayMenu();

private:
    QMenu m_menu;
    QSystemTrayIcon m_tray;
};

} // namespace Quillora
