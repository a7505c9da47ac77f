/*
 * Joins the stored notes settings with what the disk says about the folder they name. A change
 * passes through memory to the store, and the outcome of the write is kept as lastWriteError. The
 * two setters treat a failed write differently: setSettings() keeps the new value, setRoot() puts
 * the old one back. The root and its state are worked out afresh on each request, so they follow a
 * disk that is connected or removed.
 */
#include "NotesPreferences.h"

#include "Base/ChangeSetter.h"
#include "Base/Error.h"
#include "Base/Files.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>

#include <sys/stat.h>
#include <unistd.h>

namespace Quillora {

namespace NotesFolderAccess {

QString ensureDefaultFolderExists(const QString &home)
{
    const QString folder = NotesFolder::defaultRoot(home);
    // The documents folder and the notes folder in it, when missing, as documents folders are:
    // readable by others, never writable by them (whatever the umask).
    try {
        Files::ensureFolder(folder, 0755);
    } catch (const Files::FileError &) {
        // The folder's state says what is wrong with it.
    }
    return folder;
}

NotesFolderFacts facts(const QString &folder)
{
    const QFileInfo info(folder);
    const QByteArray path = QFile::encodeName(folder);
    NotesFolderFacts result;
    result.exists = info.exists();
    result.isDirectory = result.exists && info.isDir();
    // Both rights are needed on a folder: reading to list its names and X_OK to reach the files in
    // it.
    result.isReadable = result.exists && ::access(path.constData(), R_OK | X_OK) == 0;
    result.isWritable = result.exists && ::access(path.constData(), W_OK) == 0;
    result.volumeIsMounted = volumeIsMounted(folder);
    return result;
}

// Finds the folder where the disk would be mounted and compares its device number with its
// parent's. "/media/u/disk/Notes" has depth 3, so "/media/u/disk" is compared with "/media/u".
bool volumeIsMounted(const QString &folder)
{
    const QStringList parts
        = NotesFolder::standardPath(folder).split(QLatin1Char('/'), Qt::SkipEmptyParts);
    qsizetype depth = 0;
    if (parts.size() >= 3 && parts.at(0) == u"media")
        depth = 3;
    else if (parts.size() >= 4 && parts.at(0) == u"run" && parts.at(1) == u"media")
        depth = 4;
    else if (parts.size() >= 2 && parts.at(0) == u"mnt")
        depth = 2;
    // Covers ordinary paths and those too short to name a disk, such as "/media/u".
    if (depth == 0)
        return true;
    const QString volume = QLatin1Char('/') + parts.first(depth).join(QLatin1Char('/'));
    struct stat own { };
    struct stat parent { };
    if (::stat(QFile::encodeName(volume).constData(), &own) != 0 || !S_ISDIR(own.st_mode))
        return false;
    if (::stat(QFile::encodeName(QFileInfo(volume).absolutePath()).constData(), &parent) != 0)
        return false;
    // An empty mount folder left behind lies on its parent's file system and has the same number;
    // a mounted disk brings its own.
    return own.st_dev != parent.st_dev;
}

} // namespace NotesFolderAccess

// m_store is declared before m_settings, so the store is in place when load() is called on it.
NotesPreferences::NotesPreferences(NotesSettingsStore store, QString home, QObject *parent)
    : QObject(parent)
    , m_store(std::move(store))
    , m_home(std::move(home))
    , m_settings(m_store.load())
{
}

void NotesPreferences::setSettings(const NotesSettings &settings)
{
    if (!assignIfChanged(m_settings, settings, this, &NotesPreferences::settingsChanged))
        return;
    save();
}

// Writes whatever m_settings holds, so callers must assign first. A success clears the error left
// by an earlier failure.
bool NotesPreferences::save()
{
    try {
        m_store.save(m_settings);
    } catch (const Error &error) {
        setLastWriteError(error.description());
        return false;
    }
    setLastWriteError(std::nullopt);
    return true;
}

void NotesPreferences::setLastWriteError(const std::optional<QString> &error)
{
    assignIfChanged(m_lastWriteError, error, this, &NotesPreferences::lastWriteErrorChanged);
}

QString NotesPreferences::root() const
{
    const QString fallback = NotesFolder::defaultRoot(m_home);
    if (!m_settings.rootBookmark)
        return fallback;
    const QString chosen = QString::fromUtf8(*m_settings.rootBookmark);
    // A recorded choice that is empty or relative counts as none; a relative one would depend on
    // the working directory.
    if (chosen.isEmpty() || !QDir::isAbsolutePath(chosen))
        return fallback;
    return NotesFolder::root(chosen, m_home);
}

NotesFolderState NotesPreferences::folderState() const
{
    return NotesFolder::state(NotesFolderAccess::facts(root()));
}

bool NotesPreferences::setRoot(const QString &folder)
{
    const QString path = NotesFolder::standardPath(QFileInfo(folder).absoluteFilePath());
    NotesSettings next = m_settings;
    // The bookmark is the path as UTF-8, which root() decodes again; rootPath holds the same path
    // as text.
    next.rootBookmark = path.toUtf8();
    next.rootPath = path;
    // Choosing the recorded folder again succeeds without a write or a signal.
    if (next == m_settings)
        return true;
    const NotesSettings previous = m_settings;
    m_settings = next;
    if (!save()) {
        // Undoes the assignment that save() needed, so root() names the old folder again.
        m_settings = previous;
        return false;
    }
    // Sent only after the write succeeded, so no listener is told of a folder that was refused.
    Q_EMIT settingsChanged();
    return true;
}

} // namespace Quillora

#include "moc_NotesPreferences.cpp"
