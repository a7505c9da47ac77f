/*
 * Hands each new focus, including the empty one from clear(), to assignIfChanged together with the
 * signal for listeners.
 */
#include "SettingsRoom/RequirementFocus.h"

#include "Base/ChangeSetter.h"

namespace Quillora {

void RequirementFocus::setRequirement(std::optional<Requirement> requirement)
{
    assignIfChanged(m_requirement, requirement, this, &RequirementFocus::requirementChanged);
}

} // namespace Quillora
