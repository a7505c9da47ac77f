#pragma once

#include <QtCore/QString>

#include <functional>
#include <optional>

class QWidget;

namespace Quillora {

// The window's file commands on a note, with the dialogs they need behind seams: the export
// (a save dialog, then a byte copy that never lands on the note itself and is never left
// half-written) and the rename sheet. The notes room calls them with the note it means.
namespace NoteCommands {

struct Seams {
    // Asks where the copy goes, offering `proposed`; none when the user cancels. A save dialog
    // on the window when empty.
    std::function<std::optional<QString>(QWidget *parent, const QString &proposed)> chooseFile;
    // Asks for the new name, offering `current`; none when the user cancels. A sheet with a text
    // field when empty.
    std::function<std::optional<QString>(QWidget *parent, const QString &current)> askName;
    // Tells the user a command failed. A warning box when empty.
    std::function<void(QWidget *parent, const QString &message, const QString &reason)> alert;
};

inline constexpr QStringView exportFailed = u"Couldn't export this note";
inline constexpr QStringView renameFailed = u"Couldn't rename this note";

// Exports the note's file; says whether a copy was written. With `body`, the copy holds the
// file's front matter and `body`: the words of the open page, which a failed save may not have
// put in the file. A cancelled dialog writes nothing and says nothing; a failure is shown as
// "Couldn't export this note" with its reason.
bool exportNote(QWidget *parent, const QString &noteFile, const QString &title,
                const Seams &seams = {}, const std::optional<QString> &body = std::nullopt);

// What renames the note: given the typed name, it answers (now or later, on the main thread)
// with an error text ("That name has nothing in it.", the store's message) or none.
using Rename = std::function<void(const QString &name,
                                  std::function<void(const std::optional<QString> &error)> done)>;

// Asks for a new name and hands it to `rename`; an error it answers is shown as "Couldn't rename
// this note". Says whether a name was given (a cancelled sheet changes nothing).
bool renameNote(QWidget *parent, const QString &currentName, const Rename &rename,
                const Seams &seams = {});

} // namespace NoteCommands
} // namespace Quillora
