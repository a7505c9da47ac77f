#pragma once

// Remembers which note files the system has just written, so that the folder watcher's reports
// of those writes are not taken for changes made by other programs. Safe from any thread.

#include <QtCore/QDateTime>
#include <QtCore/QHash>
#include <QtCore/QMutex>
#include <QtCore/QString>

namespace Quillora {

class WriteFence final {
public:
    WriteFence() = default;

    // The file at `path` is about to have this size and modification time; replaces any earlier
    // expectation for the same path. Expectations never expire.
    void expect(const QString &path, qint64 size, const QDateTime &modified);
    // True, forgetting the expectation, when one for `path` has exactly this size and a time no
    // more than one second away (either direction); otherwise false and nothing changes.
    bool isOurOwn(const QString &path, qint64 size, const QDateTime &modified);

private:
    struct Expected {
        qint64 size = 0;
        QDateTime modified;
    };
    QMutex m_lock;
    QHash<QString, Expected> m_expected;
};

// What happens to the open note when its file changed or vanished outside the system.
enum class ExternalChangeAction {
    reloadSilently,
    askReloadOrKeep,
    keepTextAndOfferResave,
    selectNeighbour
};

namespace ExternalChange {
ExternalChangeAction decide(bool bufferIsDirty, bool fileStillExists);
} // namespace ExternalChange

} // namespace Quillora
