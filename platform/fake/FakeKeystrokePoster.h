/*
 * Answers posts from a queue of scripted results and keeps the keys of those that succeeded, so a
 * test can check both the retries and what finally got typed.
 */
#pragma once

#include "KeystrokePoster.h"

#include <vector>

namespace Quillora {

// Records every posted key with its modifiers; fails on demand.
class FakeKeystrokePoster final : public KeystrokePoster {
public:
    struct Posted {
        KeyCode keycode;
        std::vector<KeyCode> modifiers;
        friend bool operator==(const Posted &, const Posted &) = default;
    };

    Availability availability() const override { return m_availability; }
    ActionResult post(KeyCode keycode, const std::vector<KeyCode> &modifiers = {}) override
    {
        // Only a post about to answer ok is recorded, so this looks at the queue's front before it
        // is removed below.
        if (m_nextResults.empty() || m_nextResults.front() == ActionResult::ok)
            m_posted.push_back({ keycode, modifiers });
        if (m_nextResults.empty())
            return ActionResult::ok;
        const ActionResult result = m_nextResults.front();
        // Each post uses up one answer: after failNext({ retry, ok }), the first post answers
        // retry and records nothing, the second answers ok and is recorded, and the third finds
        // the queue empty and succeeds.
        m_nextResults.erase(m_nextResults.begin());
        return result;
    }

    void setAvailability(Availability availability) { m_availability = std::move(availability); }
    // The answers of the next posts, in order; afterwards every post succeeds.
    void failNext(std::vector<ActionResult> results) { m_nextResults = std::move(results); }
    const std::vector<Posted> &posted() const { return m_posted; }

private:
    Availability m_availability = Availability::yes();
    std::vector<ActionResult> m_nextResults;
    std::vector<Posted> m_posted;
};

} // namespace Quillora
