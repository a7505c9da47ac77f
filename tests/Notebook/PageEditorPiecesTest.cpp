// A long paragraph (a pasted log) is held on the page as pieces of a few thousand characters, so
// that a key costs what it costs in a short paragraph. The user never meets a join: the bytes are
// the paragraph's, edits across a join are edits of one paragraph, the lines wrap as one
// paragraph's, and copy, find and the caret keys go over a join as over any other place.

#include "PageEditorFixture.h"

#include "app/Notebook/PageFindBar.h"
#include "app/Notebook/PageLayout.h"

#include "Editor/ParagraphPieces.h"

namespace Quillora::Tests {
namespace {

using namespace Qt::StringLiterals;

// A log of one paragraph, about `size` characters of words and numbers.
QString pastedLog(qsizetype size)
{
    QString text;
    for (int i = 0; text.size() < size; ++i)
        text += u"error worker "_s + QString::number(i)
            + u" the request from host seven was answered in time "_s;
    return text.trimmed();
}

class PageEditorPiecesTest : public PageEditorTest {
protected:
    const QString paragraph
        = pastedLog(ParagraphPieces::piecedFrom + 6 * ParagraphPieces::pieceCharacters);
    const QString head = u"# Log\n\n"_s;
    const QString tail = u"\n\nAfter it.\n"_s;

    void SetUp() override { load(head + paragraph + tail); }

    // The page position of the paragraph's character `at` (the heading and its break come first;
    // each join before it is one position of the page).
    int pagePosition(qsizetype at) const
    {
        const NoteDocument &document = view.noteDocument();
        int position = int(u"Log\n"_s.size());
        for (qsizetype k = 1; k < document.blocks.size(); ++k) {
            const qsizetype count = document.blocks.at(k).characterCount();
            if (at <= count || !ParagraphPieces::joinsNext(document, k))
                return position + int(at);
            at -= count;
            position += int(count) + 1;
        }
        return position;
    }
    // The paragraph's character where piece `k` (a block index) starts.
    qsizetype pieceStart(qsizetype k) const
    {
        qsizetype at = 0;
        for (qsizetype i = 1; i < k; ++i)
            at += view.noteDocument().blocks.at(i).characterCount();
        return at;
    }
    void caretAtPage(int position)
    {
        QTextCursor cursor(view.document());
        cursor.setPosition(position);
        view.setTextCursor(cursor);
    }
    QString written(const QString &text) const { return head + text + tail; }
};

TEST_F(PageEditorPiecesTest, TheParagraphIsHeldInPiecesAndWrittenAsOne)
{
    const NoteDocument &document = view.noteDocument();
    ASSERT_GE(document.blocks.size(), 6);
    EXPECT_TRUE(ParagraphPieces::joinsNext(document, 1));
    EXPECT_FALSE(ParagraphPieces::joinsNext(document, document.blocks.size() - 2));
    for (qsizetype k = 1; k < document.blocks.size() - 1; ++k)
        EXPECT_LE(document.blocks.at(k).characterCount(), 2 * ParagraphPieces::pieceCharacters);
    EXPECT_EQ(editor.markdown(), loaded);
}

// A paragraph a person writes, even a long one, stays one block: a heading or a list made of it,
// its text read aloud and a pasted line in it all take the whole paragraph.
TEST_F(PageEditorPiecesTest, AParagraphShorterThanALogStaysOneBlock)
{
    const QString written = pastedLog(ParagraphPieces::piecedFrom - 100);
    load(head + written + tail);
    EXPECT_EQ(view.noteDocument().blocks.size(), 3);
    view.moveCursor(QTextCursor::End);
    QTest::keyClicks(&view, u"x"_s);
    EXPECT_EQ(view.noteDocument().blocks.size(), 3);
    EXPECT_EQ(editor.markdown(), head + written + u"\n\nAfter it.x\n"_s);
}

// Keys typed and deleted in the middle, at a join and across it: the note's bytes are always the
// paragraph as typed, and undoing every step gives back the bytes read.
TEST_F(PageEditorPiecesTest, EditsInAndAcrossThePiecesAreEditsOfOneParagraph)
{
    QString expected = paragraph;
    const qsizetype middle = paragraph.size() / 2;
    caretAtPage(pagePosition(middle));
    type(u"abc"_s);
    expected.insert(middle, u"abc"_s);
    EXPECT_EQ(editor.markdown(), written(expected));
    key(Qt::Key_Backspace);
    key(Qt::Key_Backspace);
    expected.remove(middle + 1, 2);
    EXPECT_EQ(editor.markdown(), written(expected));

    // Backspace at the start of a piece deletes the last character of the piece before it (the
    // space there: the two words now run into one across the join).
    const qsizetype join = pieceStart(3);
    caretAtPage(pagePosition(join) + 1);
    ASSERT_TRUE(view.textCursor().atBlockStart());
    key(Qt::Key_Backspace);
    expected.remove(join - 1, 1);
    EXPECT_EQ(editor.markdown(), written(expected));
    EXPECT_EQ(view.textCursor().position(), pagePosition(join - 1));
    // Delete at the end of a piece deletes the first character of the next.
    const qsizetype next = pieceStart(2);
    caretAtPage(pagePosition(next));
    ASSERT_TRUE(view.textCursor().atBlockEnd());
    key(Qt::Key_Delete);
    expected.remove(next, 1);
    EXPECT_EQ(editor.markdown(), written(expected));
    // Ctrl+Delete there deletes the next piece's first word, and Ctrl+Backspace at the start of
    // a piece the last word of the piece before.
    const qsizetype before = pieceStart(3);
    caretAtPage(pagePosition(before));
    ASSERT_TRUE(view.textCursor().atBlockEnd());
    key(Qt::Key_Delete, Qt::ControlModifier);
    expected.remove(before, expected.indexOf(u' ', before) + 1 - before);
    EXPECT_EQ(editor.markdown(), written(expected));
    // (The deletion joined the two pieces and cut the paragraph again: the joins moved.)
    const qsizetype after = pieceStart(3);
    caretAtPage(pagePosition(after) + 1);
    ASSERT_TRUE(view.textCursor().atBlockStart());
    key(Qt::Key_Backspace, Qt::ControlModifier);
    const qsizetype wordStart = expected.lastIndexOf(u' ', after - 2) + 1;
    expected.remove(wordStart, after - wordStart);
    EXPECT_EQ(editor.markdown(), written(expected));
    // A word typed where a piece starts wraps with the paragraph.
    const qsizetype start = pieceStart(4);
    caretAtPage(pagePosition(start) + 1);
    ASSERT_TRUE(view.textCursor().atBlockStart());
    type(u"wrapped "_s);
    expected.insert(start, u"wrapped "_s);
    EXPECT_EQ(editor.markdown(), written(expected));
    // No word runs across a join: each piece but the paragraph's last ends after a space.
    const NoteDocument &document = view.noteDocument();
    for (qsizetype k = 1; k + 1 < document.blocks.size(); ++k) {
        if (ParagraphPieces::joinsNext(document, k)) {
            EXPECT_TRUE(document.blocks.at(k).text().endsWith(u' ')) << k;
        }
    }
    expectUndoRedoRoundTrip();
}

// The page's text reaches its owner after a key as the bytes typed, written away from the page's
// thread; a flush right after a key hands it over before it returns, and only once.
TEST_F(PageEditorPiecesTest, ThePushCarriesTheParagraphAsTyped)
{
    QList<std::pair<QString, quint64>> pushed;
    QObject::connect(&editor, &PageEditor::pushed, [&](const QString &text, quint64 revision) {
        pushed.append({ text, revision });
    });
    QString expected = paragraph;
    const qsizetype middle = paragraph.size() / 2;
    caretAtPage(pagePosition(middle));
    type(u"x"_s);
    expected.insert(middle, u"x"_s);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !pushed.isEmpty(); }, 10000));
    ASSERT_EQ(pushed.size(), 1);
    EXPECT_EQ(pushed.last().first, written(expected));
    EXPECT_TRUE(editor.isOwn(pushed.last().second));

    type(u"y"_s);
    expected.insert(middle + 1, u"y"_s);
    editor.flush();
    ASSERT_EQ(pushed.size(), 2);
    EXPECT_EQ(pushed.last().first, written(expected));
    EXPECT_TRUE(editor.isOwn(pushed.last().second));

    type(u"z"_s);
    expected.insert(middle + 2, u"z"_s);
    ASSERT_TRUE(QTest::qWaitFor([&] { return pushed.size() > 2; }, 10000));
    ASSERT_EQ(pushed.size(), 3);
    EXPECT_EQ(pushed.last().first, written(expected));
    EXPECT_TRUE(editor.isOwn(pushed.last().second));
}

// A paste of a long log goes in as pieces, the caret after it.
TEST_F(PageEditorPiecesTest, APastedLogGoesInAsPieces)
{
    const QString pasted
        = pastedLog(ParagraphPieces::piecedFrom + 5 * ParagraphPieces::pieceCharacters);
    caretAtPage(pagePosition(paragraph.size()));
    ASSERT_TRUE(editor.insertPlain(pasted, EditOrigin::typing));
    expectInvariants();
    EXPECT_EQ(editor.markdown(), written(paragraph + pasted));
    const NoteDocument &document = view.noteDocument();
    for (const Block &block : document.blocks)
        EXPECT_LE(block.characterCount(), 2 * ParagraphPieces::pieceCharacters + 200);
    EXPECT_EQ(view.textCursor().position(), pagePosition(paragraph.size() + pasted.size()));
    expectUndoRedoRoundTrip();
}

// The Format commands act on the whole long paragraph as on a paragraph of one block: the caret
// in a piece far from the first, or a selection over a join, gives the bytes the same command
// gives the same paragraph read as one block, and undo gives back the bytes read.
TEST_F(PageEditorPiecesTest, FormatCommandsActOnTheWholeParagraph)
{
    const struct Case {
        const char *name;
        QList<MenuCommand> commands;
        bool overAJoin; // a selection over the join before the third piece, else a caret in it
    } cases[] = {
        { "title", { MenuCommand::setBlockLevelTitle }, false },
        { "section then body",
          { MenuCommand::setBlockLevelSection, MenuCommand::setBlockLevelBody },
          false },
        { "bulleted list", { MenuCommand::toggleBulletedList }, false },
        { "numbered list", { MenuCommand::toggleNumberedList }, false },
        { "quote", { MenuCommand::toggleBlockQuote }, false },
        { "quote and back",
          { MenuCommand::toggleBlockQuote, MenuCommand::toggleBlockQuote },
          false },
        { "code block", { MenuCommand::toggleCodeBlock }, false },
        { "bold", { MenuCommand::toggleBoldface }, true },
        { "italic", { MenuCommand::toggleItalics }, true },
        { "inline code", { MenuCommand::toggleInlineCode }, true },
        { "title over a join", { MenuCommand::setBlockLevelTitle }, true },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        load(head + paragraph + tail);
        const qsizetype join = pieceStart(3);
        const qsizetype from = c.overAJoin ? join - 30 : join + 10;
        const qsizetype to = c.overAJoin ? join + 30 : join + 10;
        // The same commands on the paragraph read as one block.
        NoteDocument whole = MarkdownReader::read(loaded);
        ASSERT_EQ(whole.blocks.size(), 3);
        const BlockID id = whole.blocks.at(1).id();
        DocumentRange range(DocumentPosition(id, from), DocumentPosition(id, to));
        for (const MenuCommand command : c.commands) {
            const EditOutcome outcome
                = EditorCommands::apply(*EditorCommands::command(command), whole, range);
            whole = outcome.document;
            range = outcome.range;
        }
        const QString expected = MarkdownWriter::write(whole);

        QTextCursor cursor(view.document());
        cursor.setPosition(pagePosition(from));
        cursor.setPosition(pagePosition(to), QTextCursor::KeepAnchor);
        view.setTextCursor(cursor);
        for (const MenuCommand command : c.commands) {
            ASSERT_TRUE(editor.performMenuCommand(command));
            expectInvariants();
        }
        EXPECT_EQ(editor.markdown(), expected);
        expectUndoRedoRoundTrip();
    }
}

// A screen reader reads the long paragraph as one line of text: no line break at a join, the
// offsets it is given and gives counting the characters, and an edit it asks for is an edit of
// the paragraph.
TEST_F(PageEditorPiecesTest, AScreenReaderReadsTheParagraphAsOne)
{
    QAccessibleInterface *reading = QAccessible::queryAccessibleInterface(&view);
    ASSERT_NE(reading, nullptr);
    QAccessibleTextInterface *text = reading->textInterface();
    ASSERT_NE(text, nullptr);
    const QString heading = u"Log\n"_s;
    const int start = int(heading.size());
    const QString whole = heading + paragraph + u"\nAfter it."_s;
    EXPECT_EQ(text->characterCount(), whole.size());
    EXPECT_EQ(text->text(0, text->characterCount()), whole);
    EXPECT_EQ(reading->text(QAccessible::Value), whole);
    const qsizetype join = pieceStart(3);
    EXPECT_EQ(text->text(start + int(join) - 5, start + int(join) + 5),
              paragraph.mid(join - 5, 10));

    int from = -1;
    int to = -1;
    const QString line
        = text->textAtOffset(start + int(join), QAccessible::LineBoundary, &from, &to);
    EXPECT_EQ(line.trimmed(), paragraph);
    EXPECT_EQ(from, start);

    // The caret and the selection, both ways.
    caretAtPage(pagePosition(join + 7));
    EXPECT_EQ(text->cursorPosition(), start + join + 7);
    text->setCursorPosition(start + int(join) + 2);
    EXPECT_EQ(view.textCursor().position(), pagePosition(join + 2));
    text->setSelection(0, start + int(join) - 4, start + int(join) + 4);
    EXPECT_EQ(view.textCursor().selectedText().replace(QChar(0x2029), u""_s),
              paragraph.mid(join - 4, 8));
    text->selection(0, &from, &to);
    EXPECT_EQ(from, start + join - 4);
    EXPECT_EQ(to, start + join + 4);

    // An edit asked for at the join and one after it go into the paragraph where asked.
    QAccessibleEditableTextInterface *editable = reading->editableTextInterface();
    ASSERT_NE(editable, nullptr);
    editable->insertText(start + int(join), u"<"_s);
    editable->replaceText(start + int(join) + 20, start + int(join) + 22, u">"_s);
    expectInvariants();
    QString expected = paragraph;
    expected.insert(join, u"<"_s);
    expected.replace(join + 20, 2, u">"_s);
    EXPECT_EQ(editor.markdown(), written(expected));
    EXPECT_EQ(text->text(0, text->characterCount()), heading + expected + u"\nAfter it."_s);
}

class PageEditorPiecesShownTest : public PageEditorPiecesTest {
protected:
    void SetUp() override
    {
        view.resize(760, 600);
        view.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
        PageEditorPiecesTest::SetUp();
        view.setFocus();
        layout()->finishLayout();
    }
    PageLayout *layout() const
    {
        return qobject_cast<PageLayout *>(view.document()->documentLayout());
    }
    QTextBlock piece(qsizetype k) const { return view.document()->findBlockByNumber(int(k)); }
    static bool goesOn(const QTextBlock &block)
    {
        return block.layout()->lineCount() > 0 && block.layout()->lineAt(0).x() > 0.5;
    }
    // The lines of the pieces start where a layout of `text` whole starts them.
    void expectLinesOfOneParagraph(const QString &text);
};

// The lines are those of one paragraph: each piece's first line goes on beside the last line of
// the piece before (or starts the next line right under it), and every line starts at the
// character a layout of the whole paragraph starts it at.
TEST_F(PageEditorPiecesShownTest, ThePiecesWrapAsOneParagraph)
{
    expectLinesOfOneParagraph(paragraph);
}

// A key in a piece lays out that piece and at most the next at once, however far the lines after
// it move; once the rest is laid out the lines are again those of one paragraph.
TEST_F(PageEditorPiecesShownTest, AKeyLaysOutAPieceOrTwo)
{
    const qsizetype at = pieceStart(2) + 40;
    caretAtPage(pagePosition(at));
    const qsizetype laid = layout()->blocksLaidOut();
    type(u"x"_s);
    EXPECT_LE(layout()->blocksLaidOut() - laid, 2);
    view.viewport()->repaint();
    layout()->finishLayout();
    QString typed = paragraph;
    typed.insert(at, u"x"_s);
    expectLinesOfOneParagraph(typed);
}

void PageEditorPiecesShownTest::expectLinesOfOneParagraph(const QString &text)
{
    ASSERT_NE(layout(), nullptr);
    const QTextBlock first = piece(1);
    const QTextLayout *own = first.layout();
    ASSERT_GT(own->lineCount(), 2);
    QTextLayout whole(text, first.charFormat().font());
    QTextOption option = own->textOption();
    option.setWrapMode(QTextOption::WordWrap);
    whole.setTextOption(option);
    whole.beginLayout();
    for (QTextLine line = whole.createLine(); line.isValid(); line = whole.createLine())
        line.setLineWidth(own->lineAt(1).width());
    whole.endLayout();
    QList<int> starts;
    QList<int> wholeStarts;
    for (int i = 0; i < whole.lineCount(); ++i)
        wholeStarts.append(whole.lineAt(i).textStart());
    int goingOn = 0;
    const NoteDocument &document = view.noteDocument();
    for (qsizetype k = 1; k < document.blocks.size() - 1; ++k) {
        const QTextBlock block = piece(k);
        const QTextLayout *lines = block.layout();
        ASSERT_GT(lines->lineCount(), 0);
        const bool on = k > 1 && goesOn(block);
        goingOn += on ? 1 : 0;
        const QRectF box = layout()->blockBoundingRect(block);
        if (k > 1) {
            const QTextBlock before = piece(k - 1);
            const QTextLine last = before.layout()->lineAt(before.layout()->lineCount() - 1);
            const qreal lastTop = before.layout()->position().y() + last.y();
            // The advance from one line to the next inside a piece.
            const qreal advance = before.layout()->lineAt(1).y() - before.layout()->lineAt(0).y();
            if (on)
                EXPECT_EQ(box.top() + lines->lineAt(0).y(), lastTop) << "beside the last line";
            else
                EXPECT_EQ(box.top() + lines->lineAt(0).y(), lastTop + advance)
                    << "no space between the pieces";
        }
        for (int i = on ? 1 : 0; i < lines->lineCount(); ++i)
            starts.append(int(pieceStart(k)) + lines->lineAt(i).textStart());
    }
    EXPECT_GT(goingOn, 0);
    EXPECT_EQ(starts, wholeStarts);
}

TEST_F(PageEditorPiecesShownTest, CopyFindAndCaretKeysGoOverAJoin)
{
    const qsizetype join = pieceStart(2);
    const int at = pagePosition(join) + 1; // the next piece's start
    ASSERT_TRUE(piece(2).position() == at);

    // A copy across the join has no line break in it.
    QTextCursor selection(view.document());
    selection.setPosition(at - 12);
    selection.setPosition(at + 10, QTextCursor::KeepAnchor);
    view.setTextCursor(selection);
    const std::unique_ptr<QMimeData> copied(view.selectionMimeData());
    EXPECT_EQ(copied->text(), paragraph.mid(join - 11, 21));

    // Find matches words on either side of the join.
    PageFindBar find;
    find.setPage(&view);
    find.open(paragraph.mid(join - 8, 16));
    ASSERT_FALSE(find.found().isEmpty());
    EXPECT_TRUE(std::any_of(find.found().cbegin(), find.found().cend(), [&](const auto &match) {
        return match.first == at - 9 && match.second == at + 8;
    }));
    find.close();
    view.setFocus();

    // Right at the end of a piece and Left at the start of the next move one character.
    caretAtPage(at - 1);
    key(Qt::Key_Right);
    EXPECT_EQ(view.textCursor().position(), at + 1);
    caretAtPage(at);
    key(Qt::Key_Left);
    EXPECT_EQ(view.textCursor().position(), at - 2);
    // A word move from the join goes past the first word of the next piece.
    caretAtPage(at - 1);
    key(Qt::Key_Right, Qt::ControlModifier);
    EXPECT_GT(view.textCursor().position(), at);
    // Home and End reach the ends of the line the paragraph shows.
    if (goesOn(piece(2))) {
        const QTextLayout *before = piece(1).layout();
        const QTextLine last = before->lineAt(before->lineCount() - 1);
        caretAtPage(at + 3);
        key(Qt::Key_Home);
        EXPECT_EQ(view.textCursor().position(), piece(1).position() + last.textStart());
        key(Qt::Key_End);
        EXPECT_EQ(view.textCursor().block(), piece(2));
        EXPECT_GT(view.textCursor().position(), at + 3);
    }
}

} // namespace
} // namespace Quillora::Tests
