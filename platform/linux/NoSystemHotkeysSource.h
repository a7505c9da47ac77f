#pragma once

#include "SystemHotkeysSource.h"

namespace Quillora {

// Linux desktops keep no domain of that shape: with no records, only the built-in rules
// (Command with Space, fn) can name a collision.
class NoSystemHotkeysSource final : public SystemHotkeysSource {
public:
    std::optional<QVariantMap> persistentDomain(const QString &) override { return std::nullopt; }
};

} // namespace Quillora
