#include "NoteStore.h"

#include "NoteFile.h"
#include "NoteFileName.h"
#include "NoteIdentities.h"
#include "NotesFolder.h"

#include "Base/Worker.h"
#include "Base/Text.h"
#include "Base/Uuid.h"

#include <QtCore/QCryptographicHash>
#include <QtCore/QFileInfo>
#include <QtCore/QFuture>
#include <QtCore/QMutex>
#include <QtCore/QMutexLocker>
#include <QtCore/QPromise>
#include <QtCore/QThreadPool>

#include <QCoro/QCoroFuture>

#include <algorithm>

namespace Quillora {

namespace {

const QString untitled = QStringLiteral("Untitled");

// (relative path, stat) of every note file below a folder, in listing order.
using Listing = QList<std::pair<QString, NoteFileStat>>;

QString folderOf(const QString &relativePath)
{
    const qsizetype slash = relativePath.lastIndexOf(QLatin1Char('/'));
    return slash < 0 ? QString() : relativePath.first(slash);
}

QString baseNameOf(const QString &relativePath)
{
    QString name = relativePath.sliced(relativePath.lastIndexOf(QLatin1Char('/')) + 1);
    const QString extension = QLatin1Char('.') + NoteFileName::fileExtension;
    if (name.endsWith(extension))
        name.chop(extension.size());
    return name;
}

} // namespace

bool listsBefore(const NotePageCursor &a, const NotePageCursor &b)
{
    if (a.modified != b.modified)
        return a.modified > b.modified;
    return a.relativePath < b.relativePath;
}

std::optional<NotePageCursor> lastListed(const QList<NoteRecord> &notes)
{
    std::optional<NotePageCursor> result;
    for (const NoteRecord &note : notes) {
        const NotePageCursor place { note.modified, note.relativePath };
        if (!result || listsBefore(*result, place))
            result = place;
    }
    return result;
}

bool NotesFolderRelocation::isEmpty() const
{
    return moved.isEmpty() && alreadyThere.isEmpty() && conflicts.isEmpty() && failed.isEmpty();
}

bool NotesFolderRelocation::needsAttention() const
{
    return !conflicts.isEmpty() || !failed.isEmpty();
}

NoteChangedOnDiskError::NoteChangedOnDiskError()
    : Error(QStringLiteral("Another program changed the note on disk."))
{
}

NoteRestoreError::NoteRestoreError(Kind kind)
    : Error(QStringLiteral("The note is not in the Trash any more."))
    , m_kind(kind)
{
}

// The store's state and its operations as plain synchronous steps. Only one step runs at a time
// (the store's queue), on a worker thread; root and lastWrite are also read from the main thread.
class NoteStore::Core final {
public:
    Core(QString root, std::shared_ptr<NoteFileSystem> fileSystem, UuidSource uuids)
        : m_root(std::move(root))
        , m_fs(std::move(fileSystem))
        , m_uuids(std::move(uuids))
    {
    }

    QString root() const
    {
        const QMutexLocker locker(&m_lock);
        return m_root;
    }
    std::optional<NoteLastWrite> lastWrite() const
    {
        const QMutexLocker locker(&m_lock);
        return m_lastWrite;
    }
    QString path(const QString &relativePath) const { return join(root(), relativePath); }
    static QString join(const QString &root, const QString &relativePath)
    {
        if (root.endsWith(QLatin1Char('/')))
            return root + relativePath;
        return root + QLatin1Char('/') + relativePath;
    }

    // A write killed between its temporary file and the rename leaves that file behind; the
    // first listing of a folder takes such leftovers away, before any write of this run starts.
    void sweepOnce()
    {
        {
            const QMutexLocker locker(&m_lock);
            if (m_swept)
                return;
            m_swept = true;
        }
        m_fs->removeUnfinishedWrites(root());
    }

    NotePage page(qsizetype limit, const std::optional<NotePageCursor> &before,
                  const QSet<QUuid> &keeping, const QSet<QString> &keepingPaths)
    {
        sweepOnce();
        Listing sorted = notesIn(root());
        // A total order, so that where one page ends the next one begins, with no note skipped
        // or listed twice even when many share a modification time.
        std::sort(sorted.begin(), sorted.end(),
                  [](const auto &a, const auto &b) { return listsBefore(placeOf(a), placeOf(b)); });
        Listing candidates;
        if (before) {
            for (const auto &entry : sorted) {
                if (listsBefore(*before, placeOf(entry)))
                    candidates.append(entry);
            }
        } else {
            candidates = sorted;
        }
        const qsizetype count = std::min(limit < 0 ? 0 : limit, candidates.size());
        const Listing onPage = candidates.first(count);

        NotePage result;
        result.hasMore = count < candidates.size();
        if (!onPage.isEmpty())
            result.nextBefore = placeOf(onPage.last());

        QSet<QString> pagePaths;
        for (const auto &entry : onPage)
            pagePaths.insert(entry.first);
        Listing extras;
        Listing extrasByHint;
        if (!before && (!keeping.isEmpty())) {
            for (const auto &entry : sorted) {
                if (pagePaths.contains(entry.first))
                    continue;
                if (keeping.contains(NoteStore::stableID(entry.first)))
                    extras.append(entry);
                else if (keepingPaths.contains(entry.first))
                    extrasByHint.append(entry);
            }
        }

        for (const auto &entry : onPage + extras) {
            if (auto record = read(entry))
                result.notes.append(*record);
        }
        identify(result.notes);
        QSet<QUuid> found;
        for (const NoteRecord &record : std::as_const(result.notes))
            found.insert(record.id);
        // A pinned note with front matter is found where the index last saw it, but only while
        // the file there still is that note.
        for (const auto &entry : extrasByHint) {
            if (auto record = read(entry)) {
                identify(*record);
                if (keeping.contains(record->id) && !found.contains(record->id)) {
                    found.insert(record->id);
                    result.notes.append(*record);
                }
            }
        }
        return result;
    }

    NoteRecord newNote(const QDateTime &created, const QString &body)
    {
        const QString name = uuidText(freshUuid()).first(8);
        // Eight hex digits can repeat; a free name keeps the older note intact.
        const QString relative = NoteFileName::unique(
            name, QString(), [&](const QString &c) { return m_fs->exists(path(c)); });
        return put(NoteFileCodec::make(freshUuid(), created, body), relative);
    }

    NoteRecord save(const QString &body, const NoteRecord &record, NoteOverwrite overwrite)
    {
        const QString target = path(record.relativePath);
        QString current;
        bool gone = false;
        try {
            current = m_fs->contents(target);
        } catch (...) {
            // Gone: written again. There but unreadable: never replaced by what we cannot see.
            if (m_fs->exists(target))
                throw;
            gone = true;
        }
        const NoteFile parsed = NoteFileCodec::parse(current);
        // The words were written on the file as the page read it: a version another program
        // wrote meanwhile is not the page's to replace.
        if (overwrite == NoteOverwrite::ifUnchanged && !gone && parsed.body != record.body
            && !isOurOwn(record.relativePath, current))
            throw NoteChangedOnDiskError();
        QString block = parsed.rawFrontMatter.value_or(QString());
        // A copy that answered to a fresh id takes it into its front matter now that the user
        // wrote in it: from here on the file itself tells it from the note it was copied from.
        if (parsed.frontMatter) {
            if (const auto fresh
                = m_identities.standIn(record.relativePath, parsed.frontMatter->id))
                block = NoteFileCodec::withID(block, *fresh);
        }
        NoteRecord written = put(block + body, record.relativePath);
        // The record holds the words it was given rather than its own copy of them read back
        // from the file: the page's draft and the saved note share one text, which for a note
        // of megabytes is megabytes once instead of twice.
        if (written.body == body)
            written.body = body;
        return written;
    }

    NoteRecord rename(const NoteRecord &record, const QString &name)
    {
        const auto sanitised = NoteFileName::sanitised(name);
        if (!sanitised)
            throw NoteRenameError();
        const QString folder = folderOf(record.relativePath);
        if (*sanitised == baseNameOf(record.relativePath))
            return record;
        const QString relative = NoteFileName::unique(
            *sanitised, folder, [&](const QString &c) { return m_fs->exists(path(c)); });
        const QString destination = path(relative);
        m_fs->move(path(record.relativePath), destination);
        m_identities.moved(record.relativePath, relative);
        forget(record.relativePath);
        return placed(relative, destination);
    }

    NoteTrashReceipt trash(const NoteRecord &record)
    {
        const QString location = path(record.relativePath);
        const std::optional<QString> trashed = m_fs->moveToTrash(location);
        forget(record.relativePath);
        return NoteTrashReceipt { record, trashed, location };
    }

    bool discardBlank(const NoteRecord &record)
    {
        const QString location = path(record.relativePath);
        // Something written there since (another program, a sync) keeps the file; its front
        // matter alone is nothing written.
        if (!NoteFileCodec::parse(m_fs->contents(location)).body.trimmed().isEmpty())
            return false;
        m_fs->remove(location);
        forget(record.relativePath);
        return true;
    }

    NoteRecord restore(const NoteTrashReceipt &receipt)
    {
        if (!receipt.trashedPath)
            throw NoteRestoreError();
        const QString currentRoot = root();
        const QString folder = folderOf(receipt.record.relativePath);
        const QString base = baseNameOf(receipt.record.relativePath);

        // The original place only while it is free and inside the current notes folder; a
        // receipt from an earlier folder brings the note into the current one.
        QString relative;
        const auto original = NotesFolder::relativePath(receipt.originalPath, currentRoot);
        if (original && !m_fs->exists(receipt.originalPath)) {
            relative = *original;
        } else {
            relative = NoteFileName::unique(
                base, folder, [&](const QString &c) { return m_fs->exists(join(currentRoot, c)); });
        }
        const QString destination = join(currentRoot, relative);
        m_fs->createDirectory(QFileInfo(destination).absolutePath());
        m_fs->move(*receipt.trashedPath, destination);
        return placed(relative, destination);
    }

    NoteRecord duplicate(const NoteRecord &record, const std::optional<QString> &body,
                         const QDateTime &created)
    {
        QString copied;
        if (body) {
            copied = *body;
        } else {
            QString text;
            try {
                text = m_fs->contents(path(record.relativePath));
            } catch (...) {
            }
            copied = NoteFileCodec::parse(text).body;
        }
        const QString relative
            = NoteFileName::unique(baseNameOf(record.relativePath), folderOf(record.relativePath),
                                   [&](const QString &c) { return m_fs->exists(path(c)); });
        return put(NoteFileCodec::make(freshUuid(), created, copied), relative);
    }

    NotesFolderRelocation relocate(const QString &folder, bool moving)
    {
        const QString old = root();
        if (NotesFolder::isSameFolder(folder, old))
            return {};
        m_fs->createDirectory(folder);
        {
            const QMutexLocker locker(&m_lock);
            m_root = folder;
            m_lastWrite.reset();
            m_written.clear();
            m_swept = false;
        }
        m_identities.clear();
        if (!moving)
            return {};
        return moveFrom(old);
    }

    NotesFolderRelocation resumeMove(const QString &former)
    {
        if (NotesFolder::isSameFolder(former, root()))
            return {};
        return moveFrom(former);
    }

    // The notes at these relative paths as they are now; files that cannot be read are left out.
    QList<NoteRecord> readAll(const QStringList &relativePaths)
    {
        QList<NoteRecord> result;
        for (const QString &relative : relativePaths) {
            try {
                if (auto record = read({ relative, m_fs->stat(path(relative)) }))
                    result.append(*record);
            } catch (...) {
            }
        }
        identify(result);
        return result;
    }

    void learn(QHash<QUuid, QString> indexed) { m_identities.learn(std::move(indexed)); }

private:
    // Operations run one at a time, so the source is never asked from two threads at once.
    QUuid freshUuid() { return m_uuids(); }

    // Gives records read from their files the ids their notes answer to: a copy that carries
    // another file's id answers to a fresh one (NoteIdentities).
    void identify(QList<NoteRecord> &records)
    {
        m_identities.assign(records, [this](const QString &relative, const QUuid &id) {
            try {
                const NoteFile file = NoteFileCodec::parse(m_fs->contents(path(relative)));
                return (file.frontMatter ? file.frontMatter->id : NoteStore::stableID(relative))
                    == id;
            } catch (...) {
                return false;
            }
        });
    }
    void identify(NoteRecord &record)
    {
        QList<NoteRecord> one { record };
        identify(one);
        record = one.first();
    }

    static NotePageCursor placeOf(const std::pair<QString, NoteFileStat> &entry)
    {
        return { entry.second.modified, entry.first };
    }

    Listing notesIn(const QString &folder)
    {
        Listing result;
        const QList<NoteFileStat> listed = m_fs->enumerate(folder);
        result.reserve(listed.size());
        const QStringList spellings = NotesFolder::spellings(folder);
        for (const NoteFileStat &stat : listed) {
            if (!stat.path.endsWith(QLatin1Char('.') + NoteFileName::fileExtension))
                continue;
            if (auto relative = NotesFolder::relativePath(stat.path, spellings))
                result.append({ *relative, stat });
        }
        return result;
    }

    std::optional<NoteRecord> read(const std::pair<QString, NoteFileStat> &entry)
    {
        try {
            return record(m_fs->contents(entry.second.path), entry.first, entry.second);
        } catch (...) {
            return std::nullopt;
        }
    }

    static NoteRecord record(const QString &text, const QString &relativePath,
                             const NoteFileStat &stat)
    {
        const NoteFile file = NoteFileCodec::parse(text);
        NoteRecord result;
        result.id = file.frontMatter ? file.frontMatter->id : NoteStore::stableID(relativePath);
        result.relativePath = relativePath;
        result.title = NoteFileCodec::title(file.body).value_or(untitled);
        result.body = file.body;
        result.created = file.frontMatter ? file.frontMatter->created : stat.modified;
        result.modified = stat.modified;
        result.size = stat.size;
        return result;
    }

    NoteRecord put(const QString &text, const QString &relative)
    {
        const QString target = path(relative);
        m_fs->createDirectory(QFileInfo(target).absolutePath());
        m_fs->write(text, target);
        const NoteFileStat stat = m_fs->stat(target);
        remember(relative, stat, text);
        NoteRecord written = record(text, relative, stat);
        identify(written);
        return written;
    }

    // A file moved into place: its record as it now stands on disk.
    NoteRecord placed(const QString &relative, const QString &destination)
    {
        const NoteFileStat stat = m_fs->stat(destination);
        QString text;
        try {
            text = m_fs->contents(destination);
        } catch (...) {
        }
        remember(relative, stat, text);
        NoteRecord moved = record(text, relative, stat);
        identify(moved);
        return moved;
    }

    static QByteArray digest(const QString &text)
    {
        return QCryptographicHash::hash(text.toUtf8(), QCryptographicHash::Sha256);
    }
    void remember(const QString &relative, const NoteFileStat &stat, const QString &text)
    {
        m_written.insert(relative, digest(text));
        const QMutexLocker locker(&m_lock);
        m_lastWrite = NoteLastWrite { relative, stat.size, stat.modified };
    }
    void forget(const QString &relative)
    {
        m_written.remove(relative);
        const QMutexLocker locker(&m_lock);
        if (m_lastWrite && m_lastWrite->path == relative)
            m_lastWrite.reset();
    }
    // The file holds what this store last put there: nobody else wrote it since.
    bool isOurOwn(const QString &relative, const QString &text) const
    {
        const auto found = m_written.constFind(relative);
        return found != m_written.cend() && *found == digest(text);
    }

    NotesFolderRelocation moveFrom(const QString &old)
    {
        NotesFolderRelocation result;
        const Listing notes = notesIn(old);
        for (const auto &[relative, stat] : notes) {
            const QString destination = path(relative);
            if (!m_fs->exists(destination)) {
                try {
                    m_fs->createDirectory(QFileInfo(destination).absolutePath());
                    m_fs->move(stat.path, destination);
                    result.moved.append(relative);
                } catch (...) {
                    result.failed.append(relative);
                }
                continue;
            }
            std::optional<QString> there;
            std::optional<QString> here;
            try {
                there = m_fs->contents(destination);
                here = m_fs->contents(stat.path);
            } catch (...) {
            }
            if (!there || !here || !Text::canonicallyEqual(*there, *here)) {
                result.conflicts.append(relative);
                continue;
            }
            try {
                m_fs->moveToTrash(stat.path);
                result.alreadyThere.append(relative);
            } catch (...) {
                result.failed.append(relative);
            }
        }
        return result;
    }

    mutable QMutex m_lock;
    QString m_root;
    std::optional<NoteLastWrite> m_lastWrite;
    std::shared_ptr<NoteFileSystem> m_fs;
    const UuidSource m_uuids;
    NoteIdentities m_identities; // only touched within operations, which run one at a time
    // What this store last wrote or moved into place at each relative path (a digest of the
    // text), so a save can tell its own earlier write from another program's; within operations.
    QHash<QString, QByteArray> m_written;
    bool m_swept = false; // the root's leftover temporaries are gone
};

namespace {

} // namespace

NoteStore::NoteStore(const QString &root, std::shared_ptr<NoteFileSystem> fileSystem,
                     QObject *parent)
    : NoteStore(root, std::move(fileSystem), &QUuid::createUuid, parent)
{
}

NoteStore::NoteStore(const QString &root, std::shared_ptr<NoteFileSystem> fileSystem,
                     UuidSource uuids, QObject *parent)
    : QObject(parent)
    , m_core(std::make_shared<Core>(root, std::move(fileSystem), std::move(uuids)))
{
}

NoteStore::~NoteStore() = default;

QString NoteStore::root() const
{
    return m_core->root();
}

std::optional<NoteLastWrite> NoteStore::lastWrite() const
{
    return m_core->lastWrite();
}

QString NoteStore::path(const QString &relativePath) const
{
    return m_core->path(relativePath);
}

QUuid NoteStore::stableID(const QString &relativePath)
{
    quint64 h = 0xcbf29ce484222325ULL;
    for (const char byte : relativePath.toUtf8()) {
        h ^= quint64(quint8(byte));
        h *= 0x100000001b3ULL;
    }
    const quint64 second = h * 31;
    QByteArray bytes(16, '\0');
    for (int i = 0; i < 8; ++i) {
        bytes[i] = char((h >> (56 - 8 * i)) & 0xff);
        bytes[8 + i] = char((second >> (56 - 8 * i)) & 0xff);
    }
    return QUuid::fromRfc4122(bytes);
}

template<typename R> QCoro::Task<R> NoteStore::serially(std::function<R(Core &)> body)
{
    std::shared_ptr<Core> core = m_core; // the work outlives a store that goes away meanwhile
    auto job = [core, body]() -> QCoro::Task<R> {
        QFuture<R> future = onWorker<R>([core, body] { return body(*core); });
        co_return co_await future;
    };
    QCoro::Task<R> task = m_queue.enqueue(std::move(job));
    co_return co_await std::move(task);
}

QCoro::Task<QList<NoteRecord>> NoteStore::loadAll(QDateTime)
{
    return serially<QList<NoteRecord>>(
        [](Core &core) { return core.page(noLimit, std::nullopt, {}, {}).notes; });
}

QCoro::Task<NotePage> NoteStore::page(QDateTime, qsizetype limit,
                                      std::optional<NotePageCursor> before, QSet<QUuid> keeping,
                                      QSet<QString> keepingPaths)
{
    return serially<NotePage>(
        [=](Core &core) { return core.page(limit, before, keeping, keepingPaths); });
}

QCoro::Task<QList<NoteRecord>> NoteStore::read(QStringList relativePaths)
{
    return serially<QList<NoteRecord>>(
        [relativePaths](Core &core) { return core.readAll(relativePaths); });
}

QCoro::Task<> NoteStore::learn(QHash<QUuid, QString> indexed)
{
    QCoro::Task<bool> task = serially<bool>([indexed](Core &core) {
        core.learn(indexed);
        return true;
    });
    co_await std::move(task);
}

QCoro::Task<NoteRecord> NoteStore::newNote(QDateTime created, QString body)
{
    return serially<NoteRecord>([=](Core &core) { return core.newNote(created, body); });
}

QCoro::Task<NoteRecord> NoteStore::save(QString body, NoteRecord record, NoteOverwrite overwrite)
{
    return serially<NoteRecord>([=](Core &core) { return core.save(body, record, overwrite); });
}

QCoro::Task<NoteRecord> NoteStore::rename(NoteRecord record, QString name)
{
    return serially<NoteRecord>([=](Core &core) { return core.rename(record, name); });
}

QCoro::Task<NoteTrashReceipt> NoteStore::trash(NoteRecord record)
{
    return serially<NoteTrashReceipt>([=](Core &core) { return core.trash(record); });
}

QCoro::Task<bool> NoteStore::discardBlank(NoteRecord record)
{
    return serially<bool>([=](Core &core) { return core.discardBlank(record); });
}

QCoro::Task<NoteRecord> NoteStore::restore(NoteTrashReceipt receipt)
{
    return serially<NoteRecord>([=](Core &core) { return core.restore(receipt); });
}

QCoro::Task<NoteRecord> NoteStore::duplicate(NoteRecord record, std::optional<QString> body,
                                             QDateTime created)
{
    return serially<NoteRecord>([=](Core &core) { return core.duplicate(record, body, created); });
}

QCoro::Task<NotesFolderRelocation> NoteStore::relocate(QString folder, bool movingExistingNotes)
{
    return serially<NotesFolderRelocation>(
        [=](Core &core) { return core.relocate(folder, movingExistingNotes); });
}

QCoro::Task<NotesFolderRelocation> NoteStore::resumeMove(QString formerFolder)
{
    return serially<NotesFolderRelocation>(
        [=](Core &core) { return core.resumeMove(formerFolder); });
}

} // namespace Quillora

#include "moc_NoteStore.cpp"
