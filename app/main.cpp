#include "app/AppContext.h"
#include "AnimationSwitch.h"
#include "app/Wiring/AppDelegate.h"
#include "app/Wiring/DesktopMotion.h"
#include "app/Wiring/Launch.h"
#include "InstanceGate.h"
#include "app/Kit/Accessibility.h"
#include "app/Kit/Appearance.h"
#include "app/Kit/Style/KitStyle.h"
#include "app/Shell/AppShell.h"
#include "WindowHints.h"
#include "SchemeHandler.h"
#include "TerminationSignals.h"
#include "app/Wiring/WindowRoot.h"

#include "Base/DataFolder.h"
#include "Base/Heap.h"
#include "Base/Environment.h"
#include "Account/AccountStore.h"
#include "Diagnostics/DiagnosticsLog.h"
#include "Interface/ThemeStore.h"
#include "Onboarding/ReadinessStore.h"
#include "Storage/PreferenceFile.h"
#include "Storage/PrivateFolder.h"
#include "Onboarding/ApplicationRestart.h"
#include "Words/VocabularySync.h"

#include <QtCore/QTimer>
#include <QtWidgets/QApplication>

int main(int argc, char *argv[])
{
    Quillora::configureHeap();
    QApplication app(argc, argv);
    Quillora::Wiring::nameApplication();
    QApplication::setQuitOnLastWindowClosed(false);
    // Every standard control (check boxes, switches, pickers, fields, scroll bars) is painted
    // from the kit's tokens, light and dark, whatever style the desktop would pick.
    QApplication::setStyle(new Quillora::KitStyle);
    // Before any window exists, so every widget a screen reader asks about is read our way.
    Quillora::Accessibility::installFactory();
    // Ended by the session or a kill: taken down as by "Quit", leaving no temporary files.
    auto *terminations = new Quillora::TerminationSignals(&app);
    QObject::connect(terminations, &Quillora::TerminationSignals::received, &app,
                     &QCoreApplication::quit);

    // One running copy: a later one hands its arguments (a sign-in callback, say) to it and ends
    // before building anything that would compete with it for keys or files.
    const QString dataFolder = Quillora::dataFolder();
    const Quillora::Environment environment = Quillora::Environment::system();
    Quillora::DiagnosticsLog launchLog(
        Quillora::DiagnosticsLog::fromEnvironment(environment, dataFolder));
    // The folder is the user's alone before anything in it is used, whatever an earlier version
    // or umask left behind: the gate lives there, and no other user may plant links in it.
    Quillora::narrowDataFolder(dataFolder);
    // A copy started by a restart says it runs and lets the old copy go before it claims the
    // gate; a restart it cannot take over from in time ends in the usual hand-over.
    Quillora::AppDelegate::confirmRestart(environment, dataFolder,
                                          Quillora::ApplicationRestart::confirmationTimeout);
    Quillora::InstanceGate gate(dataFolder);
    Quillora::AppDelegate delegate(dataFolder, gate);
    if (!delegate.finishLaunching(QApplication::arguments()))
        return 0;

    Quillora::AppContext context(Quillora::AppContext::systemOptions());
    const Quillora::AppContext::Parts &parts = context.parts();
    // The portal's settings, and the desktop's animation switch where it keeps one outside it.
    std::unique_ptr<Quillora::DesktopSettings> portal = Quillora::makeDesktopSettings();
    const std::shared_ptr<Quillora::AnimationSwitch> animations = Quillora::createAnimationSwitch();
    Quillora::SwitchedDesktopSettings desktop(*portal, *animations);
    Quillora::Appearance appearance(desktop, parts.themes);
    Quillora::SchemeHandler::install(Quillora::SchemeHandler::systemOptions());

    // The main window's side: the window itself is made the first time it is shown.
    const std::unique_ptr<Quillora::WindowHints> hints = Quillora::makeWindowHints();
    const std::unique_ptr<Quillora::Wiring::WindowRoot> window
        = context.makeWindowRoot(hints.get());
    Quillora::AppShell &shell = window->shell();
    // From here the window's rooms keep what they hold safe before the end, without a question
    // nobody may be there to answer.
    window->endSessionOn(*terminations);

    using Quillora::AppDelegate;
    QObject::connect(&delegate, &AppDelegate::presentRequested, &delegate,
                     [&parts] { parts.entries.bringForward(); });
    QObject::connect(&delegate, &AppDelegate::presentIfReadyRequested, &shell,
                     &Quillora::AppShell::presentIfReady);
    QObject::connect(&delegate, &AppDelegate::startupIdHanded, &shell,
                     &Quillora::AppShell::setStartupId);
    Quillora::VocabularySyncService *sync = &parts.vocabularySync;
    QObject::connect(&delegate, &AppDelegate::vocabularySyncRequested, sync,
                     [sync] { sync->syncNow(); });
    QObject::connect(&delegate, &AppDelegate::vocabularySyncScheduled, sync,
                     [sync](double seconds) { sync->scheduleSync(seconds); });
    delegate.start(parts.account, parts.session, environment);

    // "--quit-after-start" lets scripts check that the application starts and stops cleanly.
    if (app.arguments().contains(QStringLiteral("--quit-after-start")))
        QTimer::singleShot(0, &app, &QCoreApplication::quit);

    return app.exec();
}
