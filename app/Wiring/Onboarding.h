#pragma once

#include "app/Onboarding/OnboardingEnvironment.h"
#include "app/Shell/AppModels.h"
#include "app/Shell/AppShell.h"

namespace Quillora {

class PracticeBridge;

// The main window's onboarding screens and guide card, with the models and hooks of the running
// application: the stores they read, the desktop actions of their rows, the login item, the pill
// and the restart; the window's own hooks come from its controller.
class OnboardingWiring final : public WindowFaces {
public:
    // `providers`: where what the user says goes, for the texts. `models` and `practice` outlive
    // this object.
    OnboardingWiring(const AppModels &models, PracticeBridge &practice,
                     OnboardingProviders providers);

    // What the onboarding screens of the window `shell` are given.
    OnboardingEnvironment environment(AppShell &shell) const;

    QWidget *makeOnboarding(AppShell &shell, QWidget *parent) override;
    QWidget *makeGuideCard(QWidget *parent) override;

private:
    const AppModels &m_models;
    PracticeBridge &m_practice;
    OnboardingProviders m_providers;
};

} // namespace Quillora
