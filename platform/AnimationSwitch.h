#pragma once

#include <QtCore/QObject>

#include <memory>
#include <optional>

namespace Quillora {

// The desktop's own switch for animations where no settings portal carries it: the XSETTINGS
// "Gtk/EnableAnimations" that the settings daemons of GTK desktops publish on X11. Followed as the
// desktop changes it; changed() says so.
class AnimationSwitch : public QObject {
    Q_OBJECT

public:
    using QObject::QObject;

    // Whether the desktop lets animations run; none while no settings daemon says.
    virtual std::optional<bool> enabled() const = 0;

Q_SIGNALS:
    void changed();
};

// The X display's XSETTINGS (the owner of _XSETTINGS_S<screen>), followed as its owner and its
// settings change; where no X display is reachable, a switch that never says.
std::shared_ptr<AnimationSwitch> createAnimationSwitch();

} // namespace Quillora
