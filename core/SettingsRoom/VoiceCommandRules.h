#pragma once

#include <QtCore/QString>

namespace Quillora::VoiceCommandRules {

// The wait before the commands' keys are pressed: 0.02 to 1.00 s in steps of 0.02 s.
inline constexpr int stepsPerSecond = 50;
inline constexpr double minimumDelay = 0.02;
inline constexpr double maximumDelay = 1.00;

// One press of the stepper up (+1) or down (−1): the next whole step beyond `current`, held in
// the range. A value outside the range (from the file) comes back into it with the first press.
double step(double current, int direction);
// "0.08 s": two decimals, always with ".".
QString delayLabel(double seconds);

} // namespace Quillora::VoiceCommandRules
