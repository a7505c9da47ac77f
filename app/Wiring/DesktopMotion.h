#pragma once

#include "AnimationSwitch.h"
#include "app/Kit/DesktopSettings.h"

namespace Quillora {

// A desktop's settings with the desktop's own animation switch beside them (XSETTINGS, where a
// desktop keeps it outside the portal): either turned off asks for reduced motion, and a change
// of either is announced.
class SwitchedDesktopSettings final : public DesktopSettings {
public:
    SwitchedDesktopSettings(DesktopSettings &base, AnimationSwitch &animations,
                            QObject *parent = nullptr);
    DesktopColorScheme colorScheme() const override { return m_base.colorScheme(); }
    DisplayOptions displayOptions() const override;

private:
    DesktopSettings &m_base;
    AnimationSwitch &m_animations;
};

} // namespace Quillora
