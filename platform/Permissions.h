#pragma once

#include "Onboarding/Requirement.h"
#include "Onboarding/SettingsWords.h"
#include "Results.h"

namespace Quillora {

// The desktop's switches for what dictation needs: the words for where each one lives, and a way
// to open its settings. Status probes come here as the backends grow.
class Permissions {
public:
    virtual ~Permissions() = default;

    virtual Availability availability() const = 0;
    // The desktop's own words for the readiness and onboarding texts.
    virtual SettingsWords words() const = 0;
    // Opens the settings where the user can turn `requirement` on.
    virtual ActionResult openSettings(Requirement requirement) = 0;
};

} // namespace Quillora
