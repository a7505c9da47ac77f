#pragma once

// Counts one task of an object while the task runs, in a counter the object keeps (what its
// isIdle() reads), and tells after each wait whether the object still exists. Once the object is
// gone, its counter is left alone.

#include <QtCore/QObject>
#include <QtCore/QPointer>

namespace Quillora {

class PendingTask {
public:
    PendingTask(QObject *owner, int &count)
        : m_owner(owner)
        , m_count(&count)
    {
        ++count;
    }
    ~PendingTask()
    {
        if (m_owner)
            --*m_count;
    }
    PendingTask(const PendingTask &) = delete;
    PendingTask &operator=(const PendingTask &) = delete;
    explicit operator bool() const { return !m_owner.isNull(); }

private:
    QPointer<QObject> m_owner;
    int *m_count;
};

} // namespace Quillora
