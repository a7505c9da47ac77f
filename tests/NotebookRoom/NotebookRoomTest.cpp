#include "Notebook/NotebookTestSupport.h"

#include "Interface/Strings.h"
#include "app/Kit/Buttons.h"
#include "app/Kit/IconButtons.h"
#include "app/Kit/Rows.h"
#include "app/Kit/Appearance.h"
#include "app/Kit/fake/FakeDesktopSettings.h"
#include "app/Notebook/NoteBodyTextView.h"
#include "app/Notebook/NoteListView.h"
#include "app/Notebook/NoteSearchField.h"
#include "app/Notebook/NotebookRoom.h"
#include "app/Notebook/NotebookStates.h"
#include "app/Notebook/NoticeBar.h"
#include "app/Notebook/PageEditor.h"
#include "app/Notebook/PageFindBar.h"
#include "app/Notebook/QuickOpenPalette.h"
#include "app/Notebook/StatusLine.h"
#include "Notes/NoteFile.h"
#include "Notes/NotesPreferences.h"
#include "app/Shell/DictationKeyLabel.h"
#include "app/Shell/TextResponder.h"
#include "app/Shell/WindowActions.h"
#include "Words/WordsModel.h"
#include "WordsRoom/WordsRoute.h"

#include <QtCore/QMimeData>
#include <QtCore/QScopeGuard>
#include <QtCore/QVariantAnimation>
#include <QtGui/QTextFrame>
#include <QtTest/QTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QBoxLayout>
#include <QtWidgets/QGraphicsEffect>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QMenu>
#include <QtWidgets/QScrollBar>

#include <csignal>

#include <sys/resource.h>
#include <sys/stat.h>

using namespace Quillora;
using namespace Quillora::Tests;
using namespace Qt::StringLiterals;

namespace {

class NotebookRoomTest : public NotebookFixture {
protected:
    QTemporaryDir settingsDir;
    std::unique_ptr<NotesPreferences> preferences;
    DictationKeyLabel key;
    WindowActions actions;
    QWidget window;
    NotebookRoom *room = nullptr;
    QStringList revealed;
    int setUps = 0;
    QStringList asked;
    std::optional<QString> answer;
    QStringList alerts;
    std::optional<QString> exportTo;
    std::optional<QString> lastApp;
    QHash<QString, QString> running;
    QList<std::pair<QString, QString>> sent;
    WordsRoute *wordsRoute = nullptr;
    QString rescueFolder;

    void SetUp() override
    {
        Strings::use(InterfaceLocale::English);
        preferences = std::make_unique<NotesPreferences>(
            NotesSettingsStore(settingsDir.filePath(u"settings"_s)), settingsDir.path());
        ASSERT_TRUE(preferences->setRoot(folder.root));
        key.setText(u"F5"_s);
    }
    void TearDown() override
    {
        delete room;
        room = nullptr;
        NotebookFixture::TearDown();
    }

    void makeRoom(int width = 1240, int height = 760, bool waitForLoad = true)
    {
        if (!model)
            makeModel();
        NotebookRoom::Dependencies deps;
        deps.preferences = preferences.get();
        deps.dictationKey = &key;
        deps.isCaptureReady = [] { return true; };
        deps.reveal = [this](const QString &path) { revealed.append(path); };
        deps.setUp = [this] { ++setUps; };
        deps.actions = &actions;
        deps.lastInsertionApp = [this] { return lastApp; };
        deps.runningApps = [this] { return running; };
        deps.sendText = [this](const QString &app, const QString &text) {
            sent.append({ app, text });
        };
        deps.wordsRoute = wordsRoute;
        deps.rescueFolder = rescueFolder;
        deps.seams.askName = [this](QWidget *, const QString &current) {
            asked.append(current);
            return answer;
        };
        deps.seams.chooseFile = [this](QWidget *, const QString &proposed) {
            asked.append(proposed);
            return exportTo;
        };
        deps.seams.alert = [this](QWidget *, const QString &message, const QString &reason) {
            alerts.append(message + u" | "_s + reason);
        };
        room = new NotebookRoom(*model, std::move(deps));
        auto *layout = new QVBoxLayout(&window);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(room);
        window.resize(width, height);
        window.show();
        actions.setCurrentRoom(Room::notes);
        room->activate();
        if (!waitForLoad)
            return;
        settle();
        processPendingEvents();
    }

    NoteListView &list() { return *room->list(); }
    int noteRows()
    {
        int count = 0;
        for (const NoteListItem &item : list().items()->allRows())
            count += item.kind == NoteListItem::Kind::note;
        return count;
    }
    QModelIndex rowIndex(const QString &relative)
    {
        const auto note = byPath(relative);
        return note ? list().items()->index(list().items()->rowOf(note->id)) : QModelIndex();
    }
    // Lets the notice bar finish coming or going.
    void settleNotice()
    {
        ASSERT_TRUE(QTest::qWaitFor([&] { return !room->noticeBar()->isMoving(); }));
        processPendingEvents();
    }
    void key_(QWidget *target, int k, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        QTest::keyClick(target, Qt::Key(k), modifiers);
        settle();
        processPendingEvents();
    }
};

} // namespace

TEST_F(NotebookRoomTest, TheRoomIsAFixedIndexColumnBesideThePageAndLoadsOnce)
{
    putNotes(3);
    makeModel();
    EXPECT_FALSE(model->hasLoaded());
    // The first load is kept in flight while the room is left and entered again.
    fs->holdListing();
    makeRoom(1240, 760, false);
    EXPECT_TRUE(model->hasLoaded());
    room->deactivate();
    room->activate();
    fs->releaseListing();
    settle();
    processPendingEvents();
    EXPECT_EQ(room->indexColumn()->width(), 232);
    EXPECT_EQ(room->pageColumn()->x(), 232 + 1);
    EXPECT_EQ(room->pageColumn()->width(), 1240 - 233);
    // Each note listed once.
    EXPECT_EQ(noteRows(), 3);
    EXPECT_EQ(room->searchField()->geometry().left(), 16);
    EXPECT_EQ(room->searchField()->geometry().top(), 40);
    EXPECT_EQ(room->searchField()->height(), 28);
    EXPECT_EQ(room->newNoteButton()->size(), QSize(28, 28));
    // The footer's folder button names the folder and shows it.
    EXPECT_EQ(room->folderButton()->text(), u"Notes"_s);
    EXPECT_EQ(room->folderButton()->toolTip(), folder.root);
    room->folderButton()->click();
    EXPECT_EQ(revealed, QStringList { folder.root });
}

TEST_F(NotebookRoomTest, HoverSelectionAndScrollSurviveARefreshOfTheList)
{
    putNotes(40);
    makeRoom(1240, 500);
    ASSERT_EQ(noteRows(), 40);
    select(u"n0020.md"_s);
    processPendingEvents();
    const QModelIndex selected = rowIndex(u"n0020.md"_s);
    EXPECT_EQ(list().currentIndex(), selected);
    EXPECT_TRUE(list().selectionModel()->isSelected(selected));
    // The selected row was scrolled into view.
    EXPECT_TRUE(list().viewport()->rect().intersects(list().visualRect(selected)));
    const QModelIndex hovered = rowIndex(u"n0018.md"_s);
    list().showActionsOn(hovered);
    EXPECT_TRUE(room->list()->actionsCluster()->isVisible());
    const int scroll = list().verticalScrollBar()->value();

    // Pinning another note rebuilds every group.
    const auto other = byPath(u"n0002.md"_s);
    model->togglePin(other->id);
    settle();
    processPendingEvents();
    EXPECT_EQ(list().items()->row(0).row.title, u"Pinned"_s);
    EXPECT_EQ(list().actionsRow().row(), rowIndex(u"n0018.md"_s).row());
    EXPECT_EQ(list().items()->row(list().actionsRow().row()).row.path, u"n0018.md"_s);
    EXPECT_EQ(list().currentIndex(), rowIndex(u"n0020.md"_s));
    // The two new rows above (Pinned and its note) moved the content by two rows at most.
    EXPECT_NEAR(list().verticalScrollBar()->value(), scroll, 2 * 56 + 28);
    EXPECT_EQ(model->selection(), byPath(u"n0020.md"_s)->id);
}

TEST_F(NotebookRoomTest, UpAndDownStepTheSelectionAndReturnRenames)
{
    putNotes(3);
    makeRoom();
    list().setFocus();
    key_(&list(), Qt::Key_Down);
    ASSERT_TRUE(model->selection());
    const QUuid first = *model->selection();
    key_(&list(), Qt::Key_Down);
    EXPECT_NE(*model->selection(), first);
    key_(&list(), Qt::Key_Up);
    EXPECT_EQ(*model->selection(), first);

    answer = u"Renamed"_s;
    const QString path = model->selectedNote()->relativePath;
    key_(&list(), Qt::Key_Return);
    ASSERT_EQ(asked.size(), 1);
    EXPECT_EQ(asked.first(), QFileInfo(path).completeBaseName());
    EXPECT_TRUE(QFile::exists(folder.at(u"Renamed.md"_s)));
    EXPECT_FALSE(QFile::exists(folder.at(path)));
    // The renamed note stays selected: the next note command acts on it.
    ASSERT_TRUE(model->selectedNote());
    EXPECT_EQ(model->selectedNote()->relativePath, u"Renamed.md"_s);
    EXPECT_EQ(list().currentIndex(), rowIndex(u"Renamed.md"_s));

    // With nothing selected Return is passed on.
    model->setSelection(std::nullopt);
    processPendingEvents();
    QKeyEvent press(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    press.setAccepted(true);
    QApplication::sendEvent(&list(), &press);
    EXPECT_FALSE(press.isAccepted());
    EXPECT_EQ(asked.size(), 1);
}

TEST_F(NotebookRoomTest, TheRowMenuOffersEveryEntryAndPerformsItsVerb)
{
    putNotes(2);
    makeRoom();
    const QModelIndex row = rowIndex(u"n0001.md"_s);
    QMenu menu;
    list().fillMenuFor(menu, row);
    QStringList titles;
    for (QAction *action : menu.actions())
        titles.append(action->isSeparator() ? u"-"_s : action->text());
    EXPECT_EQ(titles,
              (QStringList { u"Rename…"_s, u"Duplicate"_s, u"Pin"_s, u"-"_s,
                             u"Show in File Manager"_s, u"Export…"_s, u"-"_s, u"Delete"_s }));
    const auto action = [&](QMenu &m, const QString &name) {
        for (QAction *a : m.actions()) {
            if (a->objectName() == name)
                return a;
        }
        return static_cast<QAction *>(nullptr);
    };
    action(menu, u"pin(false)"_s)->trigger();
    settle();
    EXPECT_TRUE(model->pins().contains(byPath(u"n0001.md"_s)->id));
    action(menu, u"reveal"_s)->trigger();
    EXPECT_EQ(revealed, QStringList { folder.at(u"n0001.md"_s) });
    action(menu, u"duplicate"_s)->trigger();
    settle();
    EXPECT_EQ(model->notes().size(), 3);

    exportTo = settingsDir.filePath(u"exported.md"_s);
    QMenu again;
    list().fillMenuFor(again, rowIndex(u"n0001.md"_s));
    EXPECT_EQ(action(again, u"pin(true)"_s)->text(), u"Unpin"_s);
    action(again, u"export"_s)->trigger();
    EXPECT_EQ(readBytes(*exportTo), readBytes(folder.at(u"n0001.md"_s)));
    action(again, u"delete"_s)->trigger();
    settle();
    EXPECT_FALSE(QFile::exists(folder.at(u"n0001.md"_s)));

    // The footer's menu without a selection: every entry there, none enabled.
    model->setSelection(std::nullopt);
    QMenu footer;
    fillNoteMenu(footer, *model, model->selection(), {});
    int enabled = 0;
    for (QAction *a : footer.actions())
        enabled += !a->isSeparator() && a->isEnabled();
    EXPECT_EQ(footer.actions().size(), 8);
    EXPECT_EQ(enabled, 0);
}

TEST_F(NotebookRoomTest, TheHoverActionsPinAndRename)
{
    putNotes(2);
    makeRoom();
    const QModelIndex row = rowIndex(u"n0000.md"_s);
    QTest::mouseMove(list().viewport(), list().visualRect(row).center());
    list().showActionsOn(row);
    processPendingEvents();
    ASSERT_TRUE(list().pinButton()->isVisible());
    EXPECT_FALSE(list().unpinButton()->isVisible());
    list().pinButton()->click();
    settle();
    processPendingEvents();
    EXPECT_TRUE(model->pins().contains(byPath(u"n0000.md"_s)->id));
    list().showActionsOn(rowIndex(u"n0000.md"_s));
    EXPECT_TRUE(list().unpinButton()->isVisible());
    answer = std::nullopt; // the sheet is cancelled: nothing changes
    list().renameButton()->click();
    settle();
    EXPECT_EQ(asked, QStringList { u"n0000"_s });
    EXPECT_EQ(model->selection(), byPath(u"n0000.md"_s)->id);
    EXPECT_TRUE(QFile::exists(folder.at(u"n0000.md"_s)));
}

TEST_F(NotebookRoomTest, SearchFiltersAsTheUserTypesAndEscapeEmptiesIt)
{
    folder.put(u"tea.md"_s, "# Tea\nGreen tea at noon\n", base);
    folder.put(u"coffee.md"_s, "# Coffee\nBlack coffee\n", base + 60);
    makeRoom();
    QLineEdit *field = room->searchField()->field();
    field->setFocus();
    QTest::keyClicks(field, u"tea"_s);
    settle();
    processPendingEvents();
    EXPECT_EQ(model->query(), u"tea"_s);
    ASSERT_EQ(noteRows(), 1);
    EXPECT_EQ(list().items()->row(1).row.title, u"Tea"_s);
    EXPECT_FALSE(list().items()->canFetchMore({}));
    EXPECT_TRUE(room->searchField()->clearButton()->isVisible());

    // Nothing found: the message quotes the search as typed, spaces kept.
    model->setQuery(u" absent "_s);
    settle();
    processPendingEvents();
    EXPECT_EQ(noteRows(), 0);
    EXPECT_TRUE(room->emptySearch()->isVisible());
    EXPECT_EQ(room->emptySearch()->message()->accessibleName(),
              u"No note contains \u201C absent \u201D."_s);
    room->emptySearch()->clearButton()->click();
    settle();
    EXPECT_EQ(model->query(), QString());

    // Escape empties the field and gives the keyboard back.
    field->setFocus();
    QTest::keyClicks(field, u"coffee"_s);
    settle();
    QTest::keyClick(field, Qt::Key_Escape);
    settle();
    processPendingEvents();
    EXPECT_EQ(model->query(), QString());
    EXPECT_EQ(field->text(), QString());
    EXPECT_FALSE(field->hasFocus());
    EXPECT_EQ(noteRows(), 2);
    EXPECT_FALSE(room->searchField()->clearButton()->isVisible());

    // The clear button keeps the keyboard in the field.
    field->setFocus();
    QTest::keyClicks(field, u"tea"_s);
    settle();
    static_cast<QAbstractButton *>(room->searchField()->clearButton())->click();
    settle();
    EXPECT_EQ(model->query(), QString());
    EXPECT_TRUE(field->hasFocus());
}

TEST_F(NotebookRoomTest, ASearchOfOnlySpacesOrPunctuationFiltersNothing)
{
    putNotes(3);
    makeRoom();
    for (const QString &query : { u"   "_s, u"\t "_s, u"!!! ?"_s, u"\u201C\u201D"_s, u"-- *"_s }) {
        SCOPED_TRACE(query.toStdString());
        model->setQuery(query);
        settle();
        processPendingEvents();
        EXPECT_EQ(noteRows(), 3);
        EXPECT_FALSE(room->emptySearch()->isVisible());
        EXPECT_TRUE(list().items()->canFetchMore({}) == model->hasMoreNotes());
    }
}

TEST_F(NotebookRoomTest, ReachingTheEndLoadsOlderNotesExceptWhileSearching)
{
    putNotes(int(NotebookModel::pageSize) + 30);
    makeRoom(1240, 500);
    ASSERT_EQ(noteRows(), NotebookModel::pageSize);
    ASSERT_TRUE(model->hasMoreNotes());
    model->setQuery(u"word5"_s);
    settle();
    list().scrollToBottom();
    processPendingEvents();
    EXPECT_FALSE(list().items()->canFetchMore({}));
    model->setQuery(QString());
    settle();
    processPendingEvents();
    list().scrollToBottom();
    for (int i = 0; i < 5 && noteRows() < NotebookModel::pageSize + 30; ++i) {
        settle();
        processPendingEvents();
        list().scrollToBottom();
    }
    EXPECT_EQ(noteRows(), NotebookModel::pageSize + 30);
}

TEST_F(NotebookRoomTest, ABadNotesFolderShowsItsTroubleInPlaceOfTheRows)
{
    struct Case {
        const char *name;
        std::function<void(const QString &root)> spoil;
        NotesFolderState state;
    };
    const Case cases[] = {
        { "missing", [](const QString &root) { QDir(root).removeRecursively(); },
          NotesFolderState::missing },
        { "a file",
          [](const QString &root) {
              QDir(root).removeRecursively();
              writeBytes(root, "not a folder");
          },
          NotesFolderState::notAFolder },
        { "read-only",
          [](const QString &root) { ::chmod(QFile::encodeName(root).constData(), 0555); },
          NotesFolderState::readOnly },
        { "unreadable",
          [](const QString &root) { ::chmod(QFile::encodeName(root).constData(), 0000); },
          NotesFolderState::permissionDenied },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir dir;
        const QString root = dir.filePath(u"Broken"_s);
        QDir().mkpath(root);
        c.spoil(root);
        ASSERT_TRUE(preferences->setRoot(root));
        if (::geteuid() == 0 && c.state != NotesFolderState::missing
            && c.state != NotesFolderState::notAFolder)
            continue; // permissions do not bind the super-user
        ASSERT_EQ(preferences->folderState(), c.state);
        NotebookEnvironment env;
        env.root = root;
        env.fileSystem = folder.disk;
        env.clock = clock;
        env.watchFolder = false;
        NotebookModel broken(env);
        NotebookRoom::Dependencies deps;
        deps.preferences = preferences.get();
        deps.setUp = [this] { ++setUps; };
        NotebookRoom view(broken, deps);
        view.resize(900, 600);
        view.show();
        view.activate();
        ASSERT_TRUE(processEventsUntil([&] { return broken.isIdle(); }));
        processPendingEvents();
        EXPECT_TRUE(view.folderTrouble()->isVisible());
        EXPECT_EQ(view.folderTrouble()->title()->text(), NotesFolderStates::title(c.state));
        EXPECT_EQ(view.folderTrouble()->detail()->text(), NotesFolderStates::detail(c.state));
        EXPECT_FALSE(view.emptySearch()->isVisible());
        const int before = setUps;
        view.folderTrouble()->fixButton()->click();
        EXPECT_EQ(setUps, before + 1);
        ::chmod(QFile::encodeName(root).constData(), 0755);
    }
}

TEST_F(NotebookRoomTest, ThePageFollowsTheSelectionAndItsGeometryGoesByStep)
{
    folder.put(u"a.md"_s, "# Alpha\nfirst words\n", base);
    makeRoom(1240, 760);
    model->setSelection(std::nullopt);
    processPendingEvents();
    // Nothing selected: the first-open view, aligned with where a note's first line goes.
    EXPECT_TRUE(room->firstOpen()->isVisible());
    EXPECT_EQ(room->pageView(), nullptr);
    EXPECT_EQ(room->firstOpen()->headline()->text(), u"Nothing written yet."_s);
    const PageMetrics metrics = room->pageMetrics();
    const int pageWidth = 1240 - 233;
    EXPECT_EQ(metrics.side, (pageWidth - 504) / 2.0);
    EXPECT_EQ(metrics.topInset, 92);
    EXPECT_EQ(metrics.bottomInset, std::max(760 * 0.33, 160.0));
    EXPECT_EQ(room->firstOpen()->column()->geometry().topLeft(),
              QPoint(int(metrics.side), int(metrics.topInset)));
    EXPECT_EQ(room->firstOpen()->column()->width(), 504);
    // The status line ends at the text column's right edge, 12 above the page's bottom.
    EXPECT_TRUE(room->statusLine()->isVisible());
    EXPECT_EQ(room->statusLine()->shownText(), u"hold F5 to talk"_s);
    EXPECT_NEAR(room->statusLine()->geometry().right() + 1, metrics.side + metrics.measure, 1);
    EXPECT_EQ(room->statusLine()->geometry().bottom() + 1, 760 - 12);

    select(u"a.md"_s);
    processPendingEvents();
    ASSERT_NE(room->pageView(), nullptr);
    EXPECT_FALSE(room->firstOpen()->isVisible());
    EXPECT_EQ(room->pageEditor()->markdown(), u"# Alpha\nfirst words\n"_s);
    EXPECT_EQ(room->titleForWindow(), u"Alpha"_s);
    // The note's first line sits where the first-open view's headline did, below the title bar
    // area.
    EXPECT_EQ(room->pageView()->metrics().topInset, metrics.topInset);
    EXPECT_EQ(room->pageView()->document()->rootFrame()->frameFormat().topMargin(),
              metrics.topInset);

    // What the user types reaches the note's file.
    NoteBodyTextView *page = room->pageView();
    page->setFocus();
    QTextCursor cursor = page->textCursor();
    cursor.movePosition(QTextCursor::End);
    page->setTextCursor(cursor);
    QTest::keyClicks(page, u" more"_s);
    QTest::qWait(PageEditor::pushDelayMs + 100);
    advance(3);
    EXPECT_TRUE(file(u"a.md"_s).contains(u"first words more"_s)) << file(u"a.md"_s).toStdString();

    // A narrow page at the largest step keeps its 32-point margin.
    model->setStepIndex(3);
    room->resize(232 + 1 + 500, 600);
    processPendingEvents();
    EXPECT_EQ(room->pageMetrics().side, 32);
    EXPECT_EQ(room->pageMetrics().measure, 576);
    EXPECT_EQ(room->pageMetrics().bottomInset, 198);
    EXPECT_EQ(room->pageView()->documentStep(), 3);
    EXPECT_EQ(room->pageView()->metrics().topInset, room->pageMetrics().topInset);
}

TEST_F(NotebookRoomTest, TheStatusLineSaysAFailureThenASelectionThenTheKey)
{
    folder.put(u"a.md"_s, "# Alpha\none two three\n", base);
    makeRoom();
    select(u"a.md"_s);
    processPendingEvents();
    NoteBodyTextView *page = room->pageView();
    ASSERT_NE(page, nullptr);
    QTextCursor cursor = page->textCursor();
    cursor.movePosition(QTextCursor::End);
    cursor.movePosition(QTextCursor::PreviousWord, QTextCursor::KeepAnchor);
    cursor.movePosition(QTextCursor::PreviousWord, QTextCursor::KeepAnchor);
    page->setTextCursor(cursor);
    advance(0.5);
    processPendingEvents();
    EXPECT_EQ(room->statusLine()->shownText(), u"2 words selected"_s);
    // A failed save wins over the selection.
    fs->failWrites = true;
    QTest::keyClicks(page, u"x"_s);
    QTest::qWait(PageEditor::pushDelayMs + 100);
    advance(3);
    processPendingEvents();
    ASSERT_TRUE(model->saveFailureReason());
    EXPECT_TRUE(room->statusLine()->shownText().startsWith(u"Not saved \u2014 "_s));
    EXPECT_FALSE(room->allowsClose());
    ASSERT_TRUE(model->notice());
    settleNotice();
    EXPECT_EQ(room->noticeBar()->text(), u"Couldn't save to Notes."_s);
    EXPECT_TRUE(room->noticeBar()->faultMark()->isVisible());
    // The bar stands along the page's foot; the page shrinks above it.
    EXPECT_EQ(room->noticeBar()->geometry().bottom() + 1, room->pageColumn()->height());
    EXPECT_EQ(room->pageView()->height(), room->pageColumn()->height() - 40);
    // "Try again" saves once the disk takes writes again.
    fs->failWrites = false;
    room->noticeBar()->primaryButton()->click();
    settle();
    processPendingEvents();
    EXPECT_FALSE(model->saveFailureReason());
    EXPECT_TRUE(room->allowsClose());
    // No key bound: no hint at all.
    key.setText(QString());
    model->setSelection(std::nullopt);
    settle();
    processPendingEvents();
    EXPECT_EQ(room->statusLine()->shownText(), QString());
    EXPECT_FALSE(room->statusLine()->isVisible());
}

TEST_F(NotebookRoomTest, EveryNoticeKindHasItsMessageAndButtons)
{
    namespace K = NoticeBarKind;
    struct Case {
        NoticeKind kind;
        QString message;
        QString primary;
        QString secondary;
        bool fault;
    };
    const Case cases[] = {
        { K::SaveFailed { u"Notes"_s }, u"Couldn't save to Notes."_s, u"Try again"_s,
          u"Show folder"_s, true },
        { K::FolderChangeIncomplete { 1, 0, u"Archive"_s }, u"1 note is still in Archive."_s,
          u"Show folder"_s, u"Dismiss"_s, false },
        { K::FolderChangeIncomplete { 2, 1, u"Archive"_s }, u"3 notes are still in Archive."_s,
          u"Show folder"_s, u"Dismiss"_s, false },
        { K::FolderChangeIncomplete { 0, 0, u"Archive"_s }, u"0 notes are still in Archive."_s,
          u"Show folder"_s, u"Dismiss"_s, false },
        { K::NoteTrashed { u"“Plan” moved to Trash."_s }, u"“Plan” moved to Trash."_s, u"Undo"_s,
          u"Dismiss"_s, false },
        { K::NoteTrashFailed { u"Couldn't move “Plan” to the Trash — no."_s },
          u"Couldn't move “Plan” to the Trash — no."_s, u"Show in File Manager"_s, u"Dismiss"_s,
          true },
        { K::ChangedOnDisk {}, u"This note changed on disk."_s, u"Reload"_s, u"Keep mine"_s,
          false },
        { K::DeletedWithEdits {}, u"This note was deleted. Your edits are still here."_s,
          u"Save it again"_s, u"Discard"_s, false },
        { K::FolderMissing {}, u"Quillora can't find your notes folder."_s, u"Choose a folder…"_s,
          QString(), false },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.message.toStdString());
        EXPECT_EQ(NoticeBarView::message(c.kind), c.message);
        EXPECT_EQ(NoticeBarView::buttonTitles(c.kind), std::pair(c.primary, c.secondary));
        EXPECT_EQ(NoticeBarView::showsFaultMark(c.kind), c.fault);
    }
}

TEST_F(NotebookRoomTest, UndoOnTheTrashNoticeBringsTheNoteBackAndDismissClearsIt)
{
    folder.put(u"plan.md"_s, "# Plan\nsteps\n", base);
    makeRoom();
    select(u"plan.md"_s);
    ASSERT_TRUE(actions.trigger(MenuCommand::moveNoteToTrash));
    settle();
    processPendingEvents();
    EXPECT_FALSE(QFile::exists(folder.at(u"plan.md"_s)));
    ASSERT_TRUE(room->noticeBar()->isVisible());
    EXPECT_EQ(room->noticeBar()->text(), NoteDeletion::undoMessage(u"Plan"_s));
    EXPECT_FALSE(room->noticeBar()->faultMark()->isVisible());
    room->noticeBar()->primaryButton()->click();
    settle();
    processPendingEvents();
    EXPECT_TRUE(QFile::exists(folder.at(u"plan.md"_s)));
    EXPECT_EQ(model->notes().size(), 1);

    model->setSelection(model->notes().first().id);
    settle();
    ASSERT_TRUE(actions.trigger(MenuCommand::moveNoteToTrash));
    settle();
    processPendingEvents();
    room->noticeBar()->secondaryButton()->click();
    EXPECT_FALSE(model->notice());
    settleNotice();
    EXPECT_FALSE(room->noticeBar()->isVisible());
}

// The bar fades in as it rises from the page's foot over 0.22 s (0.132 s under reduce motion),
// the page giving up its height step by step, and fades out keeping its message while it sinks;
// with animations off it comes and goes at once.
TEST_F(NotebookRoomTest, TheNoticeBarFadesInAndOutOrShowsAtOnceWithoutAnimations)
{
    FakeDesktopSettings desktop;
    Appearance appearance(desktop);
    folder.put(u"plan.md"_s, "# Plan\nsteps\n", base);
    folder.put(u"list.md"_s, "# List\nitems\n", base - 60);
    folder.put(u"idea.md"_s, "# Idea\nwords\n", base - 120);
    makeRoom();
    const int column = room->pageColumn()->height();
    NoticeBarView *bar = room->noticeBar();
    const auto trash = [&](const QString &path) {
        select(path);
        ASSERT_TRUE(actions.trigger(MenuCommand::moveNoteToTrash));
        settle();
    };
    const auto restingAt = [&](bool shown) {
        EXPECT_EQ(bar->isVisible(), shown);
        EXPECT_EQ(bar->presence(), shown ? 1.0 : 0.0);
        EXPECT_EQ(room->pageMetrics().bottomInset,
                  std::max((column - (shown ? 40 : 0)) * 0.33, 160.0));
        if (shown) {
            EXPECT_EQ(bar->geometry(), QRect(0, column - 40, room->pageColumn()->width(), 40));
            EXPECT_FALSE(bar->graphicsEffect()->isEnabled()) << "a bar at rest is painted as is";
        }
    };
    // What the bar is when the notice changes, and where it stands at every step.
    struct Moment {
        bool moving = false;
        double presence = 0;
        bool visible = false;
        QString text;
    };
    Moment atChange;
    QObject::connect(model.get(), &NotebookModel::noticeChanged, &window, [&] {
        atChange = { bar->isMoving(), bar->presence(), bar->isVisible(), bar->text() };
    });
    QList<double> steps;
    QObject::connect(bar, &NoticeBarView::presenceChanged, &window, [&] {
        steps.append(bar->presence());
        // The room has placed the bar and the page for this step.
        EXPECT_EQ(bar->geometry().top(), column - int(std::lround(40 * bar->presence())));
        EXPECT_EQ(room->pageMetrics().bottomInset,
                  std::max((column - int(std::lround(40 * bar->presence()))) * 0.33, 160.0));
    });
    const auto monotonic = [&](bool rising) {
        EXPECT_TRUE(std::is_sorted(steps.begin(), steps.end(), [&](double a, double b) {
            return rising ? a < b : a > b;
        })) << "presence moves one way";
    };
    for (const bool reduce : { false, true }) {
        SCOPED_TRACE(reduce ? "reduce motion" : "motion");
        DisplayOptions options;
        options.reduceMotion = reduce;
        desktop.setDisplayOptions(options);
        Look::setAnimationsEnabled(true);
        steps.clear();
        trash(reduce ? u"list.md"_s : u"plan.md"_s);
        ASSERT_TRUE(model->notice());
        // On its way in from the first moment: shown, but not yet at all opaque.
        EXPECT_TRUE(atChange.moving);
        EXPECT_TRUE(atChange.visible);
        EXPECT_EQ(atChange.presence, 0.0);
        EXPECT_EQ(bar->animation()->duration(), reduce ? 132 : 220);
        settleNotice();
        restingAt(true);
        monotonic(true);
        const QString message = bar->text();

        steps.clear();
        bar->secondaryButton()->click();
        EXPECT_FALSE(model->notice());
        EXPECT_TRUE(atChange.moving);
        EXPECT_TRUE(atChange.visible) << "fading out";
        EXPECT_EQ(atChange.text, message) << "the last message stays while it goes";
        settleNotice();
        restingAt(false);
        monotonic(false);
        EXPECT_EQ(room->pageView() ? room->pageView()->height() : room->firstOpen()->height(),
                  column);
    }

    // Animations off: the bar stands at its place with the notice and is gone with it.
    Look::setAnimationsEnabled(false);
    trash(u"idea.md"_s);
    ASSERT_TRUE(model->notice());
    EXPECT_FALSE(atChange.moving);
    EXPECT_EQ(atChange.presence, 1.0);
    restingAt(true);
    bar->secondaryButton()->click();
    EXPECT_FALSE(atChange.moving);
    EXPECT_EQ(atChange.presence, 0.0);
    restingAt(false);
    Look::setAnimationsEnabled(true);
}

TEST_F(NotebookRoomTest, TheWindowsNoteCommandsActOnTheSelectedNote)
{
    putNotes(3);
    makeRoom();
    model->setSelection(std::nullopt);
    // Without a selection the note commands are disabled and the pin entry reads "Pin".
    for (const MenuCommand action :
         { MenuCommand::renameNote, MenuCommand::duplicateNote, MenuCommand::moveNoteToTrash,
           MenuCommand::revealNoteInFileManager, MenuCommand::exportNote,
           MenuCommand::togglePinnedNote })
        EXPECT_FALSE(actions.state(action).isEnabled) << MenuCommands::name(action).toStdString();
    EXPECT_EQ(actions.state(MenuCommand::togglePinnedNote).title, u"Pin"_s);
    EXPECT_TRUE(actions.state(MenuCommand::goToNextNote).isEnabled);

    ASSERT_TRUE(actions.trigger(MenuCommand::goToNextNote));
    const QUuid first = *model->selection();
    ASSERT_TRUE(actions.trigger(MenuCommand::goToNextNote));
    ASSERT_TRUE(actions.trigger(MenuCommand::goToPreviousNote));
    EXPECT_EQ(*model->selection(), first);
    settle();

    ASSERT_TRUE(actions.trigger(MenuCommand::togglePinnedNote));
    settle();
    EXPECT_TRUE(model->pins().contains(first));
    EXPECT_EQ(actions.state(MenuCommand::togglePinnedNote).title, u"Unpin"_s);
    ASSERT_TRUE(actions.trigger(MenuCommand::duplicateNote));
    settle();
    EXPECT_EQ(model->notes().size(), 4);
    model->setSelection(first);
    settle();
    ASSERT_TRUE(actions.trigger(MenuCommand::revealNoteInFileManager));
    EXPECT_EQ(revealed.last(), *model->url(first));
    ASSERT_TRUE(actions.trigger(MenuCommand::showNotesFolder));
    EXPECT_EQ(revealed.last(), folder.root);

    // Text size: bigger stops at the last step, smaller at the first, actual size is step 2.
    model->setStepIndex(3);
    actions.trigger(MenuCommand::increaseDocumentTextSize);
    EXPECT_EQ(model->stepIndex(), 3);
    model->setStepIndex(0);
    actions.trigger(MenuCommand::decreaseDocumentTextSize);
    EXPECT_EQ(model->stepIndex(), 0);
    actions.trigger(MenuCommand::increaseDocumentTextSize);
    EXPECT_EQ(model->stepIndex(), 1);
    actions.trigger(MenuCommand::resetDocumentTextSize);
    EXPECT_EQ(model->stepIndex(), 2);

    // New Note makes and selects a note; the search command puts the keyboard in the field.
    ASSERT_TRUE(actions.trigger(MenuCommand::newNote));
    settle();
    processPendingEvents();
    EXPECT_EQ(model->notes().size(), 5);
    ASSERT_TRUE(actions.trigger(MenuCommand::searchAllNotes));
    EXPECT_TRUE(room->searchField()->field()->hasFocus());
    // Open Note… shows the palette over the room.
    ASSERT_TRUE(actions.trigger(MenuCommand::openNoteQuickly));
    EXPECT_TRUE(model->quickOpen().isShown());
    processPendingEvents();
    ASSERT_NE(room->quickOpen(), nullptr);
    EXPECT_TRUE(room->quickOpen()->isVisible());
    EXPECT_EQ(room->quickOpen()->geometry(), room->rect());
    // Escape in its field closes it; a note chosen there is the room's selection.
    QTest::keyClick(room->quickOpen()->field(), Qt::Key_Escape);
    processPendingEvents();
    EXPECT_FALSE(model->quickOpen().isShown());
    EXPECT_FALSE(room->quickOpen()->isVisible());
    ASSERT_TRUE(actions.trigger(MenuCommand::openNoteQuickly));
    settle();
    processPendingEvents();
    ASSERT_FALSE(model->quickOpen().rows().isEmpty());
    const QUuid chosen = model->quickOpen().rows().last().id;
    model->quickOpen().setSelection(chosen);
    QTest::keyClick(room->quickOpen()->field(), Qt::Key_Return);
    settle();
    processPendingEvents();
    EXPECT_EQ(model->selection(), chosen);
    EXPECT_FALSE(room->quickOpen()->isVisible());

    // Another room: the note commands are disabled there.
    actions.setCurrentRoom(Room::home);
    EXPECT_FALSE(actions.state(MenuCommand::duplicateNote).isEnabled);
    EXPECT_FALSE(actions.state(MenuCommand::goToNextNote).isEnabled);
}

// The Pin entry names the selected note's state only in the notes room; elsewhere it rests as
// "Pin", disabled.
TEST_F(NotebookRoomTest, OutsideTheNotesRoomThePinEntryRestsAsPin)
{
    putNotes(2);
    makeRoom();
    const QUuid first = model->notes().first().id;
    model->setSelection(first);
    settle();
    ASSERT_TRUE(actions.trigger(MenuCommand::togglePinnedNote));
    settle();
    ASSERT_TRUE(model->pins().contains(first));
    EXPECT_EQ(actions.state(MenuCommand::togglePinnedNote).title, u"Unpin"_s);
    actions.setCurrentRoom(Room::history);
    EXPECT_EQ(actions.state(MenuCommand::togglePinnedNote).title, u"Pin"_s);
    EXPECT_FALSE(actions.state(MenuCommand::togglePinnedNote).isEnabled);
}

// With the page in focus the window's menu acts on the page: lists, links and the page's own
// undo reach the file, and the words commands take the selected text to the dictionary and the
// snippets.
TEST_F(NotebookRoomTest, TheMenuActsOnThePageItsListsLinksUndoAndWords)
{
    folder.put(u"a.md"_s, "# Alpha\nBuy milk\n", base);
    folder.put(u"b.md"_s, "# Beta\nSee [the shop](https://example.org) today\n", base - 60);
    QTemporaryDir wordsFolder;
    WordsModel words(wordsFolder.path(), clock);
    WordsRoute route(words);
    wordsRoute = &route;
    actions.setFocusResponder(&TextResponder::answer);
    makeRoom();
    select(u"a.md"_s);
    processPendingEvents();
    NoteBodyTextView *page = room->pageView();
    ASSERT_NE(page, nullptr);
    window.activateWindow();
    page->setFocus();
    processPendingEvents();
    ASSERT_EQ(QApplication::focusWidget(), page);
    const auto caretAt = [&](const QString &text, int length = 0) {
        const qsizetype at = page->toPlainText().indexOf(text);
        ASSERT_GE(at, 0) << text.toStdString();
        QTextCursor cursor = page->textCursor();
        cursor.setPosition(int(at));
        cursor.setPosition(int(at + length), QTextCursor::KeepAnchor);
        page->setTextCursor(cursor);
    };
    const auto saved = [&](const QString &relative) {
        room->pageEditor()->flush();
        model->saveDraft(SaveTrigger::blur);
        settle();
        return file(relative);
    };
    struct Row {
        MenuCommand action;
        bool enabled;
    };
    const auto expect = [&](const char *when, std::initializer_list<Row> rows) {
        for (const Row &row : rows) {
            EXPECT_EQ(actions.state(row.action).isEnabled, row.enabled)
                << when << ": " << MenuCommands::name(row.action).toStdString();
        }
    };
    caretAt(u"milk"_s);
    expect("a caret, nothing done yet",
           { { MenuCommand::toggleBoldface, true },
             { MenuCommand::toggleBulletedList, true },
             { MenuCommand::toggleNumberedList, true },
             { MenuCommand::setBlockLevelTitle, true },
             { MenuCommand::addLink, true },
             { MenuCommand::removeLink, true },
             { MenuCommand::undo, false },
             { MenuCommand::redo, false },
             { MenuCommand::cut, false },
             { MenuCommand::copy, false },
             { MenuCommand::deleteSelection, false },
             { MenuCommand::paste, true },
             { MenuCommand::selectAll, true },
             { MenuCommand::addSelectionToDictionary, false },
             { MenuCommand::makeSnippetFromSelection, false } });

    // The list commands change the page's paragraph (what reaches the file is the Markdown
    // writer's; the Remove Link step below compares the file).
    const auto listPath = [&] { return room->pageView()->noteDocument().blocks.at(1).listPath(); };
    ASSERT_TRUE(actions.trigger(MenuCommand::toggleBulletedList));
    EXPECT_EQ(listPath(), ListPath { ListLevel(ListKind::bulleted, 1) });
    EXPECT_TRUE(actions.state(MenuCommand::toggleBulletedList).isChecked);
    EXPECT_FALSE(actions.state(MenuCommand::toggleNumberedList).isChecked);
    ASSERT_TRUE(actions.trigger(MenuCommand::toggleNumberedList));
    EXPECT_EQ(listPath(), ListPath { ListLevel(ListKind::ordered, 1) });
    expect("after two edits", { { MenuCommand::undo, true }, { MenuCommand::redo, false } });
    ASSERT_TRUE(actions.trigger(MenuCommand::undo));
    ASSERT_TRUE(actions.trigger(MenuCommand::undo));
    EXPECT_TRUE(listPath().isEmpty());
    EXPECT_EQ(saved(u"a.md"_s), u"# Alpha\nBuy milk\n"_s);
    expect("everything undone", { { MenuCommand::undo, false }, { MenuCommand::redo, true } });
    ASSERT_TRUE(actions.trigger(MenuCommand::redo));
    EXPECT_EQ(listPath(), ListPath { ListLevel(ListKind::bulleted, 1) });
    EXPECT_EQ(saved(u"a.md"_s), u"# Alpha\n\n- Buy milk\n"_s);
    ASSERT_TRUE(actions.trigger(MenuCommand::toggleNumberedList));
    EXPECT_EQ(saved(u"a.md"_s), u"# Alpha\n\n1. Buy milk\n"_s);
    ASSERT_TRUE(actions.trigger(MenuCommand::undo));
    EXPECT_EQ(saved(u"a.md"_s), u"# Alpha\n\n- Buy milk\n"_s);

    caretAt(u"milk"_s, 4);
    expect("a word selected",
           { { MenuCommand::cut, true },
             { MenuCommand::copy, true },
             { MenuCommand::addSelectionToDictionary, true },
             { MenuCommand::makeSnippetFromSelection, true } });
    ASSERT_TRUE(actions.trigger(MenuCommand::addSelectionToDictionary));
    ASSERT_EQ(words.list().vocabulary.size(), 1);
    EXPECT_EQ(words.list().vocabulary.first().phrase, u"milk"_s);
    EXPECT_EQ(route.focus()->kind, WordsRoute::Kind::word);
    ASSERT_TRUE(actions.trigger(MenuCommand::makeSnippetFromSelection));
    EXPECT_EQ(route.focus()->kind, WordsRoute::Kind::snippet);

    // Remove Link keeps the words and drops their link.
    select(u"b.md"_s);
    processPendingEvents();
    page = room->pageView();
    ASSERT_NE(page, nullptr);
    page->setFocus();
    processPendingEvents();
    caretAt(u"the shop"_s, 8);
    ASSERT_TRUE(actions.state(MenuCommand::removeLink).isEnabled);
    ASSERT_TRUE(actions.trigger(MenuCommand::removeLink));
    EXPECT_EQ(saved(u"b.md"_s), u"# Beta\nSee the shop today\n"_s);

    // Away from the page the Format entries have nobody to answer them.
    room->searchField()->field()->setFocus();
    processPendingEvents();
    expect("the search field in focus",
           { { MenuCommand::toggleBoldface, false },
             { MenuCommand::toggleBulletedList, false },
             { MenuCommand::removeLink, false } });
}

// A save that fails holds the window open with a question: why, where the words were copied, and
// whether to try again (the window may close once the save went through) or close without them.
TEST_F(NotebookRoomTest, AFailedSaveCopiesTheWordsAsideAndOffersToTryAgainOrCloseAnyway)
{
    QTemporaryDir data;
    rescueFolder = data.filePath(u"Unsaved notes"_s);
    folder.put(u"a.md"_s, "# Alpha\none two\n", base);
    makeRoom();
    select(u"a.md"_s);
    processPendingEvents();
    NoteBodyTextView *page = room->pageView();
    ASSERT_NE(page, nullptr);
    EXPECT_FALSE(room->closeTrouble().has_value()) << "nothing holds the window";
    fs->failWrites = true;
    QTextCursor cursor = page->textCursor();
    cursor.movePosition(QTextCursor::End);
    page->setTextCursor(cursor);
    QTest::keyClicks(page, u"three"_s);
    room->pageEditor()->flush();
    model->saveDraft(SaveTrigger::blur);
    settle();
    ASSERT_FALSE(room->allowsClose());
    EXPECT_EQ(room->statusLine()->shownText(), u"Not saved \u2014 The disk is full."_s);

    const auto trouble = room->closeTrouble();
    ASSERT_TRUE(trouble);
    EXPECT_EQ(trouble->message, u"Couldn\u2019t save \u201CAlpha\u201D"_s);
    EXPECT_TRUE(trouble->detail.contains(rescueFolder)) << trouble->detail.toStdString();
    const QStringList copies = QDir(rescueFolder).entryList(QDir::Files);
    ASSERT_EQ(copies.size(), 1);
    EXPECT_TRUE(copies.first().startsWith(u"Alpha "_s)) << copies.first().toStdString();
    EXPECT_EQ(QString::fromUtf8(readBytes(rescueFolder + u'/' + copies.first())),
              u"# Alpha\none twothree\n"_s);

    // Try again: once the disk takes the words the room lets the window go, and says so.
    int changes = 0;
    QObject::connect(room, &RoomView::allowsCloseChanged, room, [&] { ++changes; });
    fs->failWrites = false;
    trouble->retry();
    settle();
    EXPECT_TRUE(room->allowsClose());
    EXPECT_GE(changes, 1);
    EXPECT_EQ(file(u"a.md"_s), u"# Alpha\none twothree\n"_s);

    // Close anyway: this one close goes ahead; the next failure asks again.
    fs->failWrites = true;
    QTest::keyClicks(page, u"!"_s);
    room->pageEditor()->flush();
    model->saveDraft(SaveTrigger::blur);
    settle();
    ASSERT_FALSE(room->allowsClose());
    const auto again = room->closeTrouble();
    ASSERT_TRUE(again);
    again->closeAnyway();
    EXPECT_TRUE(room->allowsClose());
    room->windowWillClose();
    settle();
    EXPECT_FALSE(room->allowsClose()) << "the words are still not in their file";
    EXPECT_EQ(QDir(rescueFolder).entryList(QDir::Files).size(), 2);
    fs->failWrites = false;
}

// Every Quit after a failed save asks again what to do with the words: they are copied aside once
// for each state they were in, the copies are the owner's alone from the start, and a disk too
// full to take them leaves no empty file that would pass for a rescued note.
TEST_F(NotebookRoomTest, TheWordsOfAFailedSaveAreCopiedAsideOncePrivatelyAndNeverEmpty)
{
    QTemporaryDir data;
    rescueFolder = data.filePath(u"Unsaved notes"_s);
    const mode_t umaskBefore = ::umask(022);
    const auto restoreUmask = qScopeGuard([umaskBefore] { ::umask(umaskBefore); });
    folder.put(u"a.md"_s, "# Alpha\none two\n", base);
    makeRoom();
    select(u"a.md"_s);
    processPendingEvents();
    NoteBodyTextView *page = room->pageView();
    ASSERT_NE(page, nullptr);
    fs->failWrites = true;
    const auto restoreWrites = qScopeGuard([this] { fs->failWrites = false; });
    QTextCursor cursor = page->textCursor();
    cursor.movePosition(QTextCursor::End);
    page->setTextCursor(cursor);
    const auto typeAndFail = [&](const QString &words) {
        QTest::keyClicks(page, words);
        room->pageEditor()->flush();
        model->saveDraft(SaveTrigger::blur);
        settle();
    };
    const auto everything = [&] {
        return QDir(rescueFolder).entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name);
    };
    const auto modeOf = [](const QString &path) {
        struct stat st { };
        return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? int(st.st_mode & 07777) : -1;
    };

    typeAndFail(u" three"_s);
    for (int quit = 0; quit < 3; ++quit) {
        const auto trouble = room->closeTrouble();
        ASSERT_TRUE(trouble);
        EXPECT_TRUE(trouble->detail.contains(rescueFolder)) << trouble->detail.toStdString();
    }
    QStringList copies = everything();
    ASSERT_EQ(copies.size(), 1) << copies.join(u", "_s).toStdString();
    EXPECT_EQ(modeOf(rescueFolder), 0700);
    EXPECT_EQ(modeOf(rescueFolder + u'/' + copies.first()), 0600);

    // New words are a new state: one more copy, holding them.
    typeAndFail(u" four"_s);
    ASSERT_TRUE(room->closeTrouble());
    ASSERT_TRUE(room->closeTrouble());
    copies = everything();
    ASSERT_EQ(copies.size(), 2) << copies.join(u", "_s).toStdString();
    QStringList texts;
    for (const QString &copy : copies) {
        EXPECT_EQ(modeOf(rescueFolder + u'/' + copy), 0600);
        texts.append(QString::fromUtf8(readBytes(rescueFolder + u'/' + copy)));
    }
    texts.sort();
    EXPECT_EQ(texts,
              (QStringList { u"# Alpha\none two three\n"_s, u"# Alpha\none two three four\n"_s }));

    // A full disk: no file of this process may grow (the write fails as on a full disk).
    typeAndFail(u" five"_s);
    rlimit limit {};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &limit), 0);
    const auto previousSignal = std::signal(SIGXFSZ, SIG_IGN);
    rlimit full = limit;
    full.rlim_cur = 0;
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &full), 0);
    const auto trouble = room->closeTrouble();
    ::setrlimit(RLIMIT_FSIZE, &limit);
    std::signal(SIGXFSZ, previousSignal);
    ASSERT_TRUE(trouble);
    EXPECT_TRUE(trouble->detail.contains(u"could not be copied"_s))
        << trouble->detail.toStdString();
    EXPECT_EQ(everything(), copies) << "nothing empty, nothing half-written";
}

// Export right after a failed save: the copy holds what the page shows, with the file's front
// matter, not the file as the last save that went through left it.
TEST_F(NotebookRoomTest, AnExportAfterAFailedSaveCarriesTheLastWords)
{
    const QUuid id = QUuid::fromString(u"{6b1e1c1e-8d4b-4f2a-9c55-3d1d7e0f2a10}"_s);
    const QDateTime created = QDateTime::fromSecsSinceEpoch(base, Qt::UTC);
    const QString frontMatter = NoteFileCodec::parse(NoteFileCodec::make(id, created, QString()))
                                    .rawFrontMatter.value_or(QString());
    ASSERT_FALSE(frontMatter.isEmpty());
    folder.put(u"a.md"_s, NoteFileCodec::make(id, created, u"# Alpha\nfirst\n"_s).toUtf8(), base);
    makeRoom();
    select(u"a.md"_s);
    processPendingEvents();
    NoteBodyTextView *page = room->pageView();
    ASSERT_NE(page, nullptr);
    page->setFocus();
    QTextCursor cursor = page->textCursor();
    cursor.movePosition(QTextCursor::End);
    page->setTextCursor(cursor);
    fs->failWrites = true;
    const auto restoreWrites = qScopeGuard([this] { fs->failWrites = false; });
    QTest::keyClicks(page, u"the last words"_s);
    exportTo = settingsDir.filePath(u"after-failure.md"_s);
    ASSERT_TRUE(actions.trigger(MenuCommand::exportNote));
    settle();
    EXPECT_TRUE(alerts.isEmpty()) << alerts.join(u'\n').toStdString();
    EXPECT_EQ(QString::fromUtf8(readBytes(*exportTo)),
              frontMatter + u"# Alpha\nfirstthe last words\n"_s);
    EXPECT_EQ(file(u"a.md"_s), NoteFileCodec::make(id, created, u"# Alpha\nfirst\n"_s))
        << "the save did fail";
}

// Another note's page starts with nothing counted in the line under it, and the window and the
// page are named after the open note.
TEST_F(NotebookRoomTest, AnotherNoteStartsWithNothingSelectedAndNamesTheWindowAndPage)
{
    folder.put(u"a.md"_s, "# Alpha\none two three four\n", base);
    folder.put(u"b.md"_s, "", base - 60);
    makeRoom();
    model->setSelection(std::nullopt);
    settle();
    EXPECT_EQ(room->titleForWindow(), QString()) << "no note open: the window is the application's";
    select(u"a.md"_s);
    processPendingEvents();
    NoteBodyTextView *page = room->pageView();
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(room->titleForWindow(), u"Alpha"_s);
    EXPECT_EQ(page->accessibleName(), u"Alpha"_s);
    QTextCursor cursor = page->textCursor();
    cursor.movePosition(QTextCursor::End);
    cursor.movePosition(QTextCursor::PreviousWord, QTextCursor::KeepAnchor);
    cursor.movePosition(QTextCursor::PreviousWord, QTextCursor::KeepAnchor);
    page->setTextCursor(cursor);
    advance(0.5);
    processPendingEvents();
    ASSERT_EQ(room->statusLine()->shownText(), u"2 words selected"_s);
    select(u"b.md"_s);
    processPendingEvents();
    advance(0.5);
    processPendingEvents();
    EXPECT_EQ(room->statusLine()->shownText(), u"hold F5 to talk"_s);
    EXPECT_EQ(room->titleForWindow(), u"Untitled"_s);
    page = room->pageView();
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(page->accessibleName(), u"Untitled"_s);
    // Its first line names it once it is saved.
    QTest::keyClicks(page, u"Groceries"_s);
    room->pageEditor()->flush();
    model->saveDraft(SaveTrigger::blur);
    settle();
    processPendingEvents();
    EXPECT_EQ(room->titleForWindow(), u"Groceries"_s);
    EXPECT_EQ(room->pageView()->accessibleName(), u"Groceries"_s);
}

TEST_F(NotebookRoomTest, OnePageServesEveryNoteAndShowsOnlyTheLastOneChosen)
{
    // Long enough that each note is still being laid out when the next is chosen.
    const auto body = [](const QString &title) {
        QString text = u"# "_s + title + u"\n"_s;
        for (int i = 0; i < 1500; ++i)
            text
                += u"\nParagraph %1 of %2, with words enough to wrap at the column.\n"_s.arg(i).arg(
                    title);
        return text;
    };
    const QStringList titles = { u"Alpha"_s, u"Beta"_s, u"Gamma"_s, u"Delta"_s };
    for (int i = 0; i < titles.size(); ++i)
        folder.put(titles[i].toLower() + u".md"_s, body(titles[i]).toUtf8(), base - 60 * i);
    makeRoom();
    select(u"alpha.md"_s);
    processPendingEvents();
    NoteBodyTextView *page = room->pageView();
    ASSERT_NE(page, nullptr);
    QPointer<QTextDocument> alpha = page->document();
    // One note after another, each before the last one was laid out or even painted.
    for (const QString &name : { u"beta.md"_s, u"gamma.md"_s, u"delta.md"_s }) {
        const auto note = byPath(name);
        ASSERT_TRUE(note);
        model->setSelection(note->id);
        QCoreApplication::processEvents();
    }
    settle();
    processPendingEvents();
    EXPECT_EQ(room->pageView(), page) << "the page was made again";
    EXPECT_TRUE(alpha.isNull()) << "the first note's page is still kept";
    EXPECT_EQ(page->document()->firstBlock().text(), u"Delta"_s);
    EXPECT_EQ(room->pageEditor()->markdown(), body(u"Delta"_s));
    EXPECT_EQ(room->titleForWindow(), u"Delta"_s);
    EXPECT_FALSE(page->toPlainText().contains(u"Gamma"_s));
    EXPECT_FALSE(room->pageEditor()->canUndo());
    EXPECT_EQ(page->textCursor().position(), 0);
    EXPECT_EQ(page->verticalScrollBar()->value(), 0);
    // Typing goes into the note shown, and only there.
    QTest::keyClicks(page, u"Now "_s);
    room->pageEditor()->flush();
    model->saveDraft(SaveTrigger::blur);
    settle();
    EXPECT_TRUE(file(u"delta.md"_s).startsWith(u"# Now Delta"_s))
        << file(u"delta.md"_s).toStdString();
    EXPECT_EQ(file(u"gamma.md"_s), body(u"Gamma"_s));
    // With nothing selected the page goes out of sight, and comes back for the next note.
    model->setSelection(std::nullopt);
    settle();
    processPendingEvents();
    EXPECT_EQ(room->pageView(), nullptr);
    EXPECT_EQ(room->pageEditor(), nullptr);
    EXPECT_TRUE(room->firstOpen()->isVisible());
    select(u"beta.md"_s);
    processPendingEvents();
    EXPECT_EQ(room->pageView(), page);
    EXPECT_TRUE(page->isVisible());
    EXPECT_EQ(page->document()->firstBlock().text(), u"Beta"_s);
}

TEST_F(NotebookRoomTest, ThePillsNotebookEndOpensTheLastNoteWithTheCaretAtItsEnd)
{
    folder.put(u"old.md"_s, "# Old\nolder\n", base);
    folder.put(u"new.md"_s, "# New\nnewest words\n", base + 600);
    makeRoom();
    ASSERT_TRUE(actions.trigger(MenuCommand::openLastNoteForWriting));
    settle();
    processPendingEvents();
    ASSERT_NE(room->pageView(), nullptr);
    EXPECT_EQ(model->selectedNote()->relativePath, u"new.md"_s);
    EXPECT_TRUE(room->pageView()->hasFocus());
    EXPECT_TRUE(room->pageView()->textCursor().atEnd());
}

TEST_F(NotebookRoomTest, ADraggedRowIsItsNoteFile)
{
    folder.put(u"a.md"_s, "# A\n", base);
    makeRoom();
    const QModelIndex row = rowIndex(u"a.md"_s);
    std::unique_ptr<QMimeData> data(list().items()->mimeData({ row }));
    ASSERT_EQ(data->urls().size(), 1);
    EXPECT_EQ(data->urls().first(), QUrl::fromLocalFile(folder.at(u"a.md"_s)));
    EXPECT_TRUE(list().items()->flags(row).testFlag(Qt::ItemIsDragEnabled));
    // A file that is gone offers nothing.
    QFile::remove(folder.at(u"a.md"_s));
    std::unique_ptr<QMimeData> gone(list().items()->mimeData({ row }));
    EXPECT_TRUE(gone->urls().isEmpty());
    // Headers are not dragged or selected.
    EXPECT_FALSE(list().items()->flags(list().items()->index(0)).testFlag(Qt::ItemIsSelectable));
}

TEST_F(NotebookRoomTest, SendSelectionTypesThePagesSelectionIntoTheLastApplication)
{
    folder.put(u"a.md"_s, "# Alpha\nsend these words\n", base);
    makeRoom();
    select(u"a.md"_s);
    processPendingEvents();
    const auto state = [&] { return actions.state(MenuCommand::sendSelectionToLastApp); };
    // No dictation yet in this run: the generic entry, disabled.
    EXPECT_EQ(state().title, u"Send to Last App"_s);
    EXPECT_FALSE(state().isEnabled);
    lastApp = u"org.example.Editor"_s;
    running = { { u"org.example.Editor"_s, u"Editor"_s } };
    // Named after the application, enabled only with text selected on the page.
    EXPECT_EQ(state().title, u"Send Selection to Editor"_s);
    EXPECT_FALSE(state().isEnabled);
    NoteBodyTextView *page = room->pageView();
    ASSERT_NE(page, nullptr);
    QTextCursor cursor = page->textCursor();
    cursor.movePosition(QTextCursor::End);
    cursor.movePosition(QTextCursor::PreviousWord, QTextCursor::KeepAnchor);
    cursor.movePosition(QTextCursor::PreviousWord, QTextCursor::KeepAnchor);
    page->setTextCursor(cursor);
    EXPECT_TRUE(state().isEnabled);
    ASSERT_TRUE(actions.trigger(MenuCommand::sendSelectionToLastApp));
    ASSERT_EQ(sent.size(), 1);
    EXPECT_EQ(sent.first().first, u"org.example.Editor"_s);
    EXPECT_EQ(sent.first().second.trimmed(), u"these words"_s);
    // The application has quit since.
    running.clear();
    EXPECT_EQ(state().title, u"Send to Last App"_s);
    EXPECT_FALSE(actions.trigger(MenuCommand::sendSelectionToLastApp));
    EXPECT_EQ(sent.size(), 1);
}

// While a fresh index is filled, the band stands in the first section header's place with the
// counts as they go, and the header comes back when indexing ends.
TEST_F(NotebookRoomTest, TheIndexingBandTakesTheFirstHeadersPlaceWhileIndexing)
{
    putNotes(5);
    makeModel();
    struct Seen {
        IndexingProgress progress;
        NoteListItem::Kind first;
        QString pinned;
    };
    QList<Seen> seen;
    bool saved = false;
    // Connected after the room's list, so the list has followed each change when it is read.
    makeRoom(1240, 760, false);
    QObject::connect(model.get(), &NotebookModel::indexingChanged, room, [&] {
        const auto indexing = model->indexing();
        if (!indexing || list().items()->rowCount() == 0)
            return;
        seen.append({ *indexing, list().items()->row(0).kind, {} });
        if (!saved && indexing->done > 0) {
            const QString folder = QCoreApplication::applicationDirPath() + u"/gallery"_s;
            QDir().mkpath(folder);
            window.grab().save(folder + u"/room-notes-indexing-light-en.png"_s);
            saved = true;
        }
    });
    settle();
    processPendingEvents();
    ASSERT_FALSE(seen.isEmpty());
    EXPECT_EQ(seen.last().progress, (IndexingProgress { 5, 5 }));
    for (const Seen &s : seen)
        EXPECT_EQ(s.first, NoteListItem::Kind::band);
    EXPECT_FALSE(model->indexing());
    EXPECT_EQ(list().items()->row(0).kind, NoteListItem::Kind::header);
}

// Export right after typing: the copy holds what the page shows, not the file before the save.
TEST_F(NotebookRoomTest, AnExportRightAfterTypingCarriesTheLastWords)
{
    folder.put(u"a.md"_s, "# Alpha\nfirst\n", base);
    makeRoom();
    select(u"a.md"_s);
    processPendingEvents();
    NoteBodyTextView *page = room->pageView();
    ASSERT_NE(page, nullptr);
    page->setFocus();
    QTextCursor cursor = page->textCursor();
    cursor.movePosition(QTextCursor::End);
    page->setTextCursor(cursor);
    QTest::keyClicks(page, u" typed just now"_s);
    exportTo = settingsDir.filePath(u"now.md"_s);
    ASSERT_TRUE(actions.trigger(MenuCommand::exportNote));
    EXPECT_TRUE(QString::fromUtf8(readBytes(*exportTo)).contains(u"typed just now"_s))
        << readBytes(*exportTo).toStdString();
}

// The empty page says "You can type here now": what is typed there starts a note and lands in it
// through the page's own typing, keys typed while the note is being made included.
TEST_F(NotebookRoomTest, TypingOnTheEmptyPageStartsANoteWithWhatWasTyped)
{
    makeRoom();
    ASSERT_TRUE(room->firstOpen()->isVisible());
    QTest::mouseClick(room->firstOpen(), Qt::LeftButton);
    EXPECT_TRUE(room->firstOpen()->hasFocus());
    // A shortcut is not typing.
    QTest::keyClick(room->firstOpen(), Qt::Key_B, Qt::ControlModifier);
    QTest::keyClicks(room->firstOpen(), u"Hello there"_s);
    settle();
    processPendingEvents();
    ASSERT_NE(room->pageView(), nullptr);
    EXPECT_FALSE(room->firstOpen()->isVisible());
    EXPECT_TRUE(room->pageView()->hasFocus());
    EXPECT_EQ(room->pageView()->toPlainText(), u"Hello there"_s);
    QTest::keyClicks(room->pageView(), u" and more"_s);
    EXPECT_EQ(room->pageView()->toPlainText(), u"Hello there and more"_s);
    ASSERT_EQ(noteRows(), 1);
    // The page's push reaches the model after its pause.
    EXPECT_TRUE(QTest::qWaitFor([&] { return model->draft().contains(u"Hello there and more"_s); }))
        << model->draft().toStdString();
}

// The room speaks the interface language, and follows a change of it while it is open.
TEST_F(NotebookRoomTest, TheRoomsTextsFollowTheInterfaceLanguage)
{
    makeRoom();
    model->setSelection(std::nullopt);
    processPendingEvents();
    Strings::use(InterfaceLocale::German);
    processPendingEvents();
    const auto restore = qScopeGuard([] { Strings::use(InterfaceLocale::English); });
    EXPECT_EQ(room->firstOpen()->headline()->text(), u"Noch nichts geschrieben."_s);
    auto *search = room->searchField()->findChild<QLineEdit *>();
    ASSERT_NE(search, nullptr);
    EXPECT_EQ(search->placeholderText(), u"Notizen durchsuchen"_s);
    EXPECT_TRUE(NoteSearchEmptyView::messageHtml(u"Milch"_s).contains(u"Keine Notiz enthält"_s));
    Strings::use(InterfaceLocale::English);
    processPendingEvents();
    EXPECT_EQ(room->firstOpen()->headline()->text(), u"Nothing written yet."_s);
    EXPECT_EQ(search->placeholderText(), u"Search notes"_s);
}
