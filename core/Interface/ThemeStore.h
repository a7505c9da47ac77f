#pragma once

#include "Interface/PreferenceStore.h"

#include <QtCore/QList>
#include <QtCore/QObject>
#include <QtCore/QString>

#include <optional>

namespace Quillora {

// The user's appearance choice: follow the desktop, always light, always dark.
enum class AppTheme {
    System,
    Light,
    Dark,
};

namespace AppThemes {
const QList<AppTheme> &allCases();
QString rawValue(AppTheme theme);
std::optional<AppTheme> fromRawValue(const QString &rawValue);
} // namespace AppThemes

// Keeps the appearance choice across launches. The interface applies it by listening to
// themeChanged (and reading theme() once when it starts).
class ThemeStore final : public QObject {
    Q_OBJECT
public:
    static constexpr QStringView key = u"dev.brackwater.quillora.theme";

    // Reads the stored choice; nothing stored, or a text that is not exactly one of the raw
    // values, gives Light. Creating the store writes nothing.
    explicit ThemeStore(PreferenceStore &preferences, QObject *parent = nullptr);

    AppTheme theme() const { return m_theme; }
    // A different value is announced, saved and then applied by the listeners; the current
    // value changes nothing.
    void setTheme(AppTheme theme);

Q_SIGNALS:
    void themeChanged(Quillora::AppTheme theme);

private:
    PreferenceStore &m_preferences;
    AppTheme m_theme = AppTheme::Light;
};

} // namespace Quillora
