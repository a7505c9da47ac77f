#pragma once

#include "Onboarding/Requirement.h"

#include <QtCore/QObject>

namespace Quillora {

// Tells when the desktop changed what a permission stands for (a microphone plugged in or pulled
// out, the accessibility switch flipped), so that its state is asked again then instead of on a
// timer. A requirement is followed only while its source can be heard; one that is not followed
// must be polled to be seen changing.
class PermissionEvents : public QObject {
    Q_OBJECT

public:
    using QObject::QObject;

    // Whether a change of `requirement` is announced through changed() right now.
    virtual bool follows(Requirement requirement) const = 0;

Q_SIGNALS:
    // What stands behind `requirement` may have changed, or whether it is followed did. Emitted
    // on the thread the object lives on.
    void changed(Quillora::Requirement requirement);
};

// Follows nothing: every requirement is polled.
class SilentPermissionEvents final : public PermissionEvents {
    Q_OBJECT

public:
    using PermissionEvents::PermissionEvents;
    bool follows(Requirement) const override { return false; }
};

} // namespace Quillora
