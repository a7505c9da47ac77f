// The note page's formatting as a user drives it: the format keys and a carried style, closing
// markers, the link sheet and Ctrl+click, and the selection bar.

#include "PageEditorFixture.h"

#include <QtGui/QAccessible>

using namespace Quillora;
using namespace Quillora::Tests;
using namespace Qt::StringLiterals;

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
    // Named for a screen reader as its heading says.
    const QAccessibleInterface *read = QAccessible::queryAccessibleInterface(sheet);
    ASSERT_TRUE(read);
    EXPECT_EQ(read->text(QAccessible::Name), u"Add Link"_s);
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
    QObject::connect(&view, &NoteBodyTextView::linkActivated,
                     [&](const QUrl &url) { opened.append(url); });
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
    SelectionBar selectionBar(view);
    SelectionBar *bar = &selectionBar;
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
