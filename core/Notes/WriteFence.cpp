/*
 * Matches reported file changes against expected writes under one lock, and separately picks the
 * response to a change from outside.
 */
#include "WriteFence.h"

#include <QtCore/QMutexLocker>

#include <cstdlib>

namespace Quillora {

void WriteFence::expect(const QString &path, qint64 size, const QDateTime &modified)
{
    const QMutexLocker locker(&m_lock);
    m_expected.insert(path, Expected { size, modified });
}

bool WriteFence::isOurOwn(const QString &path, qint64 size, const QDateTime &modified)
{
    const QMutexLocker locker(&m_lock);
    const auto found = m_expected.constFind(path);
    if (found == m_expected.constEnd() || found->size != size)
        return false;
    // A difference of 1000 ms still matches and 1001 ms does not; the absolute value covers both
    // directions.
    if (std::llabs(found->modified.msecsTo(modified)) > 1000)
        return false;
    // Each expectation answers for one report; a second identical report returns false unless
    // expect() is called again.
    m_expected.erase(found);
    return true;
}

namespace ExternalChange {
ExternalChangeAction decide(bool bufferIsDirty, bool fileStillExists)
{
    if (fileStillExists)
        return bufferIsDirty ? ExternalChangeAction::askReloadOrKeep
                             : ExternalChangeAction::reloadSilently;
    return bufferIsDirty ? ExternalChangeAction::keepTextAndOfferResave
                         : ExternalChangeAction::selectNeighbour;
}
} // namespace ExternalChange

} // namespace Quillora
