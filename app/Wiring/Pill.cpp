/*
 * Builds the pill's context menu and connects the clicks on the pill and its menu to what they do.
 * A click arrives as an action already chosen by the pill; it is logged first and then goes to the
 * coordinator, the key path or the entry points. The connections keep references and pointers to
 * these objects, so they must outlive the pill and the menu.
 */
#include "app/Wiring/Pill.h"

#include "app/Engines/Coordinator/Coordinator.h"
#include "Diagnostics/DiagnosticsLog.h"
#include "Hotkeys/KeyPath.h"
#include "Onboarding/ReadinessStore.h"
#include "app/Pill/HUDPanelController.h"
#include "app/Wiring/EntryPoints.h"

#include <QtWidgets/QMenu>

using namespace Qt::StringLiterals;

namespace Quillora::Wiring {

namespace {

QAction *addEntry(QMenu &menu, const QString &title, const QKeySequence &key)
{
    // The menu owns the action it returns, so the pointer is good for as long as the menu is.
    QAction *entry = menu.addAction(title);
    entry->setShortcut(key);
    return entry;
}

QAction *addAfterSeparator(QMenu &menu, const QString &title, const QKeySequence &key)
{
    menu.addSeparator();
    return addEntry(menu, title, key);
}

} // namespace

// `menu` is declared before the two actions and is therefore built first, which the initializers
// rely on. Their order is also the order of the entries: settings, a separator, quit.
PillMenu::PillMenu()
    : settings(addEntry(menu, u"Settings…"_s, QKeySequence(Qt::CTRL | Qt::Key_Comma)))
    , quit(addAfterSeparator(menu, u"Quit Quillora"_s, QKeySequence(Qt::CTRL | Qt::Key_Q)))
{
}

void wirePill(HUDPanelController &pill, PillMenu &menu, Coordinator &coordinator, KeyPath &keyPath,
              ReadinessStore &readiness, EntryPoints &entries)
{
    const auto clicked = [&entries, coordinator = &coordinator, keyPath = &keyPath,
                          readiness = &readiness](PillClickAction action) {
        DiagnosticsLog::diag(u"pill · "_s + pillClickActionName(action));
        switch (action) {
        case PillClickAction::startLocked:
            coordinator->beginDictation(true);
            break;
        case PillClickAction::promoteToLocked:
            // Locking changes the session the key machine already holds, so it goes there, while
            // starting and stopping go to the coordinator.
            keyPath->machine().lockHeldSession();
            break;
        case PillClickAction::stopAndInsert:
            coordinator->endDictation();
            break;
        case PillClickAction::openPermissionRepair:
            // The user sets about mending it: look at it often while they do.
            if (const auto urgent = readiness->readiness().mostUrgent())
                readiness->startHotPeriod(*urgent);
            // The settings open even when nothing is urgent; the argument is then empty and no hot
            // period was started.
            entries.showSettings(readiness->readiness().mostUrgent());
            break;
        }
    };
    QObject::connect(&pill, &HUDPanelController::pillClicked, &pill, clicked);
    QObject::connect(&pill, &HUDPanelController::notebookClicked, &pill, [&entries] {
        DiagnosticsLog::diag(u"pill · notebook end"_s);
        entries.openLastNote();
    });
    QObject::connect(&pill, &HUDPanelController::settingsClicked, &pill,
                     [&entries] { entries.showSettings(); });
    // Each action is the context of its own connection, so the connection ends when the menu
    // deletes the action.
    QObject::connect(menu.settings, &QAction::triggered, menu.settings,
                     [&entries] { entries.showSettings(); });
    QObject::connect(menu.quit, &QAction::triggered, menu.quit, [&entries] { entries.quit(); });
}

} // namespace Quillora::Wiring
