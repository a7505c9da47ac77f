#include "app/Wiring/Tray.h"

#include "app/AppContext.h"
#include "Language/LanguagesModel.h"
#include "Onboarding/ReadinessStore.h"
#include "app/Shell/TrayLanguageMenu.h"
#include "app/Shell/TrayMenu.h"
#include "app/Wiring/Updates.h"

namespace Quillora::Wiring {

void wireTray(AppContext &context, TrayMenu &tray)
{
    // The tray's entries lead to the main window; without one, where the pill's "Settings…"
    // does.
    QObject::connect(&tray, &TrayMenu::openAppRequested, &tray, [&context] {
        if (context.windowEntries().present)
            context.windowEntries().present();
        else
            context.showSettings();
    });
    QObject::connect(&tray, &TrayMenu::newNoteRequested, &tray, [&context] {
        if (context.windowEntries().newNote)
            context.windowEntries().newNote();
    });
    QObject::connect(&tray, &TrayMenu::settingsRequested, &tray, [&context] {
        if (context.windowEntries().openSettingsFromMenu)
            context.windowEntries().openSettingsFromMenu();
        else
            context.showSettings();
    });
    ReadinessStore *readiness = &context.readiness();
    QObject::connect(&tray, &TrayMenu::repairRequested, &tray, [&context, readiness] {
        context.showSettings(readiness->readiness().mostUrgent());
    });
    auto *languages = new TrayLanguageMenu(context.languages(), SpokenLanguage::system(QLocale()));
    tray.setLanguageMenu(languages);
    QObject::connect(languages, &TrayLanguageMenu::settingsRequested, &tray,
                     [&context] { context.showSettings(); });
    const auto followReadiness = [&tray, readiness] {
        tray.showReadiness(readiness->readiness());
        tray.setOnboardingComplete(readiness->progress().hasCompletedOnboarding);
    };
    // The readiness is probed again whenever the signed-in state changes (followAccount()).
    QObject::connect(readiness, &ReadinessStore::readinessChanged, &tray, followReadiness);
    followReadiness();
    showUpdatesInTray(context.updates(), tray);
}

} // namespace Quillora::Wiring
