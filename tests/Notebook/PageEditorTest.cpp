// The note page as a user drives it: key events, IME, paste and dictation against an offscreen
// page, with the page's invariants checked after every step (the page shows exactly the
// document, block by block; nothing reaches it behind the editor's back; undoing everything gives
// back the file's bytes).

#include "app/Notebook/NoteBodyTextView.h"
#include "app/Notebook/NoteLinkSheet.h"
#include "app/Notebook/SelectionBar.h"
#include "app/Notebook/PageEditor.h"
#include "app/Notebook/PageText.h"

#include "../Editor/RoundTripSupport.h"

#include "Base/Text.h"
#include "Editor/MarkdownReader.h"
#include "Editor/MarkdownWriter.h"

#include <QtCore/QElapsedTimer>
#include <QtCore/QMimeData>
#include <QtGui/QAccessible>
#include <QtGui/QInputMethodEvent>
#include <QtGui/QAbstractTextDocumentLayout>
#include <QtGui/QTextBlock>
#include <QtGui/QTextFrame>
#include <QtGui/QTextLayout>
#include <QtTest/QSignalSpy>
#include <QtTest/QTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QScrollBar>
#include <QtWidgets/QToolButton>

#include <gtest/gtest.h>

#include <memory>
#include <random>

using namespace Quillora;
using namespace Qt::StringLiterals;

namespace {

class PageEditorTest : public ::testing::Test {
protected:
    NoteBodyTextView view;
    PageEditor editor { &view };
    QString loaded;
    NoteDocument loadedDocument;

    void load(const QString &markdown)
    {
        loaded = markdown;
        editor.open(markdown);
        loadedDocument = view.noteDocument();
        expectInvariants();
    }

    // The page is the document: raw text, one paragraph per block carrying its id, no stray
    // change.
    void expectInvariants()
    {
        const NoteDocument &document = view.noteDocument();
        EXPECT_EQ(view.string(), DocumentTextMap(document).text());
        ASSERT_EQ(view.document()->blockCount(), document.blocks.size());
        QTextBlock paragraph = view.document()->begin();
        for (const Block &block : document.blocks) {
            EXPECT_EQ(PageText::blockOf(paragraph), block.id());
            EXPECT_EQ(PageText::runs(paragraph), block.content()) << block.text().toStdString();
            paragraph = paragraph.next();
        }
        EXPECT_EQ(view.strayChanges(), 0);
    }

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
    std::int64_t caret() const
    {
        return Text::graphemeIndex(view.string(), view.textCursor().position());
    }

    // Undo to the start gives the loaded blocks and bytes; redo to the end gives the last ones.
    void expectUndoRedoRoundTrip()
    {
        const NoteDocument final = view.noteDocument();
        while (editor.canUndo()) {
            ASSERT_TRUE(editor.undo());
            expectInvariants();
        }
        EXPECT_EQ(view.noteDocument(), loadedDocument);
        EXPECT_EQ(editor.markdown(), loaded);
        while (editor.canRedo()) {
            ASSERT_TRUE(editor.redo());
            expectInvariants();
        }
        EXPECT_EQ(view.noteDocument(), final);
    }

    void type(const QString &text)
    {
        QTest::keyClicks(&view, text);
        expectInvariants();
    }
    void key(Qt::Key k, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        QTest::keyClick(&view, k, modifiers);
        expectInvariants();
    }
};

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
        QMimeData data;
        data.setText(u"pasted"_s);
        view.insertFromMimeDataForTest(&data);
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
        { "blank lines between", u"one\n\ntwo"_s, {}, u"start one\n\n\n\ntwo\n"_s },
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
        QMimeData data;
        data.setText(c.plain);
        if (!c.html.isEmpty())
            data.setHtml(c.html);
        QTest::keyClick(&view, Qt::Key_End);
        view.insertFromMimeDataForTest(&data);
        expectInvariants();
        EXPECT_EQ(editor.markdown(), c.written);
        expectUndoRedoRoundTrip();
    }

    // An image carries no text: nothing happens.
    load(u"start\n"_s);
    QMimeData image;
    image.setImageData(QImage(4, 4, QImage::Format_RGB32));
    view.insertFromMimeDataForTest(&image);
    EXPECT_EQ(editor.markdown(), u"start\n"_s);

    // A megabyte of plain text goes in whole.
    load(u"\n"_s);
    QString big;
    while (big.size() < 1'000'000)
        big += u"A line of pasted text that goes on for a while.\n"_s;
    QMimeData large;
    large.setText(big);
    view.insertFromMimeDataForTest(&large);
    expectInvariants();
    EXPECT_GE(view.string().size(), 1'000'000 - 2);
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

TEST_F(PageEditorTest, PushFollowsTheLastChangeAndItsEchoDoesNotReload)
{
    QStringList pushed;
    QObject::connect(&editor, &PageEditor::pushed,
                     [&](const QString &text) { pushed.append(text); });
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
    EXPECT_EQ(pushed.first(), u"abcdefgh\n"_s);
    // The echo keeps caret and undo.
    const int position = view.textCursor().position();
    editor.load(pushed.first());
    EXPECT_EQ(view.textCursor().position(), position);
    EXPECT_TRUE(editor.canUndo());
    // A flush hands a pending change over at once.
    type(u"!"_s);
    EXPECT_EQ(editor.flush(), u"abcdefgh!\n"_s);
    EXPECT_EQ(pushed.size(), 2);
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
    view.isCaptureStreaming = true;
    const std::int64_t at = caret();
    ASSERT_TRUE(view.replaceText(view.textCursor().position(), view.textCursor().position(),
                                 u" dictated words"_s, EditOrigin::capture));
    view.setPendingCaptureRange(CharacterRange { at + 9, at + 15 });
    // The user types, pastes and undoes meanwhile: none of it lands.
    type(u"zz"_s);
    key(Qt::Key_Backspace);
    QMimeData data;
    data.setText(u"paste"_s);
    view.insertFromMimeDataForTest(&data);
    EXPECT_FALSE(editor.undo());
    EXPECT_FALSE(editor.perform(EditorCommand::make(EditorCommand::Case::toggleBold)));
    EXPECT_EQ(view.string(), u"Before dictated words"_s);
    // Shrinking, then settling.
    ASSERT_TRUE(view.replaceText(6, view.document()->characterCount() - 1, u" said"_s,
                                 EditOrigin::capture));
    view.setPendingCaptureRange(std::nullopt);
    view.isCaptureStreaming = false;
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

namespace {

TEST_F(PageEditorTest, FormatKeysAndACarriedStyle)
{
    load(u"plain words\n"_s);
    QTextCursor selection = view.textCursor();
    selection.setPosition(0);
    selection.setPosition(5, QTextCursor::KeepAnchor);
    view.setTextCursor(selection);
    key(Qt::Key_B, Qt::ControlModifier);
    EXPECT_EQ(editor.markdown(), u"**plain** words\n"_s);
    EXPECT_TRUE(editor.validate(MenuCommand::toggleBoldface).checked);
    key(Qt::Key_2, Qt::ControlModifier | Qt::AltModifier);
    EXPECT_EQ(editor.markdown(), u"## **plain** words\n"_s);

    // At a bare caret the style goes with the next typed characters.
    load(u"start\n"_s);
    caretAtEnd();
    key(Qt::Key_I, Qt::ControlModifier);
    EXPECT_EQ(editor.markdown(), u"start\n"_s);
    type(u" slanted"_s);
    EXPECT_EQ(editor.markdown(), u"start _slanted_\n"_s);
    expectUndoRedoRoundTrip();
}

TEST_F(PageEditorTest, ClosingMarkersEndTheRunTheyStyle)
{
    const InlineStyle none = InlineStyle::none;
    const InlineStyle bold = InlineStyle::bold;
    const InlineStyle italic = InlineStyle::italic;
    struct Case {
        const char *name;
        QString closed; // typed key by key, up to and including the closing markers
        InlineRuns runs; // after " world" is typed too
        QString written;
    };
    const Case cases[] = {
        { "double stars",
          u"Hello **bold**"_s,
          { InlineRun(u"Hello "_s), InlineRun(u"bold"_s, bold), InlineRun(u" world"_s) },
          u"Hello **bold** world"_s },
        { "double underscores",
          u"Hello __bold__"_s,
          { InlineRun(u"Hello "_s), InlineRun(u"bold"_s, bold), InlineRun(u" world"_s) },
          u"Hello __bold__ world"_s },
        { "one star",
          u"Hello *slanted*"_s,
          { InlineRun(u"Hello "_s), InlineRun(u"slanted"_s, italic), InlineRun(u" world"_s) },
          u"Hello *slanted* world"_s },
        { "one underscore",
          u"Hello _slanted_"_s,
          { InlineRun(u"Hello "_s), InlineRun(u"slanted"_s, italic), InlineRun(u" world"_s) },
          u"Hello _slanted_ world"_s },
        { "backticks",
          u"Hello `code`"_s,
          { InlineRun(u"Hello "_s), InlineRun(u"code"_s, InlineStyle::code),
            InlineRun(u" world"_s) },
          u"Hello `code` world"_s },
        { "double tildes",
          u"Hello ~~struck~~"_s,
          { InlineRun(u"Hello "_s), InlineRun(u"struck"_s, InlineStyle::strikethrough),
            InlineRun(u" world"_s) },
          u"Hello ~~struck~~ world"_s },
        { "an opening marker left open stays a character",
          u"_a **b**"_s,
          { InlineRun(u"_a "_s), InlineRun(u"b"_s, bold), InlineRun(u" world"_s) },
          u"_a **b** world"_s },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        load(u""_s);
        for (const QChar ch : c.closed)
            type(QString(ch));
        // The caret no longer carries the style the markers closed.
        EXPECT_EQ(view.currentCharFormat().property(PageText::inlineProperty).toInt(),
                  none.rawValue);
        ASSERT_TRUE(editor.typingStyle());
        EXPECT_EQ(*editor.typingStyle(), none);
        for (const QChar ch : u" world"_s)
            type(QString(ch));
        EXPECT_EQ(view.noteDocument().blocks.first().content(), c.runs);
        EXPECT_EQ(editor.markdown(), c.written);
        expectUndoRedoRoundTrip();
    }

    // Inside a styled run the carried style is the run's own.
    load(u""_s);
    type(u"**a *b* c**"_s);
    EXPECT_EQ(editor.markdown(), u"**a *b* c**"_s);

    // A style carried at the caret stays there: moved away, the caret takes its new place's.
    load(u"plain\n"_s);
    caretAtEnd();
    key(Qt::Key_B, Qt::ControlModifier);
    key(Qt::Key_Left);
    type(u"x"_s);
    EXPECT_EQ(editor.markdown(), u"plaixn\n"_s);
}

TEST_F(PageEditorTest, LinkSheetRefusesUnsafeTargetsAndLinksTheText)
{
    load(u"see here\n"_s);
    QTextCursor selection = view.textCursor();
    selection.setPosition(4);
    selection.setPosition(8, QTextCursor::KeepAnchor);
    view.setTextCursor(selection);
    NoteLinkSheet *sheet = editor.presentLinkSheet();
    ASSERT_TRUE(sheet);
    EXPECT_EQ(sheet->text(), u"here"_s);
    for (const QString &bad : { u"javascript:alert(1)"_s, u"ftp://x"_s, u"http:foo"_s, u""_s }) {
        sheet->linkField()->setText(bad);
        EXPECT_FALSE(sheet->commitButton()->isEnabled()) << bad.toStdString();
    }
    sheet->linkField()->setText(u"example.com"_s);
    ASSERT_TRUE(sheet->commitButton()->isEnabled());
    sheet->commitButton()->click();
    expectInvariants();
    EXPECT_EQ(editor.markdown(), u"see [here](https://example.com)\n"_s);
    EXPECT_FALSE(editor.commitLink(u"x"_s, u"javascript:alert(1)"_s, *editor.selectedRange()));

    // Ctrl+click opens only web and mail links.
    QList<QUrl> opened;
    view.openLink = [&](const QUrl &url) { opened.append(url); };
    view.resize(700, 400);
    view.show();
    QApplication::processEvents();
    const QRect at = view.cursorRect(view.textCursor());
    QTest::mouseClick(view.viewport(), Qt::LeftButton, Qt::ControlModifier,
                      at.center() - QPoint(6, 0));
    EXPECT_EQ(opened, QList<QUrl> { QUrl(u"https://example.com"_s) });
    load(u"see [bad](javascript:alert(1))\n"_s);
    caretAtEnd();
    QApplication::processEvents();
    const QRect bad = view.cursorRect(view.textCursor());
    QTest::mouseClick(view.viewport(), Qt::LeftButton, Qt::ControlModifier,
                      bad.center() - QPoint(6, 0));
    EXPECT_EQ(opened.size(), 1);
}

TEST_F(PageEditorTest, SelectionBarAfterAPointerSelectionOnly)
{
    load(u"some words to select on the page\n"_s);
    // Wide enough that the bar over the first words needs no pulling in from the side.
    view.resize(1000, 400);
    view.show();
    view.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&view));
    view.setFocus();
    ASSERT_TRUE(QTest::qWaitFor([&] { return view.hasFocus(); }));
    SelectionBar *bar = view.selectionBar();
    // From the keyboard: never.
    caretAt(0);
    key(Qt::Key_Right, Qt::ShiftModifier);
    key(Qt::Key_Right, Qt::ShiftModifier);
    QTest::qWait(400);
    EXPECT_TRUE(view.textCursor().hasSelection());
    EXPECT_FALSE(bar->isVisible());
    // With the pointer: 0.3 s after the button comes up.
    caretAt(0);
    const QPoint from = view.cursorRect(view.textCursor()).center();
    caretAt(10);
    const QPoint to = view.cursorRect(view.textCursor()).center();
    QTest::mousePress(view.viewport(), Qt::LeftButton, {}, from);
    QMouseEvent move(QEvent::MouseMove, to, view.viewport()->mapToGlobal(to), Qt::NoButton,
                     Qt::LeftButton, {});
    QApplication::sendEvent(view.viewport(), &move);
    QElapsedTimer released;
    released.start();
    QTest::mouseRelease(view.viewport(), Qt::LeftButton, {}, to);
    ASSERT_TRUE(view.textCursor().hasSelection());
    EXPECT_FALSE(bar->isVisible());
    // It shows once the dwell has passed, never before.
    EXPECT_TRUE(QTest::qWaitFor([&] { return bar->isVisible(); }, 5000));
    EXPECT_GE(released.elapsed(), 300 - 1);
    EXPECT_EQ(bar->focusPolicy(), Qt::NoFocus);
    EXPECT_EQ(bar->accessibleName(), u"Formatting"_s);
    // A screen reader meets one named tool bar of buttons named in words.
    QAccessibleInterface *face = QAccessible::queryAccessibleInterface(bar);
    ASSERT_NE(face, nullptr);
    EXPECT_EQ(face->role(), QAccessible::ToolBar);
    EXPECT_EQ(face->text(QAccessible::Name), u"Formatting"_s);
    const QStringList names { u"Title"_s,  u"Section"_s,       u"Body"_s, u"Bold"_s,
                              u"Italic"_s, u"Bulleted list"_s, u"Link"_s };
    for (int i = 0; i < names.size(); ++i) {
        EXPECT_EQ(bar->button(i)->accessibleName(), names.at(i));
        EXPECT_EQ(bar->button(i)->focusPolicy(), Qt::NoFocus);
        EXPECT_EQ(QAccessible::queryAccessibleInterface(bar->button(i))->text(QAccessible::Name),
                  names.at(i));
    }
    // Centred over the selected words, 8 pixels above their line.
    const QRect panel = bar->panelRect().translated(bar->pos());
    const QRect first = view.cursorRect(view.textCursor());
    EXPECT_EQ(panel.bottom() + 1 + 8, first.top());
    EXPECT_NEAR(panel.center().x(), (from.x() + to.x()) / 2.0, 3);
    EXPECT_EQ(panel.height(), 36);
    // Nobody to send to: no send button.
    EXPECT_FALSE(bar->sendButton()->isVisible());
    // Its bold cell formats the selection and shows it on at once; the page keeps the focus.
    EXPECT_FALSE(bar->button(3)->isChecked());
    bar->button(3)->click();
    EXPECT_EQ(editor.markdown(), u"**some words** to select on the page\n"_s);
    EXPECT_TRUE(bar->button(3)->isChecked());
    EXPECT_TRUE(bar->button(2)->isChecked());
    EXPECT_TRUE(view.hasFocus());
    bar->button(5)->click();
    EXPECT_EQ(editor.markdown(), u"- **some words** to select on the page\n"_s);
    EXPECT_TRUE(bar->button(5)->isChecked());
    key(Qt::Key_Escape);
    EXPECT_FALSE(bar->isVisible());
}

TEST(SelectionBarPlacement, AboveTheLineBelowWithoutRoomAndInsideTheSides)
{
    const QSize bar(200, 36);
    const QSize viewport(800, 600);
    const struct {
        const char *name;
        QRect line;
        QPoint expected;
    } cases[] = {
        { "centred above", QRect(300, 200, 100, 20), QPoint(250, 200 - 8 - 36) },
        { "below at the top", QRect(300, 30, 100, 20), QPoint(250, 50 + 8) },
        { "inside the left side", QRect(0, 200, 40, 20), QPoint(8, 156) },
        { "inside the right side", QRect(760, 200, 40, 20), QPoint(800 - 200 - 8, 156) },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(SelectionBar::placement(c.line, bar, viewport), c.expected);
    }
    // Wider than the page less its margins: the right side wins.
    EXPECT_EQ(SelectionBar::placement(QRect(100, 200, 10, 20), QSize(900, 36), viewport).x(),
              800 - 900 - 8);
}

} // namespace

namespace {

TEST_F(PageEditorTest, AChangeBehindTheEditorsBackIsReadBackAndUndoable)
{
    load(u"one\n\ntwo\n"_s);
    QTextCursor stray(view.document());
    stray.setPosition(3);
    stray.insertText(u" more"_s);
    stray.insertBlock();
    stray.insertText(u"split"_s);
    QApplication::processEvents();
    EXPECT_EQ(view.strayChanges(), 3);
    EXPECT_EQ(view.string(), DocumentTextMap(view.noteDocument()).text());
    EXPECT_EQ(editor.markdown(), u"one more\n\nsplit\n\ntwo\n"_s);
    ASSERT_TRUE(editor.undo());
    EXPECT_EQ(editor.markdown(), loaded);
    EXPECT_EQ(view.string(), u"one\ntwo"_s);
}

TEST_F(PageEditorTest, DragWithinThePageMovesAndOtherDropsInsert)
{
    view.resize(700, 400);
    view.show();
    struct Case {
        const char *name;
        QString note;
        int from, to; // the dragged selection (UTF-16 offsets of the page)
        int at; // the drop point
        bool fromThisPage;
        Qt::KeyboardModifiers modifiers;
        bool rich; // the stock drag's data carries HTML beside the text
        QString shown;
    };
    const Case cases[] = {
        { "move backwards", u"one two three\n"_s, 4, 7, 0, true, Qt::NoModifier, false,
          u"twoone  three"_s },
        { "move forwards", u"one two three\n"_s, 4, 7, 13, true, Qt::NoModifier, false,
          u"one  threetwo"_s },
        { "move with the stock drag's HTML", u"one two three\n"_s, 4, 7, 0, true, Qt::NoModifier,
          true, u"twoone  three"_s },
        { "the space at the end of the dragged text moves too", u"one two three\n"_s, 4, 8, 0, true,
          Qt::NoModifier, true, u"two one three"_s },
        { "move into another paragraph", u"first\n\nsecond\n"_s, 0, 5, 12, true, Qt::NoModifier,
          false, u"\nsecondfirst"_s },
        { "move out of a paragraph ahead", u"first\n\nsecond\n"_s, 6, 12, 5, true, Qt::NoModifier,
          false, u"firstsecond\n"_s },
        { "the copy key copies", u"one two three\n"_s, 4, 7, 0, true, Qt::ControlModifier, false,
          u"twoone two three"_s },
        { "a drop from elsewhere inserts", u"one two three\n"_s, 4, 7, 0, false, Qt::NoModifier,
          false, u"twoone two three"_s },
        { "a drop onto the dragged text changes nothing", u"one two three\n"_s, 4, 7, 5, true,
          Qt::NoModifier, false, u"one two three"_s },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        load(c.note);
        QTextCursor selection(view.document());
        selection.setPosition(c.from);
        selection.setPosition(c.to, QTextCursor::KeepAnchor);
        view.setTextCursor(selection);
        QMimeData data;
        data.setText(selection.selectedText());
        if (c.rich)
            data.setHtml(u"<b>"_s + selection.selectedText() + u"</b>"_s);
        QTextCursor target(view.document());
        target.setPosition(c.at);
        QDropEvent drop(QPointF(view.cursorRect(target).center()), Qt::CopyAction | Qt::MoveAction,
                        &data, Qt::LeftButton, c.modifiers);
        view.dropForTest(&drop, c.fromThisPage);
        expectInvariants();
        EXPECT_EQ(view.string(), c.shown);
        // The stock drag must never delete the source itself.
        EXPECT_EQ(drop.dropAction(), Qt::CopyAction);
        if (c.shown == view.string() && c.shown != DocumentTextMap(loadedDocument).text()) {
            // One undo step gives back the note as it was.
            ASSERT_TRUE(editor.undo());
            expectInvariants();
            EXPECT_FALSE(editor.canUndo());
            EXPECT_EQ(editor.markdown(), loaded);
            if (c.fromThisPage && c.modifiers == Qt::NoModifier) {
                // The dragged text is selected again where it was.
                EXPECT_EQ(view.textCursor().selectionStart(), c.from);
                EXPECT_EQ(view.textCursor().selectionEnd(), c.to);
            }
            ASSERT_TRUE(editor.redo());
            EXPECT_EQ(view.string(), c.shown);
        }
        expectUndoRedoRoundTrip();
    }
}

TEST_F(PageEditorTest, CopiedAndMovedTextKeepsItsMarkdown)
{
    struct Case {
        const char *name;
        QString note;
        QString selected; // the page text selected (its first occurrence)
        QString copied; // what the clipboard and a drag carry
        QString dropAfter; // the drop lands at the end of this page text
        QString moved; // the note's Markdown after the move
    };
    const Case cases[] = {
        { "bold word", u"one **two** three\n\nfour\n"_s, u"two"_s, u"**two**"_s, u"four"_s,
          u"one  three\n\nfour**two**\n"_s },
        { "link", u"see [site](https://example.com) now\n\nend\n"_s, u"site"_s,
          u"[site](https://example.com)"_s, u"end"_s,
          u"see  now\n\nend[site](https://example.com)\n"_s },
        { "list item", u"- alpha\n- beta\n\ntail\n"_s, u"beta"_s, u"- beta"_s, u"tail"_s,
          u"- alpha\n- \n\ntail\n\n- beta\n"_s },
        { "heading", u"# Title\n\nbody\n"_s, u"Title"_s, u"# Title"_s, u"body"_s,
          u"# \n\nbody\n\n# Title\n"_s },
        { "two paragraphs", u"one _it_\n\ntwo\n\nthree\n"_s, u"one it\ntwo"_s, u"one _it_\n\ntwo"_s,
          u"three"_s, u"\n\nthree\n\none _it_\n\ntwo\n"_s },
    };
    view.resize(700, 400);
    view.show();
    const auto select = [this](const QString &text) {
        const int from = int(view.string().indexOf(text));
        ASSERT_GE(from, 0);
        QTextCursor cursor(view.document());
        cursor.setPosition(from);
        cursor.setPosition(from + int(text.size()), QTextCursor::KeepAnchor);
        view.setTextCursor(cursor);
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Copied and pasted back over itself: the note is as it was.
        load(c.note);
        select(c.selected);
        std::unique_ptr<QMimeData> copied(view.selectionMimeData());
        EXPECT_EQ(QString::fromUtf8(copied->data(u"text/markdown"_s)).trimmed(), c.copied);
        // Another editor receives the Markdown source as plain text.
        EXPECT_EQ(copied->text().trimmed(), c.copied);
        view.insertFromMimeDataForTest(copied.get());
        expectInvariants();
        EXPECT_EQ(editor.markdown(), c.note) << editor.markdown().toStdString();

        // Moved by a drag within the page, formatting and block kind go along.
        load(c.note);
        select(c.selected);
        std::unique_ptr<QMimeData> dragged(view.selectionMimeData());
        QTextCursor target(view.document());
        target.setPosition(int(view.string().indexOf(c.dropAfter) + c.dropAfter.size()));
        QDropEvent drop(QPointF(view.cursorRect(target).center()), Qt::CopyAction | Qt::MoveAction,
                        dragged.get(), Qt::LeftButton, Qt::NoModifier);
        view.dropForTest(&drop, true);
        expectInvariants();
        EXPECT_EQ(editor.markdown(), c.moved) << editor.markdown().toStdString();
        // The move is one undo step that gives back the original bytes.
        expectUndoRedoRoundTrip();
        ASSERT_TRUE(editor.undo());
        expectInvariants();
        EXPECT_FALSE(editor.canUndo());
        EXPECT_EQ(editor.markdown(), c.note);
    }
}

TEST_F(PageEditorTest, OneParagraphOfMarkdownPastesWithItsInlineFormatting)
{
    struct Case {
        const char *name;
        QString note;
        QString pasted;
        QString written;
    };
    const Case cases[] = {
        { "bold into a paragraph", u"one two\n"_s, u"**bold** and *it*"_s,
          u"one two**bold** and _it_\n"_s },
        { "link into a heading", u"# Head\n"_s, u"[a](https://a.example)"_s,
          u"# Head[a](https://a.example)\n"_s },
        { "into code the characters alone", u"```\ncode\n```\n"_s, u"**b**"_s,
          u"```\ncodeb\n```\n"_s },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        load(c.note);
        QTextCursor cursor(view.document());
        cursor.movePosition(QTextCursor::End);
        view.setTextCursor(cursor);
        QMimeData data;
        data.setData(u"text/markdown"_s, c.pasted.toUtf8());
        data.setText(c.pasted);
        view.insertFromMimeDataForTest(&data);
        expectInvariants();
        EXPECT_EQ(editor.markdown(), c.written) << editor.markdown().toStdString();
        expectUndoRedoRoundTrip();
    }
}

TEST_F(PageEditorTest, CodeIsCopiedAsItsCharacters)
{
    load(u"```\na_b *c*\nline\n```\n"_s);
    QTextCursor cursor(view.document());
    cursor.setPosition(0);
    cursor.movePosition(QTextCursor::EndOfBlock, QTextCursor::KeepAnchor);
    view.setTextCursor(cursor);
    std::unique_ptr<QMimeData> copied(view.selectionMimeData());
    EXPECT_FALSE(copied->hasFormat(u"text/markdown"_s));
    EXPECT_EQ(copied->text(), u"a_b *c*\nline"_s);
}

} // namespace

namespace {

TEST_F(PageEditorTest, GutterMarkersAreDrawnForTheItemsInViewWhereverThePageIsScrolled)
{
    QString markdown;
    for (int i = 1; i <= 300; ++i)
        markdown += u"- item "_s + QString::number(i) + u'\n';
    load(markdown);
    view.resize(700, 400);
    view.show();
    QApplication::processEvents();
    QScrollBar *bar = view.verticalScrollBar();
    ASSERT_GT(bar->maximum(), 0);
    const QColor ground = view.palette().color(QPalette::Base);
    const double left = view.document()->rootFrame()->frameFormat().leftMargin();
    for (const int value : { 0, bar->maximum() / 3, bar->maximum() / 2, bar->maximum() }) {
        SCOPED_TRACE(value);
        bar->setValue(value);
        QApplication::processEvents();
        const QImage image = view.viewport()->grab().toImage();
        // Every item wholly in view has ink in its gutter, left of its text.
        int checked = 0;
        for (QTextBlock block = view.document()->begin(); block.isValid(); block = block.next()) {
            const QRectF box
                = view.document()->documentLayout()->blockBoundingRect(block).translated(
                    0, -bar->value());
            if (box.top() < 0 || box.bottom() > image.height())
                continue;
            const QTextLine line = block.layout()->lineAt(0);
            const QRect gutter(
                int(left), int(box.top() + block.blockFormat().topMargin() + line.y()),
                int(block.blockFormat().leftMargin() + block.blockFormat().textIndent() - 6),
                int(line.height()));
            bool inked = false;
            for (int y = gutter.top(); y <= gutter.bottom() && !inked; ++y) {
                for (int x = gutter.left(); x <= gutter.right() && !inked; ++x)
                    inked = image.pixelColor(x, y) != ground;
            }
            EXPECT_TRUE(inked) << block.text().toStdString();
            ++checked;
        }
        EXPECT_GT(checked, 5);
    }
}

} // namespace
