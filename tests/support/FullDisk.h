#pragma once

// A full disk for the length of a scope: no file of this process may grow by a single byte, so
// every write fails as it would on a full disk (with SIGXFSZ ignored the write returns an error
// instead of ending the process). Needs no privileges and leaves nothing behind: lift() or the
// end of the scope gives the room back.

#include <sys/resource.h>

#include <csignal>

namespace Quillora::Tests {

class FullDisk {
public:
    FullDisk()
    {
        m_ok = ::getrlimit(RLIMIT_FSIZE, &m_saved) == 0;
        if (!m_ok)
            return;
        m_signal = std::signal(SIGXFSZ, SIG_IGN);
        rlimit none = m_saved;
        none.rlim_cur = 0;
        m_ok = ::setrlimit(RLIMIT_FSIZE, &none) == 0;
    }
    ~FullDisk() { lift(); }
    FullDisk(const FullDisk &) = delete;
    FullDisk &operator=(const FullDisk &) = delete;

    // Whether the limit is in force (a test asserts this before relying on it).
    bool isFull() const { return m_ok && !m_lifted; }

    // There is room again.
    void lift()
    {
        if (m_lifted || !m_ok)
            return;
        m_lifted = true;
        ::setrlimit(RLIMIT_FSIZE, &m_saved);
        std::signal(SIGXFSZ, m_signal);
    }

private:
    rlimit m_saved {};
    void (*m_signal)(int) = SIG_DFL;
    bool m_ok = false;
    bool m_lifted = false;
};

} // namespace Quillora::Tests
