#pragma once

#include "PermissionEvents.h"

#include <set>

namespace Quillora {

// Announces what the test says, for the requirements the test says it follows.
class FakePermissionEvents final : public PermissionEvents {
    Q_OBJECT

public:
    using PermissionEvents::PermissionEvents;

    bool follows(Requirement requirement) const override
    {
        return m_followed.count(requirement) > 0;
    }
    // Starts or stops following `requirement`, and says so as the desktop's events would.
    void setFollows(Requirement requirement, bool follows)
    {
        if (follows)
            m_followed.insert(requirement);
        else
            m_followed.erase(requirement);
        Q_EMIT changed(requirement);
    }
    // The desktop changed what stands behind `requirement`.
    void announce(Requirement requirement) { Q_EMIT changed(requirement); }

private:
    std::set<Requirement> m_followed;
};

} // namespace Quillora
