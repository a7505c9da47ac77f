/*
 * Joins the update controller to the places where the user meets it: the desktop notification, the
 * update window, the window's menu and the tray. Requests from all of them end in the controller's
 * checkForUpdates(), and titles and badges are worked out from its status through UpdateCopy, so
 * the menu and the tray use the same wording.
 */
#include "app/Wiring/Updates.h"

#include "app/Shell/WindowActions.h"
#include "app/Shell/TrayMenu.h"
#include "Updates/UpdateController.h"
#include "Updates/UpdateCopy.h"
#include "app/Updates/UpdateNotifier.h"

namespace Quillora::Wiring {

void followUpdates(UpdateController &updates, UpdateNotifier &notifier,
                   UpdateWindow::OpenPage openPage, std::unique_ptr<UpdateWindow> &window)
{
    QObject::connect(&updates, &UpdateController::announce, &notifier,
                     [notifier = &notifier](const QString &version) { notifier->post(version); });
    QObject::connect(&notifier, &UpdateNotifier::activated, &updates,
                     [updates = &updates] { updates->checkForUpdates(); });
    // The caller's pointer is captured by reference and filled on the first finished check, so it
    // has to stay in place as long as the controller can emit this signal. Later checks refresh
    // and raise that same window.
    QObject::connect(&updates, &UpdateController::userCheckFinished, &updates,
                     [updates = &updates, &window, openPage] {
                         if (!window)
                             window = std::make_unique<UpdateWindow>(*updates, openPage);
                         window->refresh();
                         window->show();
                         window->raise();
                         window->activateWindow();
                     });
}

void addUpdateAction(UpdateController &updates, WindowActions &actions)
{
    UpdateController *controller = &updates;
    actions.addWindowAction(
        MenuCommand::checkForUpdates,
        { [controller] { controller->checkForUpdates(); },
          [controller] { return controller->canCheck(); },
          [controller] { return UpdateCopy::menuTitle(controller->status()); } });
}

void showUpdatesInTray(UpdateController &updates, TrayMenu &tray)
{
    UpdateController *controller = &updates;
    const auto follow = [&tray, controller] {
        tray.setUpdateAvailable(UpdateCopy::showsBadge(controller->status()));
        tray.setUpdateEntry(UpdateCopy::menuTitle(controller->status()), controller->canCheck());
    };
    QObject::connect(controller, &UpdateController::statusChanged, &tray, follow);
    QObject::connect(&tray, &TrayMenu::checkForUpdatesRequested, controller,
                     &UpdateController::checkForUpdates);
    // Sets the badge and the entry for the status that already holds before any change is
    // signalled.
    follow();
}

} // namespace Quillora::Wiring
