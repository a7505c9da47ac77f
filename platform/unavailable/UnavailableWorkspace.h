#pragma once

#include "Workspace.h"

namespace Quillora {

// Stands in where the active window cannot be read: there is never a front application.
class UnavailableWorkspace final : public Workspace {
public:
    explicit UnavailableWorkspace(QString reason)
        : m_reason(std::move(reason))
    {
    }
    Availability availability() const override { return Availability::no(m_reason); }
    std::optional<FrontApplication> frontApplication() override { return std::nullopt; }

private:
    QString m_reason;
};

} // namespace Quillora
