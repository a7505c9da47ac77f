#pragma once

#include "KeystrokePoster.h"

namespace Quillora {

// Stands in where keys cannot be posted: every post fails.
class UnavailableKeystrokePoster final : public KeystrokePoster {
public:
    explicit UnavailableKeystrokePoster(QString reason)
        : m_reason(std::move(reason))
    {
    }
    Availability availability() const override { return Availability::no(m_reason); }
    ActionResult post(KeyCode, const std::vector<KeyCode> &) override
    {
        return ActionResult::failed;
    }

private:
    QString m_reason;
};

} // namespace Quillora
