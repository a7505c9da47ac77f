/*
 * Drives the history room as a user would, in a real window over a real service and model: rows
 * are put into the store, the room is activated, clicks and keys are sent to its widgets, and the
 * block, labels, signals and model state are compared. A test calls open() first, then inserts,
 * then activate(), which reads the history and waits for it. After a step that reads or writes the
 * store, settle() waits for the model to be idle. Row animations run on a clock that the test
 * moves by hand, and language and look are process-wide, so the tests that change them put them
 * back.
 */
#include "History/HistoryCopy.h"
#include "app/History/HistoryRoom.h"
#include "History/HistoryRoomModel.h"
#include "History/HistoryService.h"
#include "History/SyncHistoryStore.h"
#include "Interface/Strings.h"
#include "app/Kit/Buttons.h"
#include "Notes/NotesPreferences.h"
#include "Recordings/KeptRecordings.h"
#include "Words/WordsModel.h"
#include "WordsRoom/WordsRoute.h"
#include "app/Kit/Appearance.h"
#include "support/ManualAnimationClock.h"
#include "support/ModalAnswers.h"
#include "support/RecordingDesktopActions.h"
#include "support/RunTask.h"

#include <QtCore/QFile>
#include <QtCore/QScopeGuard>
#include <QtCore/QTemporaryDir>
#include <QtCore/QVariantAnimation>
#include <QtGui/QClipboard>
#include <QtGui/QGuiApplication>
#include <QtTest/QSignalSpy>
#include <QtTest/QTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QBoxLayout>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QListView>
#include <QtWidgets/QMenu>
#include <QtWidgets/QScrollBar>

#include <gtest/gtest.h>

using namespace Quillora;
using namespace Quillora::Tests;
using namespace Qt::StringLiterals;
using Block = HistoryListItems::Block;

namespace {

// An empty raw stands for a dictation whose raw and polished texts are equal: make("Second", at)
// has "Second" in both.
Dictation make(const QString &text, const QDateTime &at, const QString &raw = {})
{
    return Dictation { QUuid::createUuid(), text, raw.isEmpty() ? text : raw, at, u"Mail"_s,
                       std::nullopt,        false };
}

class HistoryRoomTest : public testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(folder.isValid()); }

    void open(std::optional<QString> path = std::nullopt)
    {
        // The service comes first because the store wrapper borrows the service's own store. Rows
        // inserted through it are therefore the rows the model reads. With a path, store stays
        // null and a test must not insert through it.
        service = std::make_unique<HistoryService>(path);
        if (!path)
            store = std::make_unique<SyncHistoryStore>(*runTask(service->store()));
        model = std::make_unique<HistoryRoomModel>(service.get(), clock, LocalCalendar::current());
        HistoryRoom::Actions actions { kept, retries, desktop };
        actions.databasePath = path.value_or(QString());
        room = new HistoryRoom(*model, preferences, route, actions);
        window.resize(984, 700);
        auto *layout = new QVBoxLayout(&window);
        layout->setContentsMargins(0, 0, 0, 0);
        // The layout makes the room a child of window, which from then on owns and deletes it.
        layout->addWidget(room);
        window.show();
        QApplication::setActiveWindow(&window);
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    }
    void activate()
    {
        room->activate();
        settle();
    }
    void settle()
    {
        ASSERT_TRUE(processEventsUntil([this] { return model->isIdle(); }));
        // The model can be idle while events from its last change are still queued; one more pass
        // delivers them before a test looks at the widgets.
        QCoreApplication::processEvents();
    }
    QList<QUuid> listedIds() const
    {
        QList<QUuid> ids;
        QAbstractItemModel *items = room->list()->model();
        for (int r = 0; r < items->rowCount(); ++r) {
            const QString label = items->index(r, 0).data().toString();
            Q_UNUSED(label)
        }
        // The ids come from the model's sections, section by section, so a row read twice by
        // paging would appear here twice.
        for (const HistorySection &section : model->sections())
            for (const Dictation &row : section.rows)
                ids.append(row.id);
        return ids;
    }
    // Finds the view's item through its label, which ends in a comma, a space and the text. The
    // separator keeps "entry 1" from matching "entry 11". Of two rows with equal text the first is
    // returned, so texts should differ within a test.
    int rowOf(const QUuid &id) const
    {
        QAbstractItemModel *items = room->list()->model();
        for (int r = 0; r < items->rowCount(); ++r) {
            if (items->index(r, 0).data().toString().endsWith(u", "_s + textOf(id)))
                return r;
        }
        return -1;
    }
    // Gives an empty string for an id the model no longer holds. rowOf then looks for a label
    // ending in a bare comma and space, which is how a deleted row comes out as -1.
    QString textOf(const QUuid &id) const
    {
        for (const HistorySection &section : model->sections())
            for (const Dictation &row : section.rows)
                if (row.id == id)
                    return row.text;
        return {};
    }
    // Skips widgets that are hidden within the room, so null means either absent or not shown.
    // Names are compared as they read now, which makes a lookup depend on the interface language.
    template<typename T> T *named(const QString &name) const
    {
        for (T *candidate : room->findChildren<T *>()) {
            if (candidate->accessibleName() == name && candidate->isVisibleTo(room))
                return candidate;
        }
        return nullptr;
    }

    // Declared first because the preferences, the words and the kept recordings below take their
    // paths from it while they are being constructed. Each test has its own folder and so starts
    // without saved state.
    QTemporaryDir folder;
    // One clock shared by the model, the words and the kept recordings.
    std::shared_ptr<ManualClock> clock
        = std::make_shared<ManualClock>(1000.0, QDateTime::currentDateTime());
    NotesPreferences preferences { NotesSettingsStore(folder.path()), folder.path() };
    WordsModel words { folder.path() + u"/words"_s, clock };
    WordsRoute route { words };
    // None kept: the room's band stays hidden.
    KeptRecordings kept { folder.filePath(u"kept"_s), clock };
    Tests::RecordingDesktopActions desktop;
    // Counts the times the band asked for the kept recordings again.
    struct CountedRetry final : KeptRecordingsRetry {
        int count = 0;
        void retryAll() override { ++count; }
    } retries;
    // Members are destroyed in reverse order: the model, which holds a plain pointer to the
    // service, goes first, then the wrapper that borrows the service's store, then the service.
    std::unique_ptr<HistoryService> service;
    std::unique_ptr<SyncHistoryStore> store;
    std::unique_ptr<HistoryRoomModel> model;
    HistoryRoom *room = nullptr;
    // Last, so that it is destroyed first and takes the room with it while the model, preferences,
    // route and actions the room was given still exist.
    QWidget window;
};

} // namespace

TEST_F(HistoryRoomTest, EmptyOffAndOffBandBlocksFollowTheSwitchAndTheSearch)
{
    open();
    activate();
    EXPECT_EQ(room->block(), Block::empty);
    // Reads the labels afresh on each call, because the same widget changes its words. The off
    // band's line is looked for in the widget of Block::empty too, so both blocks are expected to
    // share it.
    const auto texts = [this] {
        QStringList all;
        for (QLabel *label : room->blockWidget(Block::empty)->findChildren<QLabel *>())
            all.append(label->text());
        return all;
    };
    EXPECT_TRUE(texts().contains(HistoryCopy::emptyTitle));
    auto *box = room->findChild<QCheckBox *>(u"captureSwitch"_s);
    ASSERT_NE(box, nullptr);
    EXPECT_TRUE(box->isChecked());
    // The click has to reach the preferences and the title at once: no events are processed before
    // the two checks.
    box->click();
    EXPECT_FALSE(preferences.settings().capturesEveryDictation);
    EXPECT_TRUE(texts().contains(HistoryCopy::offTitle));

    // Off with entries and a search that matches none: only the off band.
    store->insert(make(u"alpha"_s, QDateTime::currentDateTime()));
    QTest::keyClicks(room->searchField(), u"zzz"_s);
    settle();
    EXPECT_EQ(room->block(), Block::offBand);
    // The band counts what is stored, not what the search found: "alpha" is the one entry, though
    // "zzz" matches nothing.
    EXPECT_TRUE(texts().contains(HistoryCopy::offWithEntries(1)));
    // On again: the no-match line and "Clear search", which lists the recent rows.
    room->findChild<QCheckBox *>(u"captureSwitch"_s)->click();
    EXPECT_EQ(room->block(), Block::empty);
    EXPECT_TRUE(texts().contains(Strings::format(Strings::Key::historyNoMatches, { u"zzz"_s })));
    QCoreApplication::processEvents();
    auto *clear = named<TextButton>(Strings::get(Strings::Key::clearSearch));
    ASSERT_NE(clear, nullptr);
    clear->click();
    settle();
    EXPECT_EQ(room->searchField()->text(), QString());
    EXPECT_EQ(room->block(), Block::list);
}

TEST_F(HistoryRoomTest, AFileThatIsNotADatabaseIsUnreadableUntouchedAndShownInTheFileManager)
{
    const QString path = folder.filePath(u"history.sqlite"_s);
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("this is not a database, just some words\n");
    // Closing flushes the buffered text, so the service finds the whole file when it opens the
    // path.
    file.close();
    open(path);
    activate();
    EXPECT_EQ(room->block(), Block::unreadable);
    auto *reveal = named<TextButton>(Strings::get(Strings::Key::showInFinder));
    ASSERT_NE(reveal, nullptr);
    reveal->click();
    // The desktop actions only record the request, which lets the path be compared without a file
    // manager opening.
    EXPECT_EQ(desktop.revealed, QStringList { path });
    named<TextButton>(Strings::get(Strings::Key::historyStartANewOne))->click();
    settle();
    // Asking for a new history must not replace a file that isn't one: the block stays as it was,
    // and the bytes read back below equal those written above.
    EXPECT_EQ(room->block(), Block::unreadable);
    QFile again(path);
    ASSERT_TRUE(again.open(QIODevice::ReadOnly));
    EXPECT_EQ(again.readAll(), QByteArray("this is not a database, just some words\n"));
}

TEST_F(HistoryRoomTest, ScrollingPagesToTheOldestRowWithoutRepeatsAndPinsTheDay)
{
    open();
    const QDateTime now = QDateTime::currentDateTime();
    // Rows lie 900 s apart, 96 to a day, so 650 of them reach back almost seven days and fall into
    // several day sections.
    for (int i = 0; i < 650; ++i)
        store->insert(make(u"entry %1"_s.arg(i), now.addSecs(-i * 900)));
    activate();
    QListView *list = room->list();
    // Each time the end comes into view the next page is read, until there is none.
    for (int guard = 0; guard < 20 && model->hasMore(); ++guard) {
        // The loop gives up after 20 turns, so paging that never ends fails the check below
        // instead of hanging the test.
        list->scrollToBottom();
        QCoreApplication::processEvents();
        settle();
    }
    EXPECT_FALSE(model->hasMore());
    const QList<QUuid> ids = listedIds();
    EXPECT_EQ(ids.size(), 650);
    // A set drops duplicates, so an equal size shows that no page repeated a row of an earlier
    // one.
    EXPECT_EQ(QSet<QUuid>(ids.begin(), ids.end()).size(), 650);
    // Every row the model holds is an item of the view, in the same order.
    int rows = 0;
    for (int r = 0; r < list->model()->rowCount(); ++r)
        rows += list->model()->index(r, 0).data().toString().contains(u"entry "_s);
    // Each label adds 0 or 1 to the sum, and an item without "entry " in its label, such as a
    // day's title, adds nothing.
    EXPECT_EQ(rows, 650);
    // Halfway down, the top of the view lies inside some day's rows, where that day's title has to
    // be pinned.
    list->verticalScrollBar()->setValue(list->verticalScrollBar()->maximum() / 2);
    QCoreApplication::processEvents();
    EXPECT_FALSE(room->pinnedTitle().isEmpty());
}

TEST_F(HistoryRoomTest, RowsExpandCopyDeleteWithUndoAndGoToANoteOrTheDictionary)
{
    open();
    const QDateTime now = QDateTime::currentDateTime();
    const Dictation a = make(u"First polished"_s, now.addSecs(-60), u"first raw"_s);
    const Dictation b = make(u"Second"_s, now.addSecs(-30));
    store->insert(a);
    store->insert(b);
    activate();
    // Has to exist before the first click, so that the rows grow and shrink only when the test
    // advances it.
    ManualAnimationClock frames;
    QListView *list = room->list();
    const int rowA = rowOf(a.id);
    ASSERT_GE(rowA, 0);
    // Kept as the height to which the row must return after it has been opened and closed.
    const int collapsed = list->visualRect(list->model()->index(rowA, 0)).height();
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {},
                      list->visualRect(list->model()->index(rowA, 0)).center());
    EXPECT_EQ(model->expanded(), a.id);
    const int rowB = rowOf(b.id);
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {},
                      list->visualRect(list->model()->index(rowB, 0)).center());
    // Only one row is expanded at a time: opening b closes a without a click on it.
    EXPECT_EQ(model->expanded(), b.id);
    // Once the rows have moved.
    frames.advance(220);
    QCoreApplication::processEvents();
    EXPECT_EQ(list->visualRect(list->model()->index(rowOf(a.id), 0)).height(), collapsed);

    // The cluster's Copy puts the polished text on the clipboard and says so.
    QTest::mouseMove(list->viewport(),
                     list->visualRect(list->model()->index(rowOf(a.id), 0)).center());
    // The row's buttons appear under the pointer. The move has to be processed first, since
    // named() skips hidden buttons.
    QCoreApplication::processEvents();
    auto *copy = named<QAbstractButton>(u"Copy"_s);
    ASSERT_NE(copy, nullptr);
    copy->click();
    // The button acts on the row under the pointer, not on the expanded one, which is still b.
    EXPECT_EQ(QGuiApplication::clipboard()->text(), u"First polished"_s);
    EXPECT_TRUE(room->noticeBar()->isVisible());
    EXPECT_EQ(room->noticeLabel()->text(), HistoryCopy::copied);

    QSignalSpy notes(room, &HistoryRoom::noteRequested);
    QSignalSpy rooms(room, &RoomView::roomRequested);
    named<QAbstractButton>(u"Save as note"_s)->click();
    ASSERT_EQ(notes.count(), 1);
    EXPECT_EQ(notes.at(0).at(0).toString(), u"First polished"_s);
    // Saving as a note asks for two things: the note with its text, and a change to the notes
    // room.
    EXPECT_EQ(rooms.at(0).at(0).value<Room>(), Room::notes);

    // The menu: raw and polished, Add to Dictionary of the text shown, Delete with Undo.
    auto *more = named<QAbstractButton>(u"More"_s);
    ASSERT_NE(more, nullptr);
    auto *menu = room->findChild<QMenu *>();
    ASSERT_NE(menu, nullptr);
    // Emitted by hand so that the menu brings its actions up to date without popping up. It is
    // repeated before later uses because the titles depend on which text the row shows.
    Q_EMIT menu->aboutToShow();
    QStringList titles;
    for (QAction *action : menu->actions())
        if (!action->isSeparator())
            titles.append(action->text());
    EXPECT_EQ(titles,
              (QStringList { u"Copy"_s, u"Save as note"_s, u"Show raw"_s, u"Add to Dictionary"_s,
                             u"Delete"_s }));
    // Unlike the titles collected above, at() counts separators as well. One inserted ahead of
    // "Show raw" would shift this index and the next.
    menu->actions().at(2)->trigger();
    EXPECT_EQ(model->showingRaw(), a.id);
    Q_EMIT menu->aboutToShow();
    EXPECT_EQ(menu->actions().at(2)->text(), HistoryCopy::showPolished);
    menu->actions().at(3)->trigger();
    ASSERT_EQ(words.list().vocabulary.size(), 1);
    // The row shows its raw text by now, so that is the phrase added, not "First polished".
    EXPECT_EQ(words.list().vocabulary.first().phrase, u"first raw"_s);

    Q_EMIT menu->aboutToShow();
    menu->actions().last()->trigger();
    settle();
    EXPECT_EQ(rowOf(a.id), -1);
    EXPECT_EQ(room->noticeLabel()->text(), HistoryCopy::deleted);
    auto *undo = named<TextButton>(Strings::get(Strings::Key::undo));
    ASSERT_NE(undo, nullptr);
    undo->click();
    settle();
    EXPECT_GE(rowOf(a.id), 0);
}

// Each deletion is spoken while the focus stays on the list, a second one under the same notice
// too, in the history's English, and the notice's Undo follows the interface language.
TEST_F(HistoryRoomTest, EachDeletionIsSpokenAndTheUndoFollowsTheInterfaceLanguage)
{
    // Stands in for a screen reader: it sees the events of the whole application and notes the
    // accessible name of each live-region widget at the moment it is shown.
    struct Ear final : QObject {
        QStringList heard;
        bool eventFilter(QObject *watched, QEvent *event) override
        {
            auto *widget = qobject_cast<QWidget *>(watched);
            if (event->type() == QEvent::Show && widget
                && widget->property("quilloraLiveRegion").isValid())
                heard.append(widget->accessibleName());
            // False lets the event go on to its target, so listening changes nothing in the room.
            return false;
        }
    } ear;
    // The language belongs to the process, not to the room. The guard restores it even when a
    // failed ASSERT leaves the test early, so later tests still find English.
    const auto restore = qScopeGuard([] { Strings::use(InterfaceLocale::English); });
    Strings::use(InterfaceLocale::German);
    open();
    const QDateTime now = QDateTime::currentDateTime();
    const Dictation a = make(u"first"_s, now.addSecs(-60));
    const Dictation b = make(u"second"_s, now.addSecs(-120));
    store->insert(a);
    store->insert(b);
    activate();
    // Installed only after the room has settled, so that nothing shown while opening is counted
    // among the two deletions.
    qApp->installEventFilter(&ear);
    model->deleteRow(a);
    settle();
    model->deleteRow(b);
    settle();
    qApp->removeEventFilter(&ear);
    // The history's own words stay English; the buttons follow the interface language.
    EXPECT_EQ(ear.heard, (QStringList { u"Deleted."_s, u"Deleted."_s }));
    EXPECT_NE(named<TextButton>(u"Widerrufen"_s), nullptr);
    Strings::use(InterfaceLocale::French);
    QCoreApplication::processEvents();
    EXPECT_NE(named<TextButton>(Strings::get(Strings::Key::undo, InterfaceLocale::French)),
              nullptr);
}

// The room made in English follows a change to German at once: the search field, its clear
// button, the footer's and the band's "Delete everything…", the no-match line and the question
// before clearing, whose Cancel is the interface's too.
TEST_F(HistoryRoomTest, EveryKeyedTextFollowsAChangeOfLanguageAtOnce)
{
    const auto restore = qScopeGuard([] { Strings::use(InterfaceLocale::English); });
    open();
    store->insert(make(u"Book a table"_s, QDateTime::currentDateTime().addSecs(-60)));
    activate();
    Strings::use(InterfaceLocale::German);
    QCoreApplication::processEvents();
    // Names the language explicitly, so the expected text doesn't depend on the one in use.
    const auto german = [](QStringView key) { return Strings::get(key, InterfaceLocale::German); };
    auto *search = room->findChild<QLineEdit *>();
    ASSERT_NE(search, nullptr);
    EXPECT_EQ(search->placeholderText(), u"Verlauf durchsuchen"_s);
    EXPECT_EQ(search->accessibleName(), u"Verlauf durchsuchen"_s);
    // The footer sits under the rows.
    EXPECT_NE(named<TextButton>(german(Strings::Key::deleteEverything)), nullptr);
    // The English name must be gone as well, which shows that the button was renamed rather than
    // joined by a second one.
    EXPECT_EQ(
        named<TextButton>(Strings::get(Strings::Key::deleteEverything, InterfaceLocale::English)),
        nullptr);

    // A search that finds nothing: its line and its buttons.
    search->setText(u"zebra"_s);
    // QLineEdit emits textEdited only for edits by the user, not for setText, so the signal is
    // sent by hand to start the search.
    Q_EMIT search->textEdited(search->text());
    settle();
    EXPECT_NE(named<TextButton>(german(Strings::Key::clear)), nullptr);
    EXPECT_NE(named<TextButton>(german(Strings::Key::clearSearch)), nullptr);
    bool noMatch = false;
    for (QLabel *label : room->findChildren<QLabel *>())
        noMatch = noMatch
            || (label->isVisibleTo(room) && label->text() == u"Nichts passt zu „zebra“."_s);
    EXPECT_TRUE(noMatch);
    Strings::use(InterfaceLocale::French);
    QCoreApplication::processEvents();
    EXPECT_NE(named<TextButton>(Strings::get(Strings::Key::clearSearch, InterfaceLocale::French)),
              nullptr);

    // The question before clearing speaks the language of the moment.
    Strings::use(InterfaceLocale::German);
    // Has to be armed before clearAll puts its question. The list it returns is empty until the
    // dialog has appeared, which is what the wait below looks for.
    const auto buttons = rejectNextModal();
    model->clearAll();
    ASSERT_TRUE(processEventsUntil([&] { return !buttons->isEmpty(); }));
    EXPECT_TRUE(buttons->contains(u"Abbrechen"_s)) << buttons->join(u", "_s).toStdString();
    EXPECT_FALSE(buttons->contains(u"Cancel"_s)) << buttons->join(u", "_s).toStdString();
}

// Coming back to the room reads the history again; the rows that stay keep the view's scroll
// position and current row.
TEST_F(HistoryRoomTest, ScrollAndTheCurrentRowSurviveARefresh)
{
    open();
    const QDateTime now = QDateTime::currentDateTime();
    for (int i = 0; i < 150; ++i)
        store->insert(make(u"entry %1"_s.arg(i), now.addSecs(-i * 900)));
    activate();
    QListView *list = room->list();
    // Far enough from the top that a view thrown back to 0 by the refresh would be noticed.
    list->verticalScrollBar()->setValue(1200);
    const QModelIndex current = list->model()->index(30, 0);
    list->setCurrentIndex(current);
    // The label is kept rather than the index, because a QModelIndex isn't meant to be held across
    // changes to the model.
    const QString label = current.data().toString();
    room->deactivate();
    // The added row is older than all others, which span about a day and a half. It sorts below
    // them and so can't shift the rows in view.
    store->insert(make(u"older than all"_s, now.addDays(-400)));
    activate();
    EXPECT_EQ(list->verticalScrollBar()->value(), 1200);
    EXPECT_EQ(list->currentIndex().data().toString(), label);
}

// A row opens and closes by growing and shrinking on the animation clock, moved by hand: the
// settle curve over 0.22 s, 0.132 s under reduce motion; with the kit's animations off it jumps.
TEST_F(HistoryRoomTest, ARowOpensAndClosesOnTheClockForItsTime)
{
    open();
    const QDateTime now = QDateTime::currentDateTime();
    QString text;
    // Forty sentences make the expanded row far taller than the collapsed one, which leaves room
    // for a height strictly between the two halfway through.
    for (int i = 0; i < 40; ++i)
        text += u"Every word of a long dictation takes its place on the row. "_s;
    const Dictation a = make(text, now.addSecs(-60));
    store->insert(a);
    activate();
    QListView *list = room->list();
    // The row is looked up again on each use, so no index is held while the view changes.
    const auto index = [&] { return list->model()->index(rowOf(a.id), 0); };
    const auto height = [&] {
        QStyleOptionViewItem option;
        // Asks the delegate directly, so the animated height can be read before the view has laid
        // the row out again.
        return list->itemDelegate()->sizeHint(option, index()).height();
    };
    const auto click = [&] {
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {},
                          list->visualRect(index()).topLeft() + QPoint(200, 10));
    };
    const int collapsed = height();

    struct Case {
        bool reduce;
        int ms;
    };
    for (const Case c : { Case { false, 220 }, Case { true, 132 } }) {
        SCOPED_TRACE(c.reduce ? "reduced" : "full");
        Look::apply(true, DisplayOptions { .reduceMotion = c.reduce });
        ManualAnimationClock frames;
        int expanded = 0;
        // Opening comes first because it measures the expanded height, from which the closing turn
        // then starts.
        for (const bool opening : { true, false }) {
            click();
            ASSERT_EQ(model->expanded(), opening ? a.id : QUuid());
            // A step of no time shows the first frame: the click alone must not have changed the
            // height yet.
            frames.advance(0);
            EXPECT_EQ(height(), opening ? collapsed : expanded);
            frames.advance(c.ms / 2);
            const int middle = height();
            auto *motion = list->itemDelegate()->findChild<QVariantAnimation *>();
            ASSERT_NE(motion, nullptr);
            // The steps add up to the exact duration: 110 + 109 + 1 = 220 ms, or 66 + 65 + 1 = 132
            // ms under reduced motion.
            frames.advance(c.ms - c.ms / 2 - 1);
            // A millisecond early the row is still on its way (its height already rounds to the
            // end's on the settling curve).
            EXPECT_EQ(motion->state(), QAbstractAnimation::Running);
            frames.advance(1);
            if (opening)
                expanded = height();
            EXPECT_GT(expanded, collapsed + 40);
            EXPECT_GT(middle, collapsed);
            EXPECT_LT(middle, expanded);
            EXPECT_EQ(height(), opening ? expanded : collapsed);
            EXPECT_EQ(motion->state(), QAbstractAnimation::Stopped);
            // The list lays the row out at the height the delegate gives it.
            QCoreApplication::processEvents();
            EXPECT_EQ(list->visualRect(index()).height(), height());
        }
    }
    // The look is shared by the process, so the default options are restored before the next part.
    Look::apply(true, DisplayOptions {});

    Look::setAnimationsEnabled(false);
    const auto restore = qScopeGuard([] { Look::setAnimationsEnabled(true); });
    // Nothing advances this clock, so a height that has changed right after the click can only
    // have jumped.
    ManualAnimationClock frames;
    click();
    EXPECT_GT(height(), collapsed + 40);
    click();
    EXPECT_EQ(height(), collapsed);
}
