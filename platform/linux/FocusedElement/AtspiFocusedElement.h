#pragma once

#include "FocusedElement.h"

#include <memory>

namespace Quillora {

// The focused element through AT-SPI: the focused accessible, followed from the bus's focus
// events, its text, selection and caret, and its role ("password text" is a password field).
class AtspiFocusedElement final : public FocusedElement {
public:
    AtspiFocusedElement();
    ~AtspiFocusedElement() override;

    Availability availability() const override;
    Secure secureAnswer() override;
    ActionResult insertAtCaret(const QString &text) override;

private:
    struct FocusTracker;

    // Joins the accessibility bus once it is there: it may start after the application.
    bool initialise() const;

    mutable bool m_initialised = false;
    mutable std::unique_ptr<FocusTracker> m_focus;
};

} // namespace Quillora
