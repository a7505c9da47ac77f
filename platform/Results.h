#pragma once

#include <QtCore/QString>

namespace Quillora {

// Whether a capability works on this machine, and if not, why, in words a user can act on.
struct Availability {
    bool available = false;
    QString reason;

    static Availability yes() { return { true, {} }; }
    static Availability no(QString reason) { return { false, std::move(reason) }; }

    friend bool operator==(const Availability &, const Availability &) = default;
};

// The outcome of an operation with a side effect on the desktop (posting keys, pasting, setting
// selected text): done, worth another try (the desktop was busy), or failed for good. Callers
// retry a bounded number of times.
enum class ActionResult { ok, retry, failed };

// Runs `action` until it answers ok or failed, at most `attempts` times; a last retry counts as a
// failure.
template<typename Action> ActionResult withRetries(int attempts, Action &&action)
{
    for (int attempt = 0; attempt < attempts; ++attempt) {
        const ActionResult result = action();
        if (result != ActionResult::retry)
            return result;
    }
    return ActionResult::failed;
}

} // namespace Quillora
