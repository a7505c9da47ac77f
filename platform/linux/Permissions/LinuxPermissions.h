#pragma once

#include "Permissions.h"

namespace Quillora {

// An X11 desktop session: no per-application privacy switches and no settings links that work
// across desktops, so the words name what Linux does have (the sound input, the accessibility
// bus, the X session) and nothing is opened yet.
class LinuxPermissions final : public Permissions {
public:
    Availability availability() const override { return Availability::yes(); }
    SettingsWords words() const override;
    ActionResult openSettings(Requirement) override { return ActionResult::failed; }
};

} // namespace Quillora
