// What reaches the note page besides typing: a change behind the editor's back, drags and drops,
// copy and paste with their Markdown, and the gutter markers of a scrolled page.

#include "PageEditorFixture.h"

using namespace Quillora;
using namespace Quillora::Tests;
using namespace Qt::StringLiterals;

namespace {

// Edits the QTextDocument directly, past the editor, and expects the page to be read back into the
// note. The whole burst becomes one undo step.
TEST_F(PageEditorTest, AChangeBehindTheEditorsBackIsReadBackAndUndoable)
{
    load(u"one\n\ntwo\n"_s);
    QTextCursor stray(view.document());
    // Position 3 is the end of "one", so the page grows to "one more", "split", "two". The two
    // insertions of text and the new block make the three stray changes counted below.
    stray.setPosition(3);
    stray.insertText(u" more"_s);
    stray.insertBlock();
    stray.insertText(u"split"_s);
    QApplication::processEvents();
    EXPECT_EQ(view.strayChanges(), 3);
    // Compared by hand because expectInvariants() demands zero stray changes and would fail here.
    EXPECT_EQ(view.string(), DocumentTextMap(view.noteDocument()).text());
    EXPECT_EQ(editor.markdown(), u"one more\n\nsplit\n\ntwo\n"_s);
    ASSERT_TRUE(editor.undo());
    EXPECT_EQ(editor.markdown(), loaded);
    EXPECT_EQ(view.string(), u"one\ntwo"_s);
}

// Each case selects from..to, drops at a point and compares the page text. A move must also be a
// single undo step that brings the old selection back.
TEST_F(PageEditorTest, DragWithinThePageMovesAndOtherDropsInsert)
{
    view.resize(700, 400);
    view.show();
    struct Case {
        const char *name;
        QString note;
        int from, to; // the dragged selection (UTF-16 offsets of the page)
        // Counted in the text before the drop, with the dragged words still in place. In "move
        // forwards" 13 is the end of "one two three", though only 10 characters remain once "two"
        // is taken out.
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
        // Must come before the mime data is made, since that is built from the page's current
        // selection, and the selection must still stand when the drop arrives for the drop to
        // count as a move.
        view.setTextCursor(selection);
        // A drag started on this page carries what the page makes of its selection.
        const std::unique_ptr<QMimeData> data(c.fromThisPage ? view.selectionMimeData()
                                                             : new QMimeData);
        // Replaces the plain text with the bare selected characters. No case selects across
        // paragraphs, so selectedText() holds no paragraph separators here.
        data->setText(selection.selectedText());
        if (c.rich)
            data->setHtml(u"<b>"_s + selection.selectedText() + u"</b>"_s);
        QTextCursor target(view.document());
        target.setPosition(c.at);
        // The event only borrows the data, which the unique_ptr keeps alive until the end of this
        // round. Both actions are offered, so the page itself has to decide between moving and
        // copying.
        QDropEvent drop(QPointF(view.cursorRect(target).center()), Qt::CopyAction | Qt::MoveAction,
                        data.get(), Qt::LeftButton, c.modifiers);
        dropOnto(view, drop);
        expectInvariants();
        EXPECT_EQ(view.string(), c.shown);
        // The stock drag must never delete the source itself.
        EXPECT_EQ(drop.dropAction(), Qt::CopyAction);
        // The first test keeps a case that already failed from piling up further errors. The
        // second leaves out the drop onto the dragged text itself, which changes nothing and so
        // has no step to undo.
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
            // Puts the drop back, so that the round trip below starts from the changed note.
            ASSERT_TRUE(editor.redo());
            EXPECT_EQ(view.string(), c.shown);
        }
        expectUndoRedoRoundTrip();
    }
}

// Only the page's own drag, dropped while its selection is still the dragged one, moves text:
// the same words from another page, or from this page after the selection changed, go in as a
// copy and leave the original where it was.
TEST_F(PageEditorTest, OnlyThePagesOwnStillSelectedDragMoves)
{
    view.resize(700, 400);
    view.show();
    // Selects "two", offsets 4 to 7, on either page. Text and offsets are the same on both, so
    // only the origin of the drag can tell them apart.
    const auto selectTwo = [](NoteBodyTextView &page) {
        QTextCursor selection(page.document());
        selection.setPosition(4);
        selection.setPosition(7, QTextCursor::KeepAnchor);
        page.setTextCursor(selection);
    };
    const auto dropAtStart = [this](QMimeData &data) {
        QTextCursor target(view.document());
        target.setPosition(0);
        QDropEvent drop(QPointF(view.cursorRect(target).center()), Qt::CopyAction | Qt::MoveAction,
                        &data, Qt::LeftButton, Qt::NoModifier);
        dropOnto(view, drop);
        // The action reads as a copy even when the page moves the text, so the callers tell a move
        // from a copy by the page text alone.
        EXPECT_EQ(drop.dropAction(), Qt::CopyAction);
    };

    NoteBodyTextView other;
    PageEditor otherEditor { &other };
    otherEditor.open(u"one two three\n"_s);
    load(u"one two three\n"_s);
    selectTwo(other);
    selectTwo(view);
    const std::unique_ptr<QMimeData> fromOther(other.selectionMimeData());
    dropAtStart(*fromOther);
    expectInvariants();
    EXPECT_EQ(view.string(), u"twoone two three"_s) << "another page's words are copied";

    load(u"one two three\n"_s);
    selectTwo(view);
    const std::unique_ptr<QMimeData> dragged(view.selectionMimeData());
    QTextCursor moved(view.document());
    // Selects "three" after the drag data for "two" was made, so the data no longer matches the
    // selection.
    moved.setPosition(8);
    moved.setPosition(13, QTextCursor::KeepAnchor);
    view.setTextCursor(moved);
    dropAtStart(*dragged);
    expectInvariants();
    EXPECT_EQ(view.string(), u"twoone two three"_s) << "the selection changed since the drag";

    // The same drop with the selection untouched. It shows that the two copies above come from the
    // origin and the changed selection, not from the way the drop is sent.
    load(u"one two three\n"_s);
    selectTwo(view);
    const std::unique_ptr<QMimeData> own(view.selectionMimeData());
    dropAtStart(*own);
    expectInvariants();
    EXPECT_EQ(view.string(), u"twoone  three"_s) << "the page's own drag moves";
}

// A selection inside a paragraph travels as inline Markdown and joins the paragraph it is dropped
// on. A whole list item or heading takes its marker along and lands as a block of its own, leaving
// an empty item or heading behind.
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
        // Searches the page text, which has no Markdown markers: "one **two** three" is shown as
        // "one two three", so "two" is found at 4.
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
        // The selection still stands, so the paste replaces it with its own copy. release() gives
        // the data away, as the helper is handed a bare pointer.
        pasteWithKey(view, copied.release());
        expectInvariants();
        EXPECT_EQ(editor.markdown(), c.note) << editor.markdown().toStdString();

        // Moved by a drag within the page, formatting and block kind go along.
        load(c.note);
        select(c.selected);
        std::unique_ptr<QMimeData> dragged(view.selectionMimeData());
        QTextCursor target(view.document());
        // The end of the found text in page offsets. For the bold case the page is "one two
        // three\nfour", "four" starts at 14 and the drop lands at 18.
        target.setPosition(int(view.string().indexOf(c.dropAfter) + c.dropAfter.size()));
        QDropEvent drop(QPointF(view.cursorRect(target).center()), Qt::CopyAction | Qt::MoveAction,
                        dragged.get(), Qt::LeftButton, Qt::NoModifier);
        dropOnto(view, drop);
        expectInvariants();
        EXPECT_EQ(editor.markdown(), c.moved) << editor.markdown().toStdString();
        // The move is one undo step that gives back the original bytes.
        expectUndoRedoRoundTrip();
        // The round trip ends with everything redone, so the move is there to undo once more, and
        // a single undo must now reach the start.
        ASSERT_TRUE(editor.undo());
        expectInvariants();
        EXPECT_FALSE(editor.canUndo());
        EXPECT_EQ(editor.markdown(), c.note);
    }
}

// Pasted inline Markdown is read into styles and written out again, so the source may change its
// spelling: *it* comes back as _it_, while **bold** stays. In a code block the styles are dropped
// and only the "b" of **b** goes in.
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
        auto *data = new QMimeData;
        // Both formats carry the same source, just as a copy made from the page does.
        data->setData(u"text/markdown"_s, c.pasted.toUtf8());
        data->setText(c.pasted);
        pasteWithKey(view, data);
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
    // A code block is one paragraph on the page, so the end of the block lies after "line" and
    // both lines are selected.
    cursor.movePosition(QTextCursor::EndOfBlock, QTextCursor::KeepAnchor);
    view.setTextCursor(cursor);
    std::unique_ptr<QMimeData> copied(view.selectionMimeData());
    // Without a Markdown format, and with no fences in the text, a_b and *c* are passed on as
    // plain characters.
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
    // Without a scroll range the four positions below would all be 0 and test the same view.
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
            // The layout gives document coordinates; taking off the scroll value turns them into
            // viewport coordinates, which match the pixels of the grabbed image at a device pixel
            // ratio of 1.
            const QRectF box
                = view.document()->documentLayout()->blockBoundingRect(block).translated(
                    0, -bar->value());
            // Items cut by an edge are skipped, as their marker may lie outside the image.
            if (box.top() < 0 || box.bottom() > image.height())
                continue;
            const QTextLine line = block.layout()->lineAt(0);
            // Spans the first line's height from the page's left margin to 6 pixels short of where
            // that line's text starts, so ink from the letters is not taken for a marker.
            const QRect gutter(
                int(left), int(box.top() + block.blockFormat().topMargin() + line.y()),
                int(block.blockFormat().leftMargin() + block.blockFormat().textIndent() - 6),
                int(line.height()));
            bool inked = false;
            // bottom() and right() of a QRect are the last row and column inside it, hence the
            // inclusive bounds. The search ends at the first pixel that differs from the
            // background.
            for (int y = gutter.top(); y <= gutter.bottom() && !inked; ++y) {
                for (int x = gutter.left(); x <= gutter.right() && !inked; ++x)
                    inked = image.pixelColor(x, y) != ground;
            }
            EXPECT_TRUE(inked) << block.text().toStdString();
            ++checked;
        }
        // Keeps a round from passing merely because no item was found in view.
        EXPECT_GT(checked, 5);
    }
}

} // namespace
