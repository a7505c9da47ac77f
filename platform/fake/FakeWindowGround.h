#pragma once

#include "WindowGround.h"

#include <QtCore/QHash>

namespace Quillora {

// Remembers the ground each window was given last, and how often grounds were set.
class FakeWindowGround final : public WindowGround {
public:
    ActionResult setGround(quintptr window, quint32 argb) override
    {
        grounds.insert(window, argb);
        ++calls;
        return ActionResult::ok;
    }

    QHash<quintptr, quint32> grounds;
    int calls = 0;
};

} // namespace Quillora
