/*
 * Reads the desktop's colour scheme, contrast and animation settings over D-Bus and keeps them as
 * one scheme and one set of display options. The constructor reads the current values with
 * blocking calls, then subscribes to later changes; both paths go through apply(), which is the
 * one place where a setting's name and raw value become state. Construction announces nothing, so
 * an owner takes the first values from the getters and later ones on changed().
 */
#include "app/Kit/linux/PortalDesktopSettings.h"

#include <QtDBus/QDBusConnection>
#include <QtDBus/QDBusConnectionInterface>
#include <QtDBus/QDBusMessage>
#include <QtDBus/QDBusVariant>

namespace Quillora {

namespace {

const QString service = QStringLiteral("org.freedesktop.portal.Desktop");
const QString path = QStringLiteral("/org/freedesktop/portal/desktop");
const QString interface = QStringLiteral("org.freedesktop.portal.Settings");
const QString appearance = QStringLiteral("org.freedesktop.appearance");
const QString gnomeInterface = QStringLiteral("org.gnome.desktop.interface");
const QString gnomeA11y = QStringLiteral("org.gnome.desktop.a11y.interface");
const QString kdeGlobals = QStringLiteral("org.kde.kdeglobals.KDE");

// A short wait: the portal answers in milliseconds, and no answer must not hold up the start.
constexpr int readTimeoutMs = 250;

QVariant unwrap(QVariant value)
{
    // The portal wraps values in one or two variants.
    while (value.canConvert<QDBusVariant>() && value.userType() == qMetaTypeId<QDBusVariant>())
        value = value.value<QDBusVariant>().variant();
    return value;
}

} // namespace

std::unique_ptr<DesktopSettings> makeDesktopSettings(QObject *parent)
{
    return std::make_unique<PortalDesktopSettings>(parent);
}

PortalDesktopSettings::PortalDesktopSettings(QObject *parent)
    : PortalDesktopSettings(QDBusConnection::sessionBus(), parent)
{
}

// With no bus connection, or no portal registered on it, the constructor returns early: the
// defaults stay, isAvailable() is false and no change is followed.
PortalDesktopSettings::PortalDesktopSettings(QDBusConnection bus, QObject *parent)
    : DesktopSettings(parent)
    , m_bus(bus)
{
    if (!bus.isConnected() || !bus.interface())
        return;
    if (!bus.interface()->isServiceRegistered(service).value())
        return;
    // Only an answer for the colour scheme marks the portal as available; the settings below may
    // be missing without affecting that.
    if (const auto scheme = read(appearance, QStringLiteral("color-scheme"))) {
        m_available = true;
        apply(appearance, QStringLiteral("color-scheme"), *scheme);
    }
    // Each read can block for the full timeout, so with the colour scheme the start waits at most
    // 5 x 250 ms = 1.25 s for them. Both contrast keys set the same flag, so the later one wins
    // when both answer.
    const std::pair<QString, QString> optional[] = {
        { appearance, QStringLiteral("contrast") },
        { gnomeA11y, QStringLiteral("high-contrast") },
        { gnomeInterface, QStringLiteral("enable-animations") },
        { kdeGlobals, QStringLiteral("AnimationDurationFactor") },
    };
    for (const auto &[ns, key] : optional) {
        if (const auto value = read(ns, key))
            apply(ns, key, *value);
    }
    bus.connect(service, path, interface, QStringLiteral("SettingChanged"), this,
                SLOT(onSettingChanged(QString, QString, QDBusVariant)));
}

// Gives nullopt for an error reply, a timeout or a reply without arguments, so the caller leaves
// the default in place.
std::optional<QVariant> PortalDesktopSettings::read(const QString &ns, const QString &key) const
{
    QDBusMessage call
        = QDBusMessage::createMethodCall(service, path, interface, QStringLiteral("Read"));
    call << ns << key;
    const QDBusMessage reply = m_bus.call(call, QDBus::Block, readTimeoutMs);
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty())
        return std::nullopt;
    return unwrap(reply.arguments().constFirst());
}

// 1 gives Dark and 2 gives Light; 0, a number such as 7, or a value that is no number gives
// NoPreference.
DesktopColorScheme PortalDesktopSettings::schemeFromPortal(const QVariant &value)
{
    bool ok = false;
    const uint scheme = unwrap(value).toUInt(&ok);
    if (!ok)
        return DesktopColorScheme::NoPreference;
    switch (scheme) {
    case 1:
        return DesktopColorScheme::Dark;
    case 2:
        return DesktopColorScheme::Light;
    default:
        return DesktopColorScheme::NoPreference;
    }
}

// A setting not named here changes nothing. The two animation switches are kept apart so that one
// turned back on does not hide the other: with the KDE factor at 0, enabling GNOME animations
// still leaves reduceMotion set.
void PortalDesktopSettings::apply(const QString &ns, const QString &key, const QVariant &raw)
{
    const QVariant value = unwrap(raw);
    if (ns == appearance && key == QStringLiteral("color-scheme"))
        m_scheme = schemeFromPortal(value);
    else if (ns == appearance && key == QStringLiteral("contrast"))
        m_options.increaseContrast = value.toUInt() == 1;
    else if (ns == gnomeA11y && key == QStringLiteral("high-contrast"))
        m_options.increaseContrast = value.toBool();
    else if (ns == gnomeInterface && key == QStringLiteral("enable-animations"))
        m_animationsOff.gnome = !value.toBool();
    else if (ns == kdeGlobals && key == QStringLiteral("AnimationDurationFactor"))
        m_animationsOff.kde = value.toDouble() == 0.0;
    // Either desktop's switch turned off asks for reduced motion.
    m_options.reduceMotion = m_animationsOff.gnome || m_animationsOff.kde;
}

// The signal also reports settings this class does not use, so the state before and after is
// compared and changed() goes out only when the outcome differs.
void PortalDesktopSettings::onSettingChanged(const QString &ns, const QString &key,
                                             const QDBusVariant &value)
{
    const DesktopColorScheme scheme = m_scheme;
    const DisplayOptions options = m_options;
    apply(ns, key, value.variant());
    if (scheme != m_scheme || !(options == m_options))
        Q_EMIT changed();
}

} // namespace Quillora

#include "moc_PortalDesktopSettings.cpp"
