#pragma once

#include "Workspace.h"

#include <QtCore/QDateTime>
#include <QtCore/QHash>
#include <QtCore/QList>
#include <QtCore/QString>
#include <QtCore/QStringList>

#include <optional>
#include <vector>

namespace Quillora::Internal {

// What identifies an installed application: its desktop entry's id (the file's path below an
// "applications" folder, slashes as dashes, without ".desktop"), its name in the user's language,
// the window class it declares, the program its Exec line starts, and what it says of itself
// (Categories, Icon, whether menus list it).
struct DesktopEntry {
    QString id;
    QString name;
    QString startupWMClass;
    // The program's file name without its folder ("mousepad" for "/usr/bin/mousepad %F"); empty
    // when the line starts a launcher (flatpak, a shell) that says nothing about the window.
    QString program;
    std::optional<QString> categories;
    QString iconName;
    // False for NoDisplay entries: they name windows but are not offered to the user.
    bool listed = true;
    // What the front-window detection reports for this application's windows.
    QString identifier;
};

// The identifier the per-application rules know an application by, and what it is, for the
// window classes and desktop ids of applications the rules name: browsers, chat and mail
// clients, terminals, password managers, editors.
struct ApplicationAlias {
    QString identifier;
    // Used when the application has no desktop entry to say it.
    std::optional<QString> categories;
};

// The alias of a window class, instance name, desktop id or program name, compared without
// regard to case; none for an unknown one.
std::optional<ApplicationAlias> aliasFor(const QString &key);

// The installed applications' desktop entries, in the order the desktop looks them up: the
// user's own folder first ($XDG_DATA_HOME/applications), then each of $XDG_DATA_DIRS. An id found
// earlier hides the same id later, also when the earlier entry is hidden (that is how a user
// removes a system entry).
class DesktopEntries final {
public:
    // The "applications" folders of the current environment, in lookup order.
    static QStringList searchFolders();
    // Parses one entry; none for a file that is no application or is hidden. The identifier is
    // left empty: it is given when the entry joins a set.
    static std::optional<DesktopEntry> parse(const QByteArray &contents, const QString &id,
                                             const QString &localeName);
    // The identifier of an entry: the alias of its id, declared class, the id's last dotted
    // part or its program, in that order; else its id.
    static QString identifierOf(const DesktopEntry &entry);

    // Reads the folders unless they, and every entry file in them, are unchanged since the last
    // call with the same locale. Answers whether anything was read.
    bool refresh(const QStringList &folders, const QString &localeName);

    // Entries compared without regard to case: the one whose id is `id` (a ".desktop" suffix and
    // a folder are ignored).
    const DesktopEntry *forDesktopID(const QString &id) const;
    // The entry that declares `windowClass` as its StartupWMClass, else the one whose id, the
    // id's last dotted part or program is the class.
    const DesktopEntry *forWindowClass(const QString &windowClass) const;
    // The first entry with this identifier (exact).
    const DesktopEntry *forIdentifier(const QString &identifier) const;

    const std::vector<DesktopEntry> &entries() const { return m_entries; }

private:
    struct FileStamp {
        QString path;
        QDateTime modified;
        qint64 size = 0;
        friend bool operator==(const FileStamp &, const FileStamp &) = default;
    };
    using Stamp = std::vector<FileStamp>;
    static Stamp stampOf(const QStringList &folders);
    void index();
    const DesktopEntry *at(const QHash<QString, qsizetype> &index, const QString &key) const;

    Stamp m_stamp;
    QString m_localeName;
    bool m_read = false;
    std::vector<DesktopEntry> m_entries;
    QHash<QString, qsizetype> m_byClass, m_byID, m_byLastPart, m_byProgram, m_byIdentifier;
};

// What a top-level window says about its application: WM_CLASS (instance and class) and the
// desktop-file names toolkits set (_GTK_APPLICATION_ID, _KDE_NET_WM_DESKTOP_FILE).
struct WindowFacts {
    QString instance;
    QString windowClass;
    QString gtkApplicationID;
    QString kdeDesktopFile;
};

// The front application of a window. Its identifier, first that applies: the alias of the class
// (else of the instance); the window's own desktop-file hints; the desktop entry found for the
// class (else the instance); the class itself in lower case. A window with neither class nor
// instance has none. The name and categories come from the entry, else the class and the alias.
FrontApplication identify(const WindowFacts &window, const DesktopEntries &entries);

} // namespace Quillora::Internal
