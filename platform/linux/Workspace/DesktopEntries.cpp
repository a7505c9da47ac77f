#include "DesktopEntries.h"

#include <QtCore/QDir>
#include <QtCore/QDirIterator>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QSet>

using namespace Qt::StringLiterals;

namespace Quillora::Internal {

namespace {

// The escapes of string values in desktop entries.
QString unescaped(QStringView value)
{
    QString out;
    out.reserve(value.size());
    for (qsizetype i = 0; i < value.size(); ++i) {
        const QChar c = value[i];
        if (c != u'\\' || i + 1 == value.size()) {
            out += c;
            continue;
        }
        const QChar next = value[++i];
        if (next == u's')
            out += u' ';
        else if (next == u'n')
            out += u'\n';
        else if (next == u't')
            out += u'\t';
        else if (next == u'r')
            out += u'\r';
        else if (next == u'\\')
            out += u'\\';
        else
            out += value.mid(i - 1, 2);
    }
    return out;
}

QString absoluteOr(const QString &path, const QString &fallback)
{
    return !path.isEmpty() && QDir::isAbsolutePath(path) ? path : fallback;
}

} // namespace

QStringList DesktopEntries::searchFolders()
{
    QStringList bases { absoluteOr(qEnvironmentVariable("XDG_DATA_HOME"),
                                   QDir::homePath() + u"/.local/share"_s) };
    QString dirs = qEnvironmentVariable("XDG_DATA_DIRS");
    if (dirs.isEmpty())
        dirs = u"/usr/local/share:/usr/share"_s;
    for (const QString &dir : dirs.split(u':', Qt::SkipEmptyParts)) {
        // Relative entries are invalid and ignored.
        if (QDir::isAbsolutePath(dir))
            bases << dir;
    }
    QStringList folders;
    for (const QString &base : bases) {
        const QString folder = QDir::cleanPath(base + u"/applications"_s);
        if (!folders.contains(folder))
            folders << folder;
    }
    return folders;
}

std::optional<DesktopEntry> DesktopEntries::parse(const QByteArray &contents, const QString &id,
                                                  const QString &localeName)
{
    // Name[de_DE] before Name[de] before Name.
    const QString language = localeName.section(u'_', 0, 0);
    const QStringList nameKeys { u"Name["_s + localeName + u']', u"Name["_s + language + u']',
                                 u"Name"_s };
    QString names[3];
    QString type;
    bool hidden = false;
    bool inMainGroup = false;
    DesktopEntry entry;
    entry.id = id;
    for (const QByteArray &rawLine : contents.split('\n')) {
        const QString line = QString::fromUtf8(rawLine).trimmed();
        if (line.isEmpty() || line.startsWith(u'#'))
            continue;
        if (line.startsWith(u'[')) {
            inMainGroup = line == u"[Desktop Entry]"_s;
            continue;
        }
        if (!inMainGroup)
            continue;
        const qsizetype equals = line.indexOf(u'=');
        if (equals <= 0)
            continue;
        const QString key = line.left(equals).trimmed();
        const QString value = unescaped(QStringView(line).mid(equals + 1).trimmed());
        if (key == u"Type"_s)
            type = value;
        else if (key == u"Hidden"_s)
            hidden = value == u"true"_s;
        else if (key == u"StartupWMClass"_s)
            entry.startupWMClass = value;
        for (int i = 0; i < 3; ++i) {
            if (key == nameKeys[i])
                names[i] = value;
        }
    }
    if (hidden || type != u"Application"_s)
        return std::nullopt;
    for (const QString &name : names) {
        if (!name.isEmpty()) {
            entry.name = name;
            break;
        }
    }
    return entry;
}

DesktopEntries::Stamp DesktopEntries::stampOf(const QStringList &folders)
{
    // Every entry file with its size and time: a new, removed or rewritten file changes it even
    // within the file system's time granularity.
    Stamp stamp;
    for (const QString &folder : folders) {
        stamp.push_back({ folder, {}, -1 });
        QDirIterator it(folder, { u"*.desktop"_s }, QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            it.next();
            const QFileInfo info = it.fileInfo();
            stamp.push_back({ info.filePath(), info.lastModified(), info.size() });
        }
    }
    return stamp;
}

void DesktopEntries::refresh(const QStringList &folders, const QString &localeName)
{
    Stamp stamp = stampOf(folders);
    if (m_read && stamp == m_stamp && localeName == m_localeName)
        return;
    m_read = true;
    m_stamp = std::move(stamp);
    m_localeName = localeName;
    m_entries.clear();
    QSet<QString> seen;
    for (const QString &folder : folders) {
        const QDir root(folder);
        QDirIterator it(folder, { u"*.desktop"_s }, QDir::Files, QDirIterator::Subdirectories);
        QStringList paths;
        while (it.hasNext())
            paths << it.next();
        // Directory order is arbitrary; sorted, the same folder always gives the same order.
        paths.sort();
        for (const QString &path : paths) {
            QString id = root.relativeFilePath(path);
            id.chop(8); // ".desktop"
            id.replace(u'/', u'-');
            if (seen.contains(id))
                continue;
            seen.insert(id);
            QFile file(path);
            if (!file.open(QIODevice::ReadOnly))
                continue;
            if (auto entry = parse(file.readAll(), id, localeName))
                m_entries.push_back(std::move(*entry));
        }
    }
}

const DesktopEntry *DesktopEntries::forWindowClass(const QString &windowClass) const
{
    if (windowClass.isEmpty())
        return nullptr;
    for (const DesktopEntry &entry : m_entries) {
        if (entry.startupWMClass.compare(windowClass, Qt::CaseInsensitive) == 0)
            return &entry;
    }
    for (const DesktopEntry &entry : m_entries) {
        if (entry.id.compare(windowClass, Qt::CaseInsensitive) == 0)
            return &entry;
    }
    return nullptr;
}

FrontApplication identify(const QString &instance, const QString &windowClass,
                          const DesktopEntries &entries)
{
    FrontApplication front;
    front.windowClass = windowClass.isEmpty() ? instance : windowClass;
    const DesktopEntry *entry = entries.forWindowClass(windowClass);
    if (!entry)
        entry = entries.forWindowClass(instance);
    std::optional<QString> alias = aliasedIdentifier(windowClass);
    if (!alias)
        alias = aliasedIdentifier(instance);
    if (alias)
        front.bundleID = alias;
    else if (entry)
        front.bundleID = entry->id;
    front.name = entry && !entry->name.isEmpty() ? entry->name : front.windowClass;
    return front;
}

} // namespace Quillora::Internal
