#pragma once

#include "Base/SerialWriter.h"
#include "Interface/PreferenceStore.h"
#include "Storage/JsonFileStore.h"

#include <QtCore/QJsonObject>

namespace Quillora {

// The small preferences of the user (current room, window frame, appearance, …) in one JSON
// object, "preferences.json" in the per-user folder. Read once when made; every change is written
// at once, or, with writes in the background, on a thread of the store's own, in order, so a
// change made under the user's hand (a change of room) never waits for the disk. A file that
// cannot be read or is not an object gives empty preferences and is kept aside before the first
// save, so nothing in it is lost.
class FilePreferenceStore final : public PreferenceStore {
public:
    static QString fileName() { return QStringLiteral("preferences.json"); }

    explicit FilePreferenceStore(const QString &folder);
    // Waits for the writes still queued.
    ~FilePreferenceStore() override;

    std::optional<QJsonValue> value(const QString &key) const override;
    // A failed write is logged by the file store; the value stays in memory for this run.
    void setValue(const QString &key, const QJsonValue &value) override;

    LoadState loadState() const { return m_loadState; }

    // From now on the writes go to the store's own thread. A value reads back at once either way;
    // in the background the file follows a moment later.
    void writeInBackground();
    // Returns once every queued write is on disk.
    void flushWrites();

private:
    JsonFileStore m_file;
    QJsonObject m_values;
    LoadState m_loadState = LoadState::missing;
    bool m_inBackground = false;
    // One job at a time, so the writes land in the order of the changes. Last: it stops (waiting
    // for its writes) before the file store it writes through goes.
    SerialWriter m_writer;
};

} // namespace Quillora
