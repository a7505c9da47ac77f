/*
 * Converts the appearance choice to and from its stored text, loads it once at construction, and
 * on a change updates the member, the preferences and the listeners in that order.
 */
#include "Interface/ThemeStore.h"

namespace Quillora {

namespace AppThemes {

const QList<AppTheme> &allCases()
{
    static const QList<AppTheme> all { AppTheme::System, AppTheme::Light, AppTheme::Dark };
    return all;
}

QString rawValue(AppTheme theme)
{
    switch (theme) {
    case AppTheme::System:
        return QStringLiteral("system");
    case AppTheme::Light:
        return QStringLiteral("light");
    case AppTheme::Dark:
        return QStringLiteral("dark");
    }
    return QStringLiteral("light");
}

std::optional<AppTheme> fromRawValue(const QString &rawValue)
{
    // Matching goes through rawValue, so the spellings exist once; "Dark" with a capital finds
    // nothing. A new theme must also join allCases, or its saved text will not be recognised.
    for (const AppTheme theme : allCases()) {
        if (AppThemes::rawValue(theme) == rawValue)
            return theme;
    }
    return std::nullopt;
}

} // namespace AppThemes

ThemeStore::ThemeStore(PreferenceStore &preferences, QObject *parent)
    : QObject(parent)
    , m_preferences(preferences)
{
    const auto stored = m_preferences.value(key.toString());
    if (stored && stored->isString()) {
        if (const auto theme = AppThemes::fromRawValue(stored->toString()))
            m_theme = *theme;
    }
}

void ThemeStore::setTheme(AppTheme theme)
{
    if (theme == m_theme)
        return;
    // Set before the signal, so a listener that calls theme() already gets the new value.
    m_theme = theme;
    m_preferences.setValue(key.toString(), AppThemes::rawValue(theme));
    Q_EMIT themeChanged(theme);
}

} // namespace Quillora

#include "moc_ThemeStore.cpp"
