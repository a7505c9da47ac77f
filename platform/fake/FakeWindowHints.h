#pragma once

#include "WindowHints.h"

#include <QtCore/QHash>

namespace Quillora {

// Remembers what each window asked for.
class FakeWindowHints final : public WindowHints {
public:
    Availability availability() const override { return Availability::yes(); }
    ActionResult setOnAllDesktops(quintptr window, bool on) override
    {
        onAllDesktops.insert(window, on);
        return ActionResult::ok;
    }
    ActionResult setThemeVariant(quintptr window, ThemeVariant variant) override
    {
        variants.insert(window, variant);
        return ActionResult::ok;
    }

    QHash<quintptr, bool> onAllDesktops;
    QHash<quintptr, ThemeVariant> variants;
};

} // namespace Quillora
