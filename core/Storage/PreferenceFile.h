#pragma once

#include "Interface/PreferenceStore.h"
#include "Storage/JsonFileStore.h"

#include <QtCore/QJsonObject>

namespace Quillora {

// The small preferences of the user (current room, window frame, appearance, …) in one JSON
// object, "preferences.json" in the per-user folder. Read once when made; every change is written
// at once. A file that cannot be read or is not an object gives empty preferences and is kept
// aside before the first save, so nothing in it is lost.
class FilePreferenceStore final : public PreferenceStore {
public:
    static QString fileName() { return QStringLiteral("preferences.json"); }

    explicit FilePreferenceStore(const QString &folder);

    std::optional<QJsonValue> value(const QString &key) const override;
    // A failed write is logged by the file store; the value stays in memory for this run.
    void setValue(const QString &key, const QJsonValue &value) override;

    LoadState loadState() const { return m_loadState; }

private:
    JsonFileStore m_file;
    QJsonObject m_values;
    LoadState m_loadState = LoadState::missing;
};

} // namespace Quillora
