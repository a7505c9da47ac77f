#pragma once

#include "Results.h"

namespace Quillora {

// Opening the application when the user logs in. The state is the desktop's, read live; nothing
// keeps a copy of it.
class LoginItem {
public:
    virtual ~LoginItem() = default;
    virtual Availability availability() const = 0;
    virtual bool isEnabled() const = 0;
    // Asks for on or off; ok when the item is in the asked state afterwards.
    virtual ActionResult set(bool on) = 0;
};

} // namespace Quillora
