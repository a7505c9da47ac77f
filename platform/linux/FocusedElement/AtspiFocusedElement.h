#pragma once

#include "FocusedElement.h"

namespace Quillora {

// The focused element through AT-SPI: the active window's focused accessible, its text and
// caret, and its role ("password text" is a password field).
class AtspiFocusedElement final : public FocusedElement {
public:
    AtspiFocusedElement();
    ~AtspiFocusedElement() override;

    Availability availability() const override;
    Secure secureAnswer() override;
    ActionResult insertAtCaret(const QString &text) override;

private:
    // Joins the accessibility bus once it is there: it may start after the application.
    bool initialise() const;

    mutable bool m_initialised = false;
};

} // namespace Quillora
