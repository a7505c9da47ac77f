#pragma once

#include "Service/QuilloraTokenStore.h"
#include "Storage/JsonFileStore.h"

#include <QtCore/QByteArray>
#include <QtCore/QString>

#include <functional>
#include <optional>

namespace Quillora {

// Access to the one secret item in which earlier versions kept the tokens (service
// "app.quillora.session", account "default"). The platform layer supplies it; a system without
// such a store reads nothing.
struct LegacyTokenItem {
    std::function<std::optional<QByteArray>()> read;
    std::function<void()> remove;

    static constexpr const char16_t *service = u"app.quillora.session";
    static constexpr const char16_t *account = u"default";
};

// The token file "session.json" in the per-user data folder, readable by its owner only. When the
// file holds no usable tokens, the legacy item's tokens are copied into it (an unusable file is
// kept aside first); the item itself is removed only by clear().
//
// A pair the file could not take (a full disk) is not dropped: the service has already spent the
// refresh token on disk, so the file would sign the user out at the next launch. The new pair is
// held here, handed out by load() and written by the next save, load or writeUnwritten() that
// gets through.
class FileTokenStore final : public QuilloraTokenStore {
public:
    // `folder` is the per-user data folder (a temporary one in tests).
    explicit FileTokenStore(QString folder, LegacyTokenItem legacy = {});

    QString filePath() const { return m_file.path(); }

    std::optional<QuilloraTokens> load() override;
    void save(const QuilloraTokens &tokens) override;
    void clear() override;
    bool hasUnwritten() const override { return m_unwritten.has_value(); }
    bool writeUnwritten() override;

private:
    std::optional<QuilloraTokens> loadLegacy() const;

    JsonFileStore m_file;
    LegacyTokenItem m_legacy;
    std::optional<QuilloraTokens> m_unwritten;
};

} // namespace Quillora
