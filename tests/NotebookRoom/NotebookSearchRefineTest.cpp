// A search the user refines key by key in the room's search field: the list keeps the rows that
// still match where they are and takes the others away around them, once a key, without a picture
// of the old list fading over the new one.

#include "NotebookRoomFixture.h"

#include "app/Kit/FadingPicture.h"
#include "support/ManualAnimationClock.h"
#include "support/PaintCounter.h"

#include <QtGui/QImage>
#include <QtGui/QPainter>
#include <QtGui/QPixmap>
#include <QtGui/QScreen>
#include <QtWidgets/QScrollBar>

using namespace Quillora;
using namespace Quillora::Tests;
using namespace Qt::StringLiterals;

TEST_F(NotebookRoomTest, ARefinedSearchUpdatesTheListInPlace)
{
    // A notebook larger than the span of notes a new search looks at first.
    recentSearchSpan = 5;
    putNotes(30);
    makeRoom();
    // The animations stand still: a cross-fade started by any key would still be running.
    ManualAnimationClock frames;
    QLineEdit *field = room->searchField()->field();
    field->setFocus();
    const auto typeKey = [&](QChar c) {
        QTest::keyClicks(field, QString(c));
        settle();
        processPendingEvents();
    };
    for (const QChar c : u"note"_s)
        typeKey(c);
    ASSERT_EQ(noteRows(), 30);
    frames.advance(1000);
    ASSERT_FALSE(list().change()->isRunning());
    const QPersistentModelIndex kept(rowIndex(u"n0007.md"_s));
    const QPersistentModelIndex dropped(rowIndex(u"n0008.md"_s));
    ASSERT_TRUE(kept.isValid());
    list().setCurrentIndex(kept);

    struct Step {
        const char *what;
        std::function<void()> key;
        int rows;
    };
    const Step steps[] = {
        { "a space", [&] { typeKey(u' '); }, 30 },
        { "a word that narrows the results", [&] { typeKey(u'7'); }, 1 },
        { "the word taken back",
          [&] {
              QTest::keyClick(field, Qt::Key_Backspace);
              settle();
          },
          30 },
    };
    for (const Step &step : steps) {
        SCOPED_TRACE(step.what);
        int listings = 0;
        const auto counting
            = QObject::connect(model.get(), &NotebookModel::groupsChanged, [&] { ++listings; });
        step.key();
        QObject::disconnect(counting);
        // The rows of the whole answer replace the shown ones; no first rows of the notes written
        // last come between.
        EXPECT_LE(listings, 1);
        EXPECT_EQ(noteRows(), step.rows);
        EXPECT_FALSE(list().change()->isRunning()) << "the list cross-faded";
        ASSERT_TRUE(kept.isValid());
        EXPECT_EQ(list().items()->row(kept.row()).row.path, u"n0007.md"_s);
        EXPECT_EQ(list().currentIndex(), QModelIndex(kept));
    }
    EXPECT_FALSE(dropped.isValid()) << "a row that stopped matching left the list";

    // Another search altogether still cross-fades.
    field->selectAll();
    QTest::keyClicks(field, u"word3"_s);
    settle();
    EXPECT_TRUE(list().change()->isRunning());
}

namespace {

// Counts the paints of every widget outside `list` that reach into its viewport: what lies
// behind the rows.
class PaintsBehind final : public QObject {
public:
    explicit PaintsBehind(QListView &list)
        : m_list(list)
    {
        qApp->installEventFilter(this);
    }
    ~PaintsBehind() override { qApp->removeEventFilter(this); }
    QStringList painted;
    int rowPaints = 0;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        auto *widget = qobject_cast<QWidget *>(watched);
        if (event->type() == QEvent::Paint && widget == m_list.viewport())
            ++rowPaints;
        if (event->type() != QEvent::Paint || !widget || widget == &m_list
            || m_list.isAncestorOf(widget) || widget->window() != m_list.window())
            return false;
        const QRect viewport(m_list.viewport()->mapTo(m_list.window(), QPoint()),
                             m_list.viewport()->size());
        const QRect region = static_cast<QPaintEvent *>(event)->region().boundingRect().translated(
            widget->mapTo(widget->window(), QPoint()));
        if (region.intersects(viewport))
            painted.append(QString::fromLatin1(widget->metaObject()->className()));
        return false;
    }

private:
    QListView &m_list;
};

} // namespace

// A key that refines the search changes the rows it shows in place and repaints them alone: the
// rows fill the list, so nothing behind them is painted again, and the text of a row already
// shown is drawn as it was laid out, not shaped again.
TEST_F(NotebookRoomTest, ARefinedSearchRepaintsTheRowsInPlaceAndNothingBehindThem)
{
    putNotes(30);
    makeRoom();
    ManualAnimationClock frames;
    QLineEdit *field = searchSettled(u"wor"_s, frames);
    ASSERT_EQ(noteRows(), 30);
    ASSERT_GT(list().visualRect(list().model()->index(list().model()->rowCount() - 1, 0)).bottom(),
              list().viewport()->height());
    const QPersistentModelIndex kept(rowIndex(u"n0007.md"_s));
    ASSERT_TRUE(kept.isValid());
    const qint64 laidOut = list().delegate()->texts().layouts();

    int resets = 0;
    QObject::connect(list().model(), &QAbstractItemModel::modelAboutToBeReset, [&] { ++resets; });
    PaintsBehind behind(list());
    // The same notes match, each match a letter longer.
    QTest::keyClick(field, Qt::Key_D);
    settle();
    processPendingEvents();
    // The window paints what changed at its next frame.
    EXPECT_TRUE(QTest::qWaitFor([&] { return behind.rowPaints > 0; }))
        << "the rows were not repainted";
    EXPECT_EQ(resets, 0);
    EXPECT_EQ(noteRows(), 30);
    ASSERT_TRUE(kept.isValid());
    EXPECT_EQ(list().items()->row(kept.row()).row.path, u"n0007.md"_s);
    EXPECT_TRUE(behind.painted.isEmpty()) << behind.painted.join(u", "_s).toStdString();
    EXPECT_EQ(list().delegate()->texts().layouts(), laidOut);
}

namespace {

// Every region painted on the list's viewport.
class ViewportPaints final : public QObject {
public:
    explicit ViewportPaints(QWidget &viewport)
        : m_viewport(viewport)
    {
        viewport.installEventFilter(this);
    }
    ~ViewportPaints() override { m_viewport.removeEventFilter(this); }
    QList<QRegion> regions;
    QRegion all() const
    {
        QRegion painted;
        for (const QRegion &region : regions)
            painted += region;
        return painted;
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched == &m_viewport && event->type() == QEvent::Paint)
            regions.append(static_cast<QPaintEvent *>(event)->region());
        return false;
    }

private:
    QWidget &m_viewport;
};

} // namespace

// A key that refines the search paints again only what the rows show differently: the preview
// line of a row whose match grew by the letter, never its title, and nothing of a row whose
// preview and matches stayed as they were.
TEST_F(NotebookRoomTest, ARefinedSearchRepaintsOnlyThePreviewLinesWhoseMatchesChanged)
{
    // Both notes match "garden pla" and "garden plan"; the first shows both words on its preview
    // line, the second only "garden" (its "plan" stands on a later line).
    folder.put(u"a.md"_s, "# Alpha\ngarden plan for spring\n", base + 60);
    folder.put(u"b.md"_s, "# Beta\ngarden beds\nplan later\n", base + 120);
    makeRoom();
    ManualAnimationClock frames;
    QLineEdit *field = searchSettled(u"garden pla"_s, frames);
    ASSERT_EQ(noteRows(), 2);
    const QPersistentModelIndex grew(rowIndex(u"a.md"_s));
    const QPersistentModelIndex same(rowIndex(u"b.md"_s));
    ASSERT_TRUE(grew.isValid() && same.isValid());
    const QList<CharacterRange> before = list().items()->row(same.row()).row.highlights;

    ViewportPaints paints(*list().viewport());
    QTest::keyClick(field, Qt::Key_N);
    settle();
    processPendingEvents();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !paints.regions.isEmpty(); }))
        << "the list was not repainted";
    ASSERT_EQ(noteRows(), 2);
    ASSERT_EQ(list().items()->row(same.row()).row.highlights, before);
    ASSERT_NE(list().items()->row(grew.row()).row.highlights.size(), 0);

    const QRegion painted = paints.all();
    const QRect grewRect = list().visualRect(grew);
    const QRect titleLine(grewRect.left(), grewRect.top(), grewRect.width(),
                          int(style::rowTopPadding) + NoteRowDelegate::titleHeight);
    const QRect previewLine(grewRect.left(), titleLine.bottom() + 1 + NoteRowDelegate::lineSpacing,
                            grewRect.width(), NoteRowDelegate::previewHeight);
    EXPECT_TRUE(painted.intersects(previewLine)) << "the grown match was not painted";
    EXPECT_FALSE(painted.intersects(titleLine)) << "the title was painted again";
    EXPECT_FALSE(painted.intersects(list().visualRect(same)))
        << "a row whose matches stayed was painted again";
}

// The same with the list scrolled part way down, every row's match growing: each row in view has
// its preview line painted again, where the view shows it, and its title is left alone. What the
// window then shows of the list is what the list shows painted whole: no glyph of a match's old
// colour is left, none is drawn twice, and the ground under each stretch is filled.
TEST_F(NotebookRoomTest, ARefinedSearchRepaintsThePreviewLinesOfTheRowsInViewWhereverTheListIs)
{
    putNotes(30);
    makeRoom();
    ManualAnimationClock frames;
    QLineEdit *field = searchSettled(u"wor"_s, frames);
    ASSERT_EQ(noteRows(), 30);
    // No row selected: the list would scroll back to it.
    model->setSelection(std::nullopt);
    QScrollBar *scroll = list().verticalScrollBar();
    ASSERT_GT(scroll->maximum(), 0);
    // Part way down, a row a few pixels under the top edge: the section's header pinned there
    // covers no row's preview line (a preview changing beneath it paints the header again).
    const QRect middle = list().visualRect(list().model()->index(15, 0));
    scroll->setValue(scroll->value() + middle.top() - 4);
    ASSERT_EQ(list().visualRect(list().model()->index(15, 0)).top(), 4);
    // A scroll moves the rows' pixels and paints only the strip it uncovers; every row in view is
    // painted here, so that each knows what it shows.
    list().viewport()->repaint();

    ViewportPaints paints(*list().viewport());
    QTest::keyClick(field, Qt::Key_D);
    settle();
    processPendingEvents();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !paints.regions.isEmpty(); }))
        << "the list was not repainted";
    ASSERT_EQ(noteRows(), 30);
    ASSERT_EQ(list().visualRect(list().model()->index(15, 0)).top(), 4);

    const QRegion painted = paints.all();
    const QRect view = list().viewport()->rect();
    // The section's header pinned at the top names the query: it is painted again with each key.
    const QRect underHeader = view.adjusted(0, NoteRowDelegate::headerHeight, 0, 0);
    int rowsInView = 0;
    for (int r = 0; r < list().model()->rowCount(); ++r) {
        if (list().items()->row(r).kind != NoteListItem::Kind::note)
            continue;
        const QRect rect = list().visualRect(list().model()->index(r, 0));
        const QRect titleLine(rect.left(), rect.top(), rect.width(),
                              int(style::rowTopPadding) + NoteRowDelegate::titleHeight);
        const QRect previewLine(rect.left(), titleLine.bottom() + 1 + NoteRowDelegate::lineSpacing,
                                rect.width(), NoteRowDelegate::previewHeight);
        if (!view.contains(previewLine))
            continue;
        ++rowsInView;
        const QString path = list().items()->row(r).row.path;
        EXPECT_TRUE(painted.intersects(previewLine)) << path.toStdString() << " not painted";
        EXPECT_FALSE(painted.intersects(titleLine.intersected(underHeader)))
            << path.toStdString() << "'s title was painted again";
    }
    EXPECT_GT(rowsInView, 2);

    processPendingEvents();
    QWidget &viewport = *list().viewport();
    const QPoint at = viewport.mapTo(viewport.window(), QPoint(0, 0));
    const QImage shown = viewport.screen()
                             ->grabWindow(viewport.window()->winId(), at.x(), at.y(),
                                          viewport.width(), viewport.height())
                             .toImage()
                             .convertToFormat(QImage::Format_RGB32);
    const QImage whole = viewport.grab().toImage().convertToFormat(QImage::Format_RGB32);
    ASSERT_EQ(shown.size(), whole.size());
    int differing = 0;
    for (int y = 0; y < whole.height(); ++y) {
        for (int x = 0; x < whole.width(); ++x)
            differing += shown.pixel(x, y) != whole.pixel(x, y);
    }
    EXPECT_EQ(differing, 0);
}

// What a row's stale area leaves out stands as the row's last paint left it: painting the row's
// new content over its old picture within that area alone gives the picture of the new content
// painted whole.
TEST(NoteRowRepaint, ARowPaintedAgainInItsStaleAreaLooksAsIfPaintedWhole)
{
    const QUuid id = QUuid::createUuid();
    const NoteRow old { id,
                        u"a.md"_s,
                        u"Garden plans"_s,
                        std::nullopt,
                        u"garden plan for the spring beds, and the plan of the shed"_s,
                        { { 0, 6 }, { 7, 10 }, { 45, 48 } } };
    // Nothing, the stretches of the preview line around the matches, the preview line, all of
    // the row.
    enum class Area { nothing, matches, line, whole };
    NoteRow grown = old;
    grown.highlights = { { 0, 6 }, { 7, 11 }, { 45, 49 } };
    NoteRow retold = old;
    retold.preview = u"the garden pla of the year"_s;
    retold.highlights = { { 4, 10 } };
    NoteRow cut = old;
    cut.preview = u"garden "_s.repeated(20);
    cut.highlights = { { 0, 6 }, { 14, 20 } };
    NoteRow cutGrown = cut;
    cutGrown.highlights = { { 0, 6 }, { 14, 140 } };
    NoteRow rightToLeft = old;
    rightToLeft.preview = u"\u05D2\u05D9\u05E0\u05D4 \u05D5\u05EA\u05DB\u05E0\u05D9\u05EA"_s;
    rightToLeft.highlights = { { 0, 4 } };
    NoteRow rightToLeftGrown = rightToLeft;
    rightToLeftGrown.highlights = { { 0, 4 }, { 5, 10 } };
    NoteRow renamed = old;
    renamed.title = u"Garden plans, again"_s;
    NoteRow dated = old;
    dated.time = u"09:30"_s;
    const QRect rect(0, 0, 260, int(style::rowMetrics(RowDensity::TwoLine).minHeight));
    const QColor ground(0x14, 0x14, 0x14);
    const auto picture = [&](const NoteRow &row) {
        QImage image(rect.size(), QImage::Format_ARGB32_Premultiplied);
        image.fill(ground);
        NoteRowTexts texts;
        QPainter p(&image);
        NoteRowDelegate::paintNote(p, rect, row, {}, texts);
        return image;
    };
    // A match starting where the ellipsis cuts the line shows as the ellipsis alone.
    const qsizetype cutAt = [&] {
        NoteRowTexts texts;
        QImage image = picture(cut);
        QPainter p(&image);
        NoteRowDelegate::paintNote(p, rect, cut, {}, texts);
        return texts.find(id)->preview.kept();
    }();
    ASSERT_LT(cutAt, 100);
    NoteRow ellipsisMatched = cut;
    ellipsisMatched.highlights = { { 0, 6 }, { cutAt, cutAt + 4 } };
    const struct {
        const char *what;
        NoteRow was;
        NoteRow now;
        Area area;
    } changes[] = {
        { "the same row", old, old, Area::nothing },
        { "each match a letter longer", old, grown, Area::matches },
        { "a match grown under the ellipsis", cut, cutGrown, Area::matches },
        { "a match under the ellipsis gone", ellipsisMatched, cut, Area::matches },
        { "a match grown in a line running right to left", rightToLeft, rightToLeftGrown,
          Area::line },
        { "another preview line", old, retold, Area::line },
        { "another title", old, renamed, Area::whole },
        { "a time come", old, dated, Area::whole },
    };
    for (const auto &change : changes) {
        SCOPED_TRACE(change.what);
        QImage image(rect.size(), QImage::Format_ARGB32_Premultiplied);
        image.fill(ground);
        NoteRowTexts texts;
        {
            QPainter p(&image);
            NoteRowDelegate::paintNote(p, rect, change.was, {}, texts);
        }
        NoteListItem item;
        item.row = change.now;
        const QRegion stale = NoteRowDelegate::staleArea(texts, item, rect);
        if (change.area != Area::nothing) {
            ASSERT_FALSE(image == picture(change.now)) << "the change shows nothing";
        }
        switch (change.area) {
        case Area::nothing:
            EXPECT_TRUE(stale.isEmpty());
            break;
        case Area::matches:
        case Area::line: {
            ASSERT_FALSE(stale.isEmpty());
            const int title = int(style::rowTopPadding) + NoteRowDelegate::titleHeight;
            EXPECT_FALSE(stale.intersects(QRect(0, 0, rect.width(), title))) << "the title";
            const bool across = stale.boundingRect().width() == rect.width();
            EXPECT_EQ(across, change.area == Area::line);
            break;
        }
        case Area::whole:
            EXPECT_EQ(stale, QRegion(rect));
            break;
        }
        if (!stale.isEmpty()) {
            // As the list paints a region: its ground first, then the rows clipped to it.
            QPainter p(&image);
            p.setClipRegion(stale);
            for (const QRect &r : stale)
                p.fillRect(r, ground);
            NoteRowDelegate::NoteLook look;
            look.exposed = stale;
            NoteRowDelegate::paintNote(p, rect, change.now, look, texts);
        }
        EXPECT_TRUE(image == picture(change.now))
            << "the row differs from its new content painted whole";
    }
}

// A key in the search field repaints its line of text alone: the line stands on the field's own
// fill and paints all of itself, so neither the field's rounded edge nor the pane and the room
// beneath it are painted again for the letter.
TEST_F(NotebookRoomTest, AKeyInTheSearchFieldRepaintsItsTextAlone)
{
    putNotes(30);
    makeRoom();
    ManualAnimationClock frames;
    QLineEdit *field = searchSettled(u"wor"_s, frames);
    PaintCounter paints;
    QTest::keyClick(field, Qt::Key_D);
    settle();
    processPendingEvents();
    EXPECT_TRUE(QTest::qWaitFor([&] { return paints.count(field) > 0; }))
        << "the letter was not painted";
    // The rows whose matches grew paint too: they are the list's own.
    EXPECT_EQ(paints.unexpected(
                  [&](QWidget *widget) { return widget == field || widget == list().viewport(); }),
              "");
}
