#pragma once

#include "Interface/PreferenceStore.h"
#include "Interface/ThemeStore.h"

namespace Quillora::Tests {

// The appearance choice "System", kept in memory: the look follows what the desktop says.
class DesktopTheme {
public:
    DesktopTheme() { m_themes.setTheme(AppTheme::System); }
    operator ThemeStore &() { return m_themes; }

private:
    MemoryPreferenceStore m_preferences;
    ThemeStore m_themes { m_preferences };
};

} // namespace Quillora::Tests
