#pragma once

#include "LoginItem.h"

namespace Quillora {

// A login item flag; changes can be made to fail, and the calls are counted.
class FakeLoginItem final : public LoginItem {
public:
    Availability availability() const override { return Availability::yes(); }
    bool isEnabled() const override { return m_enabled; }
    ActionResult set(bool on) override
    {
        if (on == m_enabled)
            return ActionResult::ok;
        ++m_changes;
        if (m_failChanges)
            return ActionResult::failed;
        m_enabled = on;
        return ActionResult::ok;
    }

    void setEnabled(bool enabled) { m_enabled = enabled; }
    void setFailChanges(bool fail) { m_failChanges = fail; }
    int changes() const { return m_changes; }

private:
    bool m_enabled = false;
    bool m_failChanges = false;
    int m_changes = 0;
};

} // namespace Quillora
