#pragma once

namespace Quillora {

class AppContext;

namespace Wiring {

// The pill follows what blocks dictation and the user's choice to show it; what blocks dictation
// is polled while it does, and the key source's liveness is one of the checks.
void followReadiness(AppContext &context);

// The pill is allowed on screen as the onboarding progress says (no pill, nothing to do).
void showPillAsChosen(const AppContext &context);

} // namespace Wiring
} // namespace Quillora
