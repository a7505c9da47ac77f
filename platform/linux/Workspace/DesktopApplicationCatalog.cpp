#include "DesktopApplicationCatalog.h"

#include <QtCore/QDir>
#include <QtCore/QFileInfo>
#include <QtCore/QFileSystemWatcher>
#include <QtCore/QLocale>
#include <QtCore/QSet>
#include <QtCore/QThreadPool>
#include <QtCore/QTimer>

#include <algorithm>
#include <mutex>

using namespace Qt::StringLiterals;

namespace Quillora {

struct DesktopApplicationCatalog::Shared {
    QStringList folders;
    QString localeName;
    // One reading at a time; the working set keeps the stamps that tell whether anything changed.
    std::mutex readLock;
    Internal::DesktopEntries working;
    std::mutex lock;
    std::shared_ptr<const Internal::DesktopEntries> current;
    // Cleared when the catalog goes, so a reading that ends later announces nothing.
    DesktopApplicationCatalog *owner = nullptr;
};

namespace {

void readEntries(const std::shared_ptr<DesktopApplicationCatalog::Shared> &shared)
{
    std::lock_guard reading(shared->readLock);
    const bool changed = shared->working.refresh(shared->folders, shared->localeName);
    std::lock_guard guard(shared->lock);
    if (!changed && shared->current)
        return;
    shared->current = std::make_shared<const Internal::DesktopEntries>(shared->working);
    if (DesktopApplicationCatalog *owner = shared->owner) {
        // Posted while the owner is known to live; Qt drops it if the owner goes before it runs.
        QMetaObject::invokeMethod(
            owner, [owner] { Q_EMIT owner->changed(); }, Qt::QueuedConnection);
    }
}

InstalledApplication installedApplication(const Internal::DesktopEntry &entry)
{
    return { entry.identifier, entry.name.isEmpty() ? entry.id : entry.name, entry.categories,
             entry.iconName };
}

} // namespace

DesktopApplicationCatalog::DesktopApplicationCatalog(QStringList folders, QString localeName,
                                                     QObject *parent)
    : ApplicationCatalog(parent)
    , m_shared(std::make_shared<Shared>())
    , m_watcher(new QFileSystemWatcher(this))
    , m_settle(new QTimer(this))
{
    m_shared->folders
        = folders.isEmpty() ? Internal::DesktopEntries::searchFolders() : std::move(folders);
    m_shared->localeName = localeName.isEmpty() ? QLocale::system().name() : std::move(localeName);
    m_shared->owner = this;
    // An installation writes several files in a row: read once it has settled.
    m_settle->setSingleShot(true);
    m_settle->setInterval(250);
    connect(m_settle, &QTimer::timeout, this, [this] {
        watchFolders();
        scheduleRead();
    });
    connect(m_watcher, &QFileSystemWatcher::directoryChanged, m_settle,
            qOverload<>(&QTimer::start));
    watchFolders();
    scheduleRead();
}

DesktopApplicationCatalog::~DesktopApplicationCatalog()
{
    std::lock_guard guard(m_shared->lock);
    m_shared->owner = nullptr;
}

void DesktopApplicationCatalog::scheduleRead()
{
    QThreadPool::globalInstance()->start([shared = m_shared] { readEntries(shared); });
}

void DesktopApplicationCatalog::watchFolders()
{
    // Each folder with its subfolders; a folder that does not exist yet is watched through the
    // nearest one above it that does, so its creation is seen.
    QSet<QString> wanted;
    for (const QString &folder : std::as_const(m_shared->folders)) {
        QString existing = folder;
        while (!QFileInfo(existing).isDir()) {
            const QString parent = QFileInfo(existing).absolutePath();
            if (parent == existing)
                break;
            existing = parent;
        }
        if (!QFileInfo(existing).isDir())
            continue;
        wanted.insert(existing);
        if (existing != folder)
            continue;
        QDir root(folder);
        const auto subfolders = root.entryInfoList(QDir::Dirs | QDir::NoDotAndDotDot);
        for (const QFileInfo &sub : subfolders)
            wanted.insert(sub.absoluteFilePath());
    }
    const QStringList watched = m_watcher->directories();
    const QSet<QString> had(watched.begin(), watched.end());
    const QSet<QString> gone = had - wanted;
    if (!gone.isEmpty())
        m_watcher->removePaths(QStringList(gone.begin(), gone.end()));
    const QSet<QString> added = wanted - had;
    if (!added.isEmpty())
        m_watcher->addPaths(QStringList(added.begin(), added.end()));
}

std::shared_ptr<const Internal::DesktopEntries> DesktopApplicationCatalog::entries() const
{
    {
        std::lock_guard guard(m_shared->lock);
        if (m_shared->current)
            return m_shared->current;
    }
    // Not read yet: read here (or wait for the reading under way) rather than answer from nothing.
    readEntries(m_shared);
    std::lock_guard guard(m_shared->lock);
    return m_shared->current;
}

std::optional<InstalledApplication> DesktopApplicationCatalog::find(const QString &identifier) const
{
    const auto snapshot = entries();
    if (const Internal::DesktopEntry *entry = snapshot->forIdentifier(identifier))
        return installedApplication(*entry);
    return std::nullopt;
}

QList<InstalledApplication> DesktopApplicationCatalog::installed() const
{
    const auto snapshot = entries();
    QList<InstalledApplication> apps;
    QSet<QString> seen;
    for (const Internal::DesktopEntry &entry : snapshot->entries()) {
        if (!entry.listed || seen.contains(entry.identifier))
            continue;
        seen.insert(entry.identifier);
        apps.append(installedApplication(entry));
    }
    std::stable_sort(apps.begin(), apps.end(), [](const auto &a, const auto &b) {
        return a.name.localeAwareCompare(b.name) < 0;
    });
    return apps;
}

} // namespace Quillora

#include "moc_DesktopApplicationCatalog.cpp"
