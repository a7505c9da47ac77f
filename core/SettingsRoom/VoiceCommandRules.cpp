#include "SettingsRoom/VoiceCommandRules.h"

#include <algorithm>
#include <cmath>

namespace Quillora::VoiceCommandRules {

double step(double current, int direction)
{
    constexpr double slack = 1e-6;
    const double steps = current * stepsPerSecond;
    long next
        = direction >= 0 ? long(std::floor(steps + slack)) + 1 : long(std::ceil(steps - slack)) - 1;
    if (!std::isfinite(current))
        next = long(std::lround(maximumDelay * stepsPerSecond));
    next = std::clamp(next, std::lround(minimumDelay * stepsPerSecond),
                      std::lround(maximumDelay * stepsPerSecond));
    // The double nearest to the decimal value, the same one "0.08" in the file reads as.
    return double(next) / stepsPerSecond;
}

QString delayLabel(double seconds)
{
    return QString::number(seconds, 'f', 2) + QStringLiteral(" s");
}

} // namespace Quillora::VoiceCommandRules
