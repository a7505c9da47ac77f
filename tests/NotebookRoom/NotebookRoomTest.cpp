// The notebook room driven as a user would: the fixed index column beside the page, the note
// list, search, the folder's trouble, a dragged row, the indexing band and the room's texts.

#include "NotebookRoomFixture.h"

#include "app/Kit/Style/Tokens.h"
#include "app/Shell/MainMenu.h"
#include "support/ListPointer.h"

#include <QtGui/QContextMenuEvent>

#include <map>

using namespace Quillora;
using namespace Quillora::Tests;
using namespace Qt::StringLiterals;

namespace {

// The verbs of a menu whose entries are all disabled: none may be performed.
class NoVerbs final : public NoteRoomActions {
public:
    // ADD_FAILURE marks the test as failed but lets it run on, so a stray call is named and the
    // checks after it still report.
    void renameNote(const QUuid &) override { ADD_FAILURE() << "renamed"; }
    void exportNote(const QUuid &) override { ADD_FAILURE() << "exported"; }
    void reveal(const QString &) override { ADD_FAILURE() << "revealed"; }
};

} // namespace

// activate() starts the first load, and hasLoaded() is already true while the listing is held.
// Leaving and entering again in that state must not add a second set of rows: three notes have to
// give three rows, not six.
TEST_F(NotebookRoomTest, TheRoomIsAFixedIndexColumnBesideThePageAndLoadsOnce)
{
    putNotes(3);
    makeModel();
    EXPECT_FALSE(model->hasLoaded());
    // The first load is kept in flight while the room is left and entered again.
    fs->holdListing();
    // The false keeps makeRoom from settling, because the listing is still held and the load can
    // only finish after releaseListing().
    makeRoom(1240, 760, false);
    EXPECT_TRUE(model->hasLoaded());
    room->deactivate();
    room->activate();
    fs->releaseListing();
    settle();
    processPendingEvents();
    EXPECT_EQ(room->indexColumn()->width(), 232);
    // The page begins one pixel after the 232 wide column, at 233, and takes what is left of the
    // window: 1240 - 233 = 1007. This holds because makeRoom gives the window's layout no margins.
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

// The selection, the row with the hover actions and the scroll position are noted first, then a
// pin forces the list to regroup. Afterwards the same notes must hold them, even where their row
// numbers have changed.
TEST_F(NotebookRoomTest, HoverSelectionAndScrollSurviveARefreshOfTheList)
{
    putNotes(40);
    // At 500 pixels high the window cannot show forty rows, so selecting n0020.md has to scroll
    // the list and there is a position to lose.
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
    // Puts the actions on the row directly, so the check does not depend on where the real pointer
    // stands.
    list().showActionsOn(hovered);
    EXPECT_TRUE(room->list()->actionsCluster()->isVisible());
    // Read after the selection has scrolled the list and before the pin. The later check allows a
    // drift of 2 * 56 + 28 = 140 pixels.
    const int scroll = list().verticalScrollBar()->value();

    // Pinning another note rebuilds every group.
    const auto other = byPath(u"n0002.md"_s);
    model->togglePin(other->id);
    settle();
    processPendingEvents();
    EXPECT_EQ(list().items()->row(0).row.title, u"Pinned"_s);
    // The row is looked up again by path. The indexes taken before the pin may name other rows
    // once the groups are rebuilt, so they are not reused from here on.
    EXPECT_EQ(list().actionsRow().row(), rowIndex(u"n0018.md"_s).row());
    EXPECT_EQ(list().items()->row(list().actionsRow().row()).row.path, u"n0018.md"_s);
    EXPECT_EQ(list().currentIndex(), rowIndex(u"n0020.md"_s));
    // The two new rows above (Pinned and its note) moved the content by two rows at most.
    EXPECT_NEAR(list().verticalScrollBar()->value(), scroll, 2 * 56 + 28);
    EXPECT_EQ(model->selection(), byPath(u"n0020.md"_s)->id);
}

// The keys go to the list itself, which needs the focus. Down and Up must change the model's
// selection and not just the view's current row. Return goes through the askName seam, which notes
// the proposed name in asked and replies with answer.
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

    // Set before Return is pressed, since the seam replies at once with whatever answer holds.
    answer = u"Renamed"_s;
    const QString path = model->selectedNote()->relativePath;
    key_(&list(), Qt::Key_Return);
    ASSERT_EQ(asked.size(), 1);
    // The name is proposed without its suffix: for n0002.md the user is offered n0002. The suffix
    // comes back on its own, as Renamed becomes Renamed.md.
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
    // The event is built by hand because QTest::keyClick would not let the test read its accepted
    // flag. It starts out accepted, so the last check passes only if the list turns it down, which
    // is what lets a parent widget have the key.
    QKeyEvent press(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    press.setAccepted(true);
    QApplication::sendEvent(&list(), &press);
    EXPECT_FALSE(press.isAccepted());
    // Still the one question from the rename above: Return without a selection must not ask for a
    // name.
    EXPECT_EQ(asked.size(), 1);
}

// The entries are compared as one ordered list with "-" for separators, so a missing, extra or
// moved entry fails. Each verb is then triggered and judged by its effect on the model, the disk
// or the recorded calls.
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
    // Entries are found by object name, not by text. The pin entry's name carries the current
    // state: pin(false) on a note that is not pinned, pin(true) on one that is.
    const auto action = [&](QMenu &m, const QString &name) {
        for (QAction *a : m.actions()) {
            if (a->objectName() == name)
                return a;
        }
        // The cast gives both return statements the type QAction *. A bare nullptr would make the
        // lambda's return type ambiguous and it would not compile.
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

    // The chooseFile seam returns this path, so the export runs without a file dialog. It lies in
    // the settings directory, where it does not add a note to the folder.
    exportTo = settingsDir.filePath(u"exported.md"_s);
    // A new menu is filled after the pin, because the entry's name and text are chosen from the
    // pinned state when the menu is filled.
    QMenu again;
    list().fillMenuFor(again, rowIndex(u"n0001.md"_s));
    EXPECT_EQ(action(again, u"pin(true)"_s)->text(), u"Unpin"_s);
    action(again, u"export"_s)->trigger();
    // There is no settle() before this, so the copy must be complete by the time trigger()
    // returns.
    EXPECT_EQ(readBytes(*exportTo), readBytes(folder.at(u"n0001.md"_s)));
    action(again, u"delete"_s)->trigger();
    settle();
    EXPECT_FALSE(QFile::exists(folder.at(u"n0001.md"_s)));

    // The footer's menu without a selection: every entry there, none enabled.
    model->setSelection(std::nullopt);
    QMenu footer;
    NoVerbs none;
    fillNoteMenu(footer, *model, model->selection(), none);
    // Separators are actions too and can report themselves enabled, so they are left out of this
    // count. They do count in the size: six verbs and two separators make eight.
    int enabled = 0;
    for (QAction *a : footer.actions())
        enabled += !a->isSeparator() && a->isEnabled();
    EXPECT_EQ(footer.actions().size(), 8);
    EXPECT_EQ(enabled, 0);
}

// The menus of a note (a row's context menu, its "More" and the footer's) show the keys of the
// File menu's entries for the same commands, and Delete reads as destructive, in the fault colour.
TEST_F(NotebookRoomTest, TheNoteMenusShowTheFileMenusKeysAndADestructiveDelete)
{
    putNotes(2);
    makeRoom();
    std::map<QString, QKeySequence> fileKeys;
    for (const MenuItemSpec &spec : MainMenuSpec::allItems()) {
        // Entries without a command are left out. The keys are filed by menu title, which is how
        // the table below refers to them.
        if (spec.command)
            fileKeys[spec.title] = MainMenu::shortcut(spec);
    }
    // Pairs each entry's object name in the note menus with its title in the File menu. The titles
    // need not match: Delete here is Delete Note there.
    const std::pair<const char16_t *, const char16_t *> sameCommand[] = {
        { u"duplicate", u"Duplicate" },
        { u"reveal", u"Show in File Manager" },
        { u"export", u"Export…" },
        { u"delete", u"Delete Note" },
    };
    // Both menus pass through the same checks. An ASSERT inside leaves only this lambda, and
    // SCOPED_TRACE says which menu failed.
    const auto check = [&](QMenu *menu, const char *which) {
        SCOPED_TRACE(which);
        ASSERT_NE(menu, nullptr);
        ASSERT_TRUE(processEventsUntil([&] { return menu->isVisible(); }));
        std::map<QString, QAction *> byName;
        for (QAction *action : menu->actions())
            byName[action->objectName()] = action;
        for (const auto &[name, fileTitle] : sameCommand) {
            // Looking up a name the menu lacks inserts a null pointer, which the next line catches
            // before it is used.
            QAction *action = byName[QString::fromUtf16(name)];
            ASSERT_NE(action, nullptr) << QString::fromUtf16(name).toStdString();
            // Needed for the comparison below to mean anything: a title missing from fileKeys
            // yields an empty sequence, and two empty sequences would compare equal.
            EXPECT_FALSE(action->shortcut().isEmpty());
            EXPECT_EQ(action->shortcut(), fileKeys[QString::fromUtf16(fileTitle)])
                << QString::fromUtf16(name).toStdString();
        }
        for (const char16_t *name : { u"rename", u"pin(false)" })
            EXPECT_TRUE(byName[QString::fromUtf16(name)]->shortcut().isEmpty());
        // Delete's words are drawn in the fault colour; Duplicate's are not.
        const QImage image = menu->grab().toImage().convertToFormat(QImage::Format_ARGB32);
        const QColor fault = Look::color(style::surface().fault);
        // Counts the pixels in an entry's rectangle whose red, green and blue differences from the
        // fault colour add up to less than 40. Differences of 10, 12 and 15 make 37 and count; 15,
        // 15 and 10 make 40 and do not. The margin takes in pixels slightly blended at the edges
        // of letters.
        const auto faultPixels = [&](const QString &name) {
            const QRect row = menu->actionGeometry(byName[name]);
            int count = 0;
            for (int y = row.top(); y <= row.bottom(); ++y) {
                for (int x = row.left(); x <= row.right(); ++x) {
                    const QColor c = image.pixelColor(x, y);
                    count += std::abs(c.red() - fault.red()) + std::abs(c.green() - fault.green())
                            + std::abs(c.blue() - fault.blue())
                        < 40;
                }
            }
            return count;
        };
        EXPECT_GT(faultPixels(u"delete"_s), 20);
        // The counterpart to the check above: it shows that the colour comes from Delete's own
        // words and not from something drawn across the whole menu.
        EXPECT_EQ(faultPixels(u"duplicate"_s), 0);
        menu->close();
        processPendingEvents();
    };

    // The row's context menu, as a right click opens it.
    const QRect row = list().visualRect(rowIndex(u"n0001.md"_s));
    // The event carries the same point twice, in viewport coordinates and in global ones. It is
    // sent to the viewport because visualRect() measures there and a scroll area receives its
    // content's events there.
    QContextMenuEvent click(QContextMenuEvent::Mouse, row.center(),
                            list().viewport()->mapToGlobal(row.center()));
    QApplication::sendEvent(list().viewport(), &click);
    QMenu *context = nullptr;
    // The test has no pointer to this menu, so it waits until some popup is active and takes that
    // one. If none appears, context stays null and check() reports it.
    processEventsUntil([&] {
        context = qobject_cast<QMenu *>(QApplication::activePopupWidget());
        return context != nullptr;
    });
    check(context, "the row's context menu");

    // The footer's "More", clicked.
    select(u"n0001.md"_s);
    // The note is selected first because this menu acts on the selection; without one its entries
    // are disabled.
    room->moreButton()->click();
    check(room->moreMenu(), "the footer's menu");
}

// Pin and unpin are two buttons, of which the one that fits the note's state shows. Rename asks
// through the same seam as the Return key, and an empty answer stands for a cancelled sheet.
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
    // Pinning moved the note to another group, so the index in row is out of date and the row is
    // looked up afresh.
    list().showActionsOn(rowIndex(u"n0000.md"_s));
    EXPECT_TRUE(list().unpinButton()->isVisible());
    answer = std::nullopt; // the sheet is cancelled: nothing changes
    list().renameButton()->click();
    settle();
    EXPECT_EQ(asked, QStringList { u"n0000"_s });
    // The test selects nothing itself, yet the selection ends on the note whose row carried the
    // button, even though the rename was cancelled.
    EXPECT_EQ(model->selection(), byPath(u"n0000.md"_s)->id);
    EXPECT_TRUE(QFile::exists(folder.at(u"n0000.md"_s)));
}

// Drives the search from both ends: keys typed into the field must reach the model's query, and a
// query set on the model must reach the list. Three ways of emptying it follow, each of which must
// leave the query empty.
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
    // Row 0 is not a note but the group's header, so the single hit stands in row 1.
    EXPECT_EQ(list().items()->row(1).row.title, u"Tea"_s);
    // The results of a search are not extended by scrolling, so the list offers nothing more to
    // fetch.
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
    // This is where Escape differs from the clear button, which is checked at the end: Escape
    // gives up the focus, the button keeps it.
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

// Blank text is no search: the whole list stays. Punctuation alone is a search, and one that no
// note answers: the list says so instead of showing every note.
TEST_F(NotebookRoomTest, ASearchOfSpacesFiltersNothingAndOneOfPunctuationFindsNothing)
{
    putNotes(3);
    makeRoom();
    for (const QString &query : { u"   "_s, u"\t "_s }) {
        SCOPED_TRACE(query.toStdString());
        model->setQuery(query);
        settle();
        processPendingEvents();
        EXPECT_EQ(noteRows(), 3);
        EXPECT_FALSE(room->emptySearch()->isVisible());
        // With a blank query the list must still follow the model on whether older notes can be
        // fetched. The punctuation searches below must refuse in any case.
        EXPECT_TRUE(list().items()->canFetchMore({}) == model->hasMoreNotes());
    }
    for (const QString &query : { u"!!!"_s, u"!!! ?"_s, u"\u201C\u201D"_s, u"-- *"_s }) {
        SCOPED_TRACE(query.toStdString());
        model->setQuery(query);
        settle();
        processPendingEvents();
        EXPECT_EQ(noteRows(), 0);
        EXPECT_TRUE(room->emptySearch()->isVisible());
        EXPECT_EQ(room->emptySearch()->message()->accessibleName(),
                  u"No note contains \u201C"_s + query + u"\u201D."_s);
        EXPECT_FALSE(list().items()->canFetchMore({}));
    }
}

// With 30 notes more than a page, the first load must stop at the page size. Scrolling to the end
// fetches the rest, but not while a query is set.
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
    // Each pass lets a fetch finish and scrolls again, because the new rows push the end further
    // down. Five passes are the limit, so a list that stops loading fails the count below and does
    // not hang the test.
    for (int i = 0; i < 5 && noteRows() < NotebookModel::pageSize + 30; ++i) {
        settle();
        processPendingEvents();
        list().scrollToBottom();
    }
    EXPECT_EQ(noteRows(), NotebookModel::pageSize + 30);
}

// Each case makes a healthy folder, spoils it in one way and opens a room of its own on it. The
// room must show the title and detail for that state, and its button must call setUp().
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
              // The folder has to go first, since a file cannot be written under a name that a
              // folder still holds.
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
        // Declared before the model and the room, so it is destroyed after them. The permissions
        // are restored at the end of the case so that the directory can then be removed.
        QTemporaryDir dir;
        const QString root = dir.filePath(u"Broken"_s);
        QDir().mkpath(root);
        c.spoil(root);
        // The root is set after the damage, so the preferences must accept a folder that is
        // already unusable and report its state.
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
        // Each case needs a different root, so the fixture's model is not used. The model is
        // declared before the room that refers to it and therefore outlives it.
        NotebookModel broken(env);
        NotebookRoom view(broken, joins());
        view.resize(900, 600);
        view.show();
        view.activate();
        // Waits on this case's own model, which is separate from the fixture's.
        ASSERT_TRUE(processEventsUntil([&] { return broken.isIdle(); }));
        processPendingEvents();
        EXPECT_TRUE(view.folderTrouble()->isVisible());
        EXPECT_EQ(view.folderTrouble()->title()->text(), NotesFolderStates::title(c.state));
        EXPECT_EQ(view.folderTrouble()->detail()->text(), NotesFolderStates::detail(c.state));
        EXPECT_FALSE(view.emptySearch()->isVisible());
        // setUps keeps growing from case to case, so the click is measured against its value just
        // before.
        const int before = setUps;
        view.folderTrouble()->fixButton()->click();
        EXPECT_EQ(setUps, before + 1);
        ::chmod(QFile::encodeName(root).constData(), 0755);
    }
}

TEST_F(NotebookRoomTest, ADraggedRowIsItsNoteFile)
{
    folder.put(u"a.md"_s, "# A\n", base);
    makeRoom();
    const QModelIndex row = rowIndex(u"a.md"_s);
    // mimeData() hands its result to the caller, so the test has to own and delete it.
    std::unique_ptr<QMimeData> data(list().items()->mimeData({ row }));
    ASSERT_EQ(data->urls().size(), 1);
    EXPECT_EQ(data->urls().first(), QUrl::fromLocalFile(folder.at(u"a.md"_s)));
    EXPECT_TRUE(list().items()->flags(row).testFlag(Qt::ItemIsDragEnabled));
    // A file that is gone offers nothing.
    QFile::remove(folder.at(u"a.md"_s));
    // No events run between the removal and this call, so the row is still listed. The file's
    // absence has to be noticed when the drag data is made.
    std::unique_ptr<QMimeData> gone(list().items()->mimeData({ row }));
    EXPECT_TRUE(gone->urls().isEmpty());
    // Headers are not dragged or selected.
    EXPECT_FALSE(list().items()->flags(list().items()->index(0)).testFlag(Qt::ItemIsSelectable));
}

// Records the list's first row at each change of the indexing state. It must be the band
// throughout, and the header must be back once indexing ends.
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
        // The signal also comes when indexing ends, with no progress to record, and row(0) needs
        // at least one row.
        if (!indexing || list().items()->rowCount() == 0)
            return;
        seen.append({ *indexing, list().items()->row(0).kind, {} });
        // One picture of the band is kept, taken the first time at least one note is done. It goes
        // into a gallery folder beside the test program.
        if (!saved && indexing->done > 0) {
            const QString folder = QCoreApplication::applicationDirPath() + u"/gallery"_s;
            QDir().mkpath(folder);
            window.grab().save(folder + u"/room-notes-indexing-light-en.png"_s);
            saved = true;
        }
    });
    settle();
    processPendingEvents();
    // Without a recorded change the loop below would have nothing to check and would pass.
    ASSERT_FALSE(seen.isEmpty());
    EXPECT_EQ(seen.last().progress, (IndexingProgress { 5, 5 }));
    for (const Seen &s : seen)
        EXPECT_EQ(s.first, NoteListItem::Kind::band);
    EXPECT_FALSE(model->indexing());
    EXPECT_EQ(list().items()->row(0).kind, NoteListItem::Kind::header);
}

// Export right after typing: the copy holds what the page shows, not the file before the save.

TEST_F(NotebookRoomTest, TheRoomsTextsFollowTheInterfaceLanguage)
{
    // The folder holds no notes, so the room shows its first-open message, whose headline is read
    // below.
    makeRoom();
    model->setSelection(std::nullopt);
    processPendingEvents();
    // The language changes while the room is open, so widgets that already exist must replace
    // their texts. Pending events are run before the texts are read.
    Strings::use(InterfaceLocale::German);
    processPendingEvents();
    // Restores English even when the ASSERT below leaves the test early, so the tests that follow
    // do not run in German.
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

// A long title at rest runs to the row's end, stopping only the usual 8 points before the time
// that stands in the trailing slot, not the width of the hover actions before it.
TEST_F(NotebookRoomTest, ALongTitleAtRestRunsUpToTheTime)
{
    putNotes(2);
    // The title is 30 characters repeated eight times, 240 in all, far too long for the column, so
    // it has to be cut.
    folder.put(u"long.md"_s,
               (u"# "_s + u"Minutes of the Monday meeting "_s.repeated(8) + u"\nbody\n"_s).toUtf8(),
               base - 60);
    makeRoom();
    const QPersistentModelIndex index = rowIndex(u"long.md"_s);
    ASSERT_TRUE(index.isValid());
    // The pointer and the focus are taken away so that the row is painted at rest, without its
    // hover actions.
    movePointerOff(list());
    list().clearFocus();
    processPendingEvents();
    const QRect rect = list().visualRect(index);
    const qreal ratio = list().viewport()->devicePixelRatio();
    // The grabbed picture is measured in device pixels, so every distance in points below is
    // multiplied by ratio. At a ratio of 2, the 30 points at the left become column 60.
    const QImage shown = list().viewport()->grab(rect).toImage();
    // A pixel near the row's corner, clear of the text, gives the background that ink is told
    // apart from.
    const QColor ground = shown.pixelColor(QPoint(6, 3) * ratio);
    // The columns of the title line that carry ink, right of the gutter.
    const int top = int((style::rowTopPadding + 4) * ratio);
    const int bottom = int((style::rowTopPadding + 16) * ratio);
    // A column carries ink if one pixel in the 12 point band differs from the ground by more than
    // 60 over the three channels. A difference of 21 in each makes 63 and counts; 20 in each makes
    // 60 and does not.
    const auto inked = [&](int x) {
        for (int y = top; y < bottom; ++y) {
            const QColor c = shown.pixelColor(x, y);
            if (std::abs(c.red() - ground.red()) + std::abs(c.green() - ground.green())
                    + std::abs(c.blue() - ground.blue())
                > 60)
                return true;
        }
        return false;
    };
    const int from = int(30 * ratio);
    int first = -1, last = -1, widestGap = 0, gap = 0;
    for (int x = from; x < shown.width(); ++x) {
        if (inked(x)) {
            // A gap counts only once ink follows it, so the blank margin after the time is left
            // out. With ink in columns 30 and 35 and none between, the gap is 4, and blanks after
            // 35 do not change it.
            if (first >= 0)
                widestGap = std::max(widestGap, gap);
            if (first < 0)
                first = x;
            last = x;
            gap = 0;
        } else if (first >= 0) {
            ++gap;
        }
    }
    ASSERT_GE(first, 0);
    // The time ends at the row's inset; between the cut title and the time only the spacing and
    // what the cut leaves of a letter.
    EXPECT_GE(last, shown.width() - int(20 * ratio));
    // A title cut short to leave room for the hover actions would show as a wider gap than this
    // before the time.
    EXPECT_LE(widestGap, int(26 * ratio));
}
