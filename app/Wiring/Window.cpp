#include "app/Wiring/Window.h"

#include "Account/AccountStore.h"
#include "app/Registry/RoomRegistry.h"
#include "app/Shell/AppModels.h"
#include "app/Shell/AppShell.h"
#include "app/Shell/TrayMenu.h"
#include "app/Wiring/EntryPoints.h"
#include "app/Wiring/Updates.h"

namespace Quillora::Wiring {

void attachWindow(AppShell &shell, const AppModels &models, EntryPoints &entries, TrayMenu *tray)
{
    entries.attachWindow(shell);
    // The entries lead back where they did before once the controller goes; the root destroys
    // it before the entry points.
    QObject::connect(&shell, &QObject::destroyed, &shell,
                     [&entries, window = static_cast<WindowEntries *>(&shell)] {
                         entries.detachWindow(*window);
                     });
    QObject::connect(&models.account, &AccountStore::isSignedInChanged, &shell,
                     [&shell] { shell.reevaluateAccountGate(); });
    if (tray)
        QObject::connect(&shell, &AppShell::menuBarPulse, tray, &TrayMenu::pulse);
    shell.reevaluateAccountGate();
    addUpdateAction(models.updates, shell.models().actions());
    RoomRegistry::addWindowCommands(models, shell.models());
}

} // namespace Quillora::Wiring
