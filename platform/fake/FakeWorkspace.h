#pragma once

#include "Workspace.h"

namespace Quillora {

// A settable front application.
class FakeWorkspace final : public Workspace {
public:
    Availability availability() const override { return m_availability; }
    std::optional<FrontApplication> frontApplication() override { return m_front; }

    void setAvailability(Availability availability) { m_availability = std::move(availability); }
    void setFrontApplication(std::optional<FrontApplication> front) { m_front = std::move(front); }
    // A front application known by its identifier alone.
    void setFrontBundleID(const QString &bundleID)
    {
        FrontApplication front;
        front.bundleID = bundleID;
        front.name = bundleID;
        m_front = front;
    }

private:
    Availability m_availability = Availability::yes();
    std::optional<FrontApplication> m_front;
};

} // namespace Quillora
