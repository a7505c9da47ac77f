// The notebook room's page column driven as a user would: the page following the selection, the
// status line, the notice bar, one page serving every note and typing on the empty page.

#include "NotebookRoomFixture.h"
#include "support/DesktopTheme.h"

using namespace Quillora;
using namespace Quillora::Tests;
using namespace Qt::StringLiterals;

TEST_F(NotebookRoomTest, ThePageFollowsTheSelectionAndItsGeometryGoesByStep)
{
    folder.put(u"a.md"_s, "# Alpha\nfirst words\n", base);
    makeRoom(1240, 760);
    model->setSelection(std::nullopt);
    processPendingEvents();
    // Nothing selected: the first-open view, aligned with where a note's first line goes.
    EXPECT_TRUE(room->firstOpen()->isVisible());
    EXPECT_EQ(room->textView(), nullptr);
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
    ASSERT_NE(room->textView(), nullptr);
    EXPECT_FALSE(room->firstOpen()->isVisible());
    EXPECT_EQ(room->editor()->markdown(), u"# Alpha\nfirst words\n"_s);
    EXPECT_EQ(room->titleForWindow(), u"Alpha"_s);
    // The note's first line sits where the first-open view's headline did, below the title bar
    // area.
    EXPECT_EQ(room->textView()->metrics().topInset, metrics.topInset);
    EXPECT_EQ(room->textView()->document()->rootFrame()->frameFormat().topMargin(),
              metrics.topInset);

    // What the user types reaches the note's file.
    NoteBodyTextView *page = room->textView();
    page->setFocus();
    QTextCursor cursor = page->textCursor();
    cursor.movePosition(QTextCursor::End);
    page->setTextCursor(cursor);
    QTest::keyClicks(page, u" more"_s);
    // The page hands the words to the notebook after its pause; then the autosave writes them.
    ASSERT_TRUE(processEventsUntil([&] { return model->draft().contains(u"first words more"_s); }));
    advance(3);
    EXPECT_TRUE(file(u"a.md"_s).contains(u"first words more"_s)) << file(u"a.md"_s).toStdString();

    // A narrow page at the largest step keeps its 32-point margin.
    model->setStepIndex(3);
    room->resize(232 + 1 + 500, 600);
    processPendingEvents();
    EXPECT_EQ(room->pageMetrics().side, 32);
    EXPECT_EQ(room->pageMetrics().measure, 576);
    EXPECT_EQ(room->pageMetrics().bottomInset, 198);
    EXPECT_EQ(room->textView()->documentStep(), 3);
    EXPECT_EQ(room->textView()->metrics().topInset, room->pageMetrics().topInset);
}

TEST_F(NotebookRoomTest, TheStatusLineSaysAFailureThenASelectionThenTheKey)
{
    folder.put(u"a.md"_s, "# Alpha\none two three\n", base);
    makeRoom();
    select(u"a.md"_s);
    processPendingEvents();
    NoteBodyTextView *page = room->textView();
    ASSERT_NE(page, nullptr);
    selectLastTwoWords(*page);
    advance(0.5);
    processPendingEvents();
    EXPECT_EQ(room->statusLine()->shownText(), u"2 words selected"_s);
    // A failed save wins over the selection.
    fs->failWrites = true;
    QTest::keyClicks(page, u"x"_s);
    ASSERT_TRUE(processEventsUntil([&] { return model->isDraftDirty(); }));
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
    EXPECT_EQ(room->textView()->height(), room->pageColumn()->height() - 40);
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
    Tests::DesktopTheme theme;
    Appearance appearance(desktop, theme);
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
        EXPECT_EQ(room->textView() ? room->textView()->height() : room->firstOpen()->height(),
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
    NoteBodyTextView *page = room->textView();
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(room->titleForWindow(), u"Alpha"_s);
    EXPECT_EQ(page->accessibleName(), u"Alpha"_s);
    selectLastTwoWords(*page);
    advance(0.5);
    processPendingEvents();
    ASSERT_EQ(room->statusLine()->shownText(), u"2 words selected"_s);
    select(u"b.md"_s);
    processPendingEvents();
    advance(0.5);
    processPendingEvents();
    EXPECT_EQ(room->statusLine()->shownText(), u"hold F5 to talk"_s);
    EXPECT_EQ(room->titleForWindow(), u"Untitled"_s);
    page = room->textView();
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(page->accessibleName(), u"Untitled"_s);
    // Its first line names it once it is saved.
    QTest::keyClicks(page, u"Groceries"_s);
    room->editor()->flush();
    model->saveDraft(SaveTrigger::blur);
    settle();
    processPendingEvents();
    EXPECT_EQ(room->titleForWindow(), u"Groceries"_s);
    EXPECT_EQ(room->textView()->accessibleName(), u"Groceries"_s);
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
    // A note this long is made into its page away from the window's thread.
    ASSERT_TRUE(processEventsUntil([&] { return room->textView() != nullptr; }));
    NoteBodyTextView *page = room->textView();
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
    ASSERT_TRUE(processEventsUntil([&] { return room->textView() != nullptr; }));
    processPendingEvents();
    EXPECT_EQ(room->textView(), page) << "the page was made again";
    EXPECT_TRUE(alpha.isNull()) << "the first note's page is still kept";
    EXPECT_EQ(page->document()->firstBlock().text(), u"Delta"_s);
    EXPECT_EQ(room->editor()->markdown(), body(u"Delta"_s));
    EXPECT_EQ(room->titleForWindow(), u"Delta"_s);
    EXPECT_FALSE(page->toPlainText().contains(u"Gamma"_s));
    EXPECT_FALSE(room->editor()->canUndo());
    EXPECT_EQ(page->textCursor().position(), 0);
    EXPECT_EQ(page->verticalScrollBar()->value(), 0);
    // Typing goes into the note shown, and only there.
    QTest::keyClicks(page, u"Now "_s);
    room->editor()->flush();
    model->saveDraft(SaveTrigger::blur);
    settle();
    EXPECT_TRUE(file(u"delta.md"_s).startsWith(u"# Now Delta"_s))
        << file(u"delta.md"_s).toStdString();
    EXPECT_EQ(file(u"gamma.md"_s), body(u"Gamma"_s));
    // With nothing selected the page goes out of sight, and comes back for the next note.
    model->setSelection(std::nullopt);
    settle();
    processPendingEvents();
    EXPECT_EQ(room->textView(), nullptr);
    EXPECT_EQ(room->editor(), nullptr);
    EXPECT_TRUE(room->firstOpen()->isVisible());
    select(u"beta.md"_s);
    ASSERT_TRUE(processEventsUntil([&] { return room->textView() != nullptr; }));
    EXPECT_EQ(room->textView(), page);
    EXPECT_TRUE(page->isVisible());
    EXPECT_EQ(page->document()->firstBlock().text(), u"Beta"_s);
}

// The page's words reach the model by one road: a typed key arrives once, as the page's push with
// its revision, and the draft it makes never comes back to be shown on the page again. Choosing
// another note pushes what the delay still held, once, before the page leaves the note; the next
// note's draft is the model's own, and the page shows it.
TEST_F(NotebookRoomTest, ATypedKeyReachesTheModelOnceAndNeverComesBackToThePage)
{
    folder.put(u"one.md"_s, "# One\nwords\n", base + 60);
    folder.put(u"two.md"_s, "# Two\nmore\n", base);
    makeRoom();
    NoteBodyTextView *page = openAtEnd(u"one.md"_s, true);
    ASSERT_NE(page, nullptr);
    PageEditor *editor = room->editor();
    ASSERT_NE(editor, nullptr);
    QList<quint64> pushes;
    QObject::connect(editor, &PageEditor::pushed,
                     [&](const QString &, quint64 revision) { pushes.append(revision); });
    QList<std::optional<quint64>> drafts;
    QObject::connect(model.get(), &NotebookModel::draftChanged,
                     [&] { drafts.append(model->draftRevision()); });
    int shown = 0;
    QObject::connect(page, &NoteBodyTextView::pageShown, [&] { ++shown; });

    QTest::keyClick(page, Qt::Key_S);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !pushes.isEmpty(); }, 10000));
    processPendingEvents();
    ASSERT_EQ(pushes.size(), 1);
    EXPECT_EQ(drafts, QList<std::optional<quint64>> { pushes.first() });
    EXPECT_TRUE(model->draft().contains(u"wordss"_s)) << model->draft().toStdString();
    // The page was not drawn anew: its caret and its undo are the typing's.
    EXPECT_EQ(shown, 0);
    EXPECT_TRUE(page->textCursor().atEnd());
    EXPECT_TRUE(editor->canUndo());

    QTest::keyClick(page, Qt::Key_T);
    const QRect row = list().visualRect(rowIndex(u"two.md"_s));
    QTest::mouseClick(list().viewport(), Qt::LeftButton, {}, row.center());
    settle();
    processPendingEvents();
    ASSERT_TRUE(model->selectedNote());
    ASSERT_EQ(model->selectedNote()->relativePath, u"two.md"_s);
    ASSERT_EQ(pushes.size(), 2);
    ASSERT_EQ(drafts.size(), 3);
    EXPECT_EQ(drafts.at(1), pushes.at(1));
    EXPECT_EQ(drafts.at(2), std::nullopt);
    EXPECT_TRUE(file(u"one.md"_s).contains(u"wordsst"_s)) << file(u"one.md"_s).toStdString();
    EXPECT_EQ(shown, 1);
    EXPECT_EQ(page->document()->firstBlock().text(), u"Two"_s);
}

// Another note chosen and this one again, faster than the page follows: the page never left the
// note, and it is the model's page again, so a save takes the words it holds and a dictation is
// spoken into it.
TEST_F(NotebookRoomTest, APageChosenAgainBeforeItLeftIsStillTheModelsPage)
{
    folder.put(u"one.md"_s, "# One\nwords\n", base + 60);
    folder.put(u"two.md"_s, "# Two\nmore\n", base);
    makeRoom();
    NoteBodyTextView *page = openAtEnd(u"one.md"_s, true);
    ASSERT_NE(page, nullptr);
    const auto one = byPath(u"one.md"_s);
    const auto two = byPath(u"two.md"_s);
    ASSERT_TRUE(one && two);
    model->setSelection(two->id);
    model->setSelection(one->id);
    settle();
    processPendingEvents();
    ASSERT_EQ(room->textView(), page);
    ASSERT_TRUE(page->isVisible());
    EXPECT_TRUE(page->textCursor().atEnd());
    QTest::keyClick(page, Qt::Key_S);
    model->saveDraft(SaveTrigger::blur);
    settle();
    EXPECT_TRUE(file(u"one.md"_s).contains(u"wordss"_s)) << file(u"one.md"_s).toStdString();
    model->writeDictation(u"spoken"_s, NoteTarget::openNote);
    settle();
    EXPECT_TRUE(page->toPlainText().contains(u"spoken"_s)) << page->toPlainText().toStdString();
    EXPECT_EQ(model->notes().size(), 2);
}

TEST_F(NotebookRoomTest, ThePillsNotebookEndOpensTheLastNoteWithTheCaretAtItsEnd)
{
    folder.put(u"old.md"_s, "# Old\nolder\n", base);
    folder.put(u"new.md"_s, "# New\nnewest words\n", base + 600);
    makeRoom();
    ASSERT_TRUE(actions.trigger(MenuCommand::openLastNoteForWriting));
    settle();
    processPendingEvents();
    ASSERT_NE(room->textView(), nullptr);
    EXPECT_EQ(model->selectedNote()->relativePath, u"new.md"_s);
    EXPECT_TRUE(room->textView()->hasFocus());
    EXPECT_TRUE(room->textView()->textCursor().atEnd());
}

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
    ASSERT_NE(room->textView(), nullptr);
    EXPECT_FALSE(room->firstOpen()->isVisible());
    EXPECT_TRUE(room->textView()->hasFocus());
    EXPECT_EQ(room->textView()->toPlainText(), u"Hello there"_s);
    QTest::keyClicks(room->textView(), u" and more"_s);
    EXPECT_EQ(room->textView()->toPlainText(), u"Hello there and more"_s);
    ASSERT_EQ(noteRows(), 1);
    // The page's push reaches the model after its pause.
    EXPECT_TRUE(QTest::qWaitFor([&] { return model->draft().contains(u"Hello there and more"_s); }))
        << model->draft().toStdString();
}

// The room speaks the interface language, and follows a change of it while it is open.

// A failed save says its reason whole, the file it could not write included: that file is what
// the user goes to look for. A reason longer than the text column wraps within it.
TEST_F(NotebookRoomTest, TheStatusLineGivesAFailedSavesReasonWhole)
{
    folder.put(u"a.md"_s, "# Alpha\nfirst words\n", base);
    makeRoom(1240, 760);
    select(u"a.md"_s);
    processPendingEvents();
    const QString reason = u"Could not create the file \u201C/home/ann/Documents/Quillora Notes/"
                           u".a.md.tmp-4F0C9A7E-2C1B-4D3A-9E8F-0123456789AB\u201D."_s;
    fs->writeFailure = reason;
    fs->failWrites = true;
    model->edit(u"# Alpha\nfirst words, changed\n"_s);
    model->saveDraft(SaveTrigger::windowClosing);
    settle();
    processPendingEvents();
    ASSERT_EQ(model->saveFailureReason(), reason);
    StatusLineView *line = room->statusLine();
    EXPECT_EQ(line->shownText(), u"Not saved \u2014 "_s + reason);
    EXPECT_EQ(line->accessibleName(), line->shownText());
    const PageMetrics metrics = room->pageMetrics();
    EXPECT_GE(line->geometry().left(), int(metrics.side));
    EXPECT_NEAR(line->geometry().right() + 1, metrics.side + metrics.measure, 1);
    EXPECT_GT(line->height(), line->fontMetrics().height() * 3 / 2) << "one line, cut off";
    fs->failWrites = false;
}
