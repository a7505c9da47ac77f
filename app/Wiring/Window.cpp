#include "app/Wiring/Window.h"

#include "Account/AccountStore.h"
#include "app/AppContext.h"
#include "app/Registry/RoomRegistry.h"
#include "app/Shell/AppShell.h"
#include "app/Shell/TrayMenu.h"
#include "app/Wiring/Updates.h"

namespace Quillora::Wiring {

void attachWindow(AppContext &context, AppShell &shell)
{
    context.setWindowEntries(
        { [&shell] { shell.present(); }, [&shell] { shell.newNote(); },
          [&shell](std::optional<Requirement> focusing) { shell.showSettings(focusing); },
          [&shell] { shell.openSettingsFromMenu(); }, [&shell] { shell.openLastNoteForWriting(); },
          [&shell] { shell.showOnboarding(); } });
    QObject::connect(&context.account(), &AccountStore::isSignedInChanged, &shell,
                     [&shell] { shell.reevaluateAccountGate(); });
    if (TrayMenu *tray = context.tray())
        QObject::connect(&shell, &AppShell::menuBarPulse, tray, &TrayMenu::pulse);
    shell.reevaluateAccountGate();
    addUpdateAction(context.updates(), shell.models().actions());
    RoomRegistry::addWindowCommands(context.models(), shell.models());
}

} // namespace Quillora::Wiring
