#pragma once

#include "KeyEventSource.h"

namespace Quillora {

// Stands in where this desktop offers no key events: reports nothing and swallows nothing.
class UnavailableKeyEventSource final : public KeyEventSource {
public:
    explicit UnavailableKeyEventSource(QString reason)
        : m_reason(std::move(reason))
    {
    }
    Availability availability() const override { return Availability::no(m_reason); }
    bool canSuppress() const override { return false; }
    void setSwallowableKeys(const KeyCodeSet &) override { }
    ActionResult start() override { return ActionResult::failed; }
    void stop() override { }

private:
    QString m_reason;
};

} // namespace Quillora
