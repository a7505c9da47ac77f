#pragma once

#include "Storage/JsonFileStore.h"
#include "StyleRoom/StylePreviewCache.h"

#include <QtCore/QDateTime>
#include <QtCore/QString>

namespace Quillora {

// "style-previews.json" in the data folder. Loading never fails (a bad entry costs only itself);
// a file that cannot be read at all is kept aside as "style-previews.json.unreadable" before the
// next save.
class StylePreviewCacheStore final {
public:
    explicit StylePreviewCacheStore(QString directory);

    QString filePath() const;
    // `now` stands in for entries saved without a time.
    StylePreviewCache load(const QDateTime &now);
    // Throws Files::FileError.
    void save(const StylePreviewCache &cache);

private:
    QString m_directory;
    JsonFileStore m_file;
};

} // namespace Quillora
