#include "FileTokenStore.h"

#include "Base/Json.h"

namespace Quillora {

FileTokenStore::FileTokenStore(QString folder, LegacyTokenItem legacy)
    : m_file(std::move(folder), QStringLiteral("session.json"), { .secret = true },
             [](const QByteArray &bytes) {
                 if (!QuilloraTokens::fromStoredJson(bytes))
                     throw Json::DecodeError(QStringLiteral("no usable tokens"));
             })
    , m_legacy(std::move(legacy))
{
}

std::optional<QuilloraTokens> FileTokenStore::load()
{
    // The file is older than what this store holds: those are the tokens, and a chance to
    // write them.
    if (m_unwritten) {
        QuilloraTokens held = *m_unwritten;
        writeUnwritten();
        return held;
    }
    if (const auto bytes = m_file.read()) {
        if (auto tokens = QuilloraTokens::fromStoredJson(*bytes))
            return tokens;
        m_file.markUnusable(QStringLiteral("no usable tokens"));
    }
    // No usable file: an earlier version may have left the tokens in the secret store. An
    // undecodable file stays in place unless the legacy tokens replace it, and then it is kept
    // aside first.
    auto legacy = loadLegacy();
    if (legacy)
        save(*legacy);
    return legacy;
}

void FileTokenStore::save(const QuilloraTokens &tokens)
{
    m_unwritten = tokens;
    writeUnwritten();
}

bool FileTokenStore::writeUnwritten()
{
    if (!m_unwritten)
        return true;
    try {
        // Created 0600 before any byte is written; a file that cannot be restricted is not
        // written at all.
        m_file.save(Json::serializeCompact(m_unwritten->toStoredJson()));
    } catch (const Error &) {
        // Logged by the file store; the pair stays held here until a write gets through.
        return false;
    }
    m_unwritten.reset();
    return true;
}

void FileTokenStore::clear()
{
    m_unwritten.reset();
    m_file.remove();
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
