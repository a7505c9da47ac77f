#pragma once

#include "Interface/ThemeStore.h"
#include "Onboarding/OnboardingProgress.h"
#include "Onboarding/Readiness.h"

#include <QtCore/QString>

#include <array>

namespace Quillora::AboutRules {

// The appearance choices in the order the About page shows them, with their titles.
inline constexpr std::array<AppTheme, 3> themes
    = { AppTheme::System, AppTheme::Light, AppTheme::Dark };
QString themeTitle(AppTheme theme);
// One step left (−1) or right (+1), held at the ends: no wrapping.
AppTheme stepTheme(AppTheme current, int delta);

// `path` with the home folder at its start shortened to "~"; a folder that only begins with the
// home's name ("/home/ada2" for "/home/ada") is not the home.
QString homeAbbreviated(const QString &path, const QString &home);

// The requirement whose diagnostics are copied: the most urgent unmet one, else the microphone.
Requirement diagnosticsRequirement(const Readiness &readiness);

// What the stored launch-at-login flag becomes after asking for `asked`: the asked state when the
// change took, else what the desktop now says.
bool launchAtLoginAfter(bool asked, bool changeTook, bool liveState);

} // namespace Quillora::AboutRules
