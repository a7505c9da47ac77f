#pragma once

// Holds every write of the words file made on a worker, between writing its bytes and renaming
// them over the file, until the test lets it go; counts the writes. A write made on the window's
// thread is never held (nothing could let it go): it is counted apart, so a test can tell that
// the window was kept waiting.

#include "Base/Files.h"
#include "Base/FilesTestHooks.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QFileInfo>
#include <QtCore/QSemaphore>
#include <QtCore/QThread>

#include <atomic>

namespace Quillora::Tests {

class HeldWrites {
public:
    HeldWrites()
    {
        Files::Internal::setBeforeRenameHook([this](const QString &temporary) {
            if (!QFileInfo(temporary).fileName().startsWith(QStringLiteral(".words.json.tmp")))
                return;
            if (QThread::currentThread() == QCoreApplication::instance()->thread()) {
                ++m_writesOnWindowThread;
                return;
            }
            ++m_writes;
            m_entered.release();
            // Bounded, so that a failed assertion ends the test instead of leaving the model
            // waiting for this write when it goes.
            m_release.tryAcquire(1, 30'000);
        });
    }
    // Outlives the model, whose writes are over by then.
    ~HeldWrites() { Files::Internal::setBeforeRenameHook({}); }
    HeldWrites(const HeldWrites &) = delete;
    HeldWrites &operator=(const HeldWrites &) = delete;

    // Waits (turning the event loop, where writes start) until a write is held.
    bool waitForWrite()
    {
        for (int i = 0; i < 5000; ++i) {
            if (m_entered.tryAcquire(1, 1))
                return true;
            QCoreApplication::processEvents();
        }
        return false;
    }
    void letOneGo() { m_release.release(); }
    void letAllGo() { m_release.release(1000); }
    int writes() const { return m_writes; }
    int writesOnWindowThread() const { return m_writesOnWindowThread; }

private:
    QSemaphore m_entered;
    QSemaphore m_release;
    std::atomic<int> m_writes = 0;
    std::atomic<int> m_writesOnWindowThread = 0;
};

} // namespace Quillora::Tests
