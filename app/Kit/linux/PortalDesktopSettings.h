#pragma once

#include "app/Kit/DesktopSettings.h"

#include <QtCore/QVariant>
#include <QtDBus/QDBusConnection>
#include <QtDBus/QDBusVariant>

#include <optional>

namespace Quillora {

// Reads the freedesktop settings portal (org.freedesktop.portal.Settings): the appearance colour
// scheme and contrast, and the desktop's animation switches for reduce motion. Follows the
// portal's SettingChanged signal.
class PortalDesktopSettings final : public DesktopSettings {
    Q_OBJECT
public:
    // The portal on the session bus.
    explicit PortalDesktopSettings(QObject *parent = nullptr);
    // The portal on `bus`.
    explicit PortalDesktopSettings(QDBusConnection bus, QObject *parent = nullptr);

    // Whether a portal answered on the session bus.
    bool isAvailable() const { return m_available; }

    DesktopColorScheme colorScheme() const override { return m_scheme; }
    DisplayOptions displayOptions() const override { return m_options; }

    // The reading of one setting, as the portal reports it (exposed for tests of the mapping).
    static DesktopColorScheme schemeFromPortal(const QVariant &value);

private Q_SLOTS:
    void onSettingChanged(const QString &ns, const QString &key, const QDBusVariant &value);

private:
    std::optional<QVariant> read(const QString &ns, const QString &key) const;
    void apply(const QString &ns, const QString &key, const QVariant &value);

    QDBusConnection m_bus;
    bool m_available = false;
    DesktopColorScheme m_scheme = DesktopColorScheme::NoPreference;
    DisplayOptions m_options;
    // The desktops' own animation switches, each turned off or not.
    struct {
        bool gnome = false;
        bool kde = false;
    } m_animationsOff;
};

} // namespace Quillora
