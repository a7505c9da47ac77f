#pragma once

#include "FocusedElement.h"

namespace Quillora {

// Stands in where no accessibility interface can be reached: nothing is read, nothing inserted.
class UnavailableFocusedElement final : public FocusedElement {
public:
    explicit UnavailableFocusedElement(QString reason)
        : m_reason(std::move(reason))
    {
    }
    Availability availability() const override { return Availability::no(m_reason); }
    Secure secureAnswer() override { return Secure::unreadable; }
    ActionResult insertAtCaret(const QString &) override { return ActionResult::failed; }

private:
    QString m_reason;
};

} // namespace Quillora
