#pragma once

#include "app/Onboarding/OnboardingEnvironment.h"
#include "app/Shell/AppModels.h"

#include <memory>

namespace Quillora {

class AppShell;
class PracticeBridge;

// The onboarding window's models and hooks, taken from the running application: the stores it
// reads, the desktop actions of its rows, the login item, the pill and the restart.
class OnboardingWiring {
public:
    // `providers`: where what the user says goes, for the texts. `models` and `practice` outlive
    // this object.
    OnboardingWiring(const AppModels &models, PracticeBridge &practice,
                     OnboardingProviders providers, AppShell &shell);
    OnboardingEnvironment environment() const;

private:
    const AppModels &m_models;
    PracticeBridge &m_practice;
    OnboardingProviders m_providers;
    AppShell &m_shell;
};

} // namespace Quillora
