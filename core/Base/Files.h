#pragma once

#include "Error.h"

#include <QtCore/QByteArray>
#include <QtCore/QString>
#include <QtCore/QStringList>

#include <optional>

namespace Quillora::Files {

class FileError : public Error {
public:
    using Error::Error;
};

struct WriteOptions {
    // The file holds secrets: a new file is created with mode 0600 before any byte is written
    // and an existing one is restricted to 0600; failing to restrict it fails the write.
    bool secret = false;
};

// Writes through a temporary file in the same folder, flushed and renamed over the target. The
// target's permission bits are kept (with the owner's reading and writing); a new file is the
// owner's alone (0600, whatever the umask), since every file of the per-user folder holds something
// of the user's. A target that is a symbolic link is written through the link: the linked file
// changes and the link stays (a dangling link's target is created). With `linksWithin` (a
// folder), only a link to a file inside that folder is followed: a link to anywhere else is
// written over as if it were a file, and the file it points to is never touched; a store of the
// per-user folder passes that folder, so that nothing it writes lands outside it. The parent
// folder is created when missing (ensureFolder). Throws FileError.
void writeAtomically(const QString &path, const QByteArray &data, WriteOptions options = {},
                     const QString &linksWithin = {});

// nullopt when the file does not exist; throws FileError when it exists but cannot be read, or
// when it is a link resolveLinks does not follow. With `maximumBytes` (not negative), a file
// larger than that is not read at all: it throws FileError too, so a caller treats it as it treats
// any other file it cannot read.
std::optional<QByteArray> readIfExists(const QString &path, qint64 maximumBytes = -1);

// Keeps an unreadable file beside itself so the next save does not destroy it: as
// "<name>.unreadable", or when that is taken "<name>.unreadable.2", ".3" … An earlier kept copy
// is never replaced. A symbolic link is followed as resolveLinks follows it: the linked file is
// kept aside beside itself, as writeAtomically would write through the link; a link it does not
// follow, or one leading out of `linksWithin` when that is given, is itself moved aside (the file
// it points to stays where and what it was). The copy of a secret is the owner's alone (0600),
// as the secret itself would be. Returns the new path; an empty string when the file does not
// exist. Throws FileError when the file cannot be moved, so a caller does not go on to overwrite
// it.
QString keepAsideUnreadable(const QString &path, WriteOptions options = {},
                            const QString &linksWithin = {});

// Creates the folder and its missing parents, each the owner's alone (0700, whatever the umask);
// folders that exist keep their mode. Throws FileError on failure.
void ensureFolder(const QString &path);
// The same with the missing folders made with `mode` (whatever the umask), less any group or
// world write bit: a folder another user could write would let them replace what it holds.
void ensureFolder(const QString &path, unsigned mode);

// The file a path finally names: symbolic links are followed, also a dangling one (its target is
// what a write would create). A path that is no link is returned as it is. Only links the user
// (or the administrator) made, in folders no other user can write, are followed: at any other
// link the path stops there, so writes replace that link, keep-asides move it and removals
// remove it, and the file it points to is never touched.
QString resolveLinks(const QString &path);
// resolveLinks, but only as far as the final file lies inside `folder` (or below it; both sides
// compared with their own links resolved): a path whose link leads out of it is returned as it
// is, the link itself.
QString resolveLinksWithin(const QString &path, const QString &folder);

// What narrowToOwner found and changed.
struct Narrowing {
    // Folders and files whose permissions were taken back to the owner's alone.
    int narrowed = 0;
    // Links and files another user made, kept aside (their new paths).
    QStringList keptAside;
    // Entries that could not be narrowed or kept aside, with the reason.
    QStringList failures;
};

// Makes an existing folder of the user's theirs alone again, whatever umask or earlier version
// made it: the folder and its subfolders 0700, its files 0600, and whatever another user made
// there (links, files, folders) kept aside. Links are never followed, so nothing outside the
// folder changes.
// Creates the folder when missing. Throws FileError when the folder cannot be made or narrowed.
Narrowing narrowToOwner(const QString &folder);

// Removes the temporary files that writes of `fileName` in `folder` left behind when the process
// was killed between creating and renaming them (they may hold a secret's bytes). Only regular
// files named as writeAtomically names its temporaries are touched. Returns how many went.
int removeLeftoverTemporaries(const QString &folder, const QString &fileName);

} // namespace Quillora::Files
