/*
 * Plain functions that settle small choices from their arguments alone: the next theme, a
 * shortened path, the requirement to diagnose and the launch flag to store. They keep no state, so
 * the caller passes in everything an answer depends on.
 */
#include "SettingsRoom/AboutRules.h"

#include <algorithm>

namespace Quillora::AboutRules {

QString themeTitle(AppTheme theme)
{
    switch (theme) {
    case AppTheme::System:
        return QStringLiteral("System");
    case AppTheme::Light:
        return QStringLiteral("Light");
    case AppTheme::Dark:
        return QStringLiteral("Dark");
    }
    return QString();
}

AppTheme stepTheme(AppTheme current, int delta)
{
    const auto found = std::find(themes.begin(), themes.end(), current);
    // A theme missing from the list counts as index 0.
    const int index = found == themes.end() ? 0 : int(found - themes.begin());
    // Clamped as an int before the cast: System with −1 gives −1, held at 0, where size_t would
    // turn it into a huge index.
    return themes[size_t(std::clamp(index + delta, 0, int(themes.size()) - 1))];
}

QString homeAbbreviated(const QString &path, const QString &home)
{
    QString root = home;
    while (root.size() > 1 && root.endsWith(u'/'))
        root.chop(1);
    // A home of "/" would otherwise match every absolute path.
    if (root.isEmpty() || root == u"/")
        return path;
    if (path == root)
        return QStringLiteral("~");
    if (path.startsWith(root + u'/'))
        return u'~' + path.mid(root.size());
    return path;
}

Requirement diagnosticsRequirement(const Readiness &readiness)
{
    return readiness.mostUrgent().value_or(Requirement::microphone);
}

bool launchAtLoginAfter(bool asked, bool changeTook, bool liveState)
{
    return changeTook ? asked : liveState;
}

} // namespace Quillora::AboutRules
