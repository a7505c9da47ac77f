// The window's note commands while the notebook room is current: the note verbs, the menu acting on
// the page, a failed save's words copied aside, export and sending the selection.

#include "NotebookRoomFixture.h"

using namespace Quillora;
using namespace Quillora::Tests;
using namespace Qt::StringLiterals;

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
    NoteBodyTextView *page = room->textView();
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
        room->editor()->flush();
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
    const auto listPath = [&] { return room->textView()->noteDocument().blocks.at(1).listPath(); };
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
    page = room->textView();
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
    NoteBodyTextView *page = openAtEnd(u"a.md"_s);
    ASSERT_NE(page, nullptr);
    EXPECT_FALSE(room->closeTrouble().has_value()) << "nothing holds the window";
    fs->failWrites = true;
    QTest::keyClicks(page, u"three"_s);
    room->editor()->flush();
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
    room->editor()->flush();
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
    NoteBodyTextView *page = openAtEnd(u"a.md"_s);
    ASSERT_NE(page, nullptr);
    fs->failWrites = true;
    const auto restoreWrites = qScopeGuard([this] { fs->failWrites = false; });
    const auto typeAndFail = [&](const QString &words) {
        QTest::keyClicks(page, words);
        room->editor()->flush();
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
    NoteBodyTextView *page = openAtEnd(u"a.md"_s, true);
    ASSERT_NE(page, nullptr);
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
    NoteBodyTextView *page = room->textView();
    ASSERT_NE(page, nullptr);
    selectLastTwoWords(*page);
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

TEST_F(NotebookRoomTest, AnExportRightAfterTypingCarriesTheLastWords)
{
    folder.put(u"a.md"_s, "# Alpha\nfirst\n", base);
    makeRoom();
    NoteBodyTextView *page = openAtEnd(u"a.md"_s, true);
    ASSERT_NE(page, nullptr);
    QTest::keyClicks(page, u" typed just now"_s);
    exportTo = settingsDir.filePath(u"now.md"_s);
    ASSERT_TRUE(actions.trigger(MenuCommand::exportNote));
    EXPECT_TRUE(QString::fromUtf8(readBytes(*exportTo)).contains(u"typed just now"_s))
        << readBytes(*exportTo).toStdString();
}

// The empty page says "You can type here now": what is typed there starts a note and lands in it
// through the page's own typing, keys typed while the note is being made included.

// A title with Markdown in it is said as the page shows it: the window's title, the failed save's
// question, the question about another program's version and the names of the copies made aside
// carry no marks.
TEST_F(NotebookRoomTest, TheWindowAndItsQuestionsNameTheNoteByItsPlainTitle)
{
    QTemporaryDir data;
    rescueFolder = data.filePath(u"Unsaved notes"_s);
    folder.put(u"w.md"_s, "# **Weekend** _trip_\none two\n", base);
    makeRoom();
    NoteBodyTextView *page = openAtEnd(u"w.md"_s);
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(room->titleForWindow(), u"Weekend trip"_s);
    const QModelIndex row
        = room->list()->items()->index(room->list()->items()->rowOf(*model->selection()));
    EXPECT_TRUE(row.data(Qt::DisplayRole).toString().startsWith(u"Weekend trip, "_s))
        << row.data(Qt::DisplayRole).toString().toStdString();

    fs->failWrites = true;
    const auto restoreWrites = qScopeGuard([this] { fs->failWrites = false; });
    QTest::keyClicks(page, u" three"_s);
    room->editor()->flush();
    model->saveDraft(SaveTrigger::blur);
    settle();
    const auto failed = room->closeTrouble();
    ASSERT_TRUE(failed);
    EXPECT_EQ(failed->message, u"Couldn\u2019t save \u201CWeekend trip\u201D"_s);
    EXPECT_TRUE(failed->detail.contains(u"\u201CWeekend trip\u201D"_s))
        << failed->detail.toStdString();
    const QStringList copies = QDir(rescueFolder).entryList(QDir::Files);
    ASSERT_EQ(copies.size(), 1);
    EXPECT_TRUE(copies.first().startsWith(u"Weekend trip 2"_s)) << copies.first().toStdString();

    // The same words, and another program changes the file: the question before the window goes
    // names the note the same way and offers nothing to try again.
    fs->failWrites = false;
    QTest::keyClicks(page, u" four"_s);
    room->editor()->flush();
    folder.put(u"w.md"_s, "# **Weekend** _trip_\none two\nAdded elsewhere.\n", base + 60);
    model->folderSync().pathsChanged({ folder.at(u"w.md"_s) });
    settle();
    ASSERT_EQ(model->notice(), NoticeKind(NoticeBarKind::ChangedOnDisk {}));
    ASSERT_FALSE(room->allowsClose());
    const auto changed = room->closeTrouble();
    ASSERT_TRUE(changed);
    EXPECT_EQ(changed->message, u"Another program changed \u201CWeekend trip\u201D"_s);
    EXPECT_FALSE(changed->retry);
    EXPECT_TRUE(changed->detail.contains(rescueFolder)) << changed->detail.toStdString();
    for (const QString &copy : QDir(rescueFolder).entryList(QDir::Files))
        EXPECT_TRUE(copy.startsWith(u"Weekend trip 2"_s)) << copy.toStdString();
    EXPECT_EQ(file(u"w.md"_s), u"# **Weekend** _trip_\none two\nAdded elsewhere.\n"_s);
}

// Words of a note the page left after its save failed hold the window's close even after a later
// save of another note took the failure notice away: the close asks, copies them aside, and Try
// Again writes them into their own note.
TEST_F(NotebookRoomTest, ALeftNotesFailedWordsHoldTheCloseAfterTheNoticeWent)
{
    QTemporaryDir data;
    rescueFolder = data.filePath(u"Unsaved notes"_s);
    folder.put(u"a.md"_s, "# Alpha\none two\n", base);
    folder.put(u"b.md"_s, "# Beta\nthree\n", base - 60);
    makeRoom();
    NoteBodyTextView *page = openAtEnd(u"a.md"_s);
    ASSERT_NE(page, nullptr);
    fs->failWrites = true;
    QTest::keyClicks(page, u" more"_s);
    room->editor()->flush();
    select(u"b.md"_s); // the save of Alpha fails behind the page
    ASSERT_EQ(model->notice(), NoticeKind(NoticeBarKind::SaveFailed { u"Notes"_s }));
    fs->failWrites = false;
    page = openAtEnd(u"b.md"_s);
    ASSERT_NE(page, nullptr);
    QTest::keyClicks(page, u" four"_s);
    room->editor()->flush();
    model->saveDraft(SaveTrigger::blur);
    settle();
    ASSERT_EQ(file(u"b.md"_s), u"# Beta\nthree four\n"_s);
    ASSERT_FALSE(model->notice());

    ASSERT_FALSE(room->allowsClose()) << "Alpha's words are in no file";
    const auto trouble = room->closeTrouble();
    ASSERT_TRUE(trouble);
    EXPECT_EQ(trouble->message, u"Couldn\u2019t save \u201CAlpha\u201D"_s);
    EXPECT_TRUE(trouble->detail.contains(rescueFolder)) << trouble->detail.toStdString();
    const QStringList copies = QDir(rescueFolder).entryList(QDir::Files);
    ASSERT_EQ(copies.size(), 1);
    EXPECT_EQ(QString::fromUtf8(readBytes(rescueFolder + u'/' + copies.first())),
              u"# Alpha\none two more\n"_s);

    ASSERT_TRUE(trouble->retry);
    trouble->retry();
    settle();
    EXPECT_EQ(file(u"a.md"_s), u"# Alpha\none two more\n"_s);
    EXPECT_TRUE(room->allowsClose());
}
