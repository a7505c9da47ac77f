#include "FileTokenStore.h"

#include "Base/Assert.h"
#include "Base/DataFolder.h"
#include "Base/Files.h"
#include "Base/Json.h"

#include <QtCore/QFile>

namespace Quillora {

FileTokenStore::FileTokenStore(LegacyTokenItem legacy)
    : m_legacy(std::move(legacy))
{
}

QString FileTokenStore::filePath()
{
    return dataFilePath(QStringLiteral("session.json"));
}

std::optional<QuilloraTokens> FileTokenStore::load()
{
    try {
        if (auto bytes = Files::readIfExists(filePath())) {
            if (auto tokens = QuilloraTokens::fromStoredJson(*bytes))
                return tokens;
        }
    } catch (const Files::FileError &error) {
        qCWarning(lcQuillora) << "session file unreadable:" << error.description();
    }
    // No usable file: an earlier version may have left the tokens in the secret store. An
    // undecodable file stays in place unless the legacy tokens replace it.
    auto legacy = loadLegacy();
    if (legacy)
        save(*legacy);
    return legacy;
}

void FileTokenStore::save(const QuilloraTokens &tokens)
{
    try {
        // Created 0600 before any byte is written; a file that cannot be restricted is not
        // written at all.
        Files::writeAtomically(filePath(), Json::serializeCompact(tokens.toStoredJson()),
                               Files::WriteOptions { .secret = true });
    } catch (const Files::FileError &error) {
        qCWarning(lcQuillora) << "session file not saved:" << error.description();
    }
}

void FileTokenStore::clear()
{
    QFile::remove(filePath());
    if (m_legacy.remove)
        m_legacy.remove();
}

std::optional<QuilloraTokens> FileTokenStore::loadLegacy() const
{
    if (!m_legacy.read)
        return std::nullopt;
    const auto bytes = m_legacy.read();
    if (!bytes)
        return std::nullopt;
    return QuilloraTokens::fromStoredJson(*bytes);
}

} // namespace Quillora
