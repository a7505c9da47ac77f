#pragma once

// When the open page is written back: 2 s after the last edit (asked on every tick), or at once
// on an event (leaving the note, closing the window, a settled dictation). A live dictation
// suspends both until it ends. Times are monotonic seconds.

#include <optional>

namespace Quillora {

enum class SaveTrigger {
    idle,
    blur,
    selectionChanged,
    windowClosing,
    appTerminating,
    captureSettled
};

class SaveScheduler final {
public:
    explicit SaveScheduler(double idleSeconds = 2.0)
        : m_idleSeconds(idleSeconds)
    {
    }

    double idleSeconds() const { return m_idleSeconds; }
    bool isDirty() const { return m_isDirty; }
    bool isSuspended() const { return m_isSuspended; }
    std::optional<double> lastEdit() const { return m_lastEdit; }

    // Edits are pending from `now`; also while suspended.
    void edited(double now)
    {
        m_isDirty = true;
        m_lastEdit = now;
    }
    // True exactly once when edits are pending, not suspended and idle long enough.
    bool tick(double now)
    {
        if (!m_isDirty || m_isSuspended || !m_lastEdit || now - *m_lastEdit < m_idleSeconds)
            return false;
        m_isDirty = false;
        return true;
    }
    // True (forgetting the pending edits) when edits are pending and not suspended.
    bool event(SaveTrigger, double)
    {
        if (!m_isDirty || m_isSuspended)
            return false;
        m_isDirty = false;
        return true;
    }
    void suspendForCapture() { m_isSuspended = true; }
    // Whether edits made meanwhile are pending (they are then forgotten: the caller saves).
    bool resumeAfterCapture(double)
    {
        m_isSuspended = false;
        const bool pending = m_isDirty;
        m_isDirty = false;
        return pending;
    }
    // Forgets pending edits: they belonged to a note that is gone from the page.
    void reset()
    {
        m_isDirty = false;
        m_lastEdit.reset();
    }

private:
    double m_idleSeconds;
    bool m_isDirty = false;
    std::optional<double> m_lastEdit;
    bool m_isSuspended = false;
};

} // namespace Quillora
