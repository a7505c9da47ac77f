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
