#pragma once

#include <QtCore/QHash>
#include <QtCore/QJsonValue>
#include <QtCore/QString>

#include <optional>

namespace Quillora {

// Typed per-user preferences by key: the stand-in for the system's user defaults. The
// application backs it with its preferences file; tests use MemoryPreferenceStore.
class PreferenceStore {
public:
    virtual ~PreferenceStore() = default;
    virtual std::optional<QJsonValue> value(const QString &key) const = 0;
    virtual void setValue(const QString &key, const QJsonValue &value) = 0;
};

class MemoryPreferenceStore final : public PreferenceStore {
public:
    std::optional<QJsonValue> value(const QString &key) const override
    {
        const auto it = m_values.constFind(key);
        if (it == m_values.constEnd())
            return std::nullopt;
        return *it;
    }
    void setValue(const QString &key, const QJsonValue &value) override
    {
        ++m_writes;
        m_values.insert(key, value);
    }
    int writes() const { return m_writes; }

private:
    QHash<QString, QJsonValue> m_values;
    int m_writes = 0;
};

} // namespace Quillora
