// The page's own document layout after every kind of edit: blocks follow one another with just
// their margins between them, exactly where a fresh layout of the same document (and the stock
// layout) puts them; a hit on each block's first character lands in that block; typing lays out
// only the block typed into; a document with a table goes back to the stock layout.

#include "app/Notebook/NoteBodyTextView.h"
#include "app/Notebook/PageEditor.h"
#include "app/Notebook/PageLayout.h"

#include <QtCore/QMimeData>
#include <QtGui/QTextBlock>
#include <QtGui/QTextCursor>
#include <QtGui/QTextDocument>
#include <QtGui/QTextFrame>
#include <QtGui/QTextLayout>
#include <QtGui/QTextTable>
#include <QtTest/QTest>
#include <QtWidgets/QApplication>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

using namespace Quillora;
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
        copy->setDocumentLayout(new PageLayout(copy.get()));
    copy->setPageSize(page.pageSize());
    return copy;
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
            EXPECT_EQ(block.layout()->lineCount(), same.layout()->lineCount());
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
                const double advance = previous.layout()->lineCount() * format.lineHeight();
                const double gap = std::max(format.bottomMargin(), block.blockFormat().topMargin());
                EXPECT_NEAR(rect.top(), above.top() + advance + gap, 2 * tolerance);
            }

            // A hit on the first character lands in its block.
            const QTextLine first = block.layout()->lineAt(0);
            const QPointF at
                = rect.topLeft() + QPointF(first.cursorToX(0) + 1, first.y() + first.height() / 2);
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
              QMimeData data;
              data.setText(u"one pasted line\ntwo pasted lines\n\nthree pasted lines"_s);
              view.insertFromMimeDataForTest(&data);
          } },
        { "paste of Markdown blocks",
          [&] {
              caretAt(blockEnd(0));
              QMimeData data;
              data.setText(u"# Pasted head\n\n- a\n- b"_s);
              data.setHtml(u"<h1>Pasted head</h1>"_s);
              view.insertFromMimeDataForTest(&data);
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
    // Opening a note lays out each of its blocks once, and once more when the page's scroll bar
    // appears and the viewport (and the column's margins with it) change; never once per step.
    EXPECT_LE(layout()->blocksLaidOut() - beforeOpen, 2 * view.document()->blockCount() + 2);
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
