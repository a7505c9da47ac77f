#pragma once

#include "Interface/PreferenceStore.h"
#include "Storage/JsonFileStore.h"

#include <QtCore/QJsonObject>

namespace Quillora {

// The update layer's two remembered versions, kept in "updates.json" in the per-user folder
// under their preference keys. A key set to null is removed; every change is saved at once.
class UpdateMemoryFile final : public PreferenceStore {
public:
    static inline const QString fileName = QStringLiteral("updates.json");

    explicit UpdateMemoryFile(QString folder);

    std::optional<QJsonValue> value(const QString &key) const override;
    void setValue(const QString &key, const QJsonValue &value) override;

private:
    JsonFileStore m_file;
    QJsonObject m_values;
};

} // namespace Quillora
