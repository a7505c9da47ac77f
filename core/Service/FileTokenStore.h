#pragma once

#include "Service/QuilloraTokenStore.h"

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
// file holds no usable tokens, the legacy item's tokens are copied into it; the item itself is
// removed only by clear().
class FileTokenStore final : public QuilloraTokenStore {
public:
    explicit FileTokenStore(LegacyTokenItem legacy = {});

    // Computed afresh on every call, so a moved data folder is followed.
    static QString filePath();

    std::optional<QuilloraTokens> load() override;
    void save(const QuilloraTokens &tokens) override;
    void clear() override;

private:
    std::optional<QuilloraTokens> loadLegacy() const;

    LegacyTokenItem m_legacy;
};

} // namespace Quillora
