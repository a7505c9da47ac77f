/*
 * Ties the settings codec to a JSON file store for one file in the given folder. Loading hands the
 * store a decoder and the defaults to use in its place; saving makes sure the folder exists and
 * then passes on the encoded bytes. Both the validity check and the loader rely on the same decode
 * function, so they agree on which bytes are usable.
 */
#include "Style/StyleSettingsStore.h"

#include "Base/Files.h"
#include "Base/Json.h"

namespace Quillora {

StyleSettingsStore::StyleSettingsStore(QString directory)
    : m_directory(std::move(directory))
    , m_file(m_directory, StyleSettings::filename(), {}, [](const QByteArray &bytes) {
        // Only the success of decoding matters here and the settings are discarded. Single bad
        // entries pass, because decode drops them without failing.
        if (!StyleSettingsCodec::decode(bytes))
            throw Json::DecodeError(QStringLiteral("style.json is not a JSON object"));
    })
{
}

QString StyleSettingsStore::filePath() const
{
    return m_directory + u'/' + StyleSettings::filename();
}

StyleSettings StyleSettingsStore::load()
{
    return m_file
        .load(
            [](const QByteArray &bytes) {
                auto settings = StyleSettingsCodec::decode(bytes);
                // The file store expects failure as an exception, so the codec's nullopt is turned
                // into one.
                if (!settings)
                    throw Json::DecodeError(QStringLiteral("style.json is not a JSON object"));
                return *settings;
            },
            StyleSettings::defaults())
        .value;
}

void StyleSettingsStore::save(const StyleSettings &settings)
{
    // The folder must exist before the file can be written into it.
    Files::ensureFolder(m_directory);
    // An unusable file is kept aside before the first save over it (the file store judges it).
    m_file.save(StyleSettingsCodec::encode(settings));
}

} // namespace Quillora
