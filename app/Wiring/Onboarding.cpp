#include "app/Wiring/Onboarding.h"

#include "app/AppContext.h"
#include "app/Shell/AppShell.h"
#include "app/Shell/DictationKeyLabel.h"

#include "Hotkeys/ShortcutsModel.h"
#include "Notes/NotesPreferences.h"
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
{
    // Why the key does not arrive, as the practice run's hint says it.
    ShortcutsModel *shortcuts = &context.shortcutsModel();
    PracticeBridge *practice = &context.practice();
    QObject::connect(shortcuts, &ShortcutsModel::diagnosisChanged, practice,
                     [shortcuts, practice] { practice->setDiagnosis(shortcuts->diagnosis()); });
    practice->setDiagnosis(shortcuts->diagnosis());
}

OnboardingEnvironment OnboardingWiring::environment() const
{
    AppContext &context = m_context;
    AppShell &shell = m_shell;
    const AppModels models = context.models();
    OnboardingEnvironment env { context.desktop() };
    env.store = &context.readiness();
    env.account = &context.account();
    env.bridge = &context.practice();
    env.words = models.settingsWords;
    env.providers = context.onboardingProviders();
    DictationKeyLabel *key = &models.dictationKey;
    env.keyName = [key] { return !key->text().isEmpty() ? key->text() : u"your dictation key"_s; };
    env.installFolder = QCoreApplication::applicationDirPath();
    env.closeWindow = [&shell] {
        if (MainWindow *window = shell.window())
            window->close();
    };
    env.reevaluateAccountGate = [&shell] { shell.reevaluateAccountGate(); };
    env.quit = [] { QCoreApplication::quit(); };
    env.shortcuts = &context.shortcutsModel();
    env.keepsHistory = [preferences = &context.notesPreferences()] {
        return preferences->settings().capturesEveryDictation;
    };
    return env;
}

} // namespace Quillora
