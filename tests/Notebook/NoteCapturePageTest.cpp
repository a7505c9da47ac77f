/*
 * Checks that words dictated into the open note reach the page's text, the model's draft and the
 * file on disk. The view carries the coordinator, the coordinator's editor and the model carry the
 * capture page, and the model is handed a raw pointer to that page, so the objects are made in
 * this order. Words come either in one writeDictation call or as a stream that begins, is updated,
 * and is then settled or cancelled. Files are read only after settle() or advance() has run, since
 * saving does not happen within the call itself.
 */
#include "NotebookTestSupport.h"
#include "PageTestSupport.h"

#include "app/Notebook/NoteCapturePage.h"
#include "app/Notebook/NoteCaptureWriter.h"

#include "Editor/MarkdownReader.h"

#include <QtTest/QTest>
#include <QtWidgets/QScrollBar>

#include <functional>
#include <string_view>

using namespace Quillora;
using namespace Quillora::Tests;

namespace {

// Starts each test with plan.md selected in the model, open in the editor and the caret after
// "First step.". Tests play a page that goes away by resetting the view alone, while the
// coordinator and the capture page still stand.
class NoteCapturePageTest : public NotebookFixture {
protected:
    std::unique_ptr<NoteBodyTextView> view = std::make_unique<NoteBodyTextView>();
    std::unique_ptr<ReadingCoordinator> coordinator = std::make_unique<ReadingCoordinator>(*view);
    std::unique_ptr<NoteCapturePage> page;

    void SetUp() override
    {
        folder.put(QStringLiteral("plan.md"), "# Plan\n\nFirst step.\n", base);
        makeModel();
        model->load();
        settle();
        // A fatal failure here keeps the test body from running, so the tests can count on a
        // selected note and its draft.
        ASSERT_TRUE(model->selectedNote());
        coordinator->editor.open(model->draft());
        QTextCursor end(view->document());
        end.movePosition(QTextCursor::End);
        view->setTextCursor(end);
        page = std::make_unique<NoteCapturePage>(coordinator->editor, *model);
        model->setPage(page.get());
    }
    void TearDown() override
    {
        // The model is inherited, and a base class's members are destroyed after those of the
        // derived class. Left to the destructors, the page would go first and the model would be
        // left with a dangling pointer.
        NotebookFixture::TearDown();
        model.reset(); // before the page it points at
    }
};

} // namespace

TEST_F(NoteCapturePageTest, ADictationIntoTheOpenNoteLandsOnThePageAndOnDisk)
{
    model->writeDictation(QStringLiteral(" then the **second** step "), NoteTarget::openNote);
    settle();
    EXPECT_TRUE(view->string().endsWith(QStringLiteral("First step. then the second step")));
    // The spaces around the dictated words are dropped and a single one joins them to "step.". The
    // markers show as formatting on the page but stay as Markdown in the draft and in the file.
    const QString expected = QStringLiteral("# Plan\n\nFirst step. then the **second** step\n");
    EXPECT_EQ(model->draft(), expected);
    EXPECT_FALSE(model->isDraftDirty());
    EXPECT_EQ(file(QStringLiteral("plan.md")), expected);
    EXPECT_EQ(model->notes().size(), 1);
}

// The page the room hands over is the one in focus: its caret picks the block the words end, with
// no focus kept anywhere else (without one they would end the page's first block).
TEST_F(NoteCapturePageTest, ADictationEndsTheBlockOfThePagesCaret)
{
    QTextCursor caret(view->document());
    // The caret stands between "First" and " step.", so the expected draft tells the end of the
    // block from the caret's own place.
    caret.setPosition(int(view->string().indexOf(QStringLiteral("First")) + 5));
    view->setTextCursor(caret);
    model->writeDictation(QStringLiteral("small"), NoteTarget::openNote);
    settle();
    EXPECT_EQ(model->draft(), QStringLiteral("# Plan\n\nFirst step. small\n"));
}

// Words that find no page are not lost: they become a note of their own, which is selected and
// ends in a newline, and the note that was open keeps its bytes.
TEST_F(NoteCapturePageTest, WithThePageGoneTheWordsGoIntoANewNote)
{
    view.reset();
    model->writeDictation(QStringLiteral("Call Ana."), NoteTarget::openNote);
    settle();
    ASSERT_EQ(model->notes().size(), 2);
    ASSERT_TRUE(model->selectedNote());
    EXPECT_EQ(model->selectedNote()->body, QStringLiteral("Call Ana.\n"));
    EXPECT_EQ(file(QStringLiteral("plan.md")), QStringLiteral("# Plan\n\nFirst step.\n"));
}

TEST_F(NoteCapturePageTest, LiveDictationStreamsSettlesAndIsOneUndoStep)
{
    ASSERT_TRUE(model->beginStreamingCapture());
    EXPECT_FALSE(model->beginStreamingCapture()); // one at a time
    EXPECT_TRUE(view->isCaptureStreaming());
    // An update carries the whole dictation so far, not an addition to it: first the firm words,
    // then the tail that may still change. The next update replaces both.
    model->updateStreamingCapture({ QStringLiteral("then the"), QStringLiteral(" raw tail") });
    EXPECT_TRUE(view->string().endsWith(QStringLiteral("First step.then the raw tail"))
                || view->string().endsWith(QStringLiteral("First step. then the raw tail")));
    ASSERT_TRUE(view->pendingCaptureRange());
    // Only the second string is pending: " raw tail" is 9 characters with its leading space.
    EXPECT_EQ(view->pendingCaptureRange()->length(), 9);
    // The user types meanwhile: nothing of it lands.
    QTest::keyClicks(view.get(), QStringLiteral("zz"));
    EXPECT_FALSE(view->string().contains(QStringLiteral("zz")));
    // Shrinking.
    model->updateStreamingCapture({ QStringLiteral("then"), QString() });
    // An empty tail leaves no pending range at all, rather than one of length zero.
    EXPECT_FALSE(view->pendingCaptureRange());
    // Autosave waits for the end of the dictation.
    advance(5);
    EXPECT_EQ(file(QStringLiteral("plan.md")), QStringLiteral("# Plan\n\nFirst step.\n"));
    model->settleStreamingCapture(QStringLiteral("then the **second** step"));
    settle();
    EXPECT_FALSE(view->isCaptureStreaming());
    EXPECT_FALSE(view->pendingCaptureRange());
    const QString saved = file(QStringLiteral("plan.md"));
    EXPECT_TRUE(saved.contains(QStringLiteral("then the **second** step"))) << saved.toStdString();
    EXPECT_FALSE(view->string().contains(QStringLiteral("**")));
    // One undo takes the whole dictation back.
    PageEditor *editor = &coordinator->editor;
    // The updates and the final text must form a single step. If an update left one of its own,
    // the first undo would stop at a half-spoken text and canUndo() would still be true.
    ASSERT_TRUE(editor->undo());
    EXPECT_EQ(editor->markdown(), QStringLiteral("# Plan\n\nFirst step.\n"));
    EXPECT_FALSE(editor->canUndo());
}

TEST_F(NoteCapturePageTest, CancelRestoresPageAndFile)
{
    // Typing first leaves an unsaved change under the dictation, so cancelling has to take back
    // the streamed words alone and not reload the note from its file.
    QTest::keyClicks(view.get(), QStringLiteral(" Typed"));
    ASSERT_TRUE(model->beginStreamingCapture());
    model->updateStreamingCapture({ QStringLiteral("gone"), QStringLiteral(" soon") });
    model->cancelStreamingCapture();
    EXPECT_FALSE(view->isCaptureStreaming());
    EXPECT_EQ(coordinator->editor.markdown(), QStringLiteral("# Plan\n\nFirst step. Typed\n"));
    // The words typed before the dictation are still saved by autosave.
    advance(3);
    settle();
    EXPECT_EQ(file(QStringLiteral("plan.md")), QStringLiteral("# Plan\n\nFirst step. Typed\n"));
}

TEST_F(NoteCapturePageTest, APageThatGoesAwayEndsTheCaptureAndAutosaveRuns)
{
    ASSERT_TRUE(model->beginStreamingCapture());
    model->updateStreamingCapture({ QStringLiteral("words"), QString() });
    view.reset();
    // This update is the first call to reach the model after the view is gone, and it must end the
    // capture. A capture left open would make the next beginStreamingCapture() return false, as it
    // does for a second one.
    model->updateStreamingCapture({ QStringLiteral("words and more"), QString() });
    EXPECT_FALSE(model->isCapturing());
    // A later dictation is not refused for good: with a page it starts again.
    view = std::make_unique<NoteBodyTextView>();
    // The new coordinator refers to the new view and the new capture page to its editor, so they
    // are rebuilt in that order. The model has only a raw pointer and must be given the new page
    // before it can dictate again.
    coordinator = std::make_unique<ReadingCoordinator>(*view);
    page = std::make_unique<NoteCapturePage>(coordinator->editor, *model);
    model->setPage(page.get());
    coordinator->editor.open(model->draft());
    QTextCursor end(view->document());
    end.movePosition(QTextCursor::End);
    view->setTextCursor(end);
    EXPECT_TRUE(model->beginStreamingCapture());
    model->cancelStreamingCapture();
}

TEST_F(NoteCapturePageTest, DictationIntoATableStartsAParagraphAfterIt)
{
    coordinator->editor.open(QStringLiteral("| a | b |\n|---|---|\n| 1 | 2 |\n"));
    QTextCursor inside(view->document());
    inside.setPosition(3);
    view->setTextCursor(inside);
    ASSERT_TRUE(model->beginStreamingCapture());
    // Settling without any update before it is allowed. A table takes no dictated text, so the
    // words follow it as a paragraph, set off by a blank line.
    model->settleStreamingCapture(QStringLiteral("after the table"));
    EXPECT_EQ(coordinator->editor.markdown(),
              QStringLiteral("| a | b |\n|---|---|\n| 1 | 2 |\n\nafter the table\n"));
}

TEST_F(NoteCapturePageTest, SelectionChangeIsAnnouncedAfterThePageIsFlushed)
{
    folder.put(QStringLiteral("other.md"), "Other note.\n", base);
    model->load();
    settle();
    QTest::keyClicks(view.get(), QStringLiteral(" Fresh words"));
    // A view that puts the next note on the page as soon as it hears of the change.
    QObject::connect(model.get(), &NotebookModel::selectionChanged, view.get(), [this] {
        if (const auto open = model->selectedNote())
            coordinator->editor.open(open->body);
    });
    const auto other = std::find_if(model->notes().begin(), model->notes().end(),
                                    [](const NoteRecord &n) { return n.body.startsWith(u'O'); });
    ASSERT_NE(other, model->notes().end());
    model->setSelection(other->id);
    settle();
    EXPECT_EQ(file(QStringLiteral("plan.md")),
              QStringLiteral("# Plan\n\nFirst step. Fresh words\n"));
    EXPECT_EQ(file(QStringLiteral("other.md")), QStringLiteral("Other note.\n"));
}

// A long note scrolled up to its top with the caret at its end: words dictated into it land at
// the caret while the page stays where the user left it, live or in one go, and when a live
// dictation is taken back. Scrolled to its end, the page follows the words as they grow.
TEST_F(NoteCapturePageTest, APageScrolledUpStaysAndAPageAtItsEndFollowsTheWords)
{
    QStringList paragraphs { QStringLiteral("# Long") };
    for (int i = 0; i < 150; ++i)
        paragraphs.append(QStringLiteral("Paragraph %1 of the long note.").arg(i));
    coordinator->editor.open(paragraphs.join(QStringLiteral("\n\n")) + u'\n');
    view->resize(640, 400);
    view->show();
    settle();
    QScrollBar *bar = view->verticalScrollBar();
    // The scroll range grows as the text is laid out. Without a long range the page could not be
    // far from its end, and the checks of its position would prove nothing.
    ASSERT_TRUE(processEventsUntil([&] { return bar->maximum() > 2000; }));
    const QString words = QStringLiteral("and a last sentence spoken at the very end of it");
    const auto caretAtEnd = [&] {
        QTextCursor end(view->document());
        end.movePosition(QTextCursor::End);
        view->setTextCursor(end);
    };
    const auto caretShown = [&] { return view->viewport()->rect().intersects(view->cursorRect()); };
    struct Road {
        const char *name;
        std::function<void()> dictate;
    };
    const Road roads[] = {
        { "live",
          [&] {
              ASSERT_TRUE(model->beginStreamingCapture());
              // The words are 48 characters long, so n runs 1, 8, 15 up to 43: seven growing
              // prefixes, some cut inside a word. The settled text brings the last five
              // characters.
              for (qsizetype n = 1; n <= words.size(); n += 7)
                  model->updateStreamingCapture({ words.left(n), QString() });
              model->settleStreamingCapture(words);
          } },
        { "one go", [&] { model->writeDictation(words, NoteTarget::openNote); } },
        { "taken back",
          [&] {
              ASSERT_TRUE(model->beginStreamingCapture());
              model->updateStreamingCapture({ words, QString() });
              model->cancelStreamingCapture();
          } },
    };
    for (const Road &road : roads) {
        SCOPED_TRACE(road.name);
        // Setting the cursor scrolls it into view, so the page is moved to its top only
        // afterwards.
        caretAtEnd();
        bar->setValue(0);
        const QString before = view->string();
        // Records each change of the scroll bar, because a page that jumped and came back would
        // still end at 0. Watching starts after setValue(0), so that move is not counted.
        QList<int> scrolled;
        const QMetaObject::Connection watching = QObject::connect(
            bar, &QScrollBar::valueChanged, [&](int value) { scrolled.append(value); });
        road.dictate();
        settle();
        QObject::disconnect(watching);
        EXPECT_EQ(bar->value(), 0);
        EXPECT_EQ(scrolled, QList<int> {}) << "the page moved";
        // The names are C strings, and comparing them directly would compare pointers. The text is
        // taken anew for each road, as the first two leave their words on the page.
        if (std::string_view(road.name) == "taken back")
            EXPECT_EQ(view->string(), before);
        else
            EXPECT_EQ(view->string(), before + u' ' + words);
    }

    // At its end the page follows: each step of the words is in view as it comes.
    caretAtEnd();
    bar->setValue(bar->maximum());
    // The foot of the page before the dictation. The twelve sentences add enough lines to push the
    // end past it, so a page that stayed put would fail the last check.
    const int end = bar->value();
    ASSERT_TRUE(model->beginStreamingCapture());
    QString spoken;
    for (int sentence = 0; sentence < 12; ++sentence) {
        spoken += QStringLiteral("Sentence %1 spoken on and on at the end of the page. ")
                      .arg(sentence);
        model->updateStreamingCapture({ spoken, QString() });
        processPendingEvents();
        EXPECT_TRUE(caretShown()) << sentence;
    }
    model->settleStreamingCapture(spoken);
    settle();
    EXPECT_TRUE(caretShown());
    EXPECT_GT(bar->value(), end) << "the words outgrew the page's foot, and it went with them";
}
