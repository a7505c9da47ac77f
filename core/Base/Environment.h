#pragma once

#include <QtCore/QHash>
#include <QtCore/QString>

#include <optional>

namespace Quillora {

// Read-only view of environment variables. Engines take one so tests can hand them a table
// instead of touching the process environment.
class Environment {
public:
    Environment() = default;
    explicit Environment(QHash<QString, QString> values)
        : m_values(std::move(values))
    {
    }

    // A snapshot of the process environment.
    static Environment system();

    // The value as it stands (not trimmed); nullopt when unset.
    std::optional<QString> value(const QString &name) const;
    void set(const QString &name, const QString &value) { m_values.insert(name, value); }
    void remove(const QString &name) { m_values.remove(name); }

private:
    QHash<QString, QString> m_values;
};

} // namespace Quillora
