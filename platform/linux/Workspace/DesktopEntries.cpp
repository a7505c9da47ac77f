/*
 * Turns the desktop's entry files into a searchable set and matches a window to one of them.
 * refresh() compares the folders' stamps with the stored ones and, when they differ, parses the
 * files, gives each kept entry its identifier and rebuilds the lookup tables. The tables hold
 * positions in m_entries, so they must be rebuilt whenever that vector changes. Lookups hand out
 * pointers into the same vector, which a later refresh() that reads again makes invalid.
 * identify() sits on top and weighs the window's hints, the alias table and the entries found.
 */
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
        // A backslash at the very end has nothing to escape and is kept as it is.
        if (c != u'\\' || i + 1 == value.size()) {
            out += c;
            continue;
        }
        // Consuming the escaped character here keeps it from being read again: two backslashes
        // followed by n give one backslash and an n, not a line break. An unknown escape such as
        // \; keeps both characters.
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
    // A relative path counts as unset, so it gives the fallback too.
    return !path.isEmpty() && QDir::isAbsolutePath(path) ? path : fallback;
}

} // namespace

QStringList DesktopEntries::searchFolders()
{
    // The order is the precedence: refresh() keeps the first file it meets for an id, so the
    // user's folder has to come first.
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
        // Cleaning makes different spellings comparable: "/usr/share/" and "/usr/share" both
        // become "/usr/share/applications", and the folder is read once, at its earliest place.
        const QString folder = QDir::cleanPath(base + u"/applications"_s);
        if (!folders.contains(folder))
            folders << folder;
    }
    return folders;
}

namespace {

// The program an Exec line starts: its first word after any "env NAME=value" prefix, unquoted,
// without its folder. Launchers that run something else (flatpak, snap, a shell) give none: the
// window is known by the application they start, which its id or class names instead.
QString programOf(const QString &exec)
{
    // Splits the line into words first, then picks one. For example, env LANG=C "/opt/My App/run"
    // %U gives the words env, LANG=C, /opt/My App/run and %U; the first two are skipped and the
    // result is "run".
    QStringList words;
    QString word;
    bool quoted = false, inWord = false;
    for (qsizetype i = 0; i < exec.size(); ++i) {
        const QChar c = exec[i];
        if (c == u'"') {
            quoted = !quoted;
            // A quote starts a word even if nothing follows inside it, so "" counts as an empty
            // word rather than vanishing.
            inWord = true;
        } else if (c == u'\\' && quoted && i + 1 < exec.size()) {
            word += exec[++i];
        } else if (c.isSpace() && !quoted) {
            if (inWord)
                words << word;
            word.clear();
            inWord = false;
        } else {
            word += c;
            inWord = true;
        }
    }
    // The last word has no space after it to close it.
    if (inWord)
        words << word;
    qsizetype first = 0;
    if (first < words.size() && QFileInfo(words[first]).fileName() == u"env"_s) {
        ++first;
        // An assignment needs a name before its equals sign; a word starting with "=" ends the
        // prefix.
        while (first < words.size() && words[first].contains(u'=')
               && !words[first].startsWith(u'='))
            ++first;
    }
    if (first >= words.size())
        return {};
    const QString program = QFileInfo(words[first]).fileName();
    static const QStringList launchers { u"flatpak"_s, u"snap"_s,    u"sh"_s,     u"bash"_s,
                                         u"env"_s,     u"python3"_s, u"python"_s, u"java"_s };
    if (program.isEmpty() || launchers.contains(program))
        return {};
    return program;
}

QString lastDottedPart(const QString &id)
{
    // An id without dots comes back whole: "org.gnome.Nautilus" gives "Nautilus", "firefox" gives
    // "firefox".
    return id.section(u'.', -1);
}

QString normalisedDesktopID(QString id)
{
    // A hint may be a file name or a path; the id is the name without ".desktop".
    id = QFileInfo(id).fileName();
    if (id.endsWith(u".desktop"_s, Qt::CaseInsensitive))
        id.chop(8);
    return id;
}

} // namespace

std::optional<DesktopEntry> DesktopEntries::parse(const QByteArray &contents, const QString &id,
                                                  const QString &localeName)
{
    // Name[de_DE] before Name[de] before Name.
    const QString language = localeName.section(u'_', 0, 0);
    // For a locale without a territory, such as "de", the first two keys are the same, and the
    // loop below fills both slots.
    const QStringList nameKeys { u"Name["_s + localeName + u']', u"Name["_s + language + u']',
                                 u"Name"_s };
    // Collected by preference and chosen after the loop, because the file may list the
    // translations in any order.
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
            // Other groups, such as those for an entry's actions, carry Name and Exec keys of
            // their own, which would overwrite the application's.
            inMainGroup = line == u"[Desktop Entry]"_s;
            continue;
        }
        if (!inMainGroup)
            continue;
        const qsizetype equals = line.indexOf(u'=');
        if (equals <= 0)
            continue;
        const QString key = line.left(equals).trimmed();
        // Trimmed before unescaping, so a space written as \s at either end of the value survives.
        const QString value = unescaped(QStringView(line).mid(equals + 1).trimmed());
        if (key == u"Type"_s)
            type = value;
        else if (key == u"Hidden"_s)
            hidden = value == u"true"_s;
        else if (key == u"NoDisplay"_s)
            entry.listed = value != u"true"_s;
        else if (key == u"StartupWMClass"_s)
            entry.startupWMClass = value;
        else if (key == u"Exec"_s)
            entry.program = programOf(value);
        else if (key == u"Categories"_s && !value.isEmpty())
            entry.categories = value;
        else if (key == u"Icon"_s)
            entry.iconName = value;
        for (int i = 0; i < 3; ++i) {
            if (key == nameKeys[i])
                names[i] = value;
        }
    }
    // Only Hidden drops the entry; NoDisplay merely clears `listed`, so its windows can still be
    // matched.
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

QString DesktopEntries::identifierOf(const DesktopEntry &entry)
{
    // An entry "firefox_firefox" that declares the class "firefox" has no alias for its id, but
    // its class gives "org.mozilla.firefox". Case is kept when the id itself is returned.
    for (const QString &key :
         { entry.id, entry.startupWMClass, lastDottedPart(entry.id), entry.program }) {
        if (key.isEmpty())
            continue;
        if (const auto alias = aliasFor(key))
            return alias->identifier;
    }
    return entry.id;
}

DesktopEntries::Stamp DesktopEntries::stampOf(const QStringList &folders)
{
    // Every entry file with its size and time: a new, removed or rewritten file changes it even
    // within the file system's time granularity.
    Stamp stamp;
    for (const QString &folder : folders) {
        // The marker makes the folder list part of the stamp, so adding or reordering folders
        // counts as a change even when they are empty. No real file has size -1.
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

bool DesktopEntries::refresh(const QStringList &folders, const QString &localeName)
{
    // Taken before the files are read, so a file rewritten during the reading differs from this
    // stamp at the next call.
    Stamp stamp = stampOf(folders);
    // Without m_read, a first call with no folders and an empty locale would equal the initial
    // state and report that nothing was read.
    if (m_read && stamp == m_stamp && localeName == m_localeName)
        return false;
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
            // Below the folder, "kde/konsole.desktop" becomes "kde/konsole" and then
            // "kde-konsole".
            QString id = root.relativeFilePath(path);
            id.chop(8); // ".desktop"
            id.replace(u'/', u'-');
            if (seen.contains(id))
                continue;
            // The id is claimed before the file is opened or parsed, so a hidden, unreadable or
            // non-application file still hides the same id in later folders.
            seen.insert(id);
            QFile file(path);
            if (!file.open(QIODevice::ReadOnly))
                continue;
            if (auto entry = parse(file.readAll(), id, localeName)) {
                // Has to be set before index() runs, which files the entry under it.
                entry->identifier = identifierOf(*entry);
                m_entries.push_back(std::move(*entry));
            }
        }
    }
    index();
    return true;
}

void DesktopEntries::index()
{
    // Positions rather than pointers are stored, so a copy of the whole set has tables that fit
    // its own vector.
    m_byClass.clear();
    m_byID.clear();
    m_byLastPart.clear();
    m_byProgram.clear();
    m_byIdentifier.clear();
    // The first entry in lookup order keeps a key.
    auto add = [](QHash<QString, qsizetype> &index, const QString &key, qsizetype i) {
        if (!key.isEmpty() && !index.contains(key))
            index.insert(key, i);
    };
    for (qsizetype i = 0; i < qsizetype(m_entries.size()); ++i) {
        const DesktopEntry &entry = m_entries[size_t(i)];
        add(m_byClass, entry.startupWMClass.toLower(), i);
        add(m_byID, entry.id.toLower(), i);
        add(m_byLastPart, lastDottedPart(entry.id).toLower(), i);
        add(m_byProgram, entry.program.toLower(), i);
        // Unlike the other keys this one is not lowered, which is why forIdentifier() matches case
        // exactly.
        add(m_byIdentifier, entry.identifier, i);
    }
}

const DesktopEntry *DesktopEntries::at(const QHash<QString, qsizetype> &index,
                                       const QString &key) const
{
    // The key must already be in the form index() stored: lower case for all tables but
    // m_byIdentifier.
    const auto found = index.find(key);
    return found == index.end() ? nullptr : &m_entries[size_t(*found)];
}

const DesktopEntry *DesktopEntries::forDesktopID(const QString &id) const
{
    const QString wanted = normalisedDesktopID(id).toLower();
    return wanted.isEmpty() ? nullptr : at(m_byID, wanted);
}

const DesktopEntry *DesktopEntries::forWindowClass(const QString &windowClass) const
{
    if (windowClass.isEmpty())
        return nullptr;
    const QString key = windowClass.toLower();
    // One table is searched for the whole set before the next, so a declared class wins over an id
    // match even if its entry comes later in lookup order.
    for (const auto *index : { &m_byClass, &m_byID, &m_byLastPart, &m_byProgram }) {
        if (const DesktopEntry *entry = at(*index, key))
            return entry;
    }
    return nullptr;
}

const DesktopEntry *DesktopEntries::forIdentifier(const QString &identifier) const
{
    return at(m_byIdentifier, identifier);
}

FrontApplication identify(const WindowFacts &window, const DesktopEntries &entries)
{
    FrontApplication front;
    front.windowClass = window.windowClass.isEmpty() ? window.instance : window.windowClass;

    // The toolkit's own word on the desktop file beats a guess from the class.
    std::optional<QString> hinted;
    const DesktopEntry *entry = nullptr;
    // Only the first hint that is not empty counts. If it names no entry, the other hint is not
    // tried, and the search goes on with the class.
    for (const QString &hint : { window.gtkApplicationID, window.kdeDesktopFile }) {
        const QString id = normalisedDesktopID(hint.trimmed());
        if (id.isEmpty())
            continue;
        hinted = id;
        entry = entries.forDesktopID(id);
        break;
    }
    const bool entryFromHint = entry != nullptr;
    // An entry found this way after a failed hint still supplies the name and categories, although
    // the identifier then comes from the hint or an alias.
    if (!entry)
        entry = entries.forWindowClass(window.windowClass);
    if (!entry)
        entry = entries.forWindowClass(window.instance);

    // The alias of the class or instance outranks the entry and the hints for the identifier, so a
    // known application gets the same one whether or not its entry is installed.
    std::optional<ApplicationAlias> alias = aliasFor(window.windowClass);
    if (!alias)
        alias = aliasFor(window.instance);
    if (alias) {
        front.bundleID = alias->identifier;
    } else if (hinted && !entryFromHint) {
        // A hint naming no installed entry is still the application's own word on its id.
        const auto hintAlias = aliasFor(*hinted);
        front.bundleID = hintAlias ? hintAlias->identifier : *hinted;
    } else if (entry) {
        front.bundleID = entry->identifier;
    } else if (!front.windowClass.isEmpty()) {
        // With no alias, hint or entry, a window of class "MyTool" gets the identifier "mytool"
        // but keeps "MyTool" as its name.
        front.bundleID = front.windowClass.toLower();
    }

    front.name = entry && !entry->name.isEmpty() ? entry->name : front.windowClass;
    // An xterm window without an entry still gets "System;TerminalEmulator;" from its alias.
    if (entry && entry->categories)
        front.categoryType = entry->categories;
    else if (alias)
        front.categoryType = alias->categories;
    return front;
}

} // namespace Quillora::Internal
