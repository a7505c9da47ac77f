#pragma once

// The texts the notebook shows around deleting a note, and the kinds of notice its bar shows.

#include <QtCore/QString>
#include <QtCore/QUuid>

#include <optional>
#include <variant>

namespace Quillora {

struct NoteGroup;

namespace NoteDeletion {

// The title shown for a note without one, in the interface language.
QString untitled();

// "“<title>” moved to Trash."
QString undoMessage(const QString &title);
// "Couldn't move “<title>” to the Trash — <reason>."
QString failureMessage(const QString &title, const QString &reason);
// "“<title>” is back."
QString restoredMessage(const QString &title);
// "Delete <n> notes?" for two or more; nothing otherwise.
std::optional<QString> confirmation(int count);
// The note to select once `removed` is gone: the row after it, else the one before, else none;
// the first row when `removed` is not listed.
std::optional<QUuid> selection(const QUuid &removed, const QList<NoteGroup> &groups);

} // namespace NoteDeletion

// The notebook's one notice about the open page or the notes folder (at most one at a time).
namespace NoticeBarKind {
// The open page (or a dictation into a note, or a duplicate) could not be saved; the payload is
// the notes folder's name.
struct SaveFailed {
    QString folder;
    friend bool operator==(const SaveFailed &, const SaveFailed &) = default;
};
// A notes-folder change left notes behind.
struct FolderChangeIncomplete {
    int conflicts = 0;
    int failed = 0;
    QString folder;
    friend bool operator==(const FolderChangeIncomplete &, const FolderChangeIncomplete &)
        = default;
};
// The complete undo message of NoteDeletion::undoMessage.
struct NoteTrashed {
    QString message;
    friend bool operator==(const NoteTrashed &, const NoteTrashed &) = default;
};
// The complete message of NoteDeletion::failureMessage.
struct NoteTrashFailed {
    QString message;
    friend bool operator==(const NoteTrashFailed &, const NoteTrashFailed &) = default;
};
// The open note's file changed on disk while the page held unsaved edits.
struct ChangedOnDisk {
    friend bool operator==(const ChangedOnDisk &, const ChangedOnDisk &) = default;
};
// The open note's file was removed while the page held unsaved edits.
struct DeletedWithEdits {
    friend bool operator==(const DeletedWithEdits &, const DeletedWithEdits &) = default;
};
// Part of the vocabulary with its message and action; nothing raises it (a missing folder shows
// as the folder-trouble block of the list).
struct FolderMissing {
    friend bool operator==(const FolderMissing &, const FolderMissing &) = default;
};
} // namespace NoticeBarKind

using NoticeKind = std::variant<NoticeBarKind::SaveFailed, NoticeBarKind::FolderChangeIncomplete,
                                NoticeBarKind::NoteTrashed, NoticeBarKind::NoteTrashFailed,
                                NoticeBarKind::ChangedOnDisk, NoticeBarKind::DeletedWithEdits,
                                NoticeBarKind::FolderMissing>;

} // namespace Quillora
