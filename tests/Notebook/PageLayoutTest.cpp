// The page's own document layout after every kind of edit: blocks follow one another with just
// their margins between them, exactly where a fresh layout of the same document (and the stock
// layout) puts them; a hit on each block's first character lands in that block; typing lays out
// only the block typed into; a document with a table goes back to the stock layout. A long note
// is laid out lazily: its first frame shows the caret's place exactly, the slices that follow
// end where a whole layout does without moving the text in view, typing meanwhile lands at the
// caret, and a page switched from note to note while slicing shows only the last one.

#include "app/Notebook/NoteBodyTextView.h"
#include "app/Notebook/PageEditor.h"
#include "app/Notebook/PageLayout.h"
#include "PageTestSupport.h"
#include "support/RunTask.h"

#include <QtCore/QMimeData>
#include <QtCore/QSet>
#include <QtGui/QTextBlock>
#include <QtGui/QTextCursor>
#include <QtGui/QTextDocument>
#include <QtGui/QTextFrame>
#include <QtGui/QTextLayout>
#include <QtGui/QTextTable>
#include <QtTest/QTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QScrollBar>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

using namespace Quillora;
using namespace Quillora::Tests;
using namespace Qt::StringLiterals;

namespace {

constexpr double tolerance = 1.0 / 64;

// The same text, formats and column in a document of its own, laid out afresh by `layout`
// (the stock layout when null).
std::unique_ptr<QTextDocument> copyOf(const QTextDocument &page, bool pageLayout)
{
    std::unique_ptr<QTextDocument> copy(page.clone());
    copy->rootFrame()->setFrameFormat(page.rootFrame()->frameFormat());
    copy->setDefaultTextOption(page.defaultTextOption());
    copy->setDefaultFont(page.defaultFont());
    if (pageLayout)
        copy->setDocumentLayout(new PageLayout(*copy));
    copy->setPageSize(page.pageSize());
    return copy;
}

// A note long enough to be laid out in many slices: sections, list items and paragraphs of one
// to several lines; `title` is its first line.
QString longNote(const QString &title, int paragraphs)
{
    const QString sentence = u"Words of a paragraph that wraps at the page's column width. "_s;
    QString markdown = u"# "_s + title + u"\n\n"_s;
    for (int i = 1; i < paragraphs; ++i) {
        if (i % 40 == 0)
            markdown += u"## Section "_s + QString::number(i) + u"\n\n"_s;
        else if (i % 9 == 0)
            markdown += u"- item "_s + QString::number(i) + u"\n- another item\n\n"_s;
        else
            markdown += u"Paragraph "_s + QString::number(i) + u". "_s + sentence.repeated(i % 6)
                + u"\n\n"_s;
    }
    return markdown;
}

class PageLayoutTest : public ::testing::Test {
protected:
    NoteBodyTextView view;
    PageEditor editor { &view };

    PageLayoutTest()
    {
        view.resize(900, 700);
        view.show();
        QApplication::processEvents();
    }

    PageLayout *layout() const
    {
        return qobject_cast<PageLayout *>(view.document()->documentLayout());
    }

    void expectInvariants()
    {
        QTextDocument *page = view.document();
        ASSERT_NE(layout(), nullptr);
        const auto fresh = copyOf(*page, true);
        auto *freshLayout = qobject_cast<PageLayout *>(fresh->documentLayout());
        // Whole: a long paragraph is otherwise laid out a screen at a time.
        freshLayout->finishLayout();
        const auto stock = copyOf(*page, false);
        ASSERT_EQ(fresh->blockCount(), page->blockCount());
        QTextBlock previous;
        for (QTextBlock block = page->begin(); block.isValid(); block = block.next()) {
            SCOPED_TRACE(block.blockNumber());
            const QRectF rect = layout()->blockBoundingRect(block);
            const QTextBlock same = fresh->findBlockByNumber(block.blockNumber());
            const QRectF freshRect = fresh->documentLayout()->blockBoundingRect(same);
            EXPECT_NEAR(rect.top(), freshRect.top(), tolerance);
            EXPECT_NEAR(rect.left(), freshRect.left(), tolerance);
            EXPECT_NEAR(rect.height(), freshRect.height(), tolerance);
            EXPECT_EQ(layout()->lineCount(block), freshLayout->lineCount(same));
            const QRectF stockRect = stock->documentLayout()->blockBoundingRect(
                stock->findBlockByNumber(block.blockNumber()));
            EXPECT_NEAR(rect.top(), stockRect.top(), tolerance);
            EXPECT_NEAR(rect.left(), stockRect.left(), tolerance);
            EXPECT_NEAR(rect.height(), stockRect.height(), tolerance);

            // Contiguous: each block starts where the lines of the one before end, after the
            // larger of the two margins between them.
            if (previous.isValid()) {
                const QRectF above = layout()->blockBoundingRect(previous);
                const QTextBlockFormat format = previous.blockFormat();
                const double advance = layout()->lineCount(previous) * format.lineHeight();
                const double gap = std::max(format.bottomMargin(), block.blockFormat().topMargin());
                EXPECT_NEAR(rect.top(), above.top() + advance + gap, 2 * tolerance);
            }

            // A hit on the first character lands in its block.
            const QRectF first = layout()->lineRect(block, 0);
            const QPointF at(first.left() + 1, first.center().y());
            const int hit = layout()->hitTest(at, Qt::FuzzyHit);
            EXPECT_GE(hit, block.position());
            EXPECT_LT(hit, block.position() + block.length());
            previous = block;
        }
        EXPECT_NEAR(layout()->documentSize().height(),
                    stock->documentLayout()->documentSize().height(), tolerance);
        EXPECT_EQ(view.strayChanges(), 0);
    }

    void caretAt(int position)
    {
        QTextCursor cursor(view.document());
        cursor.setPosition(position);
        view.setTextCursor(cursor);
    }

    // Runs the event loop until the slices have laid out every block.
    void finishSlices()
    {
        ASSERT_NE(layout(), nullptr);
        ASSERT_TRUE(processEventsUntil([this] { return layout()->isLaidOut(); }));
    }

    // Every block where a whole layout of the same document, made at once, puts it.
    void expectWholeLayout()
    {
        ASSERT_NE(layout(), nullptr);
        ASSERT_TRUE(layout()->isLaidOut());
        const auto whole = copyOf(*view.document(), true);
        auto *wholeLayout = qobject_cast<PageLayout *>(whole->documentLayout());
        ASSERT_NE(wholeLayout, nullptr);
        wholeLayout->finishLayout();
        const qsizetype laid = layout()->blocksLaidOut();
        QTextBlock same = whole->begin();
        for (QTextBlock block = view.document()->begin(); block.isValid();
             block = block.next(), same = same.next()) {
            SCOPED_TRACE(block.blockNumber());
            ASSERT_TRUE(same.isValid());
            EXPECT_NEAR(layout()->blockTop(block.blockNumber()),
                        wholeLayout->blockTop(same.blockNumber()), tolerance);
            const QRectF rect = layout()->blockBoundingRect(block);
            const QRectF wholeRect = wholeLayout->blockBoundingRect(same);
            EXPECT_NEAR(rect.top(), wholeRect.top(), tolerance);
            EXPECT_NEAR(rect.height(), wholeRect.height(), tolerance);
            EXPECT_EQ(layout()->lineCount(block), wholeLayout->lineCount(same));
        }
        EXPECT_NEAR(layout()->documentSize().height(), wholeLayout->documentSize().height(),
                    tolerance);
        // Asking about a laid-out page lays nothing out again.
        EXPECT_EQ(layout()->blocksLaidOut(), laid);
    }

    // The caret's box in the viewport.
    QRect caretOnScreen() const { return view.cursorRect(); }
};

const QString note = uR"(# A title

Body text that runs on long enough to wrap over more than one line of the page's column, so the
block's height is more than one line and an edit can change the number of its lines.

- first item
- second item with more words in it

> a quoted paragraph

```
code line one
code line two
```

## A section

Closing paragraph.
)"_s;

TEST_F(PageLayoutTest, BlocksStayInPlaceAfterEveryKindOfEdit)
{
    editor.open(note);
    QApplication::processEvents();
    expectInvariants();

    const auto blockStart
        = [this](int number) { return view.document()->findBlockByNumber(number).position(); };
    const auto blockEnd = [this](int number) {
        const QTextBlock block = view.document()->findBlockByNumber(number);
        return block.position() + block.length() - 1;
    };
    struct Step {
        const char *name;
        std::function<void()> act;
    };
    const Step steps[] = {
        { "typing inside a block",
          [&] {
              caretAt(blockEnd(2));
              QTest::keyClicks(&view, u" and a few more words to make the paragraph wrap again"_s);
          } },
        { "Return splits a block",
          [&] {
              caretAt(blockStart(2) + 10);
              QTest::keyClick(&view, Qt::Key_Return);
          } },
        { "Return at the end of a list item",
          [&] {
              caretAt(blockEnd(4));
              QTest::keyClick(&view, Qt::Key_Return);
          } },
        { "Backspace joins two blocks",
          [&] {
              caretAt(blockStart(3));
              QTest::keyClick(&view, Qt::Key_Backspace);
          } },
        { "paste of several blocks",
          [&] {
              caretAt(blockEnd(1));
              auto *data = new QMimeData;
              data->setText(u"one pasted line\ntwo pasted lines\n\nthree pasted lines"_s);
              pasteWithKey(view, data);
          } },
        { "paste of Markdown blocks",
          [&] {
              caretAt(blockEnd(0));
              auto *data = new QMimeData;
              data->setText(u"# Pasted head\n\n- a\n- b"_s);
              data->setHtml(u"<h1>Pasted head</h1>"_s);
              pasteWithKey(view, data);
          } },
        { "selection deleted across blocks",
          [&] {
              QTextCursor cursor(view.document());
              cursor.setPosition(blockStart(1) + 2);
              cursor.setPosition(blockStart(4) + 1, QTextCursor::KeepAnchor);
              view.setTextCursor(cursor);
              QTest::keyClick(&view, Qt::Key_Delete);
          } },
        { "undo", [&] { QTest::keyClick(&view, Qt::Key_Z, Qt::ControlModifier); } },
        { "undo again", [&] { QTest::keyClick(&view, Qt::Key_Z, Qt::ControlModifier); } },
        { "redo",
          [&] { QTest::keyClick(&view, Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier); } },
        { "heading by typing rule",
          [&] {
              caretAt(blockEnd(view.document()->blockCount() - 1));
              QTest::keyClick(&view, Qt::Key_Return);
              QTest::keyClicks(&view, u"## Late heading"_s);
          } },
        { "a step change",
          [&] {
              view.setLook({ DocumentScale::step(1), DocumentPalette::Mode::paper });
          } },
        { "a narrower page",
          [&] {
              view.resize(600, 700);
              QApplication::processEvents();
          } },
        { "undo everything",
          [&] {
              while (editor.canUndo())
                  editor.undo();
          } },
    };
    for (const Step &step : steps) {
        SCOPED_TRACE(step.name);
        step.act();
        expectInvariants();
    }
}

TEST_F(PageLayoutTest, TypingLaysOutOnlyTheBlockTypedInto)
{
    QString markdown;
    for (int i = 0; i < 300; ++i)
        markdown += u"Paragraph number "_s + QString::number(i) + u" with a few words.\n\n"_s;
    ASSERT_NE(layout(), nullptr);
    const qsizetype beforeOpen = layout()->blocksLaidOut();
    editor.open(markdown);
    QApplication::processEvents();
    ASSERT_NE(layout(), nullptr);
    // Opening a note lays out each of its blocks once: the page's scroll bar appearing narrows
    // the viewport and the column's right margin together, and the column stays as it was.
    EXPECT_LE(layout()->blocksLaidOut() - beforeOpen, view.document()->blockCount() + 2);
    caretAt(view.document()->findBlockByNumber(150).position() + 5);
    // The editor may touch the paragraph in more than one step; what matters is that the 150
    // paragraphs after it are only moved.
    const qsizetype before = layout()->blocksLaidOut();
    QTest::keyClick(&view, Qt::Key_A);
    EXPECT_LE(layout()->blocksLaidOut() - before, 4);
    const qsizetype beforeReturn = layout()->blocksLaidOut();
    QTest::keyClick(&view, Qt::Key_Return);
    EXPECT_LE(layout()->blocksLaidOut() - beforeReturn, 8);
    expectInvariants();
}

TEST_F(PageLayoutTest, TheFirstFrameLaysOutWhatItShowsAndTheSlicesEndWithTheWholePage)
{
    editor.open(longNote(u"Long"_s, 1500));
    view.viewport()->repaint();
    ASSERT_NE(layout(), nullptr);
    const qsizetype blocks = view.document()->blockCount();
    EXPECT_FALSE(layout()->isLaidOut());
    EXPECT_LT(layout()->blocksLaidOut(), blocks / 2) << "the first frame laid out the whole note";
    // The first line is where it will stay.
    EXPECT_NEAR(layout()->blockTop(0), view.document()->rootFrame()->frameFormat().topMargin(),
                tolerance);
    // Each slice lays out a bounded number of blocks.
    std::vector<qsizetype> slices;
    qsizetype before = 0;
    const auto reflowing = QObject::connect(layout(), &PageLayout::reflowing,
                                            [&] { before = layout()->blocksLaidOut(); });
    const auto reflowed = QObject::connect(layout(), &PageLayout::reflowed, [&] {
        slices.push_back(layout()->blocksLaidOut() - before);
    });
    finishSlices();
    QObject::disconnect(reflowing);
    QObject::disconnect(reflowed);
    EXPECT_GE(qsizetype(slices.size()), blocks / PageLayout::sliceBlocks);
    for (const qsizetype laid : slices)
        EXPECT_LE(laid, PageLayout::sliceBlocks);
    expectWholeLayout();
    expectInvariants();
}

// A long note's blocks are measured in layouts that go once their lines are counted: a block's
// own layout, which the document keeps for the block's life, holds lines only once the block is
// drawn or hit, so the blocks never shown hold none. A block scrolled into view gets its lines,
// and every block stands where a whole layout puts it.
TEST_F(PageLayoutTest, OnlyTheBlocksShownKeepTheirLines)
{
    editor.open(longNote(u"Measured"_s, 1500));
    view.viewport()->repaint();
    finishSlices();
    QTextDocument *page = view.document();
    const qsizetype blocks = page->blockCount();
    const auto withLines = [&] {
        qsizetype count = 0;
        for (QTextBlock block = page->begin(); block.isValid(); block = block.next())
            count += block.layout()->lineCount() > 0 ? 1 : 0;
        return count;
    };
    EXPECT_GT(withLines(), 0);
    EXPECT_LT(withLines(), blocks / 10) << "blocks never shown keep their lines";

    const QTextBlock middle = page->findBlockByNumber(int(blocks / 2));
    ASSERT_EQ(middle.layout()->lineCount(), 0);
    view.verticalScrollBar()->setValue(int(layout()->blockTop(middle.blockNumber())));
    view.viewport()->repaint();
    EXPECT_GT(middle.layout()->lineCount(), 0);
    EXPECT_LT(withLines(), blocks / 5);
    expectWholeLayout();
    expectInvariants();
}

// A long note's paragraphs that look alike share their formats (each carries its block's id
// beside its format): the page holds a handful of formats to build, lay out and let go of, not
// one per paragraph.
TEST_F(PageLayoutTest, ALongNotesParagraphsShareAHandfulOfFormats)
{
    editor.open(longNote(u"Shared"_s, 1500));
    QSet<int> blockFormats;
    QSet<int> charFormats;
    QTextDocument *page = view.document();
    for (QTextBlock block = page->begin(); block.isValid(); block = block.next()) {
        blockFormats.insert(block.blockFormatIndex());
        charFormats.insert(block.charFormatIndex());
        ASSERT_EQ(PageText::blockOf(block),
                  view.noteDocument().blocks.at(block.blockNumber()).id());
    }
    EXPECT_GT(page->blockCount(), 1500);
    EXPECT_LE(blockFormats.size(), 16);
    EXPECT_LE(charFormats.size(), 16);
    EXPECT_LE(page->allFormats().size(), 40);
}

TEST_F(PageLayoutTest, TheCaretsPlaceIsExactFromTheFirstFrameAndTheSlicesNeverMoveIt)
{
    struct Case {
        const char *name;
        double at; // how far down the note the caret is, as a share of its text
    };
    const Case cases[] = {
        { "at the end", 1.0 },
        { "three quarters down", 0.75 },
        { "in the middle", 0.5 },
        { "near the top", 0.02 },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        editor.open(longNote(QString::fromLatin1(c.name), 1500));
        const int length = view.document()->characterCount() - 1;
        caretAt(int(length * c.at));
        view.viewport()->repaint();
        ASSERT_NE(layout(), nullptr);
        const QRect first = caretOnScreen();
        EXPECT_TRUE(view.viewport()->rect().contains(first))
            << first.y() << " outside a viewport of " << view.viewport()->height();
        // What the first frame shows is laid out already: its blocks do not move within it.
        const int scroll = view.verticalScrollBar()->value();
        const QTextBlock top = view.document()->findBlockByNumber(int(layout()->blockAt(scroll)));
        const qreal topOnScreen = layout()->blockTop(top.blockNumber()) - scroll;
        finishSlices();
        const QRect settled = caretOnScreen();
        EXPECT_NEAR(settled.top(), first.top(), 1) << "the text in view moved";
        EXPECT_EQ(settled.height(), first.height());
        EXPECT_NEAR(layout()->blockTop(top.blockNumber()) - view.verticalScrollBar()->value(),
                    topOnScreen, 1);
        expectWholeLayout();
    }
}

TEST_F(PageLayoutTest, TypingWhileTheSlicesRunLandsAtTheCaret)
{
    editor.open(longNote(u"Typed into"_s, 1500));
    view.viewport()->repaint();
    ASSERT_NE(layout(), nullptr);
    ASSERT_FALSE(layout()->isLaidOut());
    const int blocks = view.document()->blockCount();
    struct Edit {
        const char *name;
        int block;
        bool atStart;
    };
    // Far down (still waiting for its slice), near the top (laid out by the first frame), and
    // at the very end.
    const Edit edits[] = {
        { "a waiting block", blocks * 3 / 4, false },
        { "a block in view", 1, true },
        { "the last block", blocks - 1, false },
    };
    for (const Edit &edit : edits) {
        SCOPED_TRACE(edit.name);
        const QTextBlock block = view.document()->findBlockByNumber(edit.block);
        const QString before = block.text();
        caretAt(edit.atStart ? block.position() : block.position() + block.length() - 1);
        QTest::keyClicks(&view, u"xyz"_s);
        const QTextBlock typed = view.document()->findBlockByNumber(edit.block);
        EXPECT_EQ(typed.text(), edit.atStart ? u"xyz"_s + before : before + u"xyz"_s);
        EXPECT_EQ(PageText::runs(typed), view.noteDocument().blocks.at(edit.block).content());
        EXPECT_TRUE(view.viewport()->rect().contains(caretOnScreen()));
        // One slice between the keys.
        QApplication::processEvents();
    }
    // Return splits the waiting block where the caret is, and what follows goes on the new one.
    QTextBlock block = view.document()->findBlockByNumber(blocks / 2);
    while (!block.text().startsWith(u"Paragraph"_s))
        block = block.next();
    const int split = block.blockNumber();
    // After "Paragraph ": the number and what follows go on.
    caretAt(block.position() + 10);
    const QString tail = block.text().mid(10);
    QTest::keyClick(&view, Qt::Key_Return);
    QTest::keyClicks(&view, u"new"_s);
    EXPECT_EQ(view.document()->findBlockByNumber(split + 1).text(), u"new"_s + tail);
    finishSlices();
    expectWholeLayout();
    expectInvariants();
}

// Blocks [from, to] of `page` have the formats a render of the page's note in `look` gives them:
// the paragraph's, its break's, and those of its characters.
void expectLook(NoteBodyTextView &view, const PageText::Look &look, int from, int to)
{
    QTextDocument fresh;
    PageText::render(&fresh, view.noteDocument(), look);
    ASSERT_EQ(fresh.blockCount(), view.document()->blockCount());
    QTextBlock block = view.document()->findBlockByNumber(from);
    QTextBlock same = fresh.findBlockByNumber(from);
    for (int k = from; k <= to && block.isValid(); ++k, block = block.next(), same = same.next()) {
        SCOPED_TRACE(k);
        EXPECT_EQ(block.blockFormat(), same.blockFormat());
        EXPECT_EQ(block.charFormat(), same.charFormat());
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            // A fragment has one format: its first and last characters' in the render.
            for (const int end :
                 { fragment.position() + 1, fragment.position() + fragment.length() }) {
                QTextCursor rendered(&fresh);
                rendered.setPosition(end);
                ASSERT_EQ(fragment.charFormat(), rendered.charFormat()) << end;
            }
        }
    }
}

// Bigger and Smaller on a long note: the blocks in view take the new size at once and the text
// at the top of the view stays there, with the caret and the selection where they were; the
// rest of the note takes it in slices, after which the page is the note drawn anew at that size.
TEST_F(PageLayoutTest, AChangeOfSizeRedrawsWhatIsInViewAtOnceAndTheRestInSlices)
{
    editor.open(longNote(u"Sized"_s, 1500));
    finishSlices();
    const int blocks = view.document()->blockCount();
    QTextCursor selection(view.document());
    selection.setPosition(view.document()->findBlockByNumber(blocks * 3 / 5).position() + 2);
    selection.setPosition(selection.position() + 5, QTextCursor::KeepAnchor);
    view.setTextCursor(selection);
    view.ensureCursorVisible();
    // The selection a little down the view, not at its top.
    view.verticalScrollBar()->setValue(view.verticalScrollBar()->value() + 200);
    QApplication::processEvents();
    for (const std::int64_t step : { 4, 0, 3 }) {
        SCOPED_TRACE(step);
        const PageText::Look look { DocumentScale::step(step), DocumentPalette::Mode::paper };
        const int scroll = view.verticalScrollBar()->value();
        const qsizetype top = layout()->blockAt(scroll);
        const qsizetype laid = layout()->blocksLaidOut();
        view.setLook(look);
        view.viewport()->repaint();
        EXPECT_FALSE(view.isRestyled());
        EXPECT_LT(layout()->blocksLaidOut() - laid, blocks / 4)
            << "the first frame laid out the whole note";
        const int shownTop = int(layout()->blockAt(view.verticalScrollBar()->value()));
        EXPECT_EQ(shownTop, top) << "the text at the top of the view moved";
        const int shownBottom
            = int(layout()->blockAt(view.verticalScrollBar()->value() + view.viewport()->height()));
        expectLook(view, look, shownTop, shownBottom);
        EXPECT_EQ(view.textCursor().selectionStart(), selection.selectionStart());
        EXPECT_EQ(view.textCursor().selectionEnd(), selection.selectionEnd());

        ASSERT_TRUE(processEventsUntil([this] { return view.isRestyled(); }));
        finishSlices();
        expectLook(view, look, 0, blocks - 1);
        EXPECT_EQ(layout()->blockAt(view.verticalScrollBar()->value()), top)
            << "the slices moved the text in view";
        expectWholeLayout();
        expectInvariants();
    }
}

// A change of size while the note is still being laid out, and edits while the rest of it takes
// the new size: every block ends in the new size, the edits in place.
TEST_F(PageLayoutTest, EditsWhileTheRestOfTheNoteTakesTheNewSizeKeepIt)
{
    editor.open(longNote(u"Edited"_s, 1500));
    view.viewport()->repaint();
    ASSERT_FALSE(layout()->isLaidOut());
    const PageText::Look look { DocumentScale::step(4), DocumentPalette::Mode::paper };
    view.setLook(look);
    view.viewport()->repaint();
    ASSERT_FALSE(view.isRestyled());
    const int blocks = view.document()->blockCount();
    // Far down, still in the old size: typed into, and split in two.
    const QTextBlock far = view.document()->findBlockByNumber(blocks * 3 / 4);
    caretAt(far.position() + far.length() - 1);
    QTest::keyClicks(&view, u" xyz"_s);
    QTest::keyClick(&view, Qt::Key_Return);
    QTest::keyClicks(&view, u"new"_s);
    QApplication::processEvents();
    // Near the top, given the new size already.
    caretAt(view.document()->findBlockByNumber(3).position());
    QTest::keyClicks(&view, u"abc"_s);
    ASSERT_TRUE(processEventsUntil([this] { return view.isRestyled(); }));
    finishSlices();
    EXPECT_EQ(view.document()->blockCount(), blocks + 1);
    expectLook(view, look, 0, blocks);
    expectWholeLayout();
    expectInvariants();
}

// A pasted log: one paragraph of about `size` characters between a title and a closing line. It
// is quoted: the page holds a long body paragraph in pieces, but a quote, a list item or a code
// block stays one paragraph of the page however long it is, and is laid out a screen at a time.
QString pastedLog(int size)
{
    QString log = u"# Log\n\n> "_s;
    for (int i = 0; log.size() < size; ++i)
        log += u"ERROR worker "_s + QString::number(i) + u" the request was answered in time "_s;
    return log + u"\n\nAfter the log.\n"_s;
}

// A long paragraph's lines are made a screenful at a time: the first frame makes the lines it
// shows, not the paragraph's, yet the caret, a click and the lines in view are where a whole
// layout puts them, and the slices end with the whole layout without moving the text in view.
TEST_F(PageLayoutTest, ALongParagraphIsLaidOutAScreenAtATimeWhereAWholeLayoutPutsIt)
{
    struct Case {
        const char *name;
        double at; // where the caret is, as a share of the paragraph
        bool typed; // three characters typed there before the slices end
    };
    const Case cases[] = {
        { "at its start", 0, false },
        { "three quarters in", 0.75, true },
        { "at its end", 1, false },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        editor.open(pastedLog(10 * PageLayout::longBlock));
        const QTextBlock log = view.document()->findBlockByNumber(1);
        ASSERT_GT(log.length(), 10 * PageLayout::longBlock);
        caretAt(log.position() + int((log.length() - 1) * c.at));
        view.viewport()->repaint();
        ASSERT_NE(layout(), nullptr);
        const auto whole = copyOf(*view.document(), true);
        auto *wholeLayout = qobject_cast<PageLayout *>(whole->documentLayout());
        wholeLayout->finishLayout();
        const QTextBlock wholeLog = whole->findBlockByNumber(1);
        const QRect first = caretOnScreen();
        EXPECT_TRUE(view.viewport()->rect().contains(first)) << first.y();
        // The caret's line is the whole layout's.
        const int local = view.textCursor().position() - log.position();
        // Lines are made as far as the caret and the screen, and a screen and a piece beyond, no
        // further; no layout holds the paragraph whole.
        const QRectF caretLine = layout()->lineRect(view.textCursor().position());
        const int made = layout()->lineCount(log);
        const QRectF last = layout()->lineRect(log, made - 1);
        const qreal piece = wholeLayout->lineRect(wholeLog, 0).height()
            * wholeLayout->lineCount(wholeLog) * PageLayout::pieceCharacters / (log.length() - 1);
        EXPECT_LE(last.y(),
                  caretLine.y() + view.viewport()->height() + PageLayout::aroundHeight + piece
                      + 2 * last.height())
            << "the first frame made " << made << " lines of " << wholeLayout->lineCount(wholeLog);
        EXPECT_NEAR(caretLine.y(), wholeLayout->lineRect(wholeLog.position() + local).y(),
                    tolerance);
        EXPECT_LT(layout()->longestLayout(), log.length() / 4);
        // A click in view lands where it does on the whole layout.
        const int scroll = view.verticalScrollBar()->value();
        const QPointF below(300, scroll + view.viewport()->height() - 20);
        EXPECT_EQ(layout()->hitTest(below, Qt::FuzzyHit),
                  wholeLayout->hitTest(below, Qt::FuzzyHit));
        if (c.typed) {
            QTest::keyClicks(&view, u"xyz"_s);
            EXPECT_EQ(view.document()->findBlockByNumber(1).text().mid(local, 3), u"xyz"_s);
            EXPECT_EQ(PageText::runs(view.document()->findBlockByNumber(1)),
                      view.noteDocument().blocks.at(1).content());
            view.viewport()->repaint();
        }
        const QRect shown = caretOnScreen();
        finishSlices();
        EXPECT_EQ(caretOnScreen(), shown) << "the text in view moved";
        expectWholeLayout();
        expectInvariants();
    }
}

// In a long paragraph of a focused page the caret moves a line down and up where the lines are
// drawn, and the view's own caret box is the drawn one; an edit there lays out again only the
// pieces from the edited line on.
TEST_F(PageLayoutTest, TheCaretOfAFocusedPageMovesByTheDrawnLinesOfALongParagraph)
{
    editor.open(pastedLog(10 * PageLayout::longBlock));
    view.activateWindow();
    view.setFocus();
    ASSERT_TRUE(processEventsUntil([&] { return view.hasFocus(); }));
    const QTextBlock log = view.document()->findBlockByNumber(1);
    caretAt(log.position() + (log.length() - 1) / 2);
    view.viewport()->repaint();
    // The view's caret box where the page draws the caret.
    const auto expectDrawnCaret = [&] {
        const QRectF drawn = layout()->caretRect(view.textCursor().position());
        const QRectF box
            = QRectF(view.cursorRect()).translated(0, view.verticalScrollBar()->value());
        EXPECT_NEAR(box.top(), drawn.top(), 1);
        EXPECT_NEAR(box.left(), drawn.left(), 1);
    };
    const int start = view.textCursor().position();
    const QRectF before = layout()->caretRect(start);
    expectDrawnCaret();
    QTest::keyClick(&view, Qt::Key_Down);
    const QRectF below = layout()->caretRect(view.textCursor().position());
    EXPECT_GT(view.textCursor().position(), start);
    EXPECT_LT(view.textCursor().position(), start + 200);
    EXPECT_GT(below.top(), before.top() + layout()->lineRect(start).height() / 2);
    EXPECT_LT(below.top(), before.top() + 2 * layout()->lineRect(start).height());
    EXPECT_NEAR(below.left(), before.left(), 12);
    expectDrawnCaret();
    QTest::keyClick(&view, Qt::Key_Up);
    EXPECT_EQ(view.textCursor().position(), start);
    expectDrawnCaret();

    const qsizetype laid = layout()->longestLayout();
    const qsizetype pieces = layout()->piecesLaidOut();
    QTest::keyClicks(&view, u"xyz"_s);
    EXPECT_EQ(view.document()->findBlockByNumber(1).text().mid(start - log.position(), 3),
              u"xyz"_s);
    view.viewport()->repaint();
    EXPECT_EQ(layout()->longestLayout(), laid);
    // Each keystroke lays out the pieces around the caret, not the ones above it again.
    const qsizetype above = (start - log.position()) / PageLayout::pieceCharacters;
    EXPECT_LT(layout()->piecesLaidOut() - pieces, above * 3 / 2)
        << above << " pieces lie above the caret";
    finishSlices();
    expectWholeLayout();
    expectInvariants();
}

TEST_F(PageLayoutTest, APageSwitchedFromNoteToNoteWhileSlicingShowsOnlyTheLastOne)
{
    std::vector<QPointer<QTextDocument>> shown;
    for (int i = 0; i < 5; ++i) {
        editor.open(longNote(u"Note "_s + QString::number(i), 800 + 100 * i));
        shown.emplace_back(view.document());
        view.viewport()->repaint();
        // At most one slice of a note before the next opens.
        if (i % 2)
            QApplication::processEvents();
    }
    QApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    for (std::size_t i = 0; i + 1 < shown.size(); ++i)
        EXPECT_TRUE(shown[i].isNull()) << "the page of note " << i << " was kept";
    ASSERT_FALSE(shown.back().isNull());
    EXPECT_EQ(view.document(), shown.back().data());
    EXPECT_EQ(view.document()->firstBlock().text(), u"Note 4"_s);
    finishSlices();
    expectWholeLayout();

    // The page looks exactly as a page that only ever showed the last note.
    NoteBodyTextView fresh;
    PageEditor freshEditor { &fresh };
    fresh.resize(view.size());
    fresh.show();
    freshEditor.open(longNote(u"Note 4"_s, 1200));
    QApplication::processEvents();
    ASSERT_TRUE(processEventsUntil([&] {
        const auto *other = qobject_cast<PageLayout *>(fresh.document()->documentLayout());
        return other && other->isLaidOut();
    }));
    // Neither draws its caret.
    view.clearFocus();
    fresh.clearFocus();
    QApplication::processEvents();
    EXPECT_EQ(view.verticalScrollBar()->value(), fresh.verticalScrollBar()->value());
    EXPECT_EQ(view.viewport()->grab().toImage(), fresh.viewport()->grab().toImage());
}

TEST_F(PageLayoutTest, ATableGoesBackToTheStockLayout)
{
    editor.open(note);
    QApplication::processEvents();
    ASSERT_NE(layout(), nullptr);
    {
        NoteBodyTextView::Applying applying(view);
        QTextCursor cursor(view.document());
        cursor.movePosition(QTextCursor::End);
        cursor.insertTable(2, 2);
    }
    QApplication::processEvents();
    EXPECT_EQ(layout(), nullptr);
    EXPECT_FALSE(view.document()->documentLayout()->documentSize().isEmpty());
    // A note without tables is the page layout's again.
    editor.open(note);
    QApplication::processEvents();
    expectInvariants();
}

} // namespace

// The advance the measures are checked with, in the desktop's own interface font: the sample set
// as one line and shared out over its characters, wider at every larger step.
TEST(PageTextMeasure, TheAdvanceOfEachStepComesFromTheDesktopFont)
{
    std::optional<double> previous;
    for (const DocumentStep &step : DocumentScale::steps) {
        SCOPED_TRACE(step.index);
        const std::optional<double> advance = PageText::measuredAdvance(step.size);
        ASSERT_TRUE(advance.has_value());
        EXPECT_DOUBLE_EQ(*advance,
                         PageText::lineWidth(DocumentScale::sampleParagraph, step.size)
                             / double(DocumentScale::sampleParagraph.size()));
        // A column of the step's measure holds a line of prose, not a word or a page.
        EXPECT_GT(step.measure / *advance, 30);
        EXPECT_LT(step.measure / *advance, 120);
        if (previous) {
            EXPECT_GT(*advance, *previous);
        }
        previous = advance;
    }
}
