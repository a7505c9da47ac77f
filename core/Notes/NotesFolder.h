#pragma once

// Pure rules about the notes folder: its default place, its states and their texts, synced
// folders, the texts of the folder-change question, which folder may become the root, and path
// arithmetic that tolerates the several spellings of one folder (symbolic links, a trailing
// slash, "/private" in front).

#include <QtCore/QList>
#include <QtCore/QString>
#include <QtCore/QStringList>

#include <optional>

namespace Quillora {

struct NotesFolderFacts final {
    bool exists = false;
    bool isDirectory = false;
    bool isReadable = false;
    bool isWritable = false;
    bool volumeIsMounted = false;

    friend bool operator==(const NotesFolderFacts &, const NotesFolderFacts &) = default;
};

enum class NotesFolderState {
    ready,
    volumeNotMounted,
    missing,
    notAFolder,
    permissionDenied,
    readOnly
};

namespace NotesFolderStates {
QList<NotesFolderState> allCases();
QString rawValue(NotesFolderState state);
// Exactly the six case names; anything else is nothing.
std::optional<NotesFolderState> fromRawValue(const QString &raw);
QString title(NotesFolderState state);
QString detail(NotesFolderState state);
// Only a ready folder takes dictation.
bool canCapture(NotesFolderState state);
} // namespace NotesFolderStates

enum class SyncedFolder { iCloudDrive, dropbox, googleDrive, oneDrive };

namespace SyncedFolders {
QList<SyncedFolder> allCases();
QString rawValue(SyncedFolder folder);
QString name(SyncedFolder folder);
// The paragraph shown on the notes settings page for a synced folder.
QString notice(SyncedFolder folder);
} // namespace SyncedFolders

// The two button texts of the folder-change question; `move` is absent when nothing would move.
struct NotesFolderChangeChoice final {
    std::optional<QString> move;
    QString adopt;

    friend bool operator==(const NotesFolderChangeChoice &, const NotesFolderChangeChoice &)
        = default;
};

namespace NotesFolder {

// home + "/Documents/Quillora Notes".
QString defaultRoot(const QString &home);
QString root(const std::optional<QString> &chosen, const QString &home);
NotesFolderState state(const NotesFolderFacts &facts);
std::optional<SyncedFolder> syncedFolder(const QString &folder);
NotesFolderChangeChoice changeChoice(int existingNotes, int notesAlreadyThere);
// False when the candidate lies inside the current folder or contains it; choosing the same
// folder again is allowed. Compared by characters, no link resolution.
bool canBecomeRoot(const QString &candidate, const QString &current);
// Cleaned absolute path without a trailing "/" (except "/" itself).
QString standardPath(const QString &path);
// The prefixes (each ending in "/") under which files of the folder may be named: its standard
// path, with symbolic links resolved, and its "/private" twin; duplicates dropped.
QStringList spellings(const QString &folder);
// The file's path below the root ("Ideas/plan.md"), or nothing when it is not below it.
std::optional<QString> relativePath(const QString &file, const QString &root);
// The same against spellings(root) worked out once, for many files of one folder.
std::optional<QString> relativePath(const QString &file, const QStringList &rootSpellings);
// Equal standard paths; no link resolution.
bool isSameFolder(const QString &a, const QString &b);

} // namespace NotesFolder

} // namespace Quillora
