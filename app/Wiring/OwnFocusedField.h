#pragma once

#include "app/Engines/Insertion/SecureFieldProbe.h"

namespace Quillora::OwnFocusedField {

// Whether the field with the keyboard focus in Quillora's own windows is a password field, read
// from the widgets themselves; unreadable when none of them has the focus.
SecureFieldProbe::Answer answer();

} // namespace Quillora::OwnFocusedField
