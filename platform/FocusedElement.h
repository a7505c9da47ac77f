#pragma once

#include "Results.h"

#include <QtCore/QString>

#include <optional>

namespace Quillora {

// The element that has the keyboard focus in the front application, through the desktop's
// accessibility interface.
class FocusedElement {
public:
    enum class Secure { secure, ordinary, unreadable };

    virtual ~FocusedElement() = default;
    virtual Availability availability() const = 0;

    // Whether the focused element is a password field; unreadable when nothing could be read.
    virtual Secure secureAnswer() = 0;
    // Types `text` into the focused element: in place of its selection when text is selected,
    // else at the caret, and leaves the caret after it. ok when the element reports the text
    // where it went, or took it in its own form (a field that re-indents a new line or curls a
    // quote): it grew and its caret moved forward past the words; failed for a password field
    // (its contents are never written through here), for no focused or no editable element, and
    // for an element that ignored the text (left as it was, selection included; anything it took
    // in is removed again, so that a paste after it types the words once); retry only when
    // nothing was changed yet and the accessibility bus was busy, so a retry never types the text
    // twice.
    virtual ActionResult insertAtCaret(const QString &text) = 0;
};

} // namespace Quillora
