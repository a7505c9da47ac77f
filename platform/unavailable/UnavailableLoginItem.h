#pragma once

#include "LoginItem.h"

namespace Quillora {

// Stands in where there is no place for a login item: always off, and cannot be turned on.
class UnavailableLoginItem final : public LoginItem {
public:
    explicit UnavailableLoginItem(QString reason)
        : m_reason(std::move(reason))
    {
    }
    Availability availability() const override { return Availability::no(m_reason); }
    bool isEnabled() const override { return false; }
    ActionResult set(bool on) override { return on ? ActionResult::failed : ActionResult::ok; }

private:
    QString m_reason;
};

} // namespace Quillora
