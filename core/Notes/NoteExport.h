#pragma once

#include "Base/Error.h"

#include <QtCore/QString>

#include <optional>

namespace Quillora {

// An export that did not happen; its description says why, for the user.
class NoteExportError final : public Error {
public:
    using Error::Error;
};

// Exporting a note: a byte copy of its file (front matter included) at a place the user chose.
namespace NoteExport {

// The name offered for the copy: the title made safe for a file name, or "Untitled", with ".md".
QString proposedName(const QString &title);

// Copies `noteFile` to `destination`. The copy is written beside its destination and renamed
// over it, so an existing file there is replaced whole or not at all, and a failed copy leaves
// nothing half-written. Refuses a destination that is the note's own file (by path, through
// links, or a hard link to it): the note is never overwritten by itself. With `body`, the copy is
// the file's front matter followed by `body` (what the page holds, when its last words may not
// have reached the file: a save that failed), or `body` alone when the file is gone. Throws
// NoteExportError.
void copy(const QString &noteFile, const QString &destination,
          const std::optional<QString> &body = std::nullopt);

} // namespace NoteExport
} // namespace Quillora
