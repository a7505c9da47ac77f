#include "app/Wiring/Tray.h"

#include "Language/LanguagesModel.h"
#include "Onboarding/ReadinessStore.h"
#include "app/Shell/TrayLanguageMenu.h"
#include "app/Shell/TrayMenu.h"
#include "app/Wiring/EntryPoints.h"
#include "app/Wiring/Updates.h"

namespace Quillora::Wiring {

void wireTray(TrayMenu &tray, EntryPoints &entries, ReadinessStore &readiness,
              LanguagesModel &languages, UpdateController &updates)
{
    // The tray's entries lead to the main window; without one, where the pill's "Settings…"
    // does.
    QObject::connect(&tray, &TrayMenu::openAppRequested, &tray, [&entries] { entries.present(); });
    QObject::connect(&tray, &TrayMenu::newNoteRequested, &tray, [&entries] { entries.newNote(); });
    QObject::connect(&tray, &TrayMenu::settingsRequested, &tray,
                     [&entries] { entries.openSettingsFromMenu(); });
    ReadinessStore *store = &readiness;
    QObject::connect(&tray, &TrayMenu::repairRequested, &tray,
                     [&entries, store] { entries.showSettings(store->readiness().mostUrgent()); });
    auto *languageMenu = new TrayLanguageMenu(languages, SpokenLanguage::system(QLocale()));
    tray.setLanguageMenu(languageMenu);
    QObject::connect(languageMenu, &TrayLanguageMenu::settingsRequested, &tray,
                     [&entries] { entries.showSettings(); });
    const auto followReadiness = [&tray, store] {
        tray.showReadiness(store->readiness());
        tray.setOnboardingComplete(store->progress().hasCompletedOnboarding);
    };
    // The readiness is probed again whenever the signed-in state changes (followAccount()). The
    // settings entry follows the progress: finishing or resetting onboarding changes no readiness.
    QObject::connect(store, &ReadinessStore::readinessChanged, &tray, followReadiness);
    QObject::connect(store, &ReadinessStore::progressChanged, &tray, followReadiness);
    followReadiness();
    showUpdatesInTray(updates, tray);
}

} // namespace Quillora::Wiring
