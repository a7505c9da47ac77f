#include "History/HistoryCopy.h"
#include "History/HistoryRoomModel.h"
#include "SyncHistoryStore.h"

#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>

#include <QtTest/QSignalSpy>

#include <gtest/gtest.h>

using namespace Quillora;
using namespace Quillora::Tests;
using namespace Qt::StringLiterals;

namespace {

const QDateTime base = QDateTime::fromSecsSinceEpoch(1'765'540'800, Qt::UTC);

LocalCalendar utcCalendar()
{
    return LocalCalendar(QTimeZone::utc(), QLocale(QLocale::English), Qt::Monday);
}

Dictation makeDictation(const QString &text, const QDateTime &at)
{
    return Dictation { QUuid::createUuid(), text, text, at, u"Mail"_s, std::nullopt, false };
}

QList<Dictation> flatten(const QList<HistorySection> &sections)
{
    QList<Dictation> rows;
    for (const auto &section : sections)
        rows += section.rows;
    return rows;
}

class HistoryRoomModelTest : public ::testing::Test {
protected:
    HistoryService service { std::nullopt };
    SyncHistoryStore store { *runTask(service.store()) };
    std::shared_ptr<ManualClock> clock = std::make_shared<ManualClock>(1000.0, base);
    HistoryRoomModel model { &service, clock, utcCalendar() };
    QStringList prompts;

    void SetUp() override
    {
        model.setConfirm([this](const QString &message, const QString &detail) {
            prompts.append(message);
            EXPECT_EQ(detail, HistoryCopy::clearAllDetail);
            return answer;
        });
    }
    bool answer = true;

    // Lets every operation asked of the model take effect.
    void settle()
    {
        ASSERT_TRUE(processEventsUntil([this] { return model.isIdle(); }));
    }
    void refresh()
    {
        model.refresh(clock->now(), utcCalendar());
        settle();
    }
    void loadMore()
    {
        model.loadMore(clock->now(), utcCalendar());
        settle();
    }
};

} // namespace

// Pages continue the list exactly, even where a page boundary falls inside one capture second.
TEST_F(HistoryRoomModelTest, PagesThroughRowsThatShareASecond)
{
    for (int i = 0; i < 450; ++i)
        store.insert(makeDictation(u"row %1 common"_s.arg(i), base.addSecs(-(i / 7))));
    for (const QString &query : { u""_s, u" \t"_s, u"common"_s }) {
        SCOPED_TRACE(query.toStdString());
        model.setQuery(query);
        settle();
        refresh();
        EXPECT_EQ(flatten(model.sections()).size(), 200);
        EXPECT_TRUE(model.hasMore());
        loadMore();
        loadMore();
        const auto rows = flatten(model.sections());
        EXPECT_EQ(rows.size(), 450);
        QSet<QUuid> ids;
        for (const auto &row : rows)
            ids.insert(row.id);
        EXPECT_EQ(ids.size(), 450);
        EXPECT_FALSE(model.hasMore());
        EXPECT_EQ(model.total(), 450);
    }
    // A full last page leaves hasMore set; the next loadMore finds nothing and clears it.
    store.clearAll();
    for (int i = 0; i < 200; ++i)
        store.insert(makeDictation(u"r"_s, base.addSecs(-i)));
    model.setQuery({});
    settle();
    refresh();
    EXPECT_TRUE(model.hasMore());
    loadMore();
    EXPECT_FALSE(model.hasMore());
    EXPECT_EQ(flatten(model.sections()).size(), 200);
}

// A further page is grouped on its own and announced as an append; the result is the grouping
// of everything loaded, a day split across the page boundary included.
TEST_F(HistoryRoomModelTest, FurtherPagesAppendToTheDaysAlreadyShown)
{
    for (int i = 0; i < 450; ++i)
        store.insert(makeDictation(u"row %1"_s.arg(i), base.addSecs(-i * 600)));
    refresh();
    const int daysBefore = int(model.sections().size());
    const int rowsInLastDay = int(model.sections().last().rows.size());
    QSignalSpy replaced(&model, &HistoryRoomModel::sectionsChanged);
    QSignalSpy appended(&model, &HistoryRoomModel::sectionsAppended);
    loadMore();
    EXPECT_EQ(replaced.count(), 0);
    ASSERT_EQ(appended.count(), 1);
    // 600 s apart, 200 rows reach into a day the next page continues.
    EXPECT_EQ(appended.at(0).at(0).toInt(), daysBefore - 1);
    EXPECT_EQ(appended.at(0).at(1).toInt(), rowsInLastDay);
    const QList<Dictation> rows = flatten(model.sections());
    EXPECT_EQ(rows.size(), 400);
    EXPECT_EQ(model.sections(), HistorySections::sections(rows, clock->now(), utcCalendar()));
}

TEST_F(HistoryRoomModelTest, AnEqualQueryRunsNothing)
{
    store.insert(makeDictation(u"alpha"_s, base));
    QSignalSpy sections(&model, &HistoryRoomModel::sectionsChanged);
    model.setQuery(u"alpha"_s);
    settle();
    EXPECT_EQ(sections.count(), 1);
    store.insert(makeDictation(u"alpha again"_s, base.addSecs(1)));
    model.setQuery(u"alpha"_s);
    settle();
    EXPECT_EQ(flatten(model.sections()).size(), 1);
}

TEST_F(HistoryRoomModelTest, DeletionsOfferUndoForEightSeconds)
{
    const Dictation first = makeDictation(u"first"_s, base.addSecs(-10));
    const Dictation second = makeDictation(u"second"_s, base.addSecs(-5));
    store.insert(first);
    store.insert(second);
    refresh();

    model.deleteRow(first);
    settle();
    clock->advance(4);
    model.deleteRow(second);
    settle();
    EXPECT_EQ(model.notice(), HistoryCopy::deleted);
    EXPECT_EQ(model.undoable(), (QList<Dictation> { second }));
    EXPECT_EQ(model.total(), 0);
    model.undoDelete();
    settle();
    EXPECT_EQ(flatten(model.sections()), (QList<Dictation> { second }));
    EXPECT_TRUE(model.notice().isEmpty());

    // Copy after a deletion: "Copied." for 3 s, the Undo still offered until then.
    QStringList copied;
    model.setCopyText([&](const QString &text) { copied.append(text); });
    model.deleteRow(second);
    settle();
    model.copy(first);
    settle();
    EXPECT_EQ(copied, QStringList { u"first"_s });
    EXPECT_EQ(model.notice(), HistoryCopy::copied);
    EXPECT_EQ(model.undoable().size(), 1);
    clock->advance(2.9);
    EXPECT_EQ(model.undoable().size(), 1);
    clock->advance(0.2);
    EXPECT_TRUE(model.notice().isEmpty());
    EXPECT_TRUE(model.undoable().isEmpty());
    model.undoDelete();
    settle();
    EXPECT_EQ(model.total(), 0);
}

TEST_F(HistoryRoomModelTest, DeletingADayOfASearchRemovesOnlyItsMatches)
{
    store.insert(makeDictation(u"match one"_s, base.addSecs(-100)));
    store.insert(makeDictation(u"other"_s, base.addSecs(-50)));
    store.insert(makeDictation(u"match two"_s, base.addSecs(-10)));
    model.setQuery(u"match"_s);
    settle();
    ASSERT_EQ(model.sections().size(), 1);
    model.deleteDay(model.sections().first());
    settle();
    EXPECT_EQ(model.total(), 1);
    EXPECT_EQ(model.undoable().size(), 2);
    model.setQuery({});
    settle();
    EXPECT_EQ(flatten(model.sections()).first().text, u"other"_s);
    model.undoDelete();
    settle();
    EXPECT_EQ(model.total(), 3);
}

// The confirmation names the rows that will really go: it counts again right before asking.
TEST_F(HistoryRoomModelTest, ClearAllCountsAgainBeforeAsking)
{
    model.clearAll();
    settle();
    EXPECT_TRUE(prompts.isEmpty());

    store.insert(
        makeDictation(u"one"_s, QDateTime(QDate(2025, 12, 3), QTime(9, 0), QTimeZone::utc())));
    refresh();
    EXPECT_EQ(model.total(), 1);
    store.insert(makeDictation(u"two"_s, base));
    answer = false;
    model.clearAll();
    settle();
    ASSERT_EQ(prompts.size(), 1);
    EXPECT_EQ(prompts.first(), u"Delete all 2 entries, going back to 3 December?"_s);
    EXPECT_EQ(store.count(), 2);

    answer = true;
    model.clearAll();
    settle();
    EXPECT_EQ(store.count(), 0);
    EXPECT_EQ(model.total(), 0);
    EXPECT_TRUE(model.sections().isEmpty());
}

// Calls made one after another, without waiting, take effect in the order they were made, as if
// each had waited for the disk; a model that goes away with work pending is never touched.
TEST_F(HistoryRoomModelTest, OperationsAskedTogetherTakeEffectInOrder)
{
    const Dictation alpha = makeDictation(u"alpha"_s, base.addSecs(-20));
    const Dictation beta = makeDictation(u"beta"_s, base.addSecs(-10));
    store.insert(alpha);
    store.insert(beta);
    refresh();
    model.deleteRow(alpha);
    model.undoDelete();
    model.setQuery(u"be"_s);
    model.setQuery(u"beta"_s);
    settle();
    EXPECT_EQ(model.total(), 2);
    EXPECT_EQ(flatten(model.sections()), (QList<Dictation> { beta }));
    EXPECT_TRUE(model.undoable().isEmpty());
    EXPECT_TRUE(model.notice().isEmpty());

    {
        HistoryRoomModel leaving(&service, clock, utcCalendar());
        leaving.refresh(base, utcCalendar());
        leaving.deleteRow(beta);
    }
    processPendingEvents();
    // Whether the deletion got to run before the model went is a matter of timing; either way the
    // database stays usable.
    const qint64 left = store.count();
    EXPECT_TRUE(left == 1 || left == 2) << left;
}

// Without history, and with a history file that cannot be opened, the room is unreadable and
// every deletion or clear is inert.
TEST(HistoryRoomModelWithoutStore, IsUnreadableAndInert)
{
    QTemporaryDir dir;
    const QString damaged = dir.filePath(u"history.sqlite"_s);
    {
        QFile file(damaged);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(QByteArray(8192, 'x'));
    }
    HistoryService unopenable(damaged);
    for (HistoryService *service : { static_cast<HistoryService *>(nullptr), &unopenable }) {
        SCOPED_TRACE(service ? "damaged file" : "no service");
        auto clock = std::make_shared<ManualClock>(1000.0, base);
        HistoryRoomModel model(service, clock, utcCalendar());
        const auto settle
            = [&] { ASSERT_TRUE(processEventsUntil([&] { return model.isIdle(); })); };
        bool asked = false;
        model.setConfirm([&](const QString &, const QString &) { return asked = true; });
        model.refresh(base, utcCalendar());
        settle();
        EXPECT_TRUE(model.isUnreadable());
        const Dictation row = makeDictation(u"x"_s, base);
        model.deleteRow(row);
        model.deleteDay(HistorySection { u"Today"_s, base, { row } });
        model.undoDelete();
        model.clearAll();
        settle();
        EXPECT_FALSE(asked);
        EXPECT_TRUE(model.notice().isEmpty());
        EXPECT_TRUE(model.undoable().isEmpty());
        model.copy(row);
        EXPECT_EQ(model.notice(), HistoryCopy::copied);
    }
    EXPECT_FALSE(unopenable.openError().isEmpty());
    EXPECT_EQ(unopenable.openedStore(), nullptr);
}
