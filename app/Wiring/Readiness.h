#pragma once

#include <atomic>
#include <memory>

namespace Quillora {

class HUDPanelController;
class ReadinessStore;

namespace Wiring {

// The pill follows what blocks dictation and the user's choice to show it; what blocks dictation
// is polled while it does, and the key source's liveness (`tapIsLive`) is one of the checks.
// `pill`: none where the application shows no pill.
void followReadiness(ReadinessStore &readiness, HUDPanelController *pill,
                     std::shared_ptr<std::atomic<bool>> tapIsLive);

// The pill is allowed on screen as the onboarding progress says (no pill, nothing to do).
void showPillAsChosen(const ReadinessStore &readiness, HUDPanelController *pill);

} // namespace Wiring
} // namespace Quillora
