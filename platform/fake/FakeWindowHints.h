#pragma once

#include "WindowHints.h"

#include <QtCore/QHash>
#include <QtCore/QList>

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

    ActionResult activate(quintptr window, const QByteArray &startupId) override
    {
        activations.append({ window, startupId });
        return ActionResult::ok;
    }

    bool managesFocus() override { return windowManager; }

    // As on a display without a window manager, unless a test says otherwise.
    bool windowManager = false;
    QHash<quintptr, bool> onAllDesktops;
    QList<std::pair<quintptr, QByteArray>> activations;
    QHash<quintptr, ThemeVariant> variants;
};

} // namespace Quillora
