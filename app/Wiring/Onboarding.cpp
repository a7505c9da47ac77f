#include "app/Wiring/Onboarding.h"

#include "app/AppContext.h"
#include "app/Wiring/DesktopRequirementActions.h"
#include "app/Shell/AppShell.h"
#include "app/Shell/DictationKeyLabel.h"

#include "Hotkeys/ShortcutsModel.h"
#include "Notes/NotesPreferences.h"
#include "app/Wiring/Launch.h"
#include "Onboarding/PracticeBridge.h"
#include "Onboarding/ReadinessStore.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QPointer>

#include <QCoro/QCoroTask>

using namespace Qt::StringLiterals;

namespace Quillora {

OnboardingWiring::OnboardingWiring(AppContext &context, AppShell &shell)
    : m_context(context)
    , m_shell(shell)
    , m_actions(std::make_shared<DesktopRequirementActions>(context.platform().audioInput,
                                                            context.dataFolder()))
{
    // Why the key does not arrive, as the practice run's hint says it.
    ShortcutsModel *shortcuts = &context.shortcutsModel();
    PracticeBridge *practice = &context.practice();
    QObject::connect(shortcuts, &ShortcutsModel::diagnosisChanged, practice,
                     [shortcuts, practice] { practice->setDiagnosis(shortcuts->diagnosis()); });
    practice->setDiagnosis(shortcuts->diagnosis());
}

OnboardingWiring::~OnboardingWiring() = default;

OnboardingEnvironment OnboardingWiring::environment() const
{
    AppContext &context = m_context;
    AppShell &shell = m_shell;
    const AppModels models = context.models();
    OnboardingEnvironment env;
    env.store = &context.readiness();
    env.account = &context.account();
    env.bridge = &context.practice();
    env.words = models.settingsWords;
    env.providers = context.onboardingProviders();
    DictationKeyLabel *key = models.dictationKey;
    env.keyName
        = [key] { return key && !key->text().isEmpty() ? key->text() : u"your dictation key"_s; };
    env.installFolder = QCoreApplication::applicationDirPath();
    env.act = [actions = m_actions](Requirement requirement, RequirementAction action,
                                    QWidget *anchor) {
        return actions->act(requirement, action, anchor);
    };
    env.restart = [&context](std::function<void(const QString &)> failed) {
        Wiring::restartApplication(context, std::move(failed));
    };
    env.closeWindow = [&shell] {
        if (MainWindow *window = shell.window())
            window->close();
    };
    env.reevaluateAccountGate = [&shell] { shell.reevaluateAccountGate(); };
    env.loginItemEnabled = models.loginItemEnabled;
    env.setLoginItem = models.setLoginItem;
    if (models.revealInFileManager) {
        env.revealInstallFolder
            = [reveal = models.revealInFileManager, folder = env.installFolder] { reveal(folder); };
    }
    env.quit = [] { QCoreApplication::quit(); };
    env.shortcuts = &context.shortcutsModel();
    env.keepsHistory = [preferences = &context.notesPreferences()] {
        return preferences->settings().capturesEveryDictation;
    };
    return env;
}

} // namespace Quillora
