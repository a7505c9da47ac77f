#pragma once

#include "Storage/JsonFileStore.h"
#include "Style/StyleSettings.h"

#include <QtCore/QString>

namespace Quillora {

// "style.json" in the data folder. Loading never fails; a file that exists but cannot be read or
// is not a JSON object leaves the defaults in use and is kept aside as "style.json.unreadable"
// before the next save writes over its name.
class StyleSettingsStore final {
public:
    explicit StyleSettingsStore(QString directory);

    const QString &directory() const { return m_directory; }
    QString filePath() const;

    StyleSettings load();
    // Creates the folder and writes atomically. Throws Files::FileError.
    void save(const StyleSettings &settings);

private:
    QString m_directory;
    JsonFileStore m_file;
};

} // namespace Quillora
