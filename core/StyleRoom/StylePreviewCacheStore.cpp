#include "StyleRoom/StylePreviewCacheStore.h"

#include "Base/DataFolder.h"
#include "Base/Files.h"

namespace Quillora {

StylePreviewCacheStore::StylePreviewCacheStore(QString directory)
    : m_directory(std::move(directory))
{
}

StylePreviewCacheStore StylePreviewCacheStore::defaultStore()
{
    return StylePreviewCacheStore(dataFolder());
}

QString StylePreviewCacheStore::filePath() const
{
    return m_directory + u'/' + StylePreviewCache::filename();
}

StylePreviewCache StylePreviewCacheStore::load(const QDateTime &now)
{
    m_keepAside = false;
    std::optional<QByteArray> bytes;
    try {
        bytes = Files::readIfExists(filePath());
    } catch (const Files::FileError &) {
        m_keepAside = true;
        return {};
    }
    if (!bytes)
        return {};
    auto cache = StylePreviewCacheCodec::decode(*bytes, now);
    if (!cache) {
        m_keepAside = true;
        return {};
    }
    return *cache;
}

void StylePreviewCacheStore::save(const StylePreviewCache &cache)
{
    Files::ensureFolder(m_directory);
    if (m_keepAside) {
        Files::keepAsideUnreadable(filePath());
        m_keepAside = false;
    }
    Files::writeAtomically(filePath(), StylePreviewCacheCodec::encode(cache));
}

} // namespace Quillora
