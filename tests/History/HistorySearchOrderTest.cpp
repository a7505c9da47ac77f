// A word found in many rows is read window by window along the capture-time index, a rare one by
// sorting its matches. Whichever way a page is read, it must hold exactly the rows, in exactly
// the order, of the plain query that sorts every match: checked here page by page, cursor by
// cursor, over histories whose rowids follow capture time and histories whose rowids do not.

#include "SyncHistoryStore.h"

#include "Base/Uuid.h"
#include "History/HistoryQuery.h"

#include <QtCore/QStringList>
#include <QtCore/QTemporaryDir>

#include <SQLiteCpp/SQLiteCpp.h>

#include <gtest/gtest.h>

#include <limits>
#include <random>

using namespace Quillora;
using namespace Quillora::Tests;
using namespace Qt::StringLiterals;

namespace {

const QDateTime start = QDateTime::fromSecsSinceEpoch(1'765'540'800, Qt::UTC);

struct Expected {
    QUuid id;
    HistoryCursor key;
};

// Every match of the word, newest first: the plain query the store's plans must agree with.
QList<Expected> sortedMatches(const QString &path, const QString &word)
{
    SQLite::Database db(path.toStdString(), SQLite::OPEN_READONLY);
    SQLite::Statement query(db,
                            "SELECT dictation.id, dictation.captured_at, dictation.rowid "
                            "FROM dictation_fts JOIN dictation ON dictation.rowid = "
                            "dictation_fts.rowid WHERE dictation_fts MATCH ? "
                            "ORDER BY dictation.captured_at DESC, dictation.rowid DESC");
    query.bind(1, HistoryQuery::pattern(word)->toStdString());
    QList<Expected> rows;
    while (query.executeStep()) {
        rows.append({ *parseUuid(QString::fromStdString(query.getColumn(0).getString())),
                      { query.getColumn(1).getInt64(), query.getColumn(2).getInt64() } });
    }
    return rows;
}

enum class Order {
    // Written as spoken: rowids rise with capture time, seconds shared by several rows.
    asCaptured,
    // As above, then rows written late with old capture times and rows replaced under their
    // own id (a replaced row gets a new rowid and keeps its time).
    writtenLate,
};

struct History {
    QTemporaryDir dir;
    QString path = dir.filePath(u"history.sqlite"_s);
};

// Word frequencies from everywhere to nowhere: "every" in most rows, "often" in about a third,
// "seldom" in a few, "once" in one, "early" only in the older half, "never" in none.
void seed(const QString &path, Order order)
{
    SyncHistoryStore store(path);
    std::mt19937 random(order == Order::asCaptured ? 3 : 5);
    std::uniform_int_distribution<int> percent(0, 99);
    constexpr int rows = 1200;
    QList<Dictation> written;
    const auto make = [&](int index, const QDateTime &at) {
        QStringList words { u"filler"_s };
        if (percent(random) < 85)
            words.append(u"every"_s);
        if (percent(random) < 33)
            words.append(u"often"_s);
        if (percent(random) < 2)
            words.append(u"seldom"_s);
        if (index == rows / 3)
            words.append(u"once"_s);
        if (at < start.addSecs(rows / 2 * 10) && percent(random) < 60)
            words.append(u"early"_s);
        const QString text = words.join(u' ');
        return Dictation { QUuid::createUuid(), text, text, at, u"Mail"_s, std::nullopt, false };
    };
    for (int i = 0; i < rows; ++i) {
        // Three rows to a second, now and then.
        const QDateTime at = start.addSecs(qint64(i - i % 3 * (percent(random) < 30)) * 10);
        written.append(make(i, at));
        store.insert(written.last());
    }
    if (order == Order::writtenLate) {
        std::uniform_int_distribution<qsizetype> anyRow(0, written.size() - 1);
        for (int i = 0; i < 60; ++i) {
            store.insert(make(rows + i, written[anyRow(random)].capturedAt));
            store.insert(written[anyRow(random)]);
        }
    }
}

} // namespace

class HistorySearchOrder : public ::testing::TestWithParam<Order> {
protected:
    static void SetUpTestSuite()
    {
        for (const Order order : { Order::asCaptured, Order::writtenLate }) {
            histories()[int(order)] = std::make_unique<History>();
            seed(histories()[int(order)]->path, order);
        }
    }
    static void TearDownTestSuite()
    {
        for (auto &history : histories())
            history.reset();
    }
    static std::array<std::unique_ptr<History>, 2> &histories()
    {
        static std::array<std::unique_ptr<History>, 2> instance;
        return instance;
    }
};

TEST_P(HistorySearchOrder, EveryPageMatchesTheSortedQuery)
{
    const QString path = histories()[int(GetParam())]->path;
    SyncHistoryStore store(path);
    for (const QString &word :
         { u"every"_s, u"often"_s, u"early"_s, u"seldom"_s, u"once"_s, u"never"_s }) {
        const QList<Expected> all = sortedMatches(path, word);
        for (const int limit : { 1, 7, 40, 200 }) {
            SCOPED_TRACE(qPrintable(u"%1, pages of %2"_s.arg(word).arg(limit)));
            std::optional<HistoryCursor> cursor;
            qsizetype seen = 0;
            // Deep enough to pass through several windows of every size.
            for (int pageNumber = 0; pageNumber < 30; ++pageNumber) {
                const HistoryPage page = store.search(word, limit, cursor);
                const qsizetype expectedRead = std::min<qsizetype>(limit, all.size() - seen);
                ASSERT_EQ(page.read, expectedRead) << "page " << pageNumber;
                ASSERT_EQ(page.rows.size(), expectedRead);
                for (qsizetype i = 0; i < page.rows.size(); ++i)
                    ASSERT_EQ(page.rows[i].id, all[seen + i].id) << "page " << pageNumber;
                if (expectedRead == 0) {
                    EXPECT_EQ(page.end, std::nullopt);
                    break;
                }
                seen += page.read;
                ASSERT_EQ(page.end, all[seen - 1].key);
                cursor = page.end;
            }
        }
    }
}

INSTANTIATE_TEST_SUITE_P(, HistorySearchOrder,
                         ::testing::Values(Order::asCaptured, Order::writtenLate),
                         [](const auto &info) {
                             return info.param == Order::asCaptured ? "AsCaptured" : "WrittenLate";
                         });
