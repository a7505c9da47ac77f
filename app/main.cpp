#include "AppContext.h"
#include "AppDelegate.h"
#include "InstanceGate.h"
#include "SchemeHandler.h"
#include "TerminationSignals.h"
#include "TrayMenu.h"

#include "Base/DataFolder.h"
#include "Base/Heap.h"
#include "Base/Environment.h"
#include "Diagnostics/DiagnosticsLog.h"
#include "Onboarding/ApplicationRestart.h"
#include "Words/VocabularySync.h"

#include <QtCore/QTimer>
#include <QtWidgets/QApplication>

int main(int argc, char *argv[])
{
    Quillora::configureHeap();
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Quillora"));
    QApplication::setOrganizationDomain(QStringLiteral("brackwater.dev"));
    QApplication::setQuitOnLastWindowClosed(false);
    // Ended by the session or a kill: taken down as by "Quit", leaving no temporary files.
    Quillora::TerminationSignals::quitEventLoopOnSignals(&app);

    // One running copy: a later one hands its arguments (a sign-in callback, say) to it and ends
    // before building anything that would compete with it for keys or files.
    const QString dataFolder = Quillora::dataFolder();
    const Quillora::Environment environment = Quillora::Environment::system();
    Quillora::DiagnosticsLog launchLog(
        Quillora::DiagnosticsLog::fromEnvironment(environment, dataFolder));
    const QString gateName = Quillora::InstanceGate::nameFor(dataFolder);
    // A copy started by a restart says it runs and lets the old copy go before it claims the
    // gate; a restart it cannot take over from in time ends in the usual hand-over.
    Quillora::AppDelegate::confirmRestart(environment, gateName,
                                          Quillora::ApplicationRestart::confirmationTimeout);
    Quillora::InstanceGate gate(gateName);
    Quillora::AppDelegate delegate(dataFolder, gate);
    if (!delegate.finishLaunching(QApplication::arguments()))
        return 0;

    Quillora::AppContext context(Quillora::AppContext::systemOptions());
    Quillora::TrayMenu tray;
    Quillora::SchemeHandler::install(Quillora::SchemeHandler::systemOptions());
    Quillora::AppDelegate::Hooks hooks;
    // There is no main window yet: a second start brings the pill forward instead.
    hooks.presentMainWindow = [&context] { context.bringForward(); };
    Quillora::VocabularySyncService &sync = context.vocabularySync();
    hooks.syncVocabularyNow = [&sync] { sync.syncNow(); };
    hooks.scheduleVocabularySync = [&sync](double seconds) { sync.scheduleSync(seconds); };
    delegate.start(context.account(), context.session(), environment, std::move(hooks));

    context.wireTray(tray);

    // "--quit-after-start" lets scripts check that the application starts and stops cleanly.
    if (app.arguments().contains(QStringLiteral("--quit-after-start")))
        QTimer::singleShot(0, &app, &QCoreApplication::quit);

    return app.exec();
}
