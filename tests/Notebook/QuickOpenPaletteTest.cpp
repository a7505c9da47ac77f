#include "NotebookTestSupport.h"

#include "app/Kit/Buttons.h"
#include "app/Notebook/NoteListView.h"
#include "app/Notebook/NotebookStates.h"
#include "app/Notebook/QuickOpenPalette.h"

#include <QtTest/QSignalSpy>
#include <QtTest/QTest>
#include <QtGui/QPainter>
#include <QtWidgets/QApplication>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QListView>
#include <QtWidgets/QScrollBar>

using namespace Quillora;
using namespace Quillora::Tests;
using namespace Qt::StringLiterals;

namespace {

// The palette over a room-sized host, on a notebook of real note files and the real index.
class QuickOpenPaletteTest : public NotebookFixture {
protected:
    void SetUp() override
    {
        loadNotes(15);
        host.resize(900, 700);
        host.show();
        palette = new QuickOpenPalette(model->quickOpen(), &host);
        chosen = std::make_unique<QSignalSpy>(palette, &QuickOpenPalette::noteChosen);
    }
    void TearDown() override
    {
        delete palette;
        NotebookFixture::TearDown();
    }

    void type(const QString &text)
    {
        QTest::keyClicks(palette->field(), text);
        settle();
    }
    void key(Qt::Key key)
    {
        QTest::keyClick(palette->field(), key);
        settle();
    }
    QString selectedTitle() const
    {
        for (const NoteRow &row : model->quickOpen().rows()) {
            if (row.id == model->quickOpen().selection())
                return row.title;
        }
        return {};
    }
    int currentRow() const { return palette->list()->currentIndex().row(); }

    QWidget host;
    QuickOpenPalette *palette = nullptr;
    std::unique_ptr<QSignalSpy> chosen;
};

} // namespace

// Opening shows the twelve newest notes, newest first, the first highlighted and the caret in
// the field; the panel stands 560 wide, centred, 96 below the top, the list at most 448 high.
TEST_F(QuickOpenPaletteTest, OpeningListsTheNewestNotesWithTheFirstHighlighted)
{
    palette->open();
    settle();
    ASSERT_TRUE(palette->isVisible());
    EXPECT_EQ(palette->geometry(), host.rect());
    EXPECT_EQ(palette->list()->model()->rowCount(), 12);
    EXPECT_EQ(palette->list()->model()->index(0, 0).data().toString(), u"Note 14"_s);
    EXPECT_EQ(palette->list()->model()->index(11, 0).data().toString(), u"Note 3"_s);
    EXPECT_EQ(currentRow(), 0);
    EXPECT_TRUE(palette->list()->selectionModel()->isRowSelected(0));
    EXPECT_EQ(QApplication::focusWidget(), palette->field());
    EXPECT_EQ(palette->panel()->geometry().width(), 560);
    EXPECT_EQ(palette->panel()->geometry().top(), 96);
    EXPECT_EQ(palette->panel()->geometry().center().x(), host.rect().center().x());
    EXPECT_EQ(palette->field()->height(), 48);
    EXPECT_EQ(palette->list()->height(), 448);
    EXPECT_FALSE(palette->emptySearch()->isVisible());
}

// Down and Up move the highlight and hold at both ends; the highlighted row is scrolled into
// view; Return opens it and closes the palette with its text empty.
TEST_F(QuickOpenPaletteTest, ArrowsMoveAndReturnOpens)
{
    palette->open();
    settle();
    key(Qt::Key_Up);
    EXPECT_EQ(selectedTitle(), u"Note 14"_s) << "held at the first row";
    for (int i = 0; i < 15; ++i)
        key(Qt::Key_Down);
    EXPECT_EQ(selectedTitle(), u"Note 3"_s) << "held at the last row";
    EXPECT_EQ(currentRow(), 11);
    const QRect last = palette->list()->visualRect(palette->list()->currentIndex());
    EXPECT_GE(last.top(), 0) << "scrolled into view";
    EXPECT_LE(last.bottom(), palette->list()->viewport()->rect().bottom());
    EXPECT_GT(palette->list()->verticalScrollBar()->value(), 0);
    EXPECT_LE(last.right(), palette->list()->viewport()->rect().right()) << "no sideways overflow";
    key(Qt::Key_Up);
    EXPECT_EQ(selectedTitle(), u"Note 4"_s);
    const QUuid expected = *model->quickOpen().selection();

    key(Qt::Key_Return);
    ASSERT_EQ(chosen->size(), 1);
    EXPECT_EQ(chosen->at(0).at(0).value<QUuid>(), expected);
    EXPECT_FALSE(palette->isVisible());
    EXPECT_TRUE(palette->field()->text().isEmpty());
    EXPECT_TRUE(model->quickOpen().query().isEmpty());
}

// A click on a row opens that row's note.
TEST_F(QuickOpenPaletteTest, ClickingARowOpensIt)
{
    palette->open();
    settle();
    const QModelIndex third = palette->list()->model()->index(2, 0);
    const QRect rect = palette->list()->visualRect(third);
    QTest::mouseClick(palette->list()->viewport(), Qt::LeftButton, {}, rect.center());
    settle();
    ASSERT_EQ(chosen->size(), 1);
    EXPECT_EQ(chosen->at(0).at(0).value<QUuid>(), byPath(u"n0012.md"_s)->id);
    EXPECT_FALSE(palette->isVisible());
}

// Escape, or a click on the backdrop, closes the palette and opens nothing; a click inside the
// panel keeps it open.
TEST_F(QuickOpenPaletteTest, EscapeOrTheBackdropCloses)
{
    palette->open();
    settle();
    QTest::mouseClick(palette->panel(), Qt::LeftButton, {}, QPoint(280, 47));
    settle();
    EXPECT_TRUE(palette->isVisible()) << "a click in the panel";
    key(Qt::Key_Escape);
    EXPECT_FALSE(palette->isVisible());

    palette->open();
    settle();
    QTest::mouseClick(palette, Qt::LeftButton, {}, QPoint(20, 600));
    settle();
    EXPECT_FALSE(palette->isVisible());
    EXPECT_FALSE(model->quickOpen().isShown());
    EXPECT_TRUE(chosen->isEmpty());
}

// A word no note holds shows the empty-search message with the word; its clear button brings the
// newest notes back. Only spaces list the newest notes and no message. Return with no rows
// closes the palette and opens nothing.
TEST_F(QuickOpenPaletteTest, TypingSearchesAndAnEmptyResultOffersToClear)
{
    palette->open();
    settle();
    type(u"word7"_s);
    ASSERT_EQ(palette->list()->model()->rowCount(), 1);
    EXPECT_EQ(palette->list()->model()->index(0, 0).data().toString(), u"Note 7"_s);
    EXPECT_EQ(currentRow(), 0);

    palette->field()->clear();
    type(u"nowhere"_s);
    EXPECT_EQ(palette->list()->model()->rowCount(), 0);
    EXPECT_FALSE(palette->list()->isVisible());
    ASSERT_TRUE(palette->emptySearch()->isVisible());
    EXPECT_TRUE(palette->emptyMessage()->text().contains(u"“nowhere”"_s));
    EXPECT_TRUE(palette->emptyMessage()->text().contains(u"No note contains "_s));
    QTest::mouseClick(palette->clearButton(), Qt::LeftButton, {},
                      palette->clearButton()->bodyRect().center().toPoint());
    settle();
    EXPECT_TRUE(palette->field()->text().isEmpty());
    EXPECT_EQ(palette->list()->model()->rowCount(), 12);
    EXPECT_FALSE(palette->emptySearch()->isVisible());

    type(u"   "_s);
    EXPECT_EQ(palette->list()->model()->rowCount(), 12);
    EXPECT_FALSE(palette->emptySearch()->isVisible()) << "only spaces: no message";

    palette->field()->clear();
    type(u"nowhere"_s);
    key(Qt::Key_Down);
    EXPECT_FALSE(model->quickOpen().selection()) << "no rows: the arrows do nothing";
    key(Qt::Key_Return);
    EXPECT_FALSE(palette->isVisible());
    EXPECT_TRUE(chosen->isEmpty());
}

// Preview runs, as the palette's rows (the note list's rows) colour them: matches in order, an
// overlapping range or one past the end left uncoloured, the text always whole; ranges count
// characters, not UTF-16 units.
TEST(QuickOpenPalettePreview, HighlightsColourOnlyRangesThatFit)
{
    using Run = NoteListText::PreviewRun;
    const struct {
        const char *name;
        QString preview;
        QList<CharacterRange> ranges;
        QList<Run> runs;
    } cases[] = {
        { "none", u"plain text"_s, {}, { { u"plain text"_s, false } } },
        { "two, given out of order",
          u"tea for two"_s,
          { { 8, 11 }, { 0, 3 } },
          { { u"tea"_s, true }, { u" for "_s, false }, { u"two"_s, true } } },
        { "past the end", u"tea"_s, { { 1, 9 } }, { { u"tea"_s, false } } },
        { "overlapping",
          u"teapot"_s,
          { { 0, 4 }, { 2, 6 } },
          { { u"teap"_s, true }, { u"ot"_s, false } } },
        { "characters, not units",
          u"👩‍👩‍👧 tea"_s,
          { { 2, 5 } },
          { { u"👩‍👩‍👧 "_s, false }, { u"tea"_s, true } } },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const QList<Run> runs = NoteListText::previewRuns(c.preview, c.ranges);
        EXPECT_EQ(runs, c.runs);
        QString whole;
        for (const Run &run : runs)
            whole += run.text;
        EXPECT_EQ(whole, c.preview);
    }
}

// The palette's rows are the note list's rows, painted by the same painter: always in a key
// window with the list focused, so the highlighted row carries the strong mark, and without
// actions, so the title keeps only 8 points from the time and nothing appears on hover.
TEST_F(QuickOpenPaletteTest, TheRowsAreTheNoteListsRowsWithoutActions)
{
    palette->open();
    settle();
    QListView *list = palette->list();
    ASSERT_EQ(currentRow(), 0);
    const QList<NoteRow> rows = model->quickOpen().rows();
    ASSERT_GE(rows.size(), 2);
    const auto grab = [&](int at) {
        return list->viewport()
            ->grab(list->visualRect(list->model()->index(at, 0)))
            .toImage()
            .convertToFormat(QImage::Format_ARGB32_Premultiplied);
    };
    // The ground behind the rows: the top edge of a row at rest paints nothing.
    const QColor ground = grab(1).pixelColor(grab(1).width() / 2, 0);
    for (const int at : { 0, 1 }) {
        SCOPED_TRACE(at);
        const QRect rect = list->visualRect(list->model()->index(at, 0));
        const QImage shown = grab(at);
        QImage expected(shown.size(), QImage::Format_ARGB32_Premultiplied);
        expected.setDevicePixelRatio(shown.devicePixelRatio());
        expected.fill(ground);
        {
            QPainter p(&expected);
            p.setRenderHint(QPainter::Antialiasing);
            NoteRowDelegate::NoteLook look;
            look.mark = at == 0 ? RowMark::Here : RowMark::None;
            look.strongTitle = at == 0;
            look.showsActions = false;
            NoteRowDelegate::paintNote(p, QRect(QPoint(), rect.size()), rows[at], look);
        }
        EXPECT_EQ(shown, expected);
    }
}
