/*
 * Settles which file answers to an id that several files carry, and gives the others derived ids.
 * Records first pass through what earlier calls decided; those left are grouped by carried id, and
 * one holder is chosen for each group. The decisions are kept by path and by id, and the two maps
 * must change together, both when a copy is recorded and when it moves.
 */
#include "NoteIdentities.h"

#include "NoteFileName.h"

#include <QtCore/QMap>

namespace Quillora {

namespace {

// The path without its extension: "Plan.md" sorts before "Plan copy.md" this way, while a
// space sorts before the dot of the whole names.
QString sortKey(const QString &relativePath)
{
    const QString extension = QLatin1Char('.') + NoteFileName::fileExtension;
    return relativePath.endsWith(extension) ? relativePath.chopped(extension.size()) : relativePath;
}

} // namespace

void NoteIdentities::learn(QHash<QUuid, QString> indexed)
{
    // Replaces the earlier map whole. It has to be in place before the records are assigned, since
    // a decision already made for a holder that still carries the id is not reopened by it.
    m_indexed = std::move(indexed);
}

void NoteIdentities::assign(QList<NoteRecord> &records, const Carries &carries)
{
    // Ordered by id, so that the same files are decided the same way whatever order they came in.
    QMap<QUuid, QList<qsizetype>> undecided;
    for (qsizetype i = 0; i < records.size(); ++i) {
        NoteRecord &record = records[i];
        const auto standIn = m_standIns.constFind(record.relativePath);
        if (standIn != m_standIns.cend()) {
            // A copy decided earlier keeps its fresh id without its file being read again.
            if (standIn->first == record.id) {
                record.id = standIn->second;
                continue;
            }
            // The file carries another id now (its front matter was rewritten).
            m_standIns.erase(standIn);
        }
        if (m_holders.value(record.id) == record.relativePath)
            continue;
        undecided[record.id].append(i);
    }

    for (auto group = undecided.cbegin(); group != undecided.cend(); ++group) {
        const QUuid id = group.key();
        QStringList paths;
        for (const qsizetype i : group.value())
            paths.append(records.at(i).relativePath);

        std::optional<QString> holder;
        // The holder need not be among these records, so its file is asked whether it still
        // carries the id; if not, the id is free to pass on.
        if (const auto held = m_holders.constFind(id);
            held != m_holders.cend() && carries(*held, id)) {
            // For the indexed path below, the list is searched first: a path in this group is
            // known to carry the id, which spares a read.
            holder = *held;
        } else if (const auto indexed = m_indexed.constFind(id); indexed != m_indexed.cend()
                   && (paths.contains(*indexed) || carries(*indexed, id))) {
            holder = *indexed;
        } else {
            holder = *std::min_element(
                paths.cbegin(), paths.cend(),
                [](const QString &a, const QString &b) { return sortKey(a) < sortKey(b); });
        }
        m_holders.insert(id, *holder);
        for (const qsizetype i : group.value()) {
            NoteRecord &record = records[i];
            // A holder outside the group matches none of its paths, so all its records become
            // copies. If "Plan.md" holds id A, "Plan copy.md" gets a fresh id F, stored as path to
            // (A, F) and as F to path.
            if (record.relativePath == *holder)
                continue;
            const QUuid fresh = freshID(id, record.relativePath);
            m_standIns.insert(record.relativePath, { id, fresh });
            m_holders.insert(fresh, record.relativePath);
            record.id = fresh;
        }
    }
}

std::optional<QUuid> NoteIdentities::standIn(const QString &relativePath,
                                             const QUuid &carried) const
{
    const auto found = m_standIns.constFind(relativePath);
    if (found == m_standIns.cend() || found->first != carried)
        return std::nullopt;
    return found->second;
}

void NoteIdentities::moved(const QString &from, const QString &to)
{
    const auto found = m_standIns.constFind(from);
    if (found == m_standIns.cend())
        return;
    // Copied out because the erase invalidates the iterator. The fresh id is taken along, not
    // derived again, as the new path would yield a different one.
    const std::pair<QUuid, QUuid> ids = *found;
    m_standIns.erase(found);
    m_standIns.insert(to, ids);
    m_holders.insert(ids.second, to);
}

void NoteIdentities::clear()
{
    // The three maps go together: their paths are relative and could match unrelated files in
    // another folder.
    m_holders.clear();
    m_standIns.clear();
    m_indexed.clear();
}

QUuid NoteIdentities::freshID(const QUuid &carried, const QString &relativePath)
{
    return QUuid::createUuidV5(carried, relativePath);
}

} // namespace Quillora
