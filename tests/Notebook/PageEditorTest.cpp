// The note page as a user drives it: key events, IME, paste and dictation against an offscreen
// page, with the page's invariants checked after every step (the page shows exactly the
// document, block by block; nothing reaches it behind the editor's back; undoing everything gives
// back the file's bytes).

#include "PageEditorFixture.h"

#include <QtCore/QScopeGuard>
#include <QtCore/QSemaphore>
#include <QtCore/QThreadPool>
#include <QtGui/QAccessible>
#include <QtTest/QTest>

using namespace Quillora;
using namespace Quillora::Tests;
using namespace Qt::StringLiterals;

namespace {

TEST_F(PageEditorTest, UntouchedAndOneBlockEditedNotesKeepTheirBytes)
{
    QList<RoundTripSupport::Sample> samples = RoundTripSupport::corpusFiles();
    ASSERT_FALSE(samples.isEmpty());
    const QList<std::pair<const char *, QString>> tricky {
        { "cr only", u"# Title\rline one\r\rsecond\r"_s },
        { "lone cr in code", u"```\na\rb\n```\n\nafter\n"_s },
        { "paragraph separator", u"one\u2029two\n\nnext\n"_s },
        { "line separator and nbsp", u"one\u2028two\u00A0three\n"_s },
        { "bom and front matter", u"\uFEFF---\ntitle: x\n---\n\nBody\n"_s },
        { "zwj emoji and combining marks", u"\U0001F469\u200D\U0001F4BB e\u0301 x\n"_s },
        { "right to left",
          u"\u05E9\u05DC\u05D5\u05DD world\n\n\u0645\u0631\u062D\u0628\u0627\n"_s },
    };
    for (const auto &[name, text] : tricky)
        samples.append({ QString::fromUtf8(name), text });
    for (const auto &sample : samples) {
        SCOPED_TRACE(sample.name.toStdString());
        load(sample.text);
        EXPECT_EQ(editor.markdown(), sample.text);
        // A full read of the page gives back the rendered blocks.
        QTextBlock paragraph = view.document()->begin();
        for (const Block &block : view.noteDocument().blocks) {
            EXPECT_EQ(PageText::runs(paragraph), block.content());
            paragraph = paragraph.next();
        }
        // Typing into the last editable block keeps every other block's bytes.
        const NoteDocument &document = view.noteDocument();
        for (qsizetype i = document.blocks.size() - 1; i >= 0; --i) {
            if (!document.blocks.at(i).isEditable())
                continue;
            const auto offset = DocumentTextMap(document).range(i)->upperBound;
            caretAt(offset);
            type(u"z"_s);
            const NoteDocument after = view.noteDocument();
            for (qsizetype k = 0; k < after.blocks.size(); ++k) {
                if (k != i) {
                    EXPECT_EQ(after.blocks.at(k), loadedDocument.blocks.at(k));
                }
            }
            expectUndoRedoRoundTrip();
            break;
        }
    }
}

TEST_F(PageEditorTest, KeyTablesFollowTheEngineRules)
{
    struct Step {
        QString typed; // typed text, or empty for a key
        Qt::Key key = Qt::Key_unknown;
        Qt::KeyboardModifiers modifiers = Qt::NoModifier;
    };
    struct Case {
        const char *name;
        QString markdown;
        QList<Step> steps;
        QString written; // the page's Markdown after the steps
    };
    const Case cases[] = {
        { "dash space starts a list, Return continues it, Return on empty ends it",
          u""_s,
          { { u"- one"_s },
            { {}, Qt::Key_Return },
            { u"two"_s },
            { {}, Qt::Key_Return },
            { {}, Qt::Key_Return },
            { u"after"_s } },
          u"- one\n- two\n\nafter"_s },
        { "hash space makes a title", u""_s, { { u"# Title"_s } }, u"# Title"_s },
        { "Backspace at a list item's start ends the list",
          u"- item\n"_s,
          { { {}, Qt::Key_Home }, { {}, Qt::Key_Backspace } },
          u"item\n"_s },
        { "Return inside a paragraph splits it",
          u"left right\n"_s,
          { { {}, Qt::Key_Home },
            { {}, Qt::Key_Right },
            { {}, Qt::Key_Right },
            { {}, Qt::Key_Right },
            { {}, Qt::Key_Right },
            { {}, Qt::Key_Return } },
          u"left\n\nright\n"_s },
        { "Backspace at a paragraph's start joins it to the one before",
          u"one\n\ntwo\n"_s,
          { { {}, Qt::Key_Down }, { {}, Qt::Key_Home }, { {}, Qt::Key_Backspace } },
          u"onetwo\n"_s },
        { "closing stars make bold", u""_s, { { u"a **b**"_s } }, u"a **b**"_s },
        { "the largest ordered number continues without overflow",
          u""_s,
          { { u"9223372036854775807. x"_s }, { {}, Qt::Key_Return }, { u"y"_s } },
          u"9223372036854775807. x\n9223372036854775807. y"_s },
        { "Ctrl+Backspace deletes the previous word",
          u"keep these words\n"_s,
          { { {}, Qt::Key_End }, { {}, Qt::Key_Backspace, Qt::ControlModifier } },
          u"keep these\n"_s },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        load(c.markdown);
        caretAt(0);
        for (const Step &step : c.steps) {
            if (!step.typed.isEmpty())
                type(step.typed);
            else
                key(step.key, step.modifiers);
        }
        EXPECT_EQ(editor.markdown(), c.written);
        expectUndoRedoRoundTrip();
    }
}

// What the page shows of its blocks: kind, quote depth, list levels with their numbers, task box
// and text.
std::string shown(const NoteDocument &document)
{
    std::string out;
    for (const Block &block : document.blocks) {
        out += "[" + std::to_string(int(block.kind().kind)) + " q"
            + std::to_string(block.quoteDepth());
        for (const ListLevel &level : block.listPath())
            out += (level.kind == ListKind::bulleted ? " -" : " ") + std::to_string(level.number);
        if (block.checkbox())
            out += *block.checkbox() ? " [x]" : " [ ]";
        out += "] " + block.text().toStdString() + "\n";
    }
    return out;
}

// Lists, headings and paragraphs typed one under another come back as typed when the note is
// opened again: the same blocks with the same numbers, and the same bytes when written again. A
// numbered list ended with Return on its empty item and another started under it with a number
// of its own stays two lists.
TEST_F(PageEditorTest, BlocksTypedOneUnderAnotherComeBackAsTyped)
{
    struct Step {
        QString typed; // typed text, or empty for Return
    };
    struct Case {
        const char *name;
        QString markdown; // the note typed into, the caret at its end
        QList<Step> steps;
        QString written;
    };
    const Step enter;
    const QList<Case> cases {
        { "a numbered list ended, then one started at 7",
          u""_s,
          { { u"1. first"_s }, enter, { u"second"_s }, enter, enter, { u"7) seventh"_s } },
          u"1. first\n2. second\n7) seventh"_s },
        { "a numbered list ended, then one started again at 1",
          u""_s,
          { { u"1. a"_s }, enter, { u"b"_s }, enter, enter, { u"1. again"_s } },
          u"1. a\n2. b\n1) again"_s },
        { "a list in a quote ended, then another in the quote",
          u""_s,
          { { u"> 1. a"_s }, enter, enter, { u"5. b"_s } },
          u"> 1. a\n> 5) b"_s },
        { "a list read from the note, ended, then one started at 7",
          u"1. first\n2. second\n"_s,
          { enter, enter, { u"7) seventh"_s } },
          u"1. first\n2. second\n7) seventh\n"_s },
        { "two bulleted lists in a row",
          u""_s,
          { { u"- a"_s }, enter, enter, { u"- b"_s } },
          u"- a\n- b"_s },
        { "a numbered list, then a paragraph",
          u""_s,
          { { u"1. a"_s }, enter, enter, { u"after"_s } },
          u"1. a\n\nafter"_s },
        { "headings and paragraphs",
          u""_s,
          { { u"# Title"_s }, enter, { u"text"_s }, enter, { u"## Part"_s }, enter, { u"more"_s } },
          u"# Title\n\ntext\n\n## Part\n\nmore"_s },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        load(c.markdown);
        caretAtEnd();
        for (const Step &step : c.steps) {
            if (step.typed.isEmpty())
                key(Qt::Key_Return);
            else
                type(step.typed);
        }
        const std::string typed = shown(view.noteDocument());
        const QString written = editor.markdown();
        EXPECT_EQ(written.toStdString(), c.written.toStdString());
        // Another note opened and this one again.
        load(u"Another note\n"_s);
        load(written);
        EXPECT_EQ(shown(view.noteDocument()), typed) << written.toStdString();
        EXPECT_EQ(editor.markdown().toStdString(), written.toStdString());
    }
}

// Edits of a numbered list as the user makes them, with keys and pastes: the items after the one
// put in, split off, pasted, joined or taken out count on, on the page and in the file alike, and
// the note opened again shows the same. A list the user numbered himself under another keeps its
// numbers. Undoing the edit gives back the note's bytes.
TEST_F(PageEditorTest, NumberedListsCountOnAfterEveryEdit)
{
    struct Step {
        QString typed; // typed text, else a pasted text when `pasted`, else a key
        Qt::Key key = Qt::Key_unknown;
        Qt::KeyboardModifiers modifiers = Qt::NoModifier;
        bool pasted = false;
    };
    const auto keyed = [](Qt::Key k, Qt::KeyboardModifiers m = Qt::NoModifier) {
        return Step { {}, k, m, false };
    };
    const auto paste = [](const QString &text) { return Step { text, Qt::Key_unknown, {}, true }; };
    struct Case {
        const char *name;
        QString markdown;
        std::int64_t caret; // characters into the page
        QList<Step> steps;
        QString written;
    };
    const QString list = u"1. one\n2. two\n3. three\n"_s;
    const std::int64_t afterOne = 3;
    const std::int64_t beforeTwo = 4;
    const QList<Case> cases {
        { "Return at an item's end, then typing",
          list,
          afterOne,
          { keyed(Qt::Key_Return), { u"new"_s } },
          u"1. one\n2. new\n3. two\n4. three\n"_s },
        { "Return in the middle of an item",
          list,
          beforeTwo + 2,
          { keyed(Qt::Key_Return) },
          u"1. one\n2. tw\n3. o\n4. three\n"_s },
        { "Return on an empty item ends the list there",
          list,
          afterOne,
          { keyed(Qt::Key_Return), keyed(Qt::Key_Return), { u"after"_s } },
          u"1. one\n\nafter\n\n3. two\n4. three\n"_s },
        { "one line pasted into an item",
          list,
          afterOne,
          { paste(u"X"_s) },
          u"1. oneX\n2. two\n3. three\n"_s },
        { "two lines pasted into an item",
          list,
          afterOne,
          { paste(u"A\nB"_s) },
          u"1. oneA\n2. B\n3. two\n4. three\n"_s },
        { "two lines and a line end pasted at an item's end",
          list,
          afterOne,
          { paste(u"A\nB\n"_s) },
          u"1. oneA\n2. B\n3. two\n4. three\n"_s },
        { "two lines and a line end pasted in the middle of an item",
          list,
          1,
          { paste(u"A\nB\n"_s) },
          u"1. oA\n2. B\n3. ne\n4. two\n5. three\n"_s },
        { "two paragraphs pasted into an item",
          list,
          afterOne,
          { paste(u"A\n\nB"_s) },
          u"1. oneA\n2. B\n3. two\n4. three\n"_s },
        { "an item deleted",
          list,
          afterOne,
          { keyed(Qt::Key_Down, Qt::ShiftModifier), keyed(Qt::Key_Delete) },
          u"1. one\n2. three\n"_s },
        { "the first item deleted",
          list,
          0,
          { keyed(Qt::Key_Down, Qt::ShiftModifier), keyed(Qt::Key_Delete) },
          u"1. two\n2. three\n"_s },
        { "two items joined with Backspace",
          list,
          beforeTwo,
          { keyed(Qt::Key_Backspace), keyed(Qt::Key_Backspace) },
          u"1. onetwo\n2. three\n"_s },
        { "two items joined with Delete",
          list,
          afterOne,
          { keyed(Qt::Key_Delete) },
          u"1. onetwo\n2. three\n"_s },
        { "items nested under an item follow it",
          u"1. one\n   - sub\n2. two\n"_s,
          afterOne,
          { keyed(Qt::Key_Return), { u"new"_s } },
          u"1. one\n2. new\n   - sub\n3. two\n"_s },
        { "a quoted list",
          u"> 1. a\n> 2. b\n"_s,
          1,
          { keyed(Qt::Key_Return), { u"x"_s } },
          u"> 1. a\n> 2. x\n> 3. b\n"_s },
        { "a list numbered by the user under another keeps its numbers",
          u"1. first\n2. second\n7) seventh\n8) eighth\n"_s,
          5,
          { keyed(Qt::Key_Return), { u"x"_s } },
          u"1. first\n2. x\n3. second\n7) seventh\n8) eighth\n"_s },
        { "the item above a list numbered by the user deleted",
          u"1. first\n2. second\n7) seventh\n8) eighth\n"_s,
          5,
          { keyed(Qt::Key_Down, Qt::ShiftModifier), keyed(Qt::Key_End, Qt::ShiftModifier),
            keyed(Qt::Key_Delete) },
          u"1. first\n7) seventh\n8) eighth\n"_s },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        load(c.markdown);
        caretAt(c.caret);
        for (const Step &step : c.steps) {
            if (step.pasted) {
                auto *data = new QMimeData;
                data->setText(step.typed);
                pasteWithKey(view, data);
                expectInvariants();
            } else if (!step.typed.isEmpty()) {
                type(step.typed);
            } else {
                key(step.key, step.modifiers);
            }
        }
        const std::string page = shown(view.noteDocument());
        const QString written = editor.markdown();
        EXPECT_EQ(written.toStdString(), c.written.toStdString()) << page;
        EXPECT_EQ(MarkdownWriter::write(view.noteDocument()), written);
        // The file says what the page shows, and so does the note opened again.
        EXPECT_EQ(shown(MarkdownReader::read(written)), page) << written.toStdString();
        expectUndoRedoRoundTrip();
        load(written);
        EXPECT_EQ(shown(view.noteDocument()), page);
        EXPECT_EQ(editor.markdown().toStdString(), written.toStdString());
    }
}

TEST_F(PageEditorTest, UndoOfARuleRestoresTheBlockNotJustTheText)
{
    load(u""_s);
    type(u"# "_s);
    ASSERT_TRUE(view.noteDocument().blocks.first().kind().is(BlockKind::Case::heading));
    type(u"Title"_s);
    ASSERT_TRUE(editor.undo()); // the typed title
    ASSERT_TRUE(editor.undo()); // the rule: the typed "#" is back, as text of a paragraph
    EXPECT_TRUE(view.noteDocument().blocks.first().kind().is(BlockKind::Case::paragraph));
    EXPECT_EQ(view.noteDocument().blocks.first().text(), u"#"_s);
    ASSERT_TRUE(editor.undo());
    EXPECT_EQ(editor.markdown(), u""_s);

    load(u""_s);
    type(u"- "_s);
    ASSERT_TRUE(editor.undo());
    const Block &block = view.noteDocument().blocks.first();
    EXPECT_TRUE(block.listPath().isEmpty());
    EXPECT_EQ(block.text(), u"-"_s);
}

TEST_F(PageEditorTest, ClosedBlocksRefuseEveryKindOfInput)
{
    const QString markdown = u"---\ntitle: x\n---\n\n| a | b |\n|---|---|\n| 1 | 2 |\n\n---\n"_s;
    load(markdown);
    for (qsizetype i = 0; i < view.noteDocument().blocks.size(); ++i) {
        caretAt(DocumentTextMap(view.noteDocument()).range(i)->lowerBound + 1);
        type(u"x"_s);
        key(Qt::Key_Backspace);
        key(Qt::Key_Delete);
        auto *data = new QMimeData;
        data->setText(u"pasted"_s);
        pasteWithKey(view, data);
        QInputMethodEvent ime(QString(), {});
        ime.setCommitString(u"ü"_s);
        QApplication::sendEvent(&view, &ime);
        expectInvariants();
    }
    EXPECT_EQ(editor.markdown(), markdown) << editor.markdown().toStdString();
    EXPECT_FALSE(editor.canUndo());
}

TEST_F(PageEditorTest, PasteKeepsLinesAndMergesMarkdownAsBlocks)
{
    struct Case {
        const char *name;
        QString plain;
        QString html; // empty for a plain paste
        QString written;
    };
    const Case cases[] = {
        { "LF", u"one\ntwo"_s, {}, u"start one\n\ntwo\n"_s },
        { "CR LF", u"one\r\ntwo"_s, {}, u"start one\n\ntwo\n"_s },
        { "CR", u"one\rtwo"_s, {}, u"start one\n\ntwo\n"_s },
        { "blank lines between", u"one\n\ntwo"_s, {}, u"start one\n\ntwo\n"_s },
        { "several blank lines and one of spaces between",
          u"one\n\n \t\n\ntwo"_s,
          {},
          u"start one\n\ntwo\n"_s },
        { "HTML beside Markdown keeps the structure", u"# Head\n\n- a\n- b"_s, u"<h1>Head</h1>"_s,
          u"start\n\n# Head\n\n- a\n- b\n"_s },
        { "the pasted blocks keep their own spelling", u"__Bold__ words\n\n* a\n* b"_s,
          u"<b>Bold</b>"_s, u"start\n\n__Bold__ words\n\n* a\n* b\n"_s },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        load(u"start\n"_s);
        caretAtEnd();
        if (c.html.isEmpty())
            type(u" "_s);
        auto *data = new QMimeData;
        data->setText(c.plain);
        if (!c.html.isEmpty())
            data->setHtml(c.html);
        QTest::keyClick(&view, Qt::Key_End);
        pasteWithKey(view, data);
        expectInvariants();
        EXPECT_EQ(editor.markdown(), c.written);
        expectUndoRedoRoundTrip();
    }

    // An image carries no text: nothing happens.
    load(u"start\n"_s);
    auto *image = new QMimeData;
    image->setImageData(QImage(4, 4, QImage::Format_RGB32));
    pasteWithKey(view, image);
    EXPECT_EQ(editor.markdown(), u"start\n"_s);

    // A megabyte of plain text goes in whole.
    load(u"\n"_s);
    QString big;
    while (big.size() < 1'000'000)
        big += u"A line of pasted text that goes on for a while.\n"_s;
    auto *large = new QMimeData;
    large->setText(big);
    pasteWithKey(view, large);
    expectInvariants();
    EXPECT_GE(view.string().size(), 1'000'000 - 2);
}

// Plain text as an editor or a terminal puts it on the clipboard: its paragraphs are separated by
// one blank line, and so they are written and read back. Its characters stay literal.
TEST_F(PageEditorTest, PastedPlainParagraphsKeepOneBlankLineBetween)
{
    load(u""_s);
    auto *data = new QMimeData;
    data->setText(u"Intro line\n\n- one\n- two\n\nA **strong** word.\n"_s);
    pasteWithKey(view, data);
    expectInvariants();
    const QString written = editor.markdown();
    EXPECT_EQ(written.toStdString(),
              "Intro line\n\n\\- one\n\n\\- two\n\nA \\*\\*strong\\*\\* word.");
    QStringList texts;
    for (const Block &block : MarkdownReader::read(written).blocks)
        texts.append(block.text());
    EXPECT_EQ(texts,
              QStringList({ u"Intro line"_s, u"- one"_s, u"- two"_s, u"A **strong** word."_s }));
    expectUndoRedoRoundTrip();

    // Into code, every line is the code's, blank ones too, and the code stays one block.
    load(u"```\nx\n```\n"_s);
    caretAt(1);
    auto *code = new QMimeData;
    code->setText(u"\n\ny"_s);
    pasteWithKey(view, code);
    expectInvariants();
    EXPECT_EQ(editor.markdown().toStdString(), "```\nx\n\ny\n```\n");
    expectUndoRedoRoundTrip();
}

TEST_F(PageEditorTest, ImePreeditPassesAndCommitIsOneEdit)
{
    load(u"abc\n"_s);
    caretAtEnd();
    QInputMethodEvent preedit(u"ü"_s, {});
    QApplication::sendEvent(&view, &preedit);
    EXPECT_EQ(view.noteDocument().blocks.first().text(), u"abc"_s);
    QInputMethodEvent commit(QString(), {});
    commit.setCommitString(u"ü"_s);
    QApplication::sendEvent(&view, &commit);
    expectInvariants();
    EXPECT_EQ(editor.markdown(), u"abcü\n"_s);
    expectUndoRedoRoundTrip();
}

TEST_F(PageEditorTest, PushFollowsTheLastChangeAndCarriesItsRevision)
{
    QList<std::pair<QString, quint64>> pushed;
    QObject::connect(&editor, &PageEditor::pushed, [&](const QString &text, quint64 revision) {
        pushed.append({ text, revision });
    });
    load(u"abc\n"_s);
    caretAtEnd();
    QElapsedTimer waited;
    waited.start();
    type(u"defgh"_s);
    EXPECT_TRUE(pushed.isEmpty());
    ASSERT_TRUE(QTest::qWaitFor([&] { return !pushed.isEmpty(); }, 10000));
    EXPECT_GE(waited.elapsed(), PageEditor::pushDelayMs - 1);
    QTest::qWait(50);
    ASSERT_EQ(pushed.size(), 1);
    EXPECT_EQ(pushed.first().first, u"abcdefgh\n"_s);
    // A draft that comes back with the push's revision is the page's own; one without is not.
    EXPECT_TRUE(editor.isOwn(pushed.first().second));
    EXPECT_FALSE(editor.isOwn(std::nullopt));
    EXPECT_TRUE(editor.canUndo());
    // A flush hands a pending change over at once, under the next revision.
    type(u"!"_s);
    editor.flush();
    ASSERT_EQ(pushed.size(), 2);
    EXPECT_EQ(pushed.last().first, u"abcdefgh!\n"_s);
    EXPECT_FALSE(editor.isOwn(pushed.first().second));
    EXPECT_TRUE(editor.isOwn(pushed.last().second));
    // With every change pushed, a flush has nothing to hand over.
    editor.flush();
    EXPECT_EQ(pushed.size(), 2);
}

// A long note of ordinary paragraphs, its pushes kept, the caret at the end of its middle
// paragraph. The paragraphs are what the file must say.
class PageEditorLongNoteTest : public PageEditorTest {
protected:
    void SetUp() override
    {
        QObject::connect(&editor, &PageEditor::pushed,
                         [this](const QString &text, quint64 revision) {
                             pushed.append({ text, revision });
                         });
        // Few blocks of many characters each: the note is long, the page checks stay quick.
        const QString sentence
            = u"says *what* it says, with a [link](https://example.com) in it. "_s;
        for (int i = 0; paragraphs.join(u"\n\n"_s).size() < 512 * 1024; ++i)
            paragraphs.append(u"Paragraph "_s + QString::number(i) + u' '
                              + sentence.repeated(24).trimmed());
        load(markdown());
        // Long enough in characters, not only in bytes, to be written away from the window.
        ASSERT_GE(view.document()->characterCount(), 256 * 1024);
        middle = paragraphs.size() / 2;
        cursor = QTextCursor(view.document()->findBlockByNumber(int(middle)));
        cursor.movePosition(QTextCursor::EndOfBlock);
        view.setTextCursor(cursor);
    }

    QString markdown() const { return paragraphs.join(u"\n\n"_s) + u'\n'; }

    void typeAtStart(const QString &text)
    {
        cursor.movePosition(QTextCursor::Start);
        view.setTextCursor(cursor);
        type(text);
        paragraphs[0].prepend(text);
    }

    QList<std::pair<QString, quint64>> pushed;
    QStringList paragraphs;
    qsizetype middle = 0;
    QTextCursor cursor;
};

// A long note of ordinary paragraphs is written whole at its first push away from the page's
// thread, and the pushes after it write only what changed from what that write recorded: each
// carries the bytes as typed.
TEST_F(PageEditorLongNoteTest, ItIsPushedAsTyped)
{
    type(u"x"_s);
    paragraphs[middle] += u'x';
    ASSERT_TRUE(QTest::qWaitFor([&] { return !pushed.isEmpty(); }, 10000));
    EXPECT_EQ(pushed.last().first, markdown());

    type(u"y"_s);
    paragraphs[middle] += u'y';
    ASSERT_TRUE(QTest::qWaitFor([&] { return pushed.size() > 1; }, 10000));
    type(u"z"_s);
    paragraphs[middle] += u'z';
    editor.flush();
    ASSERT_GE(pushed.size(), 3);
    EXPECT_EQ(pushed.last().first, markdown());

    typeAtStart(u"A"_s);
    editor.flush();
    EXPECT_EQ(pushed.last().first, markdown());
    expectInvariants();
}

// A long note's push is written on a worker. A key typed before that write is back makes it
// stale: its text is never pushed and what it recorded is not kept, and the next push, written
// from the record before it and told of every change since, carries the bytes as typed.
TEST_F(PageEditorLongNoteTest, AKeyTypedWhileItIsWrittenIsPushedByTheNextWrite)
{
    type(u"x"_s);
    paragraphs[middle] += u'x';
    ASSERT_TRUE(QTest::qWaitFor([&] { return !pushed.isEmpty(); }, 10000));
    ASSERT_EQ(pushed.last().first, markdown());

    // The workers are held: the next write waits for one.
    QThreadPool &pool = *QThreadPool::globalInstance();
    const int threads = pool.maxThreadCount();
    QSemaphore held;
    QSemaphore started;
    pool.setMaxThreadCount(1);
    pool.start([&] {
        started.release();
        held.acquire();
    });
    // A test that stops early still lets the worker go.
    auto letGo = qScopeGuard([&] {
        held.release();
        pool.setMaxThreadCount(threads);
    });
    started.acquire();
    type(u"y"_s);
    paragraphs[middle] += u'y';
    const quint64 writing = pushed.last().second + 1;
    ASSERT_TRUE(QTest::qWaitFor([&] { return editor.isOwn(writing); }, 10000));
    // Typed while that write waits.
    typeAtStart(u"A"_s);
    letGo.dismiss();
    held.release();
    pool.setMaxThreadCount(threads);
    ASSERT_TRUE(QTest::qWaitFor([&] { return pushed.size() > 1; }, 10000));
    ASSERT_EQ(pushed.size(), 2);
    EXPECT_NE(pushed.last().second, writing);
    EXPECT_EQ(pushed.last().first, markdown());
    type(u"z"_s);
    paragraphs[0].insert(1, u'z');
    editor.flush();
    EXPECT_EQ(pushed.last().first, markdown());
    expectInvariants();
}

TEST_F(PageEditorTest, LookChangeKeepsTextSelectionAndUndo)
{
    load(u"# Title\n\nSome body text.\n"_s);
    caretAt(10);
    type(u"x"_s);
    QTextCursor selection = view.textCursor();
    selection.setPosition(2);
    selection.setPosition(5, QTextCursor::KeepAnchor);
    view.setTextCursor(selection);
    const QString text = view.string();
    for (const std::int64_t step : { 0, 3, 1 }) {
        for (const auto mode : DocumentPalette::allModes) {
            view.setLook({ DocumentScale::step(step), mode });
            expectInvariants();
            EXPECT_EQ(view.string(), text);
            EXPECT_EQ(view.textCursor().selectionStart(), 2);
            EXPECT_EQ(view.textCursor().selectionEnd(), 5);
        }
    }
    EXPECT_TRUE(editor.canUndo());
    expectUndoRedoRoundTrip();
}

TEST_F(PageEditorTest, FormatCommandsChangeTheDocument)
{
    load(u"plain words\n"_s);
    QTextCursor selection = view.textCursor();
    selection.setPosition(0);
    selection.setPosition(5, QTextCursor::KeepAnchor);
    view.setTextCursor(selection);
    ASSERT_TRUE(editor.perform(EditorCommand::make(EditorCommand::Case::toggleBold)));
    expectInvariants();
    ASSERT_TRUE(editor.perform(EditorCommand::setLevelTo(BlockLevel::section)));
    expectInvariants();
    EXPECT_EQ(editor.markdown(), u"## **plain** words\n"_s);
    expectUndoRedoRoundTrip();
}

TEST_F(PageEditorTest, LiveCaptureRefusesEveryOtherChangeAndIsOneStep)
{
    load(u"Before\n"_s);
    caretAtEnd();
    editor.beginCapture();
    view.setCaptureStreaming(true);
    const std::int64_t at = caret();
    ASSERT_TRUE(view.replaceText(view.textCursor().position(), view.textCursor().position(),
                                 u" dictated words"_s, EditOrigin::capture));
    view.setPendingCaptureRange(CharacterRange { at + 9, at + 15 });
    // The user types, pastes and undoes meanwhile: none of it lands.
    type(u"zz"_s);
    key(Qt::Key_Backspace);
    auto *data = new QMimeData;
    data->setText(u"paste"_s);
    pasteWithKey(view, data);
    EXPECT_FALSE(editor.undo());
    EXPECT_FALSE(editor.perform(EditorCommand::make(EditorCommand::Case::toggleBold)));
    EXPECT_EQ(view.string(), u"Before dictated words"_s);
    // Shrinking, then settling.
    ASSERT_TRUE(view.replaceText(6, view.document()->characterCount() - 1, u" said"_s,
                                 EditOrigin::capture));
    view.setPendingCaptureRange(std::nullopt);
    view.setCaptureStreaming(false);
    editor.endCapture();
    expectInvariants();
    EXPECT_EQ(editor.markdown(), u"Before said\n"_s);
    ASSERT_TRUE(editor.undo());
    EXPECT_EQ(editor.markdown(), loaded);
    EXPECT_FALSE(editor.canUndo());

    // Cancel restores the page without leaving a step.
    caretAtEnd();
    editor.beginCapture();
    ASSERT_TRUE(view.replaceText(6, 6, u" gone"_s, EditOrigin::capture));
    editor.cancelCapture();
    expectInvariants();
    EXPECT_EQ(editor.markdown(), loaded);
    EXPECT_TRUE(editor.canRedo());
}

TEST_F(PageEditorTest, FuzzedNotesTypedInto)
{
    std::mt19937 random(7);
    const QList<RoundTripSupport::Sample> samples = RoundTripSupport::generatedDocuments(12);
    const Qt::Key keys[]
        = { Qt::Key_Return, Qt::Key_Backspace, Qt::Key_Delete, Qt::Key_Left, Qt::Key_Right,
            Qt::Key_Up,     Qt::Key_Down,      Qt::Key_Home,   Qt::Key_End };
    const QString words[] = { u"a"_s, u"- "_s, u"# "_s, u"**x**"_s, u"> "_s, u"1. "_s, u" "_s };
    for (const auto &sample : samples) {
        SCOPED_TRACE(sample.name.toStdString());
        load(sample.text);
        for (int i = 0; i < 40; ++i) {
            if (random() % 2)
                key(keys[random() % std::size(keys)]);
            else
                type(words[random() % std::size(words)]);
            if (HasFatalFailure())
                return;
        }
        expectUndoRedoRoundTrip();
    }
}

} // namespace

// A selection a screen reader sets through the accessibility interface counts UTF-16 units, and
// may end between the halves of an emoji or between a letter and its accent: each end counts
// that character, so what is typed over it never leaves half a character behind.
TEST_F(PageEditorTest, ASelectionSetInsideCharactersCountsThem)
{
    load(u"I \U0001F600 cafe\u0301 au lait\n"_s);
    QAccessibleInterface *page = QAccessible::queryAccessibleInterface(&view);
    ASSERT_TRUE(page && page->textInterface());
    // 3 falls inside the emoji (2–3), 9 between the "e" and its accent (8–9).
    page->textInterface()->setSelection(0, 3, 9);
    ASSERT_EQ(view.textCursor().selectionStart(), 3);
    ASSERT_EQ(view.textCursor().selectionEnd(), 9);
    const auto range = editor.selectedRange();
    ASSERT_TRUE(range);
    EXPECT_EQ(range->lowerBound.offset, 3) << "I, the space and the emoji";
    EXPECT_EQ(range->upperBound.offset, 8) << "up to and with the accented e";
    QTest::keyClicks(&view, u"!"_s);
    expectInvariants();
    EXPECT_EQ(editor.markdown(), u"I \U0001F600! au lait\n"_s);
}
