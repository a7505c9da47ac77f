#pragma once

#include "app/Onboarding/OnboardingEnvironment.h"

#include <memory>

namespace Quillora {

class AppContext;
class AppShell;
class DesktopRequirementActions;

// The onboarding window's models and hooks, taken from the running application: the stores it
// reads, the desktop actions of its rows, the login item, the pill and the restart.
class OnboardingWiring {
public:
    OnboardingWiring(AppContext &context, AppShell &shell);
    ~OnboardingWiring();
    OnboardingEnvironment environment() const;

private:
    AppContext &m_context;
    AppShell &m_shell;
    std::shared_ptr<DesktopRequirementActions> m_actions;
};

} // namespace Quillora
