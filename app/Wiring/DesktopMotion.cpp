/*
 * Passes a base desktop's settings through, forcing reduced motion while a separate animation
 * switch reports off.
 */
#include "app/Wiring/DesktopMotion.h"

namespace Quillora {

SwitchedDesktopSettings::SwitchedDesktopSettings(DesktopSettings &base, AnimationSwitch &animations,
                                                 QObject *parent)
    : DesktopSettings(parent)
    , m_base(base)
    , m_animations(animations)
{
    connect(&m_base, &DesktopSettings::changed, this, &DesktopSettings::changed);
    connect(&m_animations, &AnimationSwitch::changed, this, &DesktopSettings::changed);
}

DisplayOptions SwitchedDesktopSettings::displayOptions() const
{
    DisplayOptions options = m_base.displayOptions();
    // Only an explicit false adds reduced motion; otherwise the base's own value stands, even when
    // it already asks for it.
    if (m_animations.enabled() == false)
        options.reduceMotion = true;
    return options;
}

} // namespace Quillora
