#include "TrayMenu.h"

#include <QtCore/QCoreApplication>

namespace Quillora {

TrayMenu::TrayMenu()
{
    QObject::connect(m_menu.addAction(QStringLiteral("Quit Quillora")), &QAction::triggered,
                     QCoreApplication::instance(), &QCoreApplication::quit);
    m_tray.setToolTip(QStringLiteral("Quillora"));
    m_tray.setContextMenu(&m_menu);
    if (QSystemTrayIcon::isSystemTrayAvailable())
        m_tray.show();
}

} // namespace Quillora
