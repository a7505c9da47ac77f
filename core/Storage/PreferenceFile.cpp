#include "Storage/PreferenceFile.h"

#include "Base/Json.h"

namespace Quillora {

namespace {
QJsonObject decode(const QByteArray &bytes)
{
    return Json::parseObject(bytes);
}
} // namespace

FilePreferenceStore::FilePreferenceStore(const QString &folder)
    : m_file(folder, fileName(), {}, [](const QByteArray &bytes) { decode(bytes); })
{
    Loaded<QJsonObject> loaded = m_file.load(decode, QJsonObject());
    m_values = std::move(loaded.value);
    m_loadState = loaded.state;
}

FilePreferenceStore::~FilePreferenceStore()
{
    flushWrites();
}

void FilePreferenceStore::writeInBackground()
{
    m_inBackground = true;
}

void FilePreferenceStore::flushWrites()
{
    m_writer.waitForQueued();
}

std::optional<QJsonValue> FilePreferenceStore::value(const QString &key) const
{
    const auto found = m_values.constFind(key);
    if (found == m_values.constEnd() || found->isNull() || found->isUndefined())
        return std::nullopt;
    return *found;
}

void FilePreferenceStore::setValue(const QString &key, const QJsonValue &value)
{
    if (m_values.value(key) == value && m_values.contains(key))
        return;
    m_values.insert(key, value);
    const auto save = [this](const QByteArray &bytes) {
        try {
            m_file.save(bytes);
        } catch (const Error &) {
            // Logged by the file store; the value holds for this run.
        }
    };
    if (!m_inBackground) {
        save(Json::serialize(m_values));
        return;
    }
    // Only the writer's thread touches the file store from here on; each write carries the
    // whole object as it stood, so the last one queued leaves the latest values.
    m_writer.post([save, bytes = Json::serialize(m_values)] { save(bytes); });
}

} // namespace Quillora
