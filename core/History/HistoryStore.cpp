#include "History/HistoryStore.h"

#include "Base/Uuid.h"
#include "History/HistoryPlan.h"
#include "History/HistoryQuery.h"
#include "History/PageTexts.h"

#include <SQLiteCpp/SQLiteCpp.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <limits>
#include <mutex>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

using namespace Qt::StringLiterals;

namespace Quillora {

HistoryError::HistoryError(Kind kind, QString description)
    : Error(std::move(description))
    , m_kind(kind)
{
}

HistoryError HistoryError::from(const DatabaseError &error)
{
    const QString detail = error.description();
    switch (error.kind()) {
    case DatabaseError::Kind::locked:
        return HistoryError(Kind::locked,
                            u"The history is in use by another program ("_s + detail + u")."_s);
    case DatabaseError::Kind::unreadable:
        return HistoryError(Kind::unreadable,
                            u"The history file is damaged ("_s + detail + u")."_s);
    case DatabaseError::Kind::newerSchema:
        return HistoryError(Kind::newerSchema,
                            u"The history was written by a newer version of Quillora."_s);
    case DatabaseError::Kind::other:
        break;
    }
    return HistoryError(Kind::other, u"The history could not be used ("_s + detail + u")."_s);
}

namespace {

// Waiting longer than this for another process's lock would hold up every operation queued
// behind it; the store reports the database as locked instead.
constexpr int busyTimeoutMs = 1000;

qint64 wholeSeconds(const QDateTime &date)
{
    // Truncated toward zero, as stored.
    return date.toMSecsSinceEpoch() / 1000;
}

// An external-content index forgets a row only when told, with the values it indexed: this runs
// while the rows it names still exist.
constexpr const char forgetById[]
    = "INSERT INTO dictation_fts (dictation_fts, rowid, text, raw_text, app_name)\n"
      "SELECT 'delete', rowid, text, raw_text, app_name\n"
      "FROM dictation WHERE id = ?";

// The value of each hex digit, and `notHex` for every other byte.
constexpr unsigned char notHex = 0x10;
constexpr std::array<unsigned char, 256> hexValues = [] {
    std::array<unsigned char, 256> values {};
    values.fill(notHex);
    for (int c = 0; c < 10; ++c)
        values[std::size_t('0' + c)] = static_cast<unsigned char>(c);
    for (int c = 0; c < 6; ++c) {
        values[std::size_t('a' + c)] = static_cast<unsigned char>(10 + c);
        values[std::size_t('A' + c)] = static_cast<unsigned char>(10 + c);
    }
    return values;
}();

// Where the 32 digits of the 8-4-4-4-12 form are.
constexpr std::array<int, 32> hexDigitPositions { 0,  1,  2,  3,  4,  5,  6,  7,  9,  10, 11,
                                                  12, 14, 15, 16, 17, 19, 20, 21, 22, 24, 25,
                                                  26, 27, 28, 29, 30, 31, 32, 33, 34, 35 };

// The stored id from its 36 bytes, as strictly as parseUuid reads text (8-4-4-4-12 hex digits,
// any case), without a detour through QString: a page reads two hundred of them. A table and no
// branch per digit: this ran longer than the rest of the row's building together.
std::optional<QUuid> storedId(const SQLite::Column &column)
{
    const auto *text = static_cast<const unsigned char *>(column.getBlob());
    if (column.getBytes() != 36)
        return std::nullopt;
    if (text[8] != '-' || text[13] != '-' || text[18] != '-' || text[23] != '-')
        return std::nullopt;
    std::array<char, 16> bytes {};
    unsigned char seen = 0;
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        const unsigned char high = hexValues[text[hexDigitPositions[2 * i]]];
        const unsigned char low = hexValues[text[hexDigitPositions[2 * i + 1]]];
        seen |= high | low;
        bytes[i] = static_cast<char>((high << 4) | low);
    }
    if (seen & notHex)
        return std::nullopt;
    return QUuid::fromRfc4122(QByteArrayView(bytes.data(), qsizetype(bytes.size())));
}

// Application names and bundle ids repeat across the whole history, and every page copies them
// into its rows. Made once and kept for the life of the process, a copy is a plain pointer copy:
// no reference count to raise per row and lower again when the page goes. Bounded, so a history of
// endless distinct names costs no more than making each one per page.
constexpr std::size_t keptNameLimit = 512;

QString keptName(std::string_view bytes)
{
    static std::mutex lock;
    // Never destroyed: the strings handed out point into it, and may outlive any static here.
    static auto *const kept = new std::unordered_map<std::string, QString>();
    const std::lock_guard guard(lock);
    auto found = kept->find(std::string(bytes));
    if (found == kept->end()) {
        QString made = QString::fromUtf8(bytes.data(), qsizetype(bytes.size()));
        if (kept->size() >= keptNameLimit)
            return made;
        found = kept->emplace(std::string(bytes), std::move(made)).first;
    }
    return QString::fromRawData(found->second.constData(), found->second.size());
}

// Builds a page from rows in the order read. A row whose id does not parse is skipped but still
// counted and still moves the cursor, so the next page starts after it.
class PageBuilder {
public:
    explicit PageBuilder(int limit) { m_page.rows.reserve(std::clamp(limit, 0, 1024)); }

    void add(const HistoryPlan::Row &row)
    {
        using namespace HistoryPlan;
        ++m_page.read;
        const qint64 capturedAt = row[capturedAtColumn].getInt64();
        m_page.end = HistoryCursor { capturedAt, row[rowidColumn].getInt64() };
        const auto id = storedId(row[idColumn]);
        if (!id)
            return;
        // getText before getBytes: SQLite converts the value once and measures that.
        const char *text = row[textColumn].getText();
        const std::string_view textBytes(text, std::size_t(row[textColumn].getBytes()));
        QString polished = decoded(textBytes);
        // A transcript typed as heard (no polish, or the polish refused) is the text itself:
        // one string shared by both saves a copy and its decoding.
        const char *rawText = row[rawTextColumn].getText();
        const std::string_view rawTextBytes(rawText, std::size_t(row[rawTextColumn].getBytes()));
        QString heard = rawTextBytes == textBytes ? m_texts.again(polished) : decoded(rawTextBytes);
        QString appName = name(row[appNameColumn].getText(), row[appNameColumn]);
        // No text means NULL: one call to SQLite instead of asking for the type first.
        std::optional<QString> bundleID;
        if (const char *bundle = row[appBundleIDColumn].getText(nullptr))
            bundleID = name(bundle, row[appBundleIDColumn]);
        // NULL reads as 0.
        const bool wasRescued = row[wasRescuedColumn].getInt64() != 0;
        // Every field at once, moved into the page.
        m_page.rows.append(Dictation { *id, std::move(polished), std::move(heard),
                                       QDateTime::fromSecsSinceEpoch(capturedAt, Qt::UTC),
                                       std::move(appName), std::move(bundleID), wasRescued });
    }

    HistoryPage take()
    {
        m_texts.seal();
        return std::move(m_page);
    }

    ~PageBuilder() { m_texts.seal(); }
    PageBuilder(const PageBuilder &) = delete;
    PageBuilder &operator=(const PageBuilder &) = delete;

private:
    QString decoded(std::string_view bytes)
    {
        if (std::optional<QString> shared = m_texts.make(bytes))
            return *std::move(shared);
        return QString::fromUtf8(bytes.data(), qsizetype(bytes.size()));
    }

    // A page comes from a handful of applications: each name is looked up among the kept ones
    // once per page, without the lock.
    // `text` is the column's getText(), taken before its length.
    QString name(const char *text, const SQLite::Column &column)
    {
        const std::string_view bytes(text, std::size_t(column.getBytes()));
        for (const auto &[known, shared] : m_names) {
            if (known == bytes)
                return shared;
        }
        QString made = keptName(bytes);
        if (m_names.size() < 16)
            m_names.emplace_back(std::string(bytes), made);
        return made;
    }

    HistoryPage m_page;
    // After the page: the rows' strings are handed their blocks before they go.
    PageTexts m_texts;
    std::vector<std::pair<std::string, QString>> m_names;
};

} // namespace

std::vector<Migration> HistoryStore::migrations()
{
    return {
        Migration::sql(u"v1"_s,
                       "CREATE TABLE dictation (\n"
                       "  id            TEXT PRIMARY KEY,\n"
                       "  text          TEXT NOT NULL,\n"
                       "  raw_text      TEXT NOT NULL,\n"
                       "  captured_at   INTEGER NOT NULL,\n"
                       "  app_name      TEXT NOT NULL,\n"
                       "  app_bundle_id TEXT,\n"
                       "  was_rescued   INTEGER NOT NULL DEFAULT 0\n"
                       ");\n"
                       "CREATE VIRTUAL TABLE dictation_fts USING fts5(\n"
                       "  text, raw_text, app_name,\n"
                       "  content='dictation', content_rowid='rowid'\n"
                       ");\n"
                       "CREATE INDEX dictation_captured ON dictation (captured_at DESC);"),
        // Ascending, walked backwards, the index yields (captured_at DESC, rowid DESC): the
        // order of every page. The descending one holds the rows of one second in rising rowid
        // order, which made SQLite sort each second's rows again on every page.
        Migration::sql(u"v2: capture-time index in page order"_s,
                       "DROP INDEX dictation_captured;\n"
                       "CREATE INDEX dictation_captured ON dictation (captured_at);"),
    };
}

HistoryStore::HistoryStore(const std::optional<QString> &path)
    : m_database(std::make_unique<Database>(path ? *path : Database::inMemory(), busyTimeoutMs))
{
}

HistoryStore::~HistoryStore() = default;

template<typename F>
auto HistoryStore::run(F job) -> QCoro::Task<std::invoke_result_t<F &, SQLite::Database &>>
{
    using R = std::invoke_result_t<F &, SQLite::Database &>;
    QCoro::Task<R> task = m_database->write(std::move(job));
    try {
        if constexpr (std::is_void_v<R>) {
            co_await std::move(task);
        } else {
            R result = co_await std::move(task);
            co_return result;
        }
    } catch (const DatabaseError &error) {
        throw HistoryError::from(error);
    }
}

template<typename F>
auto HistoryStore::runRead(F job) -> QCoro::Task<std::invoke_result_t<F &, SQLite::Database &>>
{
    using R = std::invoke_result_t<F &, SQLite::Database &>;
    QCoro::Task<R> task = m_database->readCommitted(std::move(job));
    try {
        R result = co_await std::move(task);
        co_return result;
    } catch (const DatabaseError &error) {
        throw HistoryError::from(error);
    }
}

QCoro::Task<> HistoryStore::open()
{
    try {
        QCoro::Task<int> migrated = m_database->migrate(migrations());
        co_await std::move(migrated);
    } catch (const DatabaseError &error) {
        throw HistoryError::from(error);
    }
    // In WAL mode a crash of the process loses no commit with this; only a power cut may drop
    // the last few, and it spares every dictation a wait for the disk.
    QCoro::Task<> relaxed
        = run([](SQLite::Database &db) { db.exec("PRAGMA synchronous = NORMAL"); });
    co_await std::move(relaxed);
}

QCoro::Task<> HistoryStore::insert(Dictation dictation)
{
    QCoro::Task<> written = run([dictation](SQLite::Database &db) {
        const QString id = uuidText(dictation.id);
        SQLite::Transaction transaction(db, SQLite::TransactionBehavior::IMMEDIATE);
        // A row under the same id goes with its index entry, so re-inserting never leaves an
        // orphaned or duplicate entry behind.
        Sql::runCached(db, forgetById, id);
        Sql::runCached(db, "DELETE FROM dictation WHERE id = ?", id);
        Sql::runCached(
            db,
            "INSERT INTO dictation\n"
            "    (id, text, raw_text, captured_at, app_name, app_bundle_id, was_rescued)\n"
            "VALUES (?, ?, ?, ?, ?, ?, ?)",
            id, dictation.text, dictation.rawText, wholeSeconds(dictation.capturedAt),
            dictation.appName, dictation.appBundleID, dictation.wasRescued ? 1 : 0);
        Sql::runCached(db,
                       "INSERT INTO dictation_fts (rowid, text, raw_text, app_name)\n"
                       "SELECT rowid, text, raw_text, app_name FROM dictation WHERE id = ?",
                       id);
        transaction.commit();
    });
    co_await std::move(written);
}

QCoro::Task<HistoryPage> HistoryStore::recent(int limit, std::optional<HistoryCursor> after)
{
    QCoro::Task<HistoryPage> read = runRead([limit, after](SQLite::Database &db) {
        PageBuilder page(limit);
        HistoryPlan::recent(db, limit, after,
                            [&page](const HistoryPlan::Row &row) { page.add(row); });
        return page.take();
    });
    HistoryPage page = co_await std::move(read);
    co_return page;
}

QCoro::Task<HistoryPage> HistoryStore::search(QString text, int limit,
                                              std::optional<HistoryCursor> after)
{
    const auto pattern = HistoryQuery::pattern(text);
    if (!pattern)
        co_return HistoryPage {};
    QCoro::Task<HistoryPage> read
        = runRead([pattern = *pattern, limit, after](SQLite::Database &db) {
              PageBuilder page(limit);
              HistoryPlan::search(db, pattern, limit, after,
                                  [&page](const HistoryPlan::Row &row) { page.add(row); });
              return page.take();
          });
    HistoryPage page = co_await std::move(read);
    co_return page;
}

QCoro::Task<qint64> HistoryStore::count()
{
    QCoro::Task<qint64> read = runRead([](SQLite::Database &db) -> qint64 {
        const Sql::Cached query = Sql::prepareCached(db, "SELECT COUNT(*) FROM dictation");
        return query->executeStep() ? qint64(query->getColumn(0).getInt64()) : qint64(0);
    });
    const qint64 rows = co_await std::move(read);
    co_return rows;
}

QCoro::Task<std::optional<QDateTime>> HistoryStore::earliest()
{
    QCoro::Task<std::optional<QDateTime>> read
        = runRead([](SQLite::Database &db) -> std::optional<QDateTime> {
              const Sql::Cached query
                  = Sql::prepareCached(db, "SELECT MIN(captured_at) FROM dictation");
              if (!query->executeStep() || query->getColumn(0).isNull())
                  return std::nullopt;
              return QDateTime::fromSecsSinceEpoch(query->getColumn(0).getInt64(), Qt::UTC);
          });
    std::optional<QDateTime> first = co_await std::move(read);
    co_return first;
}

QCoro::Task<HistoryExtent> HistoryStore::extent()
{
    QCoro::Task<HistoryExtent> read = run([](SQLite::Database &db) {
        HistoryExtent extent;
        // The worker is the only writer, so nothing lands between the two reads.
        const Sql::Cached counting = Sql::prepareCached(db, "SELECT COUNT(*) FROM dictation");
        if (counting->executeStep())
            extent.count = counting->getColumn(0).getInt64();
        const Sql::Cached oldest = Sql::prepareCached(db, "SELECT MIN(captured_at) FROM dictation");
        if (oldest->executeStep() && !oldest->getColumn(0).isNull())
            extent.earliest
                = QDateTime::fromSecsSinceEpoch(oldest->getColumn(0).getInt64(), Qt::UTC);
        return extent;
    });
    HistoryExtent extent = co_await std::move(read);
    co_return extent;
}

QCoro::Task<int> HistoryStore::deleteWhere(std::string clause, QList<qint64> arguments)
{
    // The clauses are this file's own fixed texts; every value is bound.
    QCoro::Task<int> written = run([clause, arguments](SQLite::Database &db) {
        const auto bindAll = [&](SQLite::Statement &statement) {
            for (int i = 0; i < arguments.size(); ++i)
                statement.bind(i + 1, int64_t(arguments[i]));
        };
        SQLite::Transaction transaction(db, SQLite::TransactionBehavior::IMMEDIATE);
        SQLite::Statement counting(db, "SELECT COUNT(*) FROM dictation WHERE " + clause);
        bindAll(counting);
        const int removed = counting.executeStep() ? counting.getColumn(0).getInt() : 0;
        SQLite::Statement forget(db,
                                 "INSERT INTO dictation_fts (dictation_fts, rowid, text, raw_text, "
                                 "app_name)\nSELECT 'delete', rowid, text, raw_text, app_name\n"
                                 "FROM dictation WHERE "
                                     + clause);
        bindAll(forget);
        forget.exec();
        SQLite::Statement remove(db, "DELETE FROM dictation WHERE " + clause);
        bindAll(remove);
        remove.exec();
        transaction.commit();
        return removed;
    });
    const int removed = co_await std::move(written);
    co_return removed;
}

QCoro::Task<int> HistoryStore::deleteRow(QUuid id)
{
    QCoro::Task<int> written = run([id](SQLite::Database &db) {
        const QString key = uuidText(id);
        SQLite::Transaction transaction(db, SQLite::TransactionBehavior::IMMEDIATE);
        Sql::runCached(db, forgetById, key);
        const int removed = Sql::runCached(db, "DELETE FROM dictation WHERE id = ?", key);
        transaction.commit();
        return removed;
    });
    const int removed = co_await std::move(written);
    co_return removed;
}

QCoro::Task<int> HistoryStore::deleteDay(QDateTime day, LocalCalendar calendar)
{
    const QDateTime start = calendar.startOfDay(day);
    const auto end = calendar.startOfDay(day, 1);
    if (!start.isValid() || !end)
        co_return 0;
    QCoro::Task<int> removing = deleteWhere("captured_at >= ? AND captured_at < ?",
                                            { wholeSeconds(start), wholeSeconds(*end) });
    const int removed = co_await std::move(removing);
    co_return removed;
}

QCoro::Task<int> HistoryStore::clearAll()
{
    QCoro::Task<int> removing = deleteWhere("1 = 1", {});
    const int removed = co_await std::move(removing);
    co_return removed;
}

QCoro::Task<int> HistoryStore::sweep(RetentionPolicy retention, QDateTime now)
{
    const auto age = sweepAgeSeconds(retention);
    if (!age)
        co_return 0;
    QCoro::Task<int> removing = deleteWhere("captured_at < ?", { wholeSeconds(now) - *age });
    const int removed = co_await std::move(removing);
    co_return removed;
}

} // namespace Quillora
