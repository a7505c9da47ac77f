#pragma once

// The two rules of the two-way vocabulary sync, three-way over the list as it is now (current),
// as the service returned it at the last successful sync (last synced) and, for the merge, as the
// service has just returned it (server). Only a row's id and update time decide anything.

#include "Words/VocabularyRow.h"

#include <QtCore/QHash>
#include <QtCore/QList>
#include <QtCore/QSet>

namespace Quillora::VocabularyMirror {

namespace Internal {

// Times are compared to the millisecond, the precision the service's message carries, so a row
// that came back from the service is never mistaken for a local edit.
inline qint64 stamp(const QDateTime &time)
{
    return time.toMSecsSinceEpoch();
}

template<VocabularyRow T> QHash<QUuid, const T *> indexByID(const QList<T> &rows)
{
    QHash<QUuid, const T *> index;
    index.reserve(rows.size());
    for (const T &row : rows) {
        if (!index.contains(row.id))
            index.insert(row.id, &row); // first occurrence wins
    }
    return index;
}

template<VocabularyRow T>
bool changedLocally(const T &row, const QHash<QUuid, const T *> &lastSynced)
{
    const T *synced = lastSynced.value(row.id, nullptr);
    return !synced || stamp(row.updatedAt) > stamp(synced->updatedAt);
}

} // namespace Internal

// The rows of `current` that must be sent: new since the last sync, or updated after it.
template<VocabularyRow T> QList<T> changes(const QList<T> &current, const QList<T> &lastSynced)
{
    const auto index = Internal::indexByID(lastSynced);
    QList<T> result;
    for (const T &row : current) {
        if (Internal::changedLocally(row, index))
            result.append(row);
    }
    return result;
}

// The new local list after a successful sync: surviving local positions in local order, then the
// rows new to this machine in the service's order. When the service's copy replaces a local row,
// the local last-used time is kept: it never travels, so the service's copy never has one.
template<VocabularyRow T>
QList<T> merge(const QList<T> &server, const QList<T> &current, const QList<T> &lastSynced)
{
    const auto serverIndex = Internal::indexByID(server);
    const auto syncedIndex = Internal::indexByID(lastSynced);
    QList<T> result;
    QSet<QUuid> seen;
    auto takeServer = [&](const T &local, const T &remote) {
        T row = remote;
        if constexpr (requires { row.lastUsedAt; })
            row.lastUsedAt = local.lastUsedAt;
        result.append(std::move(row));
    };
    for (const T &local : current) {
        seen.insert(local.id);
        const bool changed = Internal::changedLocally(local, syncedIndex);
        const T *remote = serverIndex.value(local.id, nullptr);
        if (remote) {
            if (!changed || Internal::stamp(local.updatedAt) < Internal::stamp(remote->updatedAt))
                takeServer(local, *remote);
            else
                result.append(local);
        } else if (changed) {
            result.append(local);
        }
    }
    for (const T &remote : server) {
        if (!seen.contains(remote.id))
            result.append(remote);
    }
    return result;
}

} // namespace Quillora::VocabularyMirror
