#pragma once

#include "Service/QuilloraTokens.h"

#include <optional>

namespace Quillora {

// Where the session's tokens persist across launches. A store swallows its own failures: the
// session keeps working with its in-memory tokens whatever happens here.
class QuilloraTokenStore {
public:
    virtual ~QuilloraTokenStore() = default;
    virtual std::optional<QuilloraTokens> load() = 0;
    virtual void save(const QuilloraTokens &tokens) = 0;
    virtual void clear() = 0;
};

} // namespace Quillora
