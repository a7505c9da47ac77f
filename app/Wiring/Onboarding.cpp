/*
 * Connects the onboarding screens to the running application. A host object stands for one window
 * and answers the screens' questions about it, while the wiring bundles that host with the shared
 * models into an environment. The wiring also forwards the key diagnosis to the practice run from
 * its construction on. Models are held by reference, so answers follow their current state.
 */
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

#include <algorithm>

using namespace Qt::StringLiterals;

namespace Quillora {

ShellOnboardingHost::ShellOnboardingHost(AppShell &shell, const AppModels &models)
    : m_shell(&shell)
    , m_models(models)
{
}

QString ShellOnboardingHost::keyName() const
{
    // The label is empty while no dictation key is bound, and the fallback words keep the
    // sentences around it readable.
    const QString text = m_models.dictationKey.text();
    return !text.isEmpty() ? text : u"your dictation key"_s;
}

bool ShellOnboardingHost::keepsHistory() const
{
    return m_models.notesPreferences.settings().capturesEveryDictation;
}

void ShellOnboardingHost::closeWindow()
{
    // The shell may have been destroyed while the host lives on, and a living shell may have no
    // window; in both cases nothing is closed.
    if (m_shell) {
        if (MainWindow *window = m_shell->window())
            window->close();
    }
}

void ShellOnboardingHost::reevaluateAccountGate()
{
    if (m_shell)
        m_shell->reevaluateAccountGate();
}

void ShellOnboardingHost::quit()
{
    QCoreApplication::quit();
}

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
    // The signal only tells of later changes, so the present diagnosis is handed over once by
    // hand.
    bridge->setDiagnosis(shortcuts->diagnosis());
}

OnboardingWiring::~OnboardingWiring() = default;

OnboardingEnvironment OnboardingWiring::environment(AppShell &shell)
{
    // Hosts are matched by the address of their shell. One whose shell is gone reports null and so
    // cannot match a new shell that happens to reuse the address.
    const auto kept = std::ranges::find_if(
        m_hosts, [&shell](const auto &host) { return host->shell() == &shell; });
    // The vector owns hosts through pointers, so a reference given to the screens of one window
    // stays valid when a second window makes the vector grow.
    ShellOnboardingHost &host = kept != m_hosts.end()
        ? **kept
        : *m_hosts.emplace_back(std::make_unique<ShellOnboardingHost>(shell, m_models));
    const AppModels &models = m_models;
    OnboardingEnvironment env { models.desktop, models.readiness, models.account,
                                m_practice,     models.shortcuts, host };
    env.words = models.settingsWords;
    env.providers = m_providers;
    env.installFolder = QCoreApplication::applicationDirPath();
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
