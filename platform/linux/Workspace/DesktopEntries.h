#pragma once

#include "Workspace.h"

#include <QtCore/QDateTime>
#include <QtCore/QList>
#include <QtCore/QString>
#include <QtCore/QStringList>

#include <optional>
#include <vector>

namespace Quillora::Internal {

// What identifies an installed application: its desktop entry's id (the file's path below an
// "applications" folder, slashes as dashes, without ".desktop"), its name in the user's language,
// and the window class it declares.
struct DesktopEntry {
    QString id;
    QString name;
    QString startupWMClass;
};

// The installed applications' desktop entries, in the order the desktop looks them up: the
// user's own folder first ($XDG_DATA_HOME/applications), then each of $XDG_DATA_DIRS. An id found
// earlier hides the same id later, also when the earlier entry is hidden (that is how a user
// removes a system entry). Read again whenever one of the folders changed.
class DesktopEntries final {
public:
    // The "applications" folders of the current environment, in lookup order.
    static QStringList searchFolders();
    // Parses one entry; none for a file that is no application or is hidden.
    static std::optional<DesktopEntry> parse(const QByteArray &contents, const QString &id,
                                             const QString &localeName);

    // Reads the folders unless they are unchanged since the last call.
    void refresh(const QStringList &folders, const QString &localeName);

    // The entry that declares `windowClass` as its StartupWMClass, else the one whose id is the
    // class, both compared without regard to case.
    const DesktopEntry *forWindowClass(const QString &windowClass) const;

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

    Stamp m_stamp;
    QString m_localeName;
    bool m_read = false;
    std::vector<DesktopEntry> m_entries;
};

// The identifier a known application's window class stands for in the per-application rules,
// compared without regard to case; none for an unknown class.
std::optional<QString> aliasedIdentifier(const QString &windowClass);

// The front application for a window with WM_CLASS `instance` and `windowClass`: the alias
// table's identifier when it knows the class (else the instance), otherwise the id of the
// desktop entry found for the class (else the instance); the entry's name, else the class.
FrontApplication identify(const QString &instance, const QString &windowClass,
                          const DesktopEntries &entries);

} // namespace Quillora::Internal
