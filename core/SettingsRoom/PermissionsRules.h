#pragma once

#include "Onboarding/Readiness.h"

#include <vector>

namespace Quillora::PermissionsRules {

// The requirements this desktop has, in their fixed order: the microphone, Accessibility and key
// monitoring always; the on-device speech model only while it is missing (a user of a service
// never needs it); never a speech-recognition permission, which Linux does not have, nor the
// polish engine.
std::vector<Requirement> shown(const Readiness &readiness);

} // namespace Quillora::PermissionsRules
