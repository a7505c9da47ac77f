#pragma once

#include "app/Onboarding/OnboardingEnvironment.h"
#include "app/Shell/AppModels.h"
#include "app/Shell/AppShell.h"

#include <QtCore/QPointer>

#include <memory>
#include <vector>

namespace Quillora {

class PracticeBridge;

// The window `shell` as the onboarding screens in it see it: its dictation key's name, the
// history preference, its closing and gate, and the application's end.
class ShellOnboardingHost final : public OnboardingHost {
public:
    ShellOnboardingHost(AppShell &shell, const AppModels &models);

    // None once the window's controller is gone.
    AppShell *shell() const { return m_shell; }

    QString keyName() const override;
    bool keepsHistory() const override;
    void closeWindow() override;
    void reevaluateAccountGate() override;
    void quit() override;

private:
    QPointer<AppShell> m_shell;
    const AppModels &m_models;
};

// The main window's onboarding screens and guide card, with the models and hooks of the running
// application: the stores they read, the desktop actions of their rows, the login item, the pill
// and the restart; the window's own hooks come from its controller.
class OnboardingWiring final : public WindowFaces {
public:
    // `providers`: where what the user says goes, for the texts. `models` and `practice` outlive
    // this object.
    OnboardingWiring(const AppModels &models, PracticeBridge &practice,
                     OnboardingProviders providers);
    ~OnboardingWiring() override;

    // What the onboarding screens of the window `shell` are given.
    OnboardingEnvironment environment(AppShell &shell);

    QWidget *makeOnboarding(AppShell &shell, QWidget *parent) override;
    QWidget *makeGuideCard(QWidget *parent) override;

private:
    const AppModels &m_models;
    PracticeBridge &m_practice;
    OnboardingProviders m_providers;
    // One for each window whose onboarding was made, kept while this object lives, since the
    // screens hold on to it.
    std::vector<std::unique_ptr<ShellOnboardingHost>> m_hosts;
};

} // namespace Quillora
