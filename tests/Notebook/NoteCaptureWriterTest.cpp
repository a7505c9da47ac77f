/*
 * Checks how dictated words are placed and written into a page, on a view without a notebook
 * behind it. NoteCaptureWriter::site works out an edit from the text, the caret and the page in
 * focus, and apply carries it out, turning Markdown markers into formatting. Some tests skip site
 * and build the edit by hand to set its ranges exactly. The writer's offsets count characters as a
 * reader sees them, while Qt's cursors count UTF-16 units, so the fixture's helpers convert
 * between the two.
 */
#include "PageTestSupport.h"

#include "app/Notebook/NoteCaptureWriter.h"
#include "app/Notebook/PageText.h"

#include "Base/Text.h"
#include "Editor/MarkdownReader.h"

#include <QtCore/QCoreApplication>
#include <QtGui/QTextCursor>
#include <QtGui/QTextDocument>
#include <QtWidgets/QScrollBar>

#include <gtest/gtest.h>

using namespace Quillora;
using namespace Quillora::Tests;

namespace {

// The coordinator is declared after the view because it is built on it, and so it is also
// destroyed first. Helpers that take or return an offset use characters, never UTF-16 units.
class NoteCaptureWriterTest : public ::testing::Test {
protected:
    NoteBodyTextView view;
    ReadingCoordinator coordinator { view };

    void show(const QString &markdown) { view.showDocument(MarkdownReader::read(markdown)); }
    // Puts the caret at a character offset of the page.
    void caretAt(std::int64_t offset)
    {
        QTextCursor cursor(view.document());
        cursor.setPosition(int(Text::utf16Offset(view.string(), offset)));
        view.setTextCursor(cursor);
    }
    void caretAtEnd()
    {
        QTextCursor cursor(view.document());
        cursor.movePosition(QTextCursor::End);
        view.setTextCursor(cursor);
    }
    // Runs both steps with the view as the page in focus. The result is false when site finds no
    // place for the words or when the page refuses the edit.
    bool dictate(const QString &text)
    {
        const auto edit = NoteCaptureWriter::site(view, text, &view);
        return edit && NoteCaptureWriter::apply(*edit, view);
    }
    // The format of the character at a character offset.
    QTextCharFormat formatAt(std::int64_t offset)
    {
        QTextCursor cursor(view.document());
        // QTextCursor::charFormat() describes the character before the cursor, so the cursor goes
        // one past the character asked for.
        cursor.setPosition(int(Text::utf16Offset(view.string(), offset + 1)));
        return cursor.charFormat();
    }
    // Gives the first occurrence, so the needle has to be on the page and must not appear earlier
    // in it.
    std::int64_t offsetOf(const QString &needle)
    {
        const QString string = view.string();
        return Text::graphemeIndex(string, string.indexOf(needle));
    }
    std::int64_t caretOffset()
    {
        return Text::graphemeIndex(view.string(), view.textCursor().position());
    }
};

} // namespace

TEST_F(NoteCaptureWriterTest, DictatedTextLooksLikePlainTextOfItsBlock)
{
    struct Case {
        const char *name;
        QString markdown;
        double size;
        QFont::Weight weight;
    };
    // Both carets stand at the end of styled text. Typing there could carry the style on, but
    // dictated words take the look of their block: normal weight in the paragraph, the heading's
    // own size and weight in the heading, and no italics.
    const Case cases[] = {
        { "caret in bold text of a paragraph", QStringLiteral("Plain and **bold**"), 17,
          QFont::Normal },
        { "caret in italic text of a heading", QStringLiteral("# Title *slanted*"), 24,
          QFont::DemiBold },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        show(c.markdown);
        caretAtEnd();
        ASSERT_TRUE(dictate(QStringLiteral("more words")));
        const Block &block = view.noteDocument().blocks.first();
        const QTextCharFormat format = formatAt(offsetOf(QStringLiteral("more")));
        EXPECT_EQ(PageText::blockOf(view.document()->findBlockByNumber(0)), block.id());
        EXPECT_EQ(format.property(PageText::inlineProperty).toInt(), 0);
        EXPECT_EQ(format.fontWeight(), c.weight);
        EXPECT_FALSE(format.fontItalic());
        EXPECT_EQ(format.font().pixelSize(), c.size);
        EXPECT_TRUE(view.string().endsWith(QStringLiteral(" more words")));
    }
}

TEST_F(NoteCaptureWriterTest, CaretAndSelectionCrossFromUtf16ToCharacters)
{
    // One cluster of eight UTF-16 units before the caret's paragraph.
    const QString family = QStringLiteral("\U0001F469\u200D\U0001F469\u200D\U0001F467");
    show(QStringLiteral("Zero ") + family + QStringLiteral(" one\n\nSecond\n\nThird"));
    // Lands between "n" and "d". In characters "Second" runs from 11 to 17, because the family
    // counts as one; in UTF-16 units it would start at 18, so a mix-up of the two shows at once.
    caretAt(offsetOf(QStringLiteral("ond")) + 2); // inside "Second"

    const auto edit = NoteCaptureWriter::site(view, QStringLiteral("words"), &view);
    ASSERT_TRUE(edit);
    const std::int64_t secondEnd = offsetOf(QStringLiteral("Second")) + 6;
    // An empty range means a pure insertion. It lies at 17, the end of the caret's block, and not
    // at the caret's 16.
    EXPECT_EQ(edit->replacedRange, (CharacterRange { secondEnd, secondEnd }));
    ASSERT_TRUE(NoteCaptureWriter::apply(*edit, view));
    EXPECT_EQ(view.string(),
              QStringLiteral("Zero ") + family + QStringLiteral(" one\nSecond words\nThird"));
    EXPECT_EQ(caretOffset(), offsetOf(QStringLiteral("words")) + 5);

    // Without a focused page the caret counts as the page's start.
    const auto unfocused = NoteCaptureWriter::site(view, QStringLiteral("x"), nullptr);
    ASSERT_TRUE(unfocused);
    // The start of the page belongs to the first block, so the words go to that block's end: 6 + 4
    // = 10.
    const std::int64_t firstEnd = offsetOf(QStringLiteral(" one")) + 4;
    EXPECT_EQ(unfocused->replacedRange, (CharacterRange { firstEnd, firstEnd }));
}

TEST_F(NoteCaptureWriterTest, MarkersBecomeFormattingAndTheSelectionFollows)
{
    show(QStringLiteral("First paragraph"));
    caretAtEnd();
    ASSERT_TRUE(dictate(QStringLiteral("say **this** now")));
    EXPECT_EQ(view.string(), QStringLiteral("First paragraph say this now"));
    EXPECT_EQ(caretOffset(), offsetOf(QStringLiteral("now")) + 3);
    const QTextCharFormat bold = formatAt(offsetOf(QStringLiteral("this")));
    EXPECT_EQ(bold.property(PageText::inlineProperty).toInt(), InlineStyle::bold.rawValue);
    EXPECT_EQ(bold.fontWeight(), QFont::DemiBold);
    // The note's own blocks must agree with the view: there too the markers are gone from the
    // text.
    EXPECT_EQ(view.noteDocument().blocks.first().text(),
              QStringLiteral("First paragraph say this now"));

    // Ends after the insertion move back by the markers' length, never before its start.
    struct Case {
        const char *name;
        std::int64_t caretAfter;
        std::optional<CharacterRange> selectionAfter;
        CharacterRange expected;
    };
    const std::int64_t p = 4; // "Tail" | "**a**"
    // Removing the markers shortens the insertion from five characters to one. A caret at 9 moves
    // back by four to 5; one at 6 would come to 2, before the insertion, and is held at 4. In the
    // selection from 2 to 9 only the end moves, giving 2 to 5.
    const Case cases[] = {
        { "caret after the insertion", p + 5, std::nullopt, { p + 1, p + 1 } },
        { "caret among the markers", p + 2, std::nullopt, { p, p } },
        { "selection from before the insertion",
          p,
          CharacterRange { p - 2, p + 5 },
          { p - 2, p + 1 } },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        show(QStringLiteral("Tail"));
        // Built without site, so nothing adds a joining space and the page reads "Taila".
        const DocumentCaptureEdit edit {
            { p, p }, QStringLiteral("**a**"), c.caretAfter, c.selectionAfter
        };
        ASSERT_TRUE(NoteCaptureWriter::apply(edit, view));
        EXPECT_EQ(view.string(), QStringLiteral("Taila"));
        const QString string = view.string();
        const CharacterRange selected {
            Text::graphemeIndex(string, view.textCursor().selectionStart()),
            Text::graphemeIndex(string, view.textCursor().selectionEnd())
        };
        EXPECT_EQ(selected, c.expected);
    }
}

TEST_F(NoteCaptureWriterTest, BlocksThatHoldNoTypedTextKeepWhatIsDictated)
{
    // The page shows a table as its Markdown source, so "**a**" can be found in its text with the
    // markers in place.
    show(QStringLiteral("| **a** | b |\n|---|---|\n| 1 | 2 |\n\n---\n\nEnd"));
    const NoteDocument document = view.noteDocument();
    ASSERT_TRUE(document.blocks.first().kind().is(BlockKind::Case::verbatim));
    const QString before = view.string();

    // Markers inside a table or a rule are left alone.
    const std::int64_t marker = offsetOf(QStringLiteral("**a**"));
    EXPECT_EQ(NoteCaptureWriter::consumeMarkup({ marker, marker + 5 }, view), 0);
    // Blocks count from 0, so this is the rule between the table and "End".
    const std::int64_t rule = view.textMap().range(qsizetype(1))->lowerBound;
    EXPECT_EQ(NoteCaptureWriter::consumeMarkup({ rule, rule + 1 }, view), 0);
    EXPECT_EQ(view.string(), before);

    // The page refuses an edit inside the table: nothing changes, nothing to undo.
    const DocumentCaptureEdit inside {
        { marker, marker }, QStringLiteral("x"), marker + 1, std::nullopt
    };
    EXPECT_FALSE(NoteCaptureWriter::apply(inside, view));
    EXPECT_EQ(view.string(), before);
    // A refused edit must not leave an empty undo step behind, or the user's next undo would seem
    // to do nothing.
    EXPECT_FALSE(coordinator.editor.canUndo());
}

// The capture here makes a new block, inserts the words and turns markers into bold. All of it has
// to fall in one undo step, so that a single undo restores both the text and the number of blocks.
TEST_F(NoteCaptureWriterTest, OneUndoTakesBackTheWholeCapture)
{
    show(QStringLiteral("Intro\n\n---"));
    caretAtEnd(); // on the rule: the words start a paragraph of their own
    const QString before = view.string();
    const int blocks = view.document()->blockCount();

    ASSERT_TRUE(dictate(QStringLiteral("new **bold** words")));
    EXPECT_EQ(view.document()->blockCount(), blocks + 1);
    EXPECT_TRUE(view.string().endsWith(QStringLiteral("\nnew bold words")));
    EXPECT_EQ(caretOffset(), Text::graphemeCount(view.string()));

    EXPECT_TRUE(coordinator.editor.undo());
    EXPECT_EQ(view.string(), before);
    EXPECT_EQ(view.document()->blockCount(), blocks);
    EXPECT_FALSE(coordinator.editor.canUndo());
}

TEST_F(NoteCaptureWriterTest, ScrolledToBottomAllowsFourPoints)
{
    EXPECT_TRUE(NoteCaptureWriter::isScrolledToBottom(view)); // nothing to scroll

    QStringList paragraphs;
    for (int i = 0; i < 120; ++i)
        paragraphs.append(QStringLiteral("Paragraph %1").arg(i));
    show(paragraphs.join(QStringLiteral("\n\n")));
    view.resize(320, 160);
    // The scroll bar gets its range from the laid-out page, so the view is shown and events are
    // processed before the range is read.
    view.show();
    QCoreApplication::processEvents();
    QScrollBar *bar = view.verticalScrollBar();
    // Keeps the cases apart: with a range this long, the top and the place five points up are real
    // positions away from the end.
    ASSERT_GT(bar->maximum(), 100);

    struct Case {
        const char *name;
        int fromEnd;
        bool expected;
    };
    // The distance is measured up from the end and the limit is inclusive: 4 still counts as the
    // bottom, 5 does not. Taking the whole maximum away puts the bar at 0.
    const Case cases[] = {
        { "at the end", 0, true },
        { "within four points", 4, true },
        { "five points up", 5, false },
        { "at the top", bar->maximum(), false },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        bar->setValue(bar->maximum() - c.fromEnd);
        EXPECT_EQ(NoteCaptureWriter::isScrolledToBottom(view), c.expected);
    }
}
