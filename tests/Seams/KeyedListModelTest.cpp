/*
 * Checks what a keyed list model tells its views when its rows are replaced whole. Short strings
 * are parsed into rows, handed to setRows, and read back as strings, while a log of the model's
 * signals shows which steps it took between the two lists. The other tests cover repeated keys,
 * the thread on which replaced values are freed, and a real list view that must keep its scroll
 * and selection. Rows are matched by key and compared by equality, so a row with a known key but a
 * different value is a change, not a removal and an insertion.
 */
#include "app/Kit/Delegates/RowDelegate.h"
#include "app/Kit/Models/KeyedListModel.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QItemSelectionModel>
#include <QtCore/QSemaphore>
#include <QtCore/QThread>
#include <QtCore/QThreadPool>
#include <QtTest/QSignalSpy>
#include <QtWidgets/QListView>
#include <QtWidgets/QScrollBar>

#include <gtest/gtest.h>

#include <atomic>
#include <memory>

using namespace Quillora;
using namespace Qt::StringLiterals;

namespace {

struct Item {
    QString id;
    QString text;
    QString key() const { return id; }
    // Compares the text as well as the id: "b" and "b=B" share a key but are unequal, which is
    // what makes the model report a change.
    friend bool operator==(const Item &, const Item &) = default;
};

class ItemModel final : public KeyedListModel<Item> {
public:
    using KeyedListModel::KeyedListModel;

    // "a b c" → rows a, b, c; "b=x" gives b the text x (else the text is the key).
    static QList<Item> rows(const QString &listed)
    {
        QList<Item> rows;
        for (const QString &word : listed.split(u' ', Qt::SkipEmptyParts)) {
            const qsizetype eq = word.indexOf(u'=');
            rows.append(eq < 0 ? Item { word, word } : Item { word.left(eq), word.mid(eq + 1) });
        }
        return rows;
    }

protected:
    QVariant rowData(const Item &row, int role) const override
    {
        return role == Qt::DisplayRole ? QVariant(row.text) : QVariant();
    }
};

// Writes the rows back in the notation that rows() reads, so a list can be compared with the
// string it came from. A text equal to its key is left out: "b=b" comes back as "b".
QString keys(const ItemModel &model)
{
    QStringList keys;
    for (const Item &row : model.allRows())
        keys.append(row.text == row.id ? row.id : row.id + u'=' + row.text);
    return keys.join(u' ');
}

// What the views were told, in the order they were told it.
struct Log {
    // The connections capture this, so a Log must stay where it was built while the model can
    // still signal.
    explicit Log(ItemModel &model)
    {
        QObject::connect(&model, &QAbstractItemModel::rowsRemoved, &model,
                         [this](const QModelIndex &, int first, int last) {
                             steps.append(u"remove %1-%2"_s.arg(first).arg(last));
                         });
        QObject::connect(&model, &QAbstractItemModel::rowsInserted, &model,
                         [this](const QModelIndex &, int first, int last) {
                             steps.append(u"insert %1-%2"_s.arg(first).arg(last));
                         });
        QObject::connect(&model, &QAbstractItemModel::layoutChanged, &model,
                         [this] { steps.append(u"reorder"_s); });
        QObject::connect(&model, &QAbstractItemModel::dataChanged, &model,
                         [this](const QModelIndex &from, const QModelIndex &to) {
                             steps.append(u"change %1-%2"_s.arg(from.row()).arg(to.row()));
                         });
        // No case expects this step, so a refresh that falls back on a full reset fails the
        // comparison of steps.
        QObject::connect(&model, &QAbstractItemModel::modelReset, &model,
                         [this] { steps.append(u"reset"_s); });
    }
    QStringList steps;
};

} // namespace

TEST(KeyedListModel, RefreshesInSmallStepsAndSelectionFollowsItsRow)
{
    struct Case {
        const char *name;
        QString before;
        QString after;
        QString selected; // the key selected and current before the refresh
        QStringList steps;
    };
    // Row numbers are those at the moment of each step. Removals run from the bottom up, so those
    // above keep their numbers; insertions run from the top down, in final positions. In
    // "everything at once", a b c d e loses d (3) then b (1), leaving a c e; that is reordered to
    // e c a, n goes in at 1, and c, now at 2, changes its text.
    const Case cases[] = {
        { "same rows", u"a b c"_s, u"a b c"_s, u"b"_s, {} },
        { "into an empty list", u""_s, u"a b"_s, u""_s, { u"insert 0-1"_s } },
        { "row added on top", u"a b c"_s, u"n a b c"_s, u"b"_s, { u"insert 0-0"_s } },
        { "rows added in two places",
          u"a b c"_s,
          u"a x b c y z"_s,
          u"c"_s,
          { u"insert 1-1"_s, u"insert 4-5"_s } },
        { "a row in place of another",
          u"a b c"_s,
          u"a x c"_s,
          u"c"_s,
          { u"remove 1-1"_s, u"insert 1-1"_s } },
        { "row removed above", u"a b c d"_s, u"b c d"_s, u"c"_s, { u"remove 0-0"_s } },
        { "runs removed",
          u"a b c d e f"_s,
          u"a d"_s,
          u"d"_s,
          { u"remove 4-5"_s, u"remove 1-2"_s } },
        { "text changed", u"a b c"_s, u"a b=B c"_s, u"b"_s, { u"change 1-1"_s } },
        { "neighbours changed",
          u"a b c d"_s,
          u"a=A b=B c d=D"_s,
          u"c"_s,
          { u"change 0-1"_s, u"change 3-3"_s } },
        { "moved to the end", u"a b c d"_s, u"b c d a"_s, u"a"_s, { u"reorder"_s } },
        { "reversed", u"a b c"_s, u"c b a"_s, u"c"_s, { u"reorder"_s } },
        { "everything at once",
          u"a b c d e"_s,
          u"e n c=C a"_s,
          u"a"_s,
          { u"remove 3-3"_s, u"remove 1-1"_s, u"reorder"_s, u"insert 1-1"_s, u"change 2-2"_s } },
        { "all gone", u"a b c"_s, u""_s, u""_s, { u"remove 0-2"_s } },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ItemModel model;
        model.setRows(ItemModel::rows(c.before));
        QItemSelectionModel selection(&model);
        if (!c.selected.isEmpty()) {
            selection.setCurrentIndex(model.index(model.indexOf(c.selected)),
                                      QItemSelectionModel::ClearAndSelect);
        }
        // Connected after the first fill, so only the refresh is logged.
        Log log(model);

        model.setRows(ItemModel::rows(c.after));

        EXPECT_EQ(keys(model), c.after);
        EXPECT_EQ(log.steps, c.steps);
        if (!c.selected.isEmpty()) {
            // The selection is checked by key, not by row: in "row added on top", b is selected at
            // row 1 and must still be selected at row 2.
            const QModelIndexList selected = selection.selectedIndexes();
            ASSERT_EQ(selected.size(), 1);
            EXPECT_EQ(model.row(selected.first().row()).id, c.selected);
            EXPECT_EQ(model.row(selection.currentIndex().row()).id, c.selected);
        }
    }
}

TEST(KeyedListModel, KeepsTheFirstOfRowsThatShareAKey)
{
    ItemModel model;
    model.setRows({ { u"a"_s, u"first"_s }, { u"b"_s, u"b"_s }, { u"a"_s, u"second"_s } });
    EXPECT_EQ(keys(model), u"a=first b"_s);
    // Repeats before other rows: the rows after them close up, in order.
    model.setRows(ItemModel::rows(u"c=1 c=2 d b=1 d=2 e b=2"_s));
    // c=2, d=2 and the last b=2 are dropped, each having an earlier row with its key.
    EXPECT_EQ(keys(model), u"c=1 d b=1 e"_s);
    model.setRows(ItemModel::rows(u"e d"_s));
    EXPECT_EQ(keys(model), u"e d"_s);
}

namespace {

// A row whose value says on which thread it was let go.
struct Freed {
    std::atomic<int> onThisThread = 0;
    // Nothing acquires from it, so available() is the number of values freed on other threads.
    QSemaphore elsewhere;
};
struct Marker {
    Freed *freed;
    ~Marker()
    {
        if (QThread::currentThread() == QCoreApplication::instance()->thread())
            ++freed->onThisThread;
        else
            freed->elsewhere.release();
    }
};
struct MarkedItem {
    int id;
    std::shared_ptr<Marker> value;
    int key() const { return id; }
    // Shared pointers compare by address, so two lists with the same ids but separately made
    // markers differ in every row.
    friend bool operator==(const MarkedItem &, const MarkedItem &) = default;
};
class MarkedModel final : public KeyedListModel<MarkedItem> {
public:
    static QList<MarkedItem> rows(int count, Freed &freed)
    {
        QList<MarkedItem> rows;
        for (int i = 0; i < count; ++i)
            rows.append({ i, std::make_shared<Marker>(&freed) });
        return rows;
    }
};

} // namespace

// Every row of a long list changing (a search refined by a key) leaves as many old values to free:
// they go on a worker, and the rows hold their new values.
TEST(KeyedListModel, OldValuesOfALongListAreFreedOffTheWindowsThread)
{
    // Declared before the model because markers write to these counters as they die, and locals
    // are destroyed in reverse order.
    Freed before;
    Freed after;
    MarkedModel model;
    model.setRows(MarkedModel::rows(200, before));
    // Kept in a local so the new values can be compared with the model's by address afterwards.
    const QList<MarkedItem> fresh = MarkedModel::rows(200, after);
    model.setRows(fresh);
    ASSERT_EQ(model.rowCount(), 200);
    for (int i = 0; i < 200; ++i)
        EXPECT_EQ(model.row(i).value, fresh.at(i).value);
    // Waits for the pool to finish; counting sooner could miss values still being freed.
    QThreadPool::globalInstance()->waitForDone();
    EXPECT_EQ(before.onThisThread.load(), 0);
    EXPECT_EQ(before.elsewhere.available(), 200);
}

TEST(KeyedListModel, ListViewKeepsItsScrollAndSelectionThroughARefresh)
{
    ItemModel model;
    QStringList listed;
    for (int i = 0; i < 300; ++i)
        listed.append(u"r%1"_s.arg(i));
    model.setRows(ItemModel::rows(listed.join(u' ')));

    QListView view;
    RowDelegate::install(view, RowDensity::Dense);
    view.setModel(&model);
    view.resize(360, 400);
    view.show();
    view.setCurrentIndex(model.index(150));
    view.scrollTo(model.index(150), QAbstractItemView::PositionAtTop);
    const int scrolled = view.verticalScrollBar()->value();
    ASSERT_GT(scrolled, 0);

    // A refresh that changes one row's text, adds rows below and drops one far below.
    listed[150] = u"r150=renamed"_s;
    // Row 280 lies below row 150, so the current row keeps its number and its offset from the top.
    listed.removeAt(280);
    listed.append(u"new1"_s);
    listed.append(u"new2"_s);
    model.setRows(ItemModel::rows(listed.join(u' ')));

    EXPECT_EQ(view.verticalScrollBar()->value(), scrolled);
    EXPECT_EQ(view.currentIndex().row(), 150);
    EXPECT_EQ(model.row(view.currentIndex().row()).text, u"renamed"_s);
    // Current and selected are separate states in Qt, so each is checked.
    EXPECT_TRUE(view.selectionModel()->isSelected(model.index(150)));
}
