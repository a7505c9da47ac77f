#pragma once

#include "Onboarding/Requirement.h"

#include <QtCore/QObject>

#include <optional>

namespace Quillora {

// The requirement some part of the application wants repaired first ("Settings…" from the pill
// with a fault, a notice's action). While one is set, the settings room shows the permissions
// page; leaving that page clears it, so the next visit lands on the index.
class RequirementFocus final : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    std::optional<Requirement> requirement() const { return m_requirement; }
    void setRequirement(std::optional<Requirement> requirement);
    void clear() { setRequirement(std::nullopt); }

Q_SIGNALS:
    void requirementChanged(std::optional<Quillora::Requirement> requirement);

private:
    std::optional<Requirement> m_requirement;
};

} // namespace Quillora
