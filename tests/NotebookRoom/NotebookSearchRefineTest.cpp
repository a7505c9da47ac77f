// A search the user refines key by key in the room's search field: the list keeps the rows that
// still match where they are and takes the others away around them, once a key, without a picture
// of the old list fading over the new one.

#include "NotebookRoomFixture.h"

#include "app/Kit/FadingPicture.h"
#include "support/ManualAnimationClock.h"

using namespace Quillora;
using namespace Quillora::Tests;
using namespace Qt::StringLiterals;

TEST_F(NotebookRoomTest, ARefinedSearchUpdatesTheListInPlace)
{
    // A notebook larger than the span of notes a new search looks at first.
    recentSearchSpan = 5;
    putNotes(30);
    makeRoom();
    // The animations stand still: a cross-fade started by any key would still be running.
    ManualAnimationClock frames;
    QLineEdit *field = room->searchField()->field();
    field->setFocus();
    const auto typeKey = [&](QChar c) {
        QTest::keyClicks(field, QString(c));
        settle();
        processPendingEvents();
    };
    for (const QChar c : u"note"_s)
        typeKey(c);
    ASSERT_EQ(noteRows(), 30);
    frames.advance(1000);
    ASSERT_FALSE(list().change()->isRunning());
    const QPersistentModelIndex kept(rowIndex(u"n0007.md"_s));
    const QPersistentModelIndex dropped(rowIndex(u"n0008.md"_s));
    ASSERT_TRUE(kept.isValid());
    list().setCurrentIndex(kept);

    struct Step {
        const char *what;
        std::function<void()> key;
        int rows;
    };
    const Step steps[] = {
        { "a space", [&] { typeKey(u' '); }, 30 },
        { "a word that narrows the results", [&] { typeKey(u'7'); }, 1 },
        { "the word taken back",
          [&] {
              QTest::keyClick(field, Qt::Key_Backspace);
              settle();
          },
          30 },
    };
    for (const Step &step : steps) {
        SCOPED_TRACE(step.what);
        int listings = 0;
        const auto counting
            = QObject::connect(model.get(), &NotebookModel::groupsChanged, [&] { ++listings; });
        step.key();
        QObject::disconnect(counting);
        // The rows of the whole answer replace the shown ones; no first rows of the notes written
        // last come between.
        EXPECT_LE(listings, 1);
        EXPECT_EQ(noteRows(), step.rows);
        EXPECT_FALSE(list().change()->isRunning()) << "the list cross-faded";
        ASSERT_TRUE(kept.isValid());
        EXPECT_EQ(list().items()->row(kept.row()).row.path, u"n0007.md"_s);
        EXPECT_EQ(list().currentIndex(), QModelIndex(kept));
    }
    EXPECT_FALSE(dropped.isValid()) << "a row that stopped matching left the list";

    // Another search altogether still cross-fades.
    field->selectAll();
    QTest::keyClicks(field, u"word3"_s);
    settle();
    EXPECT_TRUE(list().change()->isRunning());
}

namespace {

// Counts the paints of every widget outside `list` that reach into its viewport: what lies
// behind the rows.
class PaintsBehind final : public QObject {
public:
    explicit PaintsBehind(QListView &list)
        : m_list(list)
    {
        qApp->installEventFilter(this);
    }
    ~PaintsBehind() override { qApp->removeEventFilter(this); }
    QStringList painted;
    int rowPaints = 0;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        auto *widget = qobject_cast<QWidget *>(watched);
        if (event->type() == QEvent::Paint && widget == m_list.viewport())
            ++rowPaints;
        if (event->type() != QEvent::Paint || !widget || widget == &m_list
            || m_list.isAncestorOf(widget) || widget->window() != m_list.window())
            return false;
        const QRect viewport(m_list.viewport()->mapTo(m_list.window(), QPoint()),
                             m_list.viewport()->size());
        const QRect region = static_cast<QPaintEvent *>(event)->region().boundingRect().translated(
            widget->mapTo(widget->window(), QPoint()));
        if (region.intersects(viewport))
            painted.append(QString::fromLatin1(widget->metaObject()->className()));
        return false;
    }

private:
    QListView &m_list;
};

} // namespace

// A key that refines the search changes the rows it shows in place and repaints them alone: the
// rows fill the list, so nothing behind them is painted again, and the text of a row already
// shown is drawn as it was laid out, not shaped again.
TEST_F(NotebookRoomTest, ARefinedSearchRepaintsTheRowsInPlaceAndNothingBehindThem)
{
    putNotes(30);
    makeRoom();
    ManualAnimationClock frames;
    QLineEdit *field = room->searchField()->field();
    field->setFocus();
    QTest::keyClicks(field, u"wor"_s);
    settle();
    processPendingEvents();
    frames.advance(1000);
    QCoreApplication::processEvents();
    ASSERT_EQ(noteRows(), 30);
    ASSERT_GT(list().visualRect(list().model()->index(list().model()->rowCount() - 1, 0)).bottom(),
              list().viewport()->height());
    const QPersistentModelIndex kept(rowIndex(u"n0007.md"_s));
    ASSERT_TRUE(kept.isValid());
    const qint64 laidOut = list().delegate()->texts().layouts();

    int resets = 0;
    QObject::connect(list().model(), &QAbstractItemModel::modelAboutToBeReset, [&] { ++resets; });
    PaintsBehind behind(list());
    // The same notes match, each match a letter longer.
    QTest::keyClick(field, Qt::Key_D);
    settle();
    processPendingEvents();
    // The window paints what changed at its next frame.
    EXPECT_TRUE(QTest::qWaitFor([&] { return behind.rowPaints > 0; }))
        << "the rows were not repainted";
    EXPECT_EQ(resets, 0);
    EXPECT_EQ(noteRows(), 30);
    ASSERT_TRUE(kept.isValid());
    EXPECT_EQ(list().items()->row(kept.row()).row.path, u"n0007.md"_s);
    EXPECT_TRUE(behind.painted.isEmpty()) << behind.painted.join(u", "_s).toStdString();
    EXPECT_EQ(list().delegate()->texts().layouts(), laidOut);
}
