#include "app/Wiring/Onboarding.h"

#include "app/Registry/OnboardingFaces.h"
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

OnboardingWiring::OnboardingWiring(const AppModels &models, PracticeBridge &practice,
                                   OnboardingProviders providers)
    : m_models(models)
    , m_practice(practice)
    , m_providers(providers)
{
    // Why the key does not arrive, as the practice run's hint says it.
    ShortcutsModel *shortcuts = &models.shortcuts;
    PracticeBridge *bridge = &practice;
    QObject::connect(shortcuts, &ShortcutsModel::diagnosisChanged, bridge,
                     [shortcuts, bridge] { bridge->setDiagnosis(shortcuts->diagnosis()); });
    bridge->setDiagnosis(shortcuts->diagnosis());
}

OnboardingEnvironment OnboardingWiring::environment(AppShell &shell) const
{
    const AppModels &models = m_models;
    OnboardingEnvironment env { models.desktop, models.readiness, models.account, m_practice,
                                models.shortcuts };
    env.words = models.settingsWords;
    env.providers = m_providers;
    DictationKeyLabel *key = &models.dictationKey;
    env.keyName = [key] { return !key->text().isEmpty() ? key->text() : u"your dictation key"_s; };
    env.installFolder = QCoreApplication::applicationDirPath();
    env.closeWindow = [&shell] {
        if (MainWindow *window = shell.window())
            window->close();
    };
    env.reevaluateAccountGate = [&shell] { shell.reevaluateAccountGate(); };
    env.quit = [] { QCoreApplication::quit(); };
    env.keepsHistory = [preferences = &models.notesPreferences] {
        return preferences->settings().capturesEveryDictation;
    };
    return env;
}

QWidget *OnboardingWiring::makeOnboarding(AppShell &shell, QWidget *parent)
{
    return OnboardingFaces::makeOnboarding(environment(shell), parent);
}

QWidget *OnboardingWiring::makeGuideCard(QWidget *parent)
{
    return OnboardingFaces::makeGuideCard(m_models.readiness, m_models.settingsWords, parent);
}

} // namespace Quillora
