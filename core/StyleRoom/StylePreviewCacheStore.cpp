/*
 * Keeps the preview cache in one JSON file, with the codec deciding what is usable and
 * `JsonFileStore` doing the reading and writing. The codec answers nullopt for an unusable
 * document, and both callbacks here turn that into a thrown `DecodeError`.
 */
#include "StyleRoom/StylePreviewCacheStore.h"

#include "Base/Files.h"
#include "Base/Json.h"

namespace Quillora {

// `m_file` is built from `m_directory` because the parameter has been moved from by then, so
// `m_directory` must stay declared first. The check discards the decoded cache, so the time it
// passes has no effect.
StylePreviewCacheStore::StylePreviewCacheStore(QString directory)
    : m_directory(std::move(directory))
    , m_file(m_directory, StylePreviewCache::filename(), {}, [](const QByteArray &bytes) {
        if (!StylePreviewCacheCodec::decode(bytes, QDateTime::currentDateTimeUtc()))
            throw Json::DecodeError(
                QStringLiteral("style-previews.json holds no object of results"));
    })
{
}

QString StylePreviewCacheStore::filePath() const
{
    return m_directory + u'/' + StylePreviewCache::filename();
}

StylePreviewCache StylePreviewCacheStore::load(const QDateTime &now)
{
    return m_file
        .load(
            [&now](const QByteArray &bytes) {
                auto cache = StylePreviewCacheCodec::decode(bytes, now);
                if (!cache) {
                    throw Json::DecodeError(
                        QStringLiteral("style-previews.json holds no object of results"));
                }
                return *cache;
            },
            StylePreviewCache())
        .value;
}

void StylePreviewCacheStore::save(const StylePreviewCache &cache)
{
    Files::ensureFolder(m_directory);
    // An unusable file is kept aside before the first save over it (the file store judges it).
    m_file.save(StylePreviewCacheCodec::encode(cache));
}

} // namespace Quillora
