#include "Style/StyleSettingsStore.h"

#include "Base/DataFolder.h"
#include "Base/Files.h"

namespace Quillora {

StyleSettingsStore::StyleSettingsStore(QString directory)
    : m_directory(std::move(directory))
{
}

StyleSettingsStore StyleSettingsStore::defaultStore()
{
    return StyleSettingsStore(dataFolder());
}

QString StyleSettingsStore::filePath() const
{
    return m_directory + u'/' + StyleSettings::filename();
}

StyleSettings StyleSettingsStore::load()
{
    m_keepAside = false;
    std::optional<QByteArray> bytes;
    try {
        bytes = Files::readIfExists(filePath());
    } catch (const Files::FileError &) {
        m_keepAside = true;
        return StyleSettings::defaults();
    }
    if (!bytes)
        return StyleSettings::defaults();
    const auto settings = StyleSettingsCodec::decode(*bytes);
    if (!settings) {
        m_keepAside = true;
        return StyleSettings::defaults();
    }
    return *settings;
}

void StyleSettingsStore::save(const StyleSettings &settings)
{
    Files::ensureFolder(m_directory);
    if (m_keepAside) {
        Files::keepAsideUnreadable(filePath());
        m_keepAside = false;
    }
    Files::writeAtomically(filePath(), StyleSettingsCodec::encode(settings));
}

} // namespace Quillora
