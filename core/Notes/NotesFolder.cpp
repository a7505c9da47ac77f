/*
 * Turns plain values into decisions and sentences about a notes folder; spellings() alone asks the
 * disk, to resolve symbolic links. Facts gathered by the caller become one state, and that state
 * picks the texts to show and decides whether dictation may be captured. The containment checks
 * clean both paths with standardPath() and then compare against a prefix ending in "/", so that a
 * sibling with a longer name is never taken for a child. Nothing here keeps data between calls, so
 * the functions can be called in any order.
 */
#include "NotesFolder.h"

#include <QtCore/QDir>
#include <QtCore/QFileInfo>

namespace Quillora {

namespace NotesFolderStates {

// fromRawValue() searches this list, so a state left out here could be written by rawValue() but
// not read back.
QList<NotesFolderState> allCases()
{
    return {
        NotesFolderState::ready,      NotesFolderState::volumeNotMounted, NotesFolderState::missing,
        NotesFolderState::notAFolder, NotesFolderState::permissionDenied, NotesFolderState::readOnly
    };
}

QString rawValue(NotesFolderState state)
{
    switch (state) {
    case NotesFolderState::ready:
        return QStringLiteral("ready");
    case NotesFolderState::volumeNotMounted:
        return QStringLiteral("volumeNotMounted");
    case NotesFolderState::missing:
        return QStringLiteral("missing");
    case NotesFolderState::notAFolder:
        return QStringLiteral("notAFolder");
    case NotesFolderState::permissionDenied:
        return QStringLiteral("permissionDenied");
    case NotesFolderState::readOnly:
        return QStringLiteral("readOnly");
    }
    // Reached only by a value that is none of the enumerators. Without a default label in the
    // switch, a compiler can warn when a new state has no text.
    return QString();
}

// Inverts rawValue() by trying each state in turn, so the spellings exist in one place. The
// comparison is exact: "readOnly" is found, while "readonly" and an empty text give nothing.
std::optional<NotesFolderState> fromRawValue(const QString &raw)
{
    for (const NotesFolderState state : allCases()) {
        if (rawValue(state) == raw)
            return state;
    }
    return std::nullopt;
}

QString title(NotesFolderState state)
{
    switch (state) {
    case NotesFolderState::ready:
        return QStringLiteral("The notes folder is ready");
    case NotesFolderState::volumeNotMounted:
        return QStringLiteral("The notes folder is on a disk that is not connected");
    case NotesFolderState::missing:
        return QStringLiteral("The notes folder is not there any more");
    case NotesFolderState::notAFolder:
        return QStringLiteral("The notes location is a file, not a folder");
    case NotesFolderState::permissionDenied:
        return QStringLiteral("Quillora cannot open the notes folder");
    case NotesFolderState::readOnly:
        return QStringLiteral("The notes folder is read-only");
    }
    return QString();
}

QString detail(NotesFolderState state)
{
    switch (state) {
    case NotesFolderState::ready:
        return QStringLiteral("Dictation is written to today's note.");
    case NotesFolderState::volumeNotMounted:
        return QStringLiteral("Connect the disk, or choose another folder in Settings. Dictation "
                              "still works everywhere else in the meantime.");
    case NotesFolderState::missing:
        return QStringLiteral("It was moved or deleted outside Quillora. Choose it again in "
                              "Settings, or pick a new folder.");
    case NotesFolderState::notAFolder:
        return QStringLiteral("Choose a folder in Settings.");
    case NotesFolderState::permissionDenied:
        return QStringLiteral(
            "Grant access to it in Settings, or choose a folder Quillora can open.");
    case NotesFolderState::readOnly:
        return QStringLiteral(
            "Nothing can be written there. Change its permissions in the file manager, "
            "or choose another folder in Settings.");
    }
    return QString();
}

bool canCapture(NotesFolderState state)
{
    // A read-only folder is refused too, although its notes can still be opened, because capturing
    // has to write.
    return state == NotesFolderState::ready;
}

} // namespace NotesFolderStates

namespace SyncedFolders {

QList<SyncedFolder> allCases()
{
    return { SyncedFolder::iCloudDrive, SyncedFolder::dropbox, SyncedFolder::googleDrive,
             SyncedFolder::oneDrive };
}

QString rawValue(SyncedFolder folder)
{
    switch (folder) {
    case SyncedFolder::iCloudDrive:
        return QStringLiteral("iCloudDrive");
    case SyncedFolder::dropbox:
        return QStringLiteral("dropbox");
    case SyncedFolder::googleDrive:
        return QStringLiteral("googleDrive");
    case SyncedFolder::oneDrive:
        return QStringLiteral("oneDrive");
    }
    return QString();
}

QString name(SyncedFolder folder)
{
    switch (folder) {
    case SyncedFolder::iCloudDrive:
        return QStringLiteral("iCloud Drive");
    case SyncedFolder::dropbox:
        return QStringLiteral("Dropbox");
    case SyncedFolder::googleDrive:
        return QStringLiteral("Google Drive");
    case SyncedFolder::oneDrive:
        return QStringLiteral("OneDrive");
    }
    return QString();
}

QString notice(SyncedFolder folder)
{
    const QString n = name(folder);
    return QStringLiteral("This folder is synced by ") + n
        + QStringLiteral(". Notes are plain files, so that works — but if ") + n
        + QStringLiteral(" changes a note while it is open, Quillora will reload it, and two "
                         "machines editing the same note at once is resolved by ")
        + n + QStringLiteral(", not by Quillora.");
}

} // namespace SyncedFolders

namespace NotesFolder {

namespace {

// Only 1 takes the singular: 0 gives "0 notes", 1 gives "1 note", 2 gives "2 notes".
QString countPhrase(int n)
{
    return QString::number(n) + (n == 1 ? QStringLiteral(" note") : QStringLiteral(" notes"));
}

// Adds a slash only when there is none, so "/" stays "/" and does not become "//", which no
// cleaned path starts with.
QString withSlash(const QString &path)
{
    return path.endsWith(QLatin1Char('/')) ? path : path + QLatin1Char('/');
}

} // namespace

QString defaultRoot(const QString &home)
{
    return withSlash(home) + QStringLiteral("Documents/Quillora Notes");
}

QString root(const std::optional<QString> &chosen, const QString &home)
{
    // A choice that is present wins even when its text is empty. NotesPreferences::root() filters
    // out empty and relative choices before it calls this.
    return chosen ? *chosen : defaultRoot(home);
}

// The order of the tests decides which problem is named when several apply, since a folder on a
// disconnected disk usually looks missing as well.
NotesFolderState state(const NotesFolderFacts &facts)
{
    if (facts.exists && facts.isDirectory && facts.volumeIsMounted) {
        // Reading is tested before writing, so a folder that allows neither is reported as
        // permissionDenied, not as readOnly.
        if (!facts.isReadable)
            return NotesFolderState::permissionDenied;
        return facts.isWritable ? NotesFolderState::ready : NotesFolderState::readOnly;
    }
    // Must come before the test of existence: with exists and volumeIsMounted both false, the user
    // is told to connect the disk and not that the folder was deleted.
    if (!facts.volumeIsMounted)
        return NotesFolderState::volumeNotMounted;
    // The volume is mounted here and the first test failed, so something that exists at this point
    // can only be a non-folder.
    return facts.exists ? NotesFolderState::notAFolder : NotesFolderState::missing;
}

// Judges by the path text alone, case-sensitively, and asks neither the disk nor the sync service.
// The specific fragments are tried first, then the single folder names.
std::optional<SyncedFolder> syncedFolder(const QString &folder)
{
    const QString path = QDir::cleanPath(folder);
    const std::pair<QLatin1StringView, SyncedFolder> fragments[] = {
        { QLatin1StringView("/Mobile Documents/com~apple~CloudDocs"), SyncedFolder::iCloudDrive },
        { QLatin1StringView("/CloudStorage/Dropbox"), SyncedFolder::dropbox },
        { QLatin1StringView("/CloudStorage/GoogleDrive"), SyncedFolder::googleDrive },
        { QLatin1StringView("/CloudStorage/OneDrive"), SyncedFolder::oneDrive },
    };
    // A fragment may end in the middle of a folder name, so "/CloudStorage/OneDrive-Work/Notes"
    // matches "/CloudStorage/OneDrive" as well.
    for (const auto &[fragment, kind] : fragments) {
        if (path.contains(fragment))
            return kind;
    }
    // Whole components are compared, so "/home/u/Dropbox/Notes" matches and
    // "/home/u/MyDropbox/Notes" does not. The component nearest the root wins when two would
    // match.
    for (const QString &component : path.split(QLatin1Char('/'), Qt::SkipEmptyParts)) {
        if (component == u"Dropbox")
            return SyncedFolder::dropbox;
        if (component == u"Google Drive")
            return SyncedFolder::googleDrive;
        // A prefix is enough here, which lets a folder such as "OneDrive - Work" match.
        if (component.startsWith(QLatin1String("OneDrive")))
            return SyncedFolder::oneDrive;
    }
    return std::nullopt;
}

// Builds the button texts from the two counts. With 3 existing notes and 1 already there they read
// "Move 3 notes to the new folder" and "Leave them and use the 1 note already there"; with 0 and 0
// there is no move text, only "Start the new folder empty".
NotesFolderChangeChoice changeChoice(int existingNotes, int notesAlreadyThere)
{
    const int e = existingNotes;
    const int t = notesAlreadyThere;
    if (e >= 1) {
        const QString pronoun = e == 1 ? QStringLiteral("it") : QStringLiteral("them");
        const QString move
            = QStringLiteral("Move ") + countPhrase(e) + QStringLiteral(" to the new folder");
        if (t == 0)
            return { move,
                     QStringLiteral("Leave ") + pronoun
                         + QStringLiteral(" and start the new folder empty") };
        return { move,
                 QStringLiteral("Leave ") + pronoun + QStringLiteral(" and use the ")
                     + countPhrase(t) + QStringLiteral(" already there") };
    }
    if (t == 0)
        return { std::nullopt, QStringLiteral("Start the new folder empty") };
    return { std::nullopt,
             QStringLiteral("Use the ") + countPhrase(t) + QStringLiteral(" already there") };
}

QString standardPath(const QString &path)
{
    // Works on the text only: "/a/./b/../Notes/" becomes "/a/Notes". A relative path stays
    // relative, so a caller that needs an absolute one must make it so first, as
    // NotesPreferences::setRoot() does.
    QString cleaned = QDir::cleanPath(path);
    // The size test keeps "/" from being cut down to an empty text.
    if (cleaned.size() > 1 && cleaned.endsWith(QLatin1Char('/')))
        cleaned.chop(1);
    return cleaned;
}

// Nesting is refused in both directions because one folder tree would then hold the other's notes.
// Equality has to be tested first.
bool canBecomeRoot(const QString &candidate, const QString &current)
{
    const QString a = standardPath(candidate);
    const QString b = standardPath(current);
    if (a == b)
        return true;
    // The added slash matters: with "/a/Notes" as the current folder, "/a/Notes/Old" is refused
    // but "/a/Notes2" is allowed.
    if (a.startsWith(withSlash(b)))
        return false;
    if (b.startsWith(withSlash(a)))
        return false;
    return true;
}

// The order is the order in which relativePath() tries the prefixes. The disk is asked at the time
// of the call, so a list kept by a caller does not follow a link that is changed later.
QStringList spellings(const QString &folder)
{
    const QString first = standardPath(folder);
    const QString canonical = QFileInfo(first).canonicalFilePath();
    // canonicalFilePath() is empty when the folder does not exist; the plain spelling then stands
    // in, and the duplicate test below drops it.
    const QString second = canonical.isEmpty() ? first : standardPath(canonical);
    const QString third = first.startsWith(QLatin1String("/private/"))
        ? first.sliced(8)
        : QStringLiteral("/private") + first;
    QStringList result;
    for (const QString &spelling : { first, second, third }) {
        const QString prefix = withSlash(spelling);
        if (!result.contains(prefix))
            result.append(prefix);
    }
    return result;
}

// Resolves the root's links on each call; for a run of files, call spellings() once and use the
// other overload.
std::optional<QString> relativePath(const QString &file, const QString &root)
{
    return relativePath(file, spellings(root));
}

// Each prefix must end in "/", as those from spellings() do. Otherwise "/a/Notes2/x.md" would
// match "/a/Notes". The file's own links are not resolved, only its text is cleaned.
std::optional<QString> relativePath(const QString &file, const QStringList &rootSpellings)
{
    const QString path = standardPath(file);
    for (const QString &prefix : rootSpellings) {
        if (path.startsWith(prefix)) {
            const QString rest = path.sliced(prefix.size());
            // The root itself normally matches no prefix, since its cleaned path has no final
            // slash. The exception is "/", which equals its own prefix and leaves nothing.
            if (rest.isEmpty())
                return std::nullopt;
            return rest;
        }
    }
    return std::nullopt;
}

bool isSameFolder(const QString &a, const QString &b)
{
    return standardPath(a) == standardPath(b);
}

} // namespace NotesFolder

} // namespace Quillora
