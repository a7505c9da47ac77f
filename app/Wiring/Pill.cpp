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

std::unique_ptr<QMenu> makePillMenu(EntryPoints &entries)
{
    auto menu = std::make_unique<QMenu>();
    QAction *settings = menu->addAction(u"Settings…"_s);
    settings->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Comma));
    QObject::connect(settings, &QAction::triggered, settings,
                     [&entries] { entries.showSettings(); });
    menu->addSeparator();
    QAction *quit = menu->addAction(u"Quit Quillora"_s);
    quit->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Q));
    QObject::connect(quit, &QAction::triggered, quit, [&entries] { entries.quit(); });
    return menu;
}

} // namespace

std::unique_ptr<QMenu> wirePill(HUDPanelController &pill, Coordinator &coordinator,
                                KeyPath &keyPath, ReadinessStore &readiness, EntryPoints &entries)
{
    const auto clicked = [&entries, coordinator = &coordinator, keyPath = &keyPath,
                          readiness = &readiness](PillClickAction action) {
        DiagnosticsLog::diag(u"pill · "_s + pillClickActionName(action));
        switch (action) {
        case PillClickAction::startLocked:
            coordinator->beginDictation(true);
            break;
        case PillClickAction::promoteToLocked:
            keyPath->machine().lockHeldSession();
            break;
        case PillClickAction::stopAndInsert:
            coordinator->endDictation();
            break;
        case PillClickAction::openPermissionRepair:
            // The user sets about mending it: look at it often while they do.
            if (const auto urgent = readiness->readiness().mostUrgent())
                readiness->startHotPeriod(*urgent);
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
    std::unique_ptr<QMenu> menu = makePillMenu(entries);
    pill.setContextMenu(menu.get());
    return menu;
}

} // namespace Quillora::Wiring
