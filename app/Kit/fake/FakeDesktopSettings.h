#pragma once

#include "app/Kit/DesktopSettings.h"

namespace Quillora {

// Desktop settings that tests steer; every change is announced like the real backend does.
class FakeDesktopSettings final : public DesktopSettings {
    Q_OBJECT
public:
    using DesktopSettings::DesktopSettings;

    DesktopColorScheme colorScheme() const override { return m_scheme; }
    DisplayOptions displayOptions() const override { return m_options; }

    void setColorScheme(DesktopColorScheme scheme)
    {
        m_scheme = scheme;
        Q_EMIT changed();
    }
    void setDisplayOptions(DisplayOptions options)
    {
        m_options = options;
        Q_EMIT changed();
    }

private:
    DesktopColorScheme m_scheme = DesktopColorScheme::NoPreference;
    DisplayOptions m_options;
};

} // namespace Quillora
