#pragma once

#include "Compositing.h"

namespace Quillora {

// A compositor the test starts and stops: composited until told otherwise, as every Wayland
// desktop is.
class FakeCompositing final : public Compositing {
public:
    bool isActive() const override { return m_active; }

    void setActive(bool active)
    {
        if (m_active == active)
            return;
        m_active = active;
        Q_EMIT changed(active);
    }

private:
    bool m_active = true;
};

} // namespace Quillora
