#pragma once

// The user's Trash as desktops on Linux keep it: every trashed file lies in "files/" of a trash
// folder, with "info/<name>.trashinfo" saying where it came from and when it was trashed. Files
// on the home volume go to the home trash ($XDG_DATA_HOME/Trash); files on another volume to
// "$topdir/.Trash-$uid" of that volume, so trashing never copies across volumes.

#include <QtCore/QDateTime>
#include <QtCore/QString>

#include <optional>

namespace Quillora {

struct TrashInfo final {
    QString originalPath; // absolute, decoded
    QDateTime deletionDate; // local time, whole seconds

    friend bool operator==(const TrashInfo &, const TrashInfo &) = default;
};

class FreedesktopTrash final {
public:
    // `homeTrash` empty means $XDG_DATA_HOME/Trash (~/.local/share/Trash); tests pass a folder.
    explicit FreedesktopTrash(QString homeTrash = {});

    const QString &homeTrash() const { return m_homeTrash; }

    // Moves the file into a trash and records where it came from; gives its path in "files/".
    // Throws NoteFileError (nothing moved) when no trash on the file's volume can take it.
    QString trash(const QString &path) const;

    // The record of a trashed file, read from its ".trashinfo"; nothing when `trashedPath` is not
    // in the "files/" folder of a trash or its record is missing or damaged.
    static std::optional<TrashInfo> info(const QString &trashedPath);
    // After a trashed file has been moved out of "files/": removes its ".trashinfo", when the
    // path was in a trash and the record is there.
    static void forget(const QString &trashedPath);

private:
    QString trashFor(const QString &path) const;
    QString m_homeTrash;
};

} // namespace Quillora
