#pragma once

// The one holder of the notes and capture settings: every real change is written to
// "notes.json" at once, and a failed write is remembered as a text the settings pages show. It
// also answers which folder is the notes root and what state it is in. Main thread only.

#include "NotesFolder.h"
#include "NotesSettings.h"

#include <QtCore/QObject>

namespace Quillora {

// Probes of the notes folder on the disk.
namespace NotesFolderAccess {
// Creates home + "Documents/Quillora Notes" when missing (failures ignored) and returns it.
QString ensureDefaultFolderExists(const QString &home);
NotesFolderFacts facts(const QString &folder);
// Removable media ("/media/<user>/<disk>", "/run/media/<user>/<disk>", "/mnt/<disk>") count as
// mounted only while that folder is a mount point; every other path lies on a mounted volume.
bool volumeIsMounted(const QString &folder);
} // namespace NotesFolderAccess

class NotesPreferences final : public QObject {
    Q_OBJECT

public:
    // Loads the settings from `store` (never fails). `home` is the user's home folder.
    explicit NotesPreferences(NotesSettingsStore store, QString home, QObject *parent = nullptr);

    const NotesSettings &settings() const { return m_settings; }
    // Stores the value; a different value is saved at once (a failure sets lastWriteError and
    // keeps the value in memory, to be saved with the next change). An equal value is silent.
    void setSettings(const NotesSettings &settings);
    const std::optional<QString> &lastWriteError() const { return m_lastWriteError; }

    // The user's home folder, which holds the default notes folder.
    const QString &home() const { return m_home; }
    // The chosen folder while one is recorded, else the default folder. Not cached.
    QString root() const;
    NotesFolderState folderState() const;
    // Records a newly chosen folder (path and bookmark in one write). A change that cannot be
    // saved is refused: the settings stay as they were and false comes back, so the notebook
    // never moves to a folder that the next start would not find again.
    bool setRoot(const QString &folder);

Q_SIGNALS:
    void settingsChanged();
    void lastWriteErrorChanged();

private:
    bool save();
    void setLastWriteError(const std::optional<QString> &error);

    NotesSettingsStore m_store;
    QString m_home;
    NotesSettings m_settings;
    std::optional<QString> m_lastWriteError;
};

} // namespace Quillora
