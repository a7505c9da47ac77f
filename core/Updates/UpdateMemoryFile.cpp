/*
 * Keeps a set of JSON values in memory and mirrors them to a file. The constructor loads the file
 * once, value() answers from memory, and setValue() changes memory first and then saves the whole
 * object.
 */
#include "Updates/UpdateMemoryFile.h"

#include "Base/Json.h"

namespace Quillora {

namespace {

QJsonObject decode(const QByteArray &bytes)
{
    return Json::parseObject(bytes);
}

} // namespace

UpdateMemoryFile::UpdateMemoryFile(QString folder)
    : m_file(std::move(folder), fileName, {}, [](const QByteArray &bytes) { decode(bytes); })
{
    m_values = m_file.load(decode, QJsonObject()).value;
}

std::optional<QJsonValue> UpdateMemoryFile::value(const QString &key) const
{
    const QJsonValue found = m_values.value(key);
    // A null in the file counts as absent, just as setValue() treats null as a removal.
    if (found.isUndefined() || found.isNull())
        return std::nullopt;
    return found;
}

void UpdateMemoryFile::setValue(const QString &key, const QJsonValue &value)
{
    const bool removing = value.isNull() || value.isUndefined();
    // Removing an absent key or storing an equal value returns here, without writing the file.
    if (removing ? !m_values.contains(key) : m_values.value(key) == value)
        return;
    if (removing)
        m_values.remove(key);
    else
        m_values.insert(key, value);
    try {
        m_file.save(Json::serialize(m_values));
    } catch (const Error &) {
        // The file layer has logged why; the memory holds for this run.
    }
}

} // namespace Quillora
