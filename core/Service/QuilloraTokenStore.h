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

    // Tokens a save could not write (the disk is full): the store keeps them, load() hands them
    // out instead of the older ones on disk, and they are written at the next chance. A store
    // whose saves cannot fail never has any.
    virtual bool hasUnwritten() const { return false; }
    // Tries once more to write them; whether nothing is left unwritten.
    virtual bool writeUnwritten() { return true; }
};

} // namespace Quillora
