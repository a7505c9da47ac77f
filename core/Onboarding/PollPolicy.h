#pragma once

#include "Onboarding/Requirement.h"

#include <map>
#include <set>

namespace Quillora {

struct PollContext {
    bool isWindowVisible = false;
    bool isHot = false;
    std::optional<Requirement> hotRequirement;
    std::set<Requirement> visibleRequirements;

    friend bool operator==(const PollContext &, const PollContext &) = default;
};

// How often each requirement is probed again, from the state of the main window and the
// requirements its views show: nothing while it is hidden, and of what it shows, the cheap
// permissions every second and the slow checks less often; the hot requirement fast, whether
// shown or not, for as long as it is hot.
namespace PollPolicy {
inline constexpr double hotWindow = 90.0;
inline constexpr double hotInterval = 0.25;
inline constexpr double windowInterval = 1.0;
inline constexpr double speechModelInterval = 2.0;
inline constexpr double polishInterval = 5.0;
inline constexpr std::array<Requirement, 4> cheapPermissions
    = { Requirement::microphone, Requirement::speechRecognition, Requirement::accessibility,
        Requirement::inputMonitoring };

std::map<Requirement, double> schedule(const PollContext &context);
std::optional<double> tickInterval(const PollContext &context);
std::set<Requirement> due(double elapsed, const PollContext &context);
} // namespace PollPolicy

} // namespace Quillora
