// The classes live in their header; the meta-object compiles here, in the folder's batch.
#include "app/Kit/DesktopSettings.h"

namespace Quillora {

SwitchedDesktopSettings::SwitchedDesktopSettings(DesktopSettings &base,
                                                 std::function<std::optional<bool>()> animations,
                                                 QObject *parent)
    : DesktopSettings(parent)
    , m_base(base)
    , m_animations(std::move(animations))
{
    connect(&m_base, &DesktopSettings::changed, this, &SwitchedDesktopSettings::refresh);
}

DisplayOptions SwitchedDesktopSettings::displayOptions() const
{
    DisplayOptions options = m_base.displayOptions();
    if (m_animations && m_animations() == false)
        options.reduceMotion = true;
    return options;
}

} // namespace Quillora

#include "moc_DesktopSettings.cpp"
