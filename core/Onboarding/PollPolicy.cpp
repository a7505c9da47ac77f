#include "Onboarding/PollPolicy.h"

#include <algorithm>
#include <cmath>

namespace Quillora::PollPolicy {

std::map<Requirement, double> schedule(const PollContext &context)
{
    std::map<Requirement, double> out;
    if (!context.isWindowVisible)
        return out;
    // Only what a view on screen shows is polled: a window on a room without readiness rows
    // wakes nothing, and a page that shows two permissions never asks about the other two.
    for (Requirement r : cheapPermissions) {
        if (context.visibleRequirements.count(r))
            out[r] = windowInterval;
    }
    if (context.visibleRequirements.count(Requirement::speechModel))
        out[Requirement::speechModel] = speechModelInterval;
    if (context.visibleRequirements.count(Requirement::polishEngine))
        out[Requirement::polishEngine] = polishInterval;
    if (context.isHot && context.hotRequirement)
        out[*context.hotRequirement] = hotInterval;
    return out;
}

std::optional<double> tickInterval(const PollContext &context)
{
    const auto s = schedule(context);
    if (s.empty())
        return std::nullopt;
    double smallest = s.begin()->second;
    for (const auto &[r, interval] : s)
        smallest = std::min(smallest, interval);
    return smallest;
}

std::set<Requirement> due(double elapsed, const PollContext &context)
{
    std::set<Requirement> out;
    const auto tick = tickInterval(context);
    if (!tick || !(*tick > 0))
        return out;
    // Rounding absorbs the drift of adding the tick up many times.
    const auto index = static_cast<long long>(std::round(elapsed / *tick));
    for (const auto &[r, interval] : schedule(context)) {
        const auto steps
            = std::max<long long>(1, static_cast<long long>(std::round(interval / *tick)));
        if (index % steps == 0)
            out.insert(r);
    }
    return out;
}

} // namespace Quillora::PollPolicy
