/*
 * Keeps tokens in memory in place of a real store and counts the save and clear calls. The
 * constructor's tokens are not counted as a save, while clearing an already empty store still
 * counts as a clear.
 */
#pragma once

#include "Service/QuilloraTokenStore.h"

namespace Quillora::Tests {

// Token store that remembers what the session asked of it.
class InMemoryTokenStore final : public QuilloraTokenStore {
public:
    explicit InMemoryTokenStore(std::optional<QuilloraTokens> tokens = std::nullopt)
        : stored(std::move(tokens))
    {
    }
    std::optional<QuilloraTokens> load() override { return stored; }
    void save(const QuilloraTokens &tokens) override
    {
        stored = tokens;
        ++saves;
    }
    void clear() override
    {
        stored.reset();
        ++clears;
    }

    std::optional<QuilloraTokens> stored;
    int saves = 0;
    int clears = 0;
};

} // namespace Quillora::Tests
