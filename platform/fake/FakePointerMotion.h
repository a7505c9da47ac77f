#pragma once

#include "PointerMotion.h"

namespace Quillora {

// Pointer movements the test makes: move() reports one while the source runs.
class FakePointerMotion final : public PointerMotion {
public:
    Availability availability() const override { return m_availability; }
    bool start() override
    {
        m_running = m_availability.available;
        return m_running;
    }
    void stop() override { m_running = false; }

    void move()
    {
        if (m_running)
            Q_EMIT moved();
    }
    void setAvailability(Availability availability) { m_availability = std::move(availability); }
    bool isRunning() const { return m_running; }

private:
    Availability m_availability = Availability::yes();
    bool m_running = false;
};

} // namespace Quillora
