#pragma once

// Which note each file is when several files carry one id.
//
// A copy made outside the system carries the note's front matter, id included: a file manager's
// copy, an export saved into the notes folder, a sync tool's conflict copy. Each file is a note
// of its own all the same. One of them keeps the id; every other one answers to a fresh id, in
// memory only, until the user edits it (its front matter then takes that id): nothing the user
// did not touch is written.
//
// Which file keeps the id never changes from one load to the next, nor at the next start: pins,
// the index and the history's links name the note by that id, and mean the note the user had
// before the copy came. So the file that already answered to it keeps it: first the one this run
// gave it to, then the one the index (kept between runs) last saw under it, while that file
// still carries it. Only a file neither knows (a folder met for the first time) is decided by a
// fixed rule: the path that, without its extension, sorts first. Copies are named by extending
// the original's name ("Plan copy", "Plan (conflicted copy 2026-12-15)",
// "Plan.sync-conflict-20261215-101010-ABCDEF"), so the rule names the original for those.
// A copy's fresh id is derived from the id it carries and its own path, so that it answers to
// the same id after a restart (its pin and its index row stay its own).
//
// Used by the note store within its operations, which run one at a time: no lock of its own.

#include "NoteStore.h"

#include <QtCore/QHash>
#include <QtCore/QList>
#include <QtCore/QString>
#include <QtCore/QUuid>

#include <functional>
#include <optional>
#include <utility>

namespace Quillora {

class NoteIdentities final {
public:
    // Whether the file at a relative path carries this id now (reads the file).
    using Carries = std::function<bool(const QString &relativePath, const QUuid &id)>;

    // Where the index last saw each note id (relative paths).
    void learn(QHash<QUuid, QString> indexed);
    // Gives each record the id its note answers to. The records come with the id their file
    // carries (its front matter's, else the one derived from its path).
    void assign(QList<NoteRecord> &records, const Carries &carries);
    // The id the copy at this path answers to while its file carries `carried`; nothing for a
    // file that is no such copy.
    std::optional<QUuid> standIn(const QString &relativePath, const QUuid &carried) const;
    // The file at `from` now lies at `to` (renamed by the system): a copy keeps its fresh id.
    void moved(const QString &from, const QString &to);
    // Forgets everything: another notes folder.
    void clear();

    // The fresh id of the copy at a relative path that carries `carried`.
    static QUuid freshID(const QUuid &carried, const QString &relativePath);

private:
    QHash<QUuid, QString> m_holders; // id → the path that answers to it in this run
    QHash<QString, std::pair<QUuid, QUuid>> m_standIns; // path → (carried id, fresh id)
    QHash<QUuid, QString> m_indexed; // id → the path the index last saw it at
};

} // namespace Quillora
