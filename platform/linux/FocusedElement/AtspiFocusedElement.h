#pragma once

#include "ActiveWindowOwner.h"
#include "FocusedElement.h"

#include <memory>

namespace Quillora {

// The focused element through AT-SPI: the focused accessible, followed from the bus's focus
// events, its text, selection and caret, and its role ("password text" is a password field).
// Until a focus event names it (the first dictation after the start, into a window focused
// before), it is searched for in the application that owns the active window first, then in
// every application. `activeWindow` is never null (UnknownActiveWindowOwner where the windows
// cannot be read).
class AtspiFocusedElement final : public FocusedElement {
public:
    explicit AtspiFocusedElement(std::shared_ptr<ActiveWindowOwner> activeWindow);
    ~AtspiFocusedElement() override;

    Availability availability() const override;
    Secure secureAnswer() override;
    ActionResult insertAtCaret(const QString &text) override;

private:
    struct FocusTracker;

    // Joins the accessibility bus once it is there: it may start after the application.
    bool initialise() const;

    std::shared_ptr<ActiveWindowOwner> m_activeWindow;
    mutable bool m_initialised = false;
    mutable std::unique_ptr<FocusTracker> m_focus;
};

} // namespace Quillora
