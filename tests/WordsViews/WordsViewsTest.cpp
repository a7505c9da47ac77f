/*
 * Drives the dictionary and snippets rooms through their widgets, with real clicks and keys in a
 * shown window. A test fills the words model, builds a room over it and the route, shows it, acts,
 * and then compares the model's state, the list's rows and the keyboard focus. Typing goes to
 * whichever field has the focus, so the window must be active first. Rows are looked up by key,
 * "w:" or "s:" followed by the entry's id without braces, so a lookup does not depend on a row's
 * position.
 */
#include "Base/Clock.h"
#include "Base/Files.h"
#include "Base/FilesTestHooks.h"
#include "app/Kit/Buttons.h"
#include "app/Kit/Cards.h"
#include "app/Kit/IconButtons.h"
#include "app/Kit/Rows.h"
#include "Onboarding/Readiness.h"
#include "Onboarding/ReadinessStore.h"
#include "app/Words/DictionaryRoom.h"
#include "app/Words/SnippetsRoom.h"
#include "app/Words/WordsList.h"
#include "Words/WordsModel.h"
#include "app/Words/WordsPage.h"
#include "WordsRoom/WordsRoute.h"
#include "support/PaintCounter.h"
#include "support/RunTask.h"
#include "support/RoomOwners.h"

#include <QtCore/QFileInfo>
#include <QtCore/QTemporaryDir>
#include <QtTest/QSignalSpy>
#include <QtTest/QTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QBoxLayout>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QMenu>

#include <gtest/gtest.h>

using namespace Quillora;
using namespace Qt::StringLiterals;
using Quillora::Tests::runTask;

namespace {

// Holds one words model, one route and one window for each test; the tests create the rooms
// themselves and hand them to the window, which owns them.
class WordsViewsTest : public testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(folder.isValid()); }
    // The hook is global to the process. Left set, it would make the writes of later tests fail
    // too.
    void TearDown() override { Files::Internal::setBeforeRenameHook({}); }

    // The dictionary room over forty words ("word 00" …) and one correction, shown.
    DictionaryRoom *showFortyWords()
    {
        // Pads the number to two digits, 7 giving "word 07", so that alphabetical order is also
        // numeric order.
        for (int i = 0; i < 40; ++i)
            words.addWord(u"word %1"_s.arg(i, 2, 10, QLatin1Char('0')));
        words.addCorrection(u"quilora"_s, u"Quillora"_s);
        auto *room = new DictionaryRoom(words, route, unasked);
        show(room);
        return room;
    }

    // Shows the room in a window that has the keyboard focus.
    void show(RoomView *room)
    {
        // Call this once per test, as a widget takes only one layout. A second room is added to
        // window.layout() instead.
        window.resize(984, 760);
        auto *layout = new QVBoxLayout(&window);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(room);
        window.show();
        QApplication::setActiveWindow(&window);
        // A failure here returns from this helper only, and the calling test goes on.
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
        // Activated only once the window is active, so that the room can take the keyboard focus.
        room->activate();
        QCoreApplication::processEvents();
    }

    // Finds a button by the name a screen reader would give it, skipping those hidden within root.
    // Returns the first match, or null.
    template<typename T> T *button(QWidget *root, const QString &name)
    {
        for (T *candidate : root->findChildren<T *>()) {
            if (candidate->accessibleName() == name && candidate->isVisibleTo(root))
                return candidate;
        }
        return nullptr;
    }

    // Null when nothing has the focus or when the focus is on something other than a text field,
    // such as the list.
    QLineEdit *focusedField() const
    {
        return qobject_cast<QLineEdit *>(QApplication::focusWidget());
    }

    // Sends the keys to the focused field at its caret, so existing text stays unless it was
    // selected first.
    void type(const QString &text)
    {
        QLineEdit *field = focusedField();
        ASSERT_NE(field, nullptr);
        QTest::keyClicks(field, text);
    }

    // Makes saves of the two word files fail just before the finished temporary file would replace
    // the real one. Other files are still written, as only temporary names starting with
    // ".words.json" or ".snippets.json" throw.
    void failWrites(bool fail)
    {
        if (!fail) {
            Files::Internal::setBeforeRenameHook({});
            return;
        }
        Files::Internal::setBeforeRenameHook([](const QString &temporary) {
            const QString name = QFileInfo(temporary).fileName();
            if (name.startsWith(u".words.json"_s) || name.startsWith(u".snippets.json"_s))
                throw Files::FileError(u"The folder is read-only."_s);
        });
    }

    // Returns an invalid index when no row has the key, which tests also use to check that a row
    // is absent.
    QModelIndex rowOf(WordsList *list, const QString &key) const
    {
        for (int r = 0; r < list->model()->rowCount(); ++r) {
            const QModelIndex index = list->model()->index(r, 0);
            if (index.data(WordsListRoles::key).toString() == key)
                return index;
        }
        return {};
    }

    // The order matters. The folder comes first because the words model takes its path, and the
    // route refers to the words. The window is last, so it is destroyed first and takes its rooms
    // with it while the words and the route still exist.
    QTemporaryDir folder;
    WordsModel words { folder.path() + u"/Quillora"_s, std::make_shared<ManualClock>() };
    WordsRoute route { words };
    Tests::UnaskedReadiness unasked;
    QWidget window;
};

} // namespace

// With no words the room shows its hero instead of the list, and the hero's button must swap the
// two and put the caret in a new word's field.
TEST_F(WordsViewsTest, AFirstWordIsTypedSavedAndReopenedByAClick)
{
    auto *room = new DictionaryRoom(words, route, unasked);
    show(room);
    EXPECT_TRUE(room->heroColumn()->isVisible());
    auto *first = button<TextButton>(room->hero(), u"Add your first word"_s);
    ASSERT_NE(first, nullptr);
    QTest::mouseClick(first, Qt::LeftButton, {}, first->rect().center());
    EXPECT_TRUE(room->list()->isVisible());
    EXPECT_FALSE(room->heroColumn()->isVisible());
    type(u"  Tarnwick "_s);
    QTest::keyClick(focusedField(), Qt::Key_Return);
    ASSERT_EQ(words.list().vocabulary.size(), 1);
    const VocabularyEntry word = words.list().vocabulary.first();
    EXPECT_EQ(word.phrase, u"Tarnwick"_s);
    EXPECT_FALSE(room->model().state().editingWord);

    // A click on the row opens it with its text; Escape keeps the stored phrase.
    WordsList *list = room->list();
    const QModelIndex row = rowOf(list, u"w:"_s + word.id.toString(QUuid::WithoutBraces));
    ASSERT_TRUE(row.isValid());
    // An item view gets its mouse events on the viewport, and visualRect uses the viewport's
    // coordinates too.
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {},
                      list->visualRect(row).topLeft() + QPoint(80, 20));
    ASSERT_NE(focusedField(), nullptr);
    EXPECT_EQ(focusedField()->text(), u"Tarnwick"_s);
    // Emptying the field first makes the test strict: had Escape committed, the stored phrase
    // would be lost.
    focusedField()->clear();
    QTest::keyClick(focusedField(), Qt::Key_Escape);
    EXPECT_FALSE(room->model().state().editingWord);
    EXPECT_EQ(words.word(word.id)->phrase, u"Tarnwick"_s);
}

// Follows an address from the dictionary's field, through the route, into the editor of the other
// room.
TEST_F(WordsViewsTest, AnAddressInTheFieldOffersASnippetThatLandsInTheSnippetsRoom)
{
    auto *room = new DictionaryRoom(words, route, unasked);
    show(room);
    QSignalSpy presented(&route, &WordsRoute::presentRequested);
    room->page()->actionButton()->click();
    type(u"ana@example.org"_s);
    // Searched from the viewport, because the offer is part of the open row's editor.
    auto *offer = button<TextButton>(room->list()->viewport(), u"Make it a snippet"_s);
    ASSERT_NE(offer, nullptr);
    EXPECT_TRUE(offer->isVisible());
    // The row grew to hold the offer.
    const QModelIndex open = rowOf(
        room->list(), u"w:"_s + room->model().state().editingWord->toString(QUuid::WithoutBraces));
    EXPECT_GT(room->list()->visualRect(open).height(), 44);
    offer->click();
    // The word being typed is gone from the dictionary; its text now lives in the snippet.
    EXPECT_TRUE(words.list().vocabulary.isEmpty());
    ASSERT_EQ(presented.count(), 1);

    // The snippets room takes the route and opens the new snippet on its empty trigger.
    auto *snippets = new SnippetsRoom(words, route);
    // Joins the layout that show() installed. The dictionary room is hidden so that only the
    // snippets room is on view when it takes the route.
    window.layout()->addWidget(snippets);
    room->hide();
    snippets->activate();
    QCoreApplication::processEvents();
    ASSERT_TRUE(snippets->model().state().expanded);
    ASSERT_NE(focusedField(), nullptr);
    EXPECT_EQ(focusedField()->accessibleName(), u"Trigger"_s);
    EXPECT_EQ(focusedField()->text(), QString());
    EXPECT_EQ(snippets->model().state().expansionDraft, u"ana@example.org"_s);
    // Its row is read in words, not as a colon and the address.
    QStringList rows;
    // data() without a role gives the display text, here the sentence for the row.
    for (int r = 0; r < snippets->list()->model()->rowCount(); ++r)
        rows.append(snippets->list()->model()->index(r, 0).data().toString());
    EXPECT_TRUE(rows.contains(u"No trigger yet: ana@example.org"_s))
        << rows.join(u" | "_s).toStdString();
}

// A failed save leaves the new word in memory and in the list, so the user loses nothing and only
// sees the reason.
TEST_F(WordsViewsTest, AFailedSaveShowsItsReasonUntilASaveWorksAndNothingDisappears)
{
    words.addWord(u"Quillora"_s);
    auto *room = new DictionaryRoom(words, route, unasked);
    show(room);
    failWrites(true);
    room->page()->actionButton()->click();
    type(u"Tarnwick"_s);
    QTest::keyClick(focusedField(), Qt::Key_Return);
    QCoreApplication::processEvents();
    // Counts cards that are both visible and carry the hook's message. Each match adds one, so a
    // second card for the same failure would show up as 2.
    const auto failureCards = [&] {
        int count = 0;
        for (NoticeCard *card : room->findChildren<NoticeCard *>())
            count += card->isVisibleTo(room)
                && card->messageLabel()->text().contains(u"The folder is read-only."_s);
        return count;
    };
    EXPECT_EQ(failureCards(), 1);
    EXPECT_EQ(words.list().vocabulary.size(), 2);
    EXPECT_TRUE(rowOf(room->list(),
                      u"w:"_s + words.list().vocabulary.first().id.toString(QUuid::WithoutBraces))
                    .isValid());

    // Removing the hook alone clears nothing; the card goes after the next save that works.
    // Setting the phrase the word already has is enough to cause one.
    failWrites(false);
    words.setWord(words.list().vocabulary.first().id, u"Tarnwick"_s);
    QCoreApplication::processEvents();
    EXPECT_EQ(failureCards(), 0);
}

// The cluster of buttons belongs to the hovered row, so its actions must reach that word and leave
// the other alone.
TEST_F(WordsViewsTest, TheHoverClusterEditsAndDeletesItsRow)
{
    const QUuid keep = words.addWord(u"keep"_s);
    const QUuid gone = words.addWord(u"gone"_s);
    auto *room = new DictionaryRoom(words, route, unasked);
    show(room);
    WordsList *list = room->list();
    const QModelIndex row = rowOf(list, u"w:"_s + gone.toString(QUuid::WithoutBraces));
    // Hovering is what brings the cluster up, so the move and its events must come before the
    // cluster is examined.
    QTest::mouseMove(list->viewport(), list->visualRect(row).center());
    QCoreApplication::processEvents();
    ASSERT_TRUE(list->cluster()->isVisible());
    EXPECT_EQ(QModelIndex(list->clusterRow()), row);
    // The cluster ends at the right edge of the text column, not at the edge of the viewport.
    EXPECT_EQ(list->cluster()->geometry().right(), list->column(list->visualRect(row)).right());

    auto *edit = button<IconButton>(list->cluster(), u"Edit"_s);
    ASSERT_NE(edit, nullptr);
    edit->click();
    EXPECT_EQ(room->model().state().editingWord, gone);

    auto *more = button<RowMenu>(list->cluster(), u"More"_s);
    ASSERT_NE(more, nullptr);
    ASSERT_EQ(more->menu()->actions().size(), 1);
    EXPECT_EQ(more->menu()->actions().first()->text(), u"Delete"_s);
    // The word is still open from the Edit click, so deleting it must also end the editing.
    more->menu()->actions().first()->trigger();
    EXPECT_FALSE(words.word(gone));
    EXPECT_FALSE(room->model().state().editingWord);
    EXPECT_TRUE(words.word(keep));
}

// The trigger is only a draft until committed, whereas the switch is stored at once. Escape
// therefore brings back "sig" but keeps the switch on.
TEST_F(WordsViewsTest, RiskNotesFollowTheTriggerAndTheSwitchSavesAtOnce)
{
    const QUuid id = words.addSnippet(u"sig"_s, u"Best, Ana"_s);
    auto *room = new SnippetsRoom(words, route);
    show(room);
    room->model().toggle(id);
    ASSERT_NE(focusedField(), nullptr);
    // Selecting the old trigger makes the typed word replace it; otherwise the draft would hold
    // both.
    focusedField()->selectAll();
    type(u"Hello"_s);
    auto *suggest = button<TextButton>(room->list()->viewport(), u"Use “my hello” instead"_s);
    ASSERT_NE(suggest, nullptr);
    suggest->click();
    // The click may leave the focus outside the field, in which case the model's draft is compared
    // instead.
    EXPECT_EQ(focusedField() ? focusedField()->text() : room->model().state().triggerDraft,
              u"my hello"_s);
    EXPECT_EQ(room->model().state().triggerDraft, u"my hello"_s);
    // The suggested trigger carries no risk, so its own button has nothing left to offer and
    // hides.
    EXPECT_FALSE(suggest->isVisibleTo(room));

    auto *inside = room->list()->viewport()->findChild<QCheckBox *>(u"insideSentence"_s);
    ASSERT_NE(inside, nullptr);
    inside->click();
    EXPECT_TRUE(words.snippet(id)->matchesInsideSentence);
    // Sent to the field itself, since the checkbox was the last thing clicked.
    QTest::keyClick(room->list()->viewport()->findChild<QLineEdit *>(), Qt::Key_Escape);
    EXPECT_FALSE(room->model().state().expanded);
    EXPECT_EQ(words.snippet(id)->trigger, u"sig"_s);
    EXPECT_TRUE(words.snippet(id)->matchesInsideSentence);
}

// The two triggers differ only in case and punctuation, so they share one card with a button for
// each member.
TEST_F(WordsViewsTest, AConflictCardKeepsOnlyTheChosenSnippet)
{
    const QUuid older = words.addSnippet(u"my email"_s, u"ana@example.org"_s);
    const QUuid newer = words.addSnippet(u"My Email!"_s, u"ana@work.example"_s);
    auto *room = new SnippetsRoom(words, route);
    show(room);
    QList<TextButton *> keeps;
    for (TextButton *b : room->list()->viewport()->findChildren<TextButton *>()) {
        if (b->accessibleName() == u"Keep only this"_s && b->isVisibleTo(room))
            keeps.append(b);
    }
    ASSERT_EQ(keeps.size(), 2);
    // At least one label must say which member fires when the trigger is spoken.
    bool fires = false;
    for (QLabel *label : room->list()->viewport()->findChildren<QLabel *>())
        fires |= label->text() == u"Fires"_s;
    EXPECT_TRUE(fires);
    // Members are listed in stored order: the newer first.
    keeps.at(1)->click();
    EXPECT_FALSE(words.snippet(newer));
    EXPECT_TRUE(words.snippet(older));
    // With a single snippet left there is no conflict, and it is back as an ordinary row with its
    // own key.
    EXPECT_TRUE(rowOf(room->list(), u"s:"_s + older.toString(QUuid::WithoutBraces)).isValid());
}

// Closing an editor leaves the keyboard in the list, on the rows, not on the next button.
TEST_F(WordsViewsTest, AClosedEditorLeavesTheFocusInTheList)
{
    const QUuid id = words.addSnippet(u"sig"_s, u"Best, Ana"_s);
    auto *room = new SnippetsRoom(words, route);
    show(room);
    room->model().toggle(id);
    ASSERT_NE(focusedField(), nullptr);
    // Return commits the unchanged texts and closes the editor, which destroys or hides the field
    // that had the focus.
    QTest::keyClick(focusedField(), Qt::Key_Return);
    EXPECT_FALSE(room->model().state().expanded);
    EXPECT_EQ(QApplication::focusWidget(), room->list());

    auto *dictionary = new DictionaryRoom(words, route, unasked);
    window.layout()->addWidget(dictionary);
    // Hides the first room so that the new dictionary field can take the focus in the same window.
    room->hide();
    dictionary->model().beginNewWord();
    ASSERT_NE(focusedField(), nullptr);
    QTest::keyClicks(focusedField(), u"Tarnwick"_s);
    QTest::keyClick(focusedField(), Qt::Key_Return);
    EXPECT_EQ(QApplication::focusWidget(), dictionary->list());
    // The list's focus is on the word just added, which a screen reader says back; the Return
    // that closed the field opens nothing again.
    QCoreApplication::processEvents();
    ASSERT_EQ(words.list().vocabulary.size(), 1);
    const QString key = u"w:"_s + words.list().vocabulary.first().id.toString(QUuid::WithoutBraces);
    EXPECT_EQ(dictionary->list()->currentIndex(), rowOf(dictionary->list(), key));
    EXPECT_FALSE(dictionary->model().state().editingWord);
    EXPECT_EQ(QApplication::focusWidget(), dictionary->list());
}

// The polisher notice follows the readiness store, which keeps probing the polish engine while
// the room is shown.
TEST_F(WordsViewsTest, ThePolisherNoticeShowsUntilTheEngineIsGranted)
{
    words.addWord(u"Quillora"_s);
    auto probe = std::make_shared<FakeReadinessProbe>();
    probe->set(Requirement::polishEngine, RequirementStatus::denied());
    ReadinessStore readiness(probe, OnboardingProgressFile(folder.path()), true,
                             std::make_shared<ManualClock>());
    auto *room = new DictionaryRoom(words, route, readiness);
    show(room);
    const auto noticeShown = [&] { return rowOf(room->list(), u"polisher"_s).isValid(); };
    EXPECT_TRUE(noticeShown()); // nothing reported yet
    // While shown, the room asks the store for the polish engine alone, so no other requirement is
    // probed on its account.
    EXPECT_EQ(readiness.visibleRequirements(),
              (std::set<Requirement> { Requirement::polishEngine }));
    runTask(readiness.refreshAll());
    EXPECT_TRUE(noticeShown());
    // Changing the probe does not reach the store by itself; the refresh below reads the new
    // status, and the events after it let the list follow.
    probe->set(Requirement::polishEngine, RequirementStatus::granted());
    runTask(readiness.refreshAll());
    QCoreApplication::processEvents();
    EXPECT_FALSE(noticeShown());
}

// An added, committed, reopened, moved or deleted word changes its own row of the list, which then
// holds what a whole refresh would: the same items in the same order, the open word's editor
// alone, in plain and in sorted order.
TEST_F(WordsViewsTest, AnEditOfOneWordChangesItsRowAndTheListMatchesAWholeRefresh)
{
    DictionaryRoom *room = showFortyWords();
    QAbstractItemModel *list = room->list()->model();
    DictionaryRoomModel &model = room->model();
    // Takes the step's name for failure messages. The count is asserted first, as the loop reads
    // items by the list's row numbers. Other kinds of row are checked by key only.
    const auto expectWhole = [&](const char *step) {
        SCOPED_TRACE(step);
        const QList<DictionaryItem> items = model.items();
        ASSERT_EQ(list->rowCount(), items.size());
        for (int r = 0; r < list->rowCount(); ++r) {
            const QModelIndex index = list->index(r, 0);
            ASSERT_EQ(index.data(WordsListRoles::key).toString(), items.at(r).key()) << r;
            if (items.at(r).kind != DictionaryItem::Kind::word)
                continue;
            EXPECT_EQ(index.data().toString(), items.at(r).text) << r;
            // The open word alone has its editor.
            EXPECT_EQ(room->list()->indexWidget(index) != nullptr, items.at(r).isOpen) << r;
        }
    };
    // Counts rows, not signals: first and last are both included, so a signal for rows 4 to 6 adds
    // three.
    int inserted = 0;
    int moves = 0;
    QObject::connect(
        list, &QAbstractItemModel::rowsInserted, list,
        [&](const QModelIndex &, int first, int last) { inserted += last - first + 1; });
    // Catches only layoutChanged, the signal for a reordering of the whole list. A renamed word
    // that takes a new place in sorted order must get there without it.
    QObject::connect(list, &QAbstractItemModel::layoutChanged, list, [&] { ++moves; });

    for (const bool sorted : { false, true }) {
        SCOPED_TRACE(sorted ? "sorted" : "plain");
        model.setSortsWords(sorted);
        expectWhole("sort");
        // Switching the sort order may rearrange everything, so counting starts after it.
        inserted = 0;
        moves = 0;
        room->page()->actionButton()->click();
        expectWhole("new word");
        EXPECT_EQ(inserted, 1);
        type(u"middle word"_s);
        QTest::keyClick(focusedField(), Qt::Key_Return);
        expectWhole("committed");
        // A new word is stored at the front, whether or not the list is shown sorted.
        const QUuid middle = words.list().vocabulary.first().id;
        model.beginEditingWord(middle);
        expectWhole("reopened");
        model.setWordDraft(u"aaa first"_s);
        // Renaming to "aaa first" changes the word's place when sorted and keeps it when plain, so
        // the two passes cover both cases.
        model.commitWord(middle);
        expectWhole("renamed");
        model.beginNewWord();
        model.beginNewWord(); // drops the first, still blank
        expectWhole("two new");
        // Reverting a new word that has no stored phrase removes its row again.
        model.revertWord(*model.state().editingWord);
        expectWhole("reverted");
        model.deleteWord(middle);
        expectWhole("deleted");
        EXPECT_EQ(moves, 0) << "no row but the edited one moves";
    }
}

// A sync's merge lands while a word is open and the list stands on another: the rows it changed
// change in place (one word renamed, one gone, one from the account), the open word keeps its
// field, its draft and the keyboard, the list's current row and a held index stay on their words,
// no other row moves, and the list is what a whole refresh would make.
TEST_F(WordsViewsTest, ASyncMergeChangesItsRowsInPlaceAroundTheOpenWord)
{
    DictionaryRoom *room = showFortyWords();
    WordsList *view = room->list();
    QAbstractItemModel *list = view->model();
    const QList<VocabularyEntry> stored = words.list().vocabulary;
    const QUuid open = stored.at(3).id;
    const QUuid current = stored.at(10).id;
    const QUuid held = stored.at(30).id;
    const auto keyOf
        = [](const QUuid &id) -> QString { return u"w:"_s + id.toString(QUuid::WithoutBraces); };
    view->setCurrentIndex(rowOf(view, keyOf(current)));
    // A persistent index is adjusted by the view model when rows come and go, but only if the list
    // reports them correctly. A wrong or missing signal would leave it on another word or make it
    // invalid.
    const QPersistentModelIndex heldIndex(rowOf(view, keyOf(held)));
    room->model().beginEditingWord(open);
    QCoreApplication::processEvents();
    type(u" draft"_s);
    // Remembered to prove later that the very same field survived, not a new one with the same
    // text.
    QLineEdit *field = focusedField();
    ASSERT_NE(field, nullptr);

    int inserted = 0;
    int removed = 0;
    int changedRows = 0;
    int moves = 0;
    QObject::connect(
        list, &QAbstractItemModel::rowsInserted, list,
        [&](const QModelIndex &, int first, int last) { inserted += last - first + 1; });
    QObject::connect(
        list, &QAbstractItemModel::rowsRemoved, list,
        [&](const QModelIndex &, int first, int last) { removed += last - first + 1; });
    // Counts every row in the reported range, so announcing the whole list as changed would fail
    // as much as missing the renamed row.
    QObject::connect(list, &QAbstractItemModel::dataChanged, list,
                     [&](const QModelIndex &top, const QModelIndex &bottom) {
                         changedRows += bottom.row() - top.row() + 1;
                     });
    QObject::connect(list, &QAbstractItemModel::layoutChanged, list, [&] { ++moves; });
    // A reset counts as a move as well: it would drop the editor, the current row and every held
    // index.
    QObject::connect(list, &QAbstractItemModel::modelReset, list, [&] { ++moves; });

    // Starts from the stored list and makes one change of each sort. The rename comes before the
    // removal, and since 20 is below 25 neither shifts the other's index. The new entry needs an
    // id of its own to count as another word.
    WordList merged = words.storedList();
    merged.vocabulary[20].phrase = u"renamed on the laptop"_s;
    merged.vocabulary.removeAt(25);
    VocabularyEntry fromAccount;
    fromAccount.id = QUuid::createUuid();
    fromAccount.phrase = u"Tarnwick"_s;
    fromAccount.isEnabled = true;
    merged.vocabulary.append(fromAccount);
    words.adopt(merged, {});
    QCoreApplication::processEvents();

    // One insertion, one removal and one changed row match the three changes exactly; the open
    // word adds none of its own.
    EXPECT_EQ(inserted, 1);
    EXPECT_EQ(removed, 1);
    EXPECT_EQ(changedRows, 1);
    EXPECT_EQ(moves, 0);
    const QList<DictionaryItem> items = room->model().items();
    ASSERT_EQ(list->rowCount(), items.size());
    for (int r = 0; r < list->rowCount(); ++r) {
        const QModelIndex index = list->index(r, 0);
        ASSERT_EQ(index.data(WordsListRoles::key).toString(), items.at(r).key()) << r;
        if (items.at(r).kind == DictionaryItem::Kind::word) {
            EXPECT_EQ(index.data().toString(), items.at(r).text) << r;
        }
    }
    EXPECT_EQ(focusedField(), field) << "the open word's field was made anew";
    // The field still shows the unsaved draft, the stored phrase with the typed text after it.
    EXPECT_EQ(field->text(), stored.at(3).phrase + u" draft"_s);
    EXPECT_EQ(view->currentIndex().data(WordsListRoles::key).toString(), keyOf(current));
    ASSERT_TRUE(heldIndex.isValid());
    EXPECT_EQ(heldIndex.data(WordsListRoles::key).toString(), keyOf(held));
}

// A word typed into, committed with Return or renamed by a sync keeps its row's height: the list
// changes that row alone, without laying out every row again (ten thousand in a long
// dictionary), and paints that row, not the cards and heads around it, even as the focus comes
// back to the list. A row that grows, as the open word does when its address offer shows, still
// moves the rows under it.
TEST_F(WordsViewsTest, ARowThatKeepsItsHeightLeavesTheOtherRowsWhereTheyAre)
{
    for (int i = 0; i < 60; ++i)
        words.addWord(u"word %1"_s.arg(i, 2, 10, QLatin1Char('0')));
    auto *room = new DictionaryRoom(words, route, unasked);
    show(room);
    WordsList *view = room->list();
    const QUuid id = words.list().vocabulary.at(4).id;
    const QString key = u"w:"_s + id.toString(QUuid::WithoutBraces);
    // A plain index is enough here, because no step adds or removes a row.
    const QModelIndex below
        = rowOf(view, u"w:"_s + words.list().vocabulary.at(5).id.toString(QUuid::WithoutBraces));
    const QRect belowAtRest = view->visualRect(below);
    room->model().beginEditingWord(id);
    Tests::processPendingEvents();

    struct Step {
        const char *name;
        std::function<void()> act;
    };
    // The steps build on one another: typing needs the open editor, Return closes it, and the sync
    // then renames a word with no editor open.
    const QList<Step> steps {
        { "typed into", [&] { type(u" more"_s); } },
        { "committed with Return", [&] { QTest::keyClick(focusedField(), Qt::Key_Return); } },
        { "renamed by a sync",
          [&] {
              WordList merged = words.storedList();
              // Position 4 is the word under test, the one whose id was taken above.
              merged.vocabulary[4].phrase = u"renamed on the laptop"_s;
              words.adopt(merged, {});
          } },
    };
    QWidget *head = view->widgetFor(u"wordsHead"_s);
    ASSERT_NE(head, nullptr);
    for (const Step &step : steps) {
        SCOPED_TRACE(step.name);
        // Read afresh for each step, as layouts before it do not matter. The paint counter
        // likewise counts from its creation, so both must precede the action.
        const int layouts = view->layoutsOfEveryItem();
        const Tests::PaintCounter painted;
        step.act();
        Tests::processPendingEvents();
        EXPECT_EQ(view->layoutsOfEveryItem(), layouts);
        // An unchanged rectangle means that the row kept both its place and its size.
        EXPECT_EQ(view->visualRect(below), belowAtRest);
        EXPECT_EQ(painted.count(head), 0);
    }
    EXPECT_EQ(rowOf(view, key).data().toString(), u"renamed on the laptop"_s);
    EXPECT_EQ(view->indexWidget(rowOf(view, key)), nullptr);

    room->model().beginEditingWord(id);
    Tests::processPendingEvents();
    ASSERT_NE(focusedField(), nullptr);
    // Selects the old phrase so that the address replaces it. Typed after the phrase, it would be
    // one word among several and bring no offer.
    QTest::keyClick(focusedField(), Qt::Key_A, Qt::ControlModifier);
    type(u"ana@example.com"_s);
    Tests::processPendingEvents();
    EXPECT_GT(view->visualRect(below).top(), belowAtRest.top())
        << "the open word did not grow for its offer";
}

// The trigger field shows whole a trigger its collapsed row shows whole (about twelve letters):
// the text is not scrolled out of the field while the caret stands after it.
TEST_F(WordsViewsTest, TheTriggerFieldShowsItsTextWhole)
{
    auto *room = new SnippetsRoom(words, route);
    show(room);
    // The last of these has twelve characters, the length that must still fit.
    for (const QString &trigger : { u"my email"_s, u"my address"_s, u"my signature"_s }) {
        SCOPED_TRACE(trigger.toStdString());
        const QUuid id = words.addSnippet(trigger, u"text"_s);
        QCoreApplication::processEvents();
        room->model().toggle(id);
        QCoreApplication::processEvents();
        QLineEdit *field = focusedField();
        ASSERT_NE(field, nullptr);
        ASSERT_EQ(field->text(), trigger);
        // Returns where the caret is drawn. A line edit settles its scrolling when it paints, so
        // the grab must come between moving the caret and asking for its position.
        const auto caretAt = [&](int position) {
            field->setCursorPosition(position);
            field->grab();
            return field->inputMethodQuery(Qt::ImCursorRectangle).toRect().center().x();
        };
        const int start = caretAt(0);
        const int end = caretAt(int(trigger.size()));
        const int advance = QFontMetrics(field->font()).horizontalAdvance(trigger);
        EXPECT_GE(start, 0);
        // If the text scrolled, the caret would stop at the field's edge and the distance would
        // fall short of the text's width: with 90 pixels of text and room for 70, about 70 instead
        // of 90. One pixel is allowed for rounding.
        EXPECT_NEAR(end - start, advance, 1) << "scrolled";
        EXPECT_LT(end, field->width());
        // Closes this editor without a change, so that the next trigger opens from rest.
        QTest::keyClick(field, Qt::Key_Escape);
        QCoreApplication::processEvents();
    }
}
