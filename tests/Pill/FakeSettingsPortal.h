#pragma once

// The desktop's settings portal as a test plays it: an object a test registers at
// "/org/freedesktop/portal/desktop" under the service "org.freedesktop.portal.Desktop" on a
// private session bus (exporting its scriptable slots and signals). It answers Read with the
// values it holds, wrapped twice in variants as the real portal does, and says every change with
// SettingChanged.

#include <QtCore/QHash>
#include <QtCore/QObject>
#include <QtCore/QVariant>
#include <QtDBus/QDBusContext>
#include <QtDBus/QDBusVariant>

namespace Quillora::Tests {

class FakeSettingsPortal final : public QObject, protected QDBusContext {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.portal.Settings")
public:
    // The values it holds, by namespace and key.
    void set(const QString &ns, const QString &key, const QVariant &value)
    {
        m_values.insert(ns + u'\n' + key, value);
    }
    // Changes a value as the desktop does while it runs.
    void change(const QString &ns, const QString &key, const QVariant &value)
    {
        set(ns, key, value);
        Q_EMIT SettingChanged(ns, key, QDBusVariant(value));
    }

public Q_SLOTS:
    Q_SCRIPTABLE QDBusVariant Read(const QString &ns, const QString &key)
    {
        const auto it = m_values.constFind(ns + u'\n' + key);
        if (it == m_values.cend()) {
            sendErrorReply(QStringLiteral("org.freedesktop.portal.Error.NotFound"),
                           QStringLiteral("Requested setting not found"));
            return {};
        }
        return QDBusVariant(QVariant::fromValue(QDBusVariant(*it)));
    }

Q_SIGNALS:
    Q_SCRIPTABLE void SettingChanged(const QString &ns, const QString &key,
                                     const QDBusVariant &value);

private:
    QHash<QString, QVariant> m_values;
};

} // namespace Quillora::Tests
