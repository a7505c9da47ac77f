// The note page as a user meets it on an X11 desktop: keys typed through the X server (xdotool),
// a Ctrl+V paste from the clipboard, a middle-click paste of the primary selection, and a render
// of the page afterwards for a look.

#include "app/Notebook/NoteBodyTextView.h"
#include "app/Notebook/PageEditor.h"

#include "support/EverydayNotes.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QDir>
#include <QtCore/QMimeData>
#include <QtCore/QProcess>
#include <QtGui/QClipboard>
#include <QtGui/QGuiApplication>
#include <QtTest/QTest>
#include <QtWidgets/QApplication>

#include <gtest/gtest.h>

using namespace Quillora;
using namespace Qt::StringLiterals;

namespace {

int xdotool(const QStringList &arguments)
{
    QProcess process;
    process.start(u"xdotool"_s, arguments);
    if (!process.waitForFinished(20000))
        return -1;
    return process.exitCode();
}

class NotePageX11Test : public ::testing::Test {
protected:
    NoteBodyTextView view;
    PageEditor editor { &view };

    void SetUp() override
    {
        ASSERT_EQ(QGuiApplication::platformName(), u"xcb"_s);
        view.resize(800, 500);
        view.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
        view.activateWindow();
        view.setFocus();
        window = QString::number(view.winId());
        ASSERT_EQ(xdotool({ u"windowfocus"_s, u"--sync"_s, window }), 0);
        ASSERT_TRUE(QTest::qWaitFor([&] { return view.hasFocus(); }, 5000));
    }

    // Waits until the page's Markdown is `expected` (the X server delivers asynchronously).
    ::testing::AssertionResult shows(const QString &expected)
    {
        if (QTest::qWaitFor([&] { return editor.markdown() == expected; }, 10000))
            return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure()
            << "page holds \"" << editor.markdown().toStdString() << "\"";
    }

    QString window;
};

TEST_F(NotePageX11Test, TypedKeysClipboardAndPrimarySelection)
{
    editor.open(u""_s);
    ASSERT_EQ(xdotool({ u"type"_s, u"--delay"_s, u"20"_s, u"--"_s, u"# Groceries"_s }), 0);
    ASSERT_EQ(xdotool({ u"key"_s, u"Return"_s }), 0);
    ASSERT_EQ(xdotool({ u"type"_s, u"--delay"_s, u"20"_s, u"--"_s, u"- milk"_s }), 0);
    ASSERT_EQ(xdotool({ u"key"_s, u"Return"_s }), 0);
    ASSERT_EQ(xdotool({ u"type"_s, u"--delay"_s, u"20"_s, u"--"_s, u"bread"_s }), 0);
    EXPECT_TRUE(shows(u"# Groceries\n\n- milk\n- bread"_s));
    // The text stands in the page's column: its left edge at the side margin, below the top inset.
    const QRect start = view.cursorRect(QTextCursor(view.document()));
    EXPECT_NEAR(start.left(), view.metrics().side, 2);
    EXPECT_GE(start.top(), view.metrics().topInset);

    // Ctrl+V from the X11 clipboard, CR LF line ends and all.
    QGuiApplication::clipboard()->setText(u"eggs\r\nbutter"_s, QClipboard::Clipboard);
    ASSERT_EQ(xdotool({ u"key"_s, u"Return"_s }), 0);
    ASSERT_EQ(xdotool({ u"key"_s, u"ctrl+v"_s }), 0);
    EXPECT_TRUE(shows(u"# Groceries\n\n- milk\n- bread\n- eggs\n- butter"_s));

    // A middle click pastes the primary selection where it lands.
    QGuiApplication::clipboard()->setText(u" fresh"_s, QClipboard::Selection);
    QTextCursor end(view.document());
    end.movePosition(QTextCursor::End);
    const QPoint at = view.viewport()->mapToGlobal(view.cursorRect(end).center() + QPoint(2, 0));
    ASSERT_EQ(xdotool({ u"mousemove"_s, QString::number(at.x()), QString::number(at.y()) }), 0);
    ASSERT_EQ(xdotool({ u"click"_s, u"2"_s }), 0);
    EXPECT_TRUE(shows(u"# Groceries\n\n- milk\n- bread\n- eggs\n- butter fresh"_s));
    EXPECT_EQ(view.strayChanges(), 0);

    // Undo from the keyboard takes the steps back.
    ASSERT_EQ(xdotool({ u"key"_s, u"ctrl+z"_s }), 0);
    EXPECT_TRUE(shows(u"# Groceries\n\n- milk\n- bread\n- eggs\n- butter"_s));

    const QString folder = QCoreApplication::applicationDirPath() + u"/gallery"_s;
    QDir().mkpath(folder);
    view.grab().save(folder + u"/note-page-typed-x11.png"_s);
}

// A numbered list ended with Return on its empty item and another started under it at 7, typed
// through the X server: the note keeps the 7 when it is opened again, and writes the same bytes.
TEST_F(NotePageX11Test, ANumberedListStartedUnderAnotherKeepsItsNumber)
{
    editor.open(u""_s);
    ASSERT_EQ(xdotool({ u"type"_s, u"--delay"_s, u"20"_s, u"--"_s, u"1. first"_s }), 0);
    ASSERT_EQ(xdotool({ u"key"_s, u"Return"_s }), 0);
    ASSERT_EQ(xdotool({ u"type"_s, u"--delay"_s, u"20"_s, u"--"_s, u"second"_s }), 0);
    ASSERT_EQ(xdotool({ u"key"_s, u"Return"_s, u"Return"_s }), 0);
    ASSERT_EQ(xdotool({ u"type"_s, u"--delay"_s, u"20"_s, u"--"_s, u"7) seventh"_s }), 0);
    const QString written = u"1. first\n2. second\n7) seventh"_s;
    ASSERT_TRUE(shows(written));

    editor.open(u"Another note\n"_s);
    editor.open(written);
    const QList<Block> &blocks = view.noteDocument().blocks;
    ASSERT_EQ(blocks.size(), 3);
    EXPECT_EQ(blocks[1].listPath(), ListPath { ListLevel(ListKind::ordered, 2) });
    EXPECT_EQ(blocks[2].listPath(), ListPath { ListLevel(ListKind::ordered, 7) });
    EXPECT_EQ(blocks[2].text(), u"seventh"_s);
    EXPECT_EQ(editor.markdown(), written);
}

// A numbered list edited through the X server: an item put in, taken out again and two lines
// pasted with Ctrl+V; the items after each count on in the page's Markdown. Plain paragraphs
// pasted from the clipboard keep one blank line between them.
TEST_F(NotePageX11Test, NumberedListsCountOnAndPastedParagraphsKeepOneBlankLine)
{
    editor.open(u"1. one\n2. two\n3. three\n"_s);
    ASSERT_EQ(xdotool({ u"key"_s, u"ctrl+Home"_s, u"End"_s, u"Return"_s }), 0);
    ASSERT_EQ(xdotool({ u"type"_s, u"--delay"_s, u"20"_s, u"--"_s, u"new"_s }), 0);
    EXPECT_TRUE(shows(u"1. one\n2. new\n3. two\n4. three\n"_s));
    ASSERT_EQ(xdotool({ u"key"_s, u"shift+Up"_s, u"Delete"_s }), 0);
    EXPECT_TRUE(shows(u"1. one\n2. two\n3. three\n"_s));
    QGuiApplication::clipboard()->setText(u"A\n\nB"_s, QClipboard::Clipboard);
    ASSERT_EQ(xdotool({ u"key"_s, u"ctrl+v"_s }), 0);
    EXPECT_TRUE(shows(u"1. oneA\n2. B\n3. two\n4. three\n"_s));
    EXPECT_EQ(view.strayChanges(), 0);

    editor.open(u""_s);
    QGuiApplication::clipboard()->setText(u"Intro line\n\n- one\n- two\n\nA **strong** word.\n"_s,
                                          QClipboard::Clipboard);
    ASSERT_EQ(xdotool({ u"key"_s, u"ctrl+v"_s }), 0);
    EXPECT_TRUE(shows(u"Intro line\n\n\\- one\n\n\\- two\n\nA \\*\\*strong\\*\\* word."_s));
}

// A drag of selected text through the X server: within the page it moves the text (one undo step
// gives it back), with Ctrl held it copies.
TEST_F(NotePageX11Test, DraggingSelectedTextMovesItWithinThePage)
{
    editor.open(u"alpha beta gamma\n"_s);
    const auto drag = [&](int from, int to, int at, const char *modifier) {
        QTextCursor selection(view.document());
        selection.setPosition(from);
        selection.setPosition(to, QTextCursor::KeepAnchor);
        view.setTextCursor(selection);
        QTextCursor inside(view.document());
        inside.setPosition((from + to) / 2);
        QTextCursor target(view.document());
        target.setPosition(at);
        const QPoint start = view.viewport()->mapToGlobal(view.cursorRect(inside).center());
        const QPoint end = view.viewport()->mapToGlobal(view.cursorRect(target).center());
        // One xdotool run for the whole gesture: the drag runs its own event loop inside the
        // page's mouse handler, so the test cannot send the next step itself.
        QStringList gesture { u"mousemove"_s, QString::number(start.x()),
                              QString::number(start.y()), u"sleep"_s, u"0.2"_s };
        if (modifier)
            gesture << u"keydown"_s << QString::fromLatin1(modifier);
        gesture << u"mousedown"_s << u"1"_s << u"sleep"_s << u"0.2"_s;
        for (int step = 1; step <= 8; ++step) {
            const QPoint p = start + (end - start) * step / 8;
            gesture << u"mousemove"_s << QString::number(p.x()) << QString::number(p.y())
                    << u"sleep"_s << u"0.05"_s;
        }
        gesture << u"sleep"_s << u"0.2"_s << u"mouseup"_s << u"1"_s;
        if (modifier)
            gesture << u"keyup"_s << QString::fromLatin1(modifier);
        QProcess process;
        process.start(u"xdotool"_s, gesture);
        ASSERT_TRUE(
            QTest::qWaitFor([&] { return process.state() == QProcess::NotRunning; }, 20000));
        ASSERT_EQ(process.exitCode(), 0);
    };
    drag(6, 11, 0, nullptr); // "beta " to the start
    EXPECT_TRUE(shows(u"beta alpha gamma\n"_s));
    EXPECT_EQ(view.strayChanges(), 0);
    ASSERT_TRUE(editor.undo());
    EXPECT_EQ(editor.markdown(), u"alpha beta gamma\n"_s);

    drag(6, 11, 0, "ctrl");
    EXPECT_TRUE(shows(u"beta alpha beta gamma\n"_s));
    EXPECT_EQ(view.strayChanges(), 0);

    // Moved text keeps its formatting.
    editor.open(u"alpha **beta** gamma\n"_s);
    drag(6, 11, 0, nullptr);
    EXPECT_TRUE(shows(u"**beta** alpha gamma\n"_s));
    EXPECT_EQ(view.strayChanges(), 0);
    ASSERT_TRUE(editor.undo());
    EXPECT_EQ(editor.markdown(), u"alpha **beta** gamma\n"_s);
}

// Ctrl+C puts the selection on the X11 clipboard as Markdown, for this page and for any other
// editor; Ctrl+V of it brings the formatting back.
TEST_F(NotePageX11Test, CopiedTextTravelsAsMarkdown)
{
    editor.open(u"see [site](https://example.com) and **bold**\n"_s);
    QTextCursor selection(view.document());
    selection.setPosition(4);
    selection.setPosition(8, QTextCursor::KeepAnchor);
    view.setTextCursor(selection);
    QGuiApplication::clipboard()->clear(QClipboard::Clipboard);
    ASSERT_EQ(xdotool({ u"key"_s, u"ctrl+c"_s }), 0);
    ASSERT_TRUE(QTest::qWaitFor(
        [] { return QGuiApplication::clipboard()->text() == u"[site](https://example.com)"_s; },
        10000))
        << QGuiApplication::clipboard()->text().toStdString();
    const QMimeData *data = QGuiApplication::clipboard()->mimeData();
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(QString::fromUtf8(data->data(u"text/markdown"_s)), u"[site](https://example.com)"_s);

    QTextCursor end(view.document());
    end.movePosition(QTextCursor::End);
    view.setTextCursor(end);
    ASSERT_EQ(xdotool({ u"key"_s, u"ctrl+v"_s }), 0);
    EXPECT_TRUE(
        shows(u"see [site](https://example.com) and **bold**[site](https://example.com)\n"_s));
    EXPECT_EQ(view.strayChanges(), 0);
}

} // namespace

// A letter typed at any place of a note and deleted again, as keys reach the page, leaves the
// note's bytes as they were: its line breaks, markers, entities and indentation included.
TEST_F(NotePageX11Test, ALetterTypedAndDeletedAnywhereLeavesTheNoteAsItWas)
{
    for (const auto &[name, text] : Tests::everydayNotes()) {
        SCOPED_TRACE(name.toStdString());
        editor.open(text);
        ASSERT_EQ(editor.markdown(), text);
        const int end = view.document()->characterCount() - 1;
        for (int at = 0; at <= end; ++at) {
            QTextCursor cursor(view.document());
            cursor.setPosition(at);
            view.setTextCursor(cursor);
            const QString before = view.toPlainText();
            QTest::keyClick(&view, Qt::Key_Q);
            // Source kept as it stands (an HTML block, a link definition) takes no typing.
            if (view.toPlainText() == before)
                continue;
            QTest::keyClick(&view, Qt::Key_Backspace);
            const QString written = editor.markdown();
            if (written != text) {
                ADD_FAILURE() << "typed and deleted at " << at << ": \"" << written.toStdString()
                              << "\"";
                break;
            }
        }
    }
}
