// The notebook room's motion, on Qt's one animation clock moved by hand: each change starts at
// its first value, stands between its ends halfway, has not arrived a millisecond before its
// time, and arrives on time; reduce motion shortens it to 0.6 of its time, and with the kit's
// animations off it jumps.

#include "NotebookRoomFixture.h"

#include "app/Kit/Delegates/RowHover.h"
#include "app/Kit/Fade.h"
#include "app/Kit/FadingPicture.h"
#include "support/ListPointer.h"
#include "support/ManualAnimationClock.h"

#include <QtGui/QEnterEvent>
#include <QtGui/QFocusEvent>

#include <functional>

using namespace Qt::StringLiterals;

namespace Quillora::Tests {

namespace {

struct Motion {
    const char *name;
    // Brings the room to where the change can start (run with the clock stopped).
    std::function<void()> prepare;
    std::function<void()> start;
    // The moving value, read after each step of the clock.
    std::function<double()> value;
    int ms;
    int reducedMs;
    double from;
    double to;
};

void sendHover(QWidget *widget, QEvent::Type type)
{
    QHoverEvent event(type, QPointF(4, 4), QPointF(4, 4), QPointF(-1, -1));
    QApplication::sendEvent(widget, &event);
}

void sendFocus(QWidget *widget, QEvent::Type type)
{
    QFocusEvent event(type, Qt::MouseFocusReason);
    QApplication::sendEvent(widget, &event);
}

} // namespace

TEST_F(NotebookRoomTest, EveryMotionOfTheRoomRunsOnTheAnimationClockForItsTime)
{
    putNotes(3);
    makeRoom();
    QuickOpenModel &quickOpen = model->quickOpen();
    QLineEdit *search = room->searchField()->field();
    select(u"n0001.md"_s);
    processPendingEvents();
    auto *bar = room->findChild<SelectionBar *>();
    ASSERT_NE(bar, nullptr);
    QAbstractButton *cell = bar->button(3);
    ASSERT_NE(cell, nullptr);
    Fade *cellHover = cell->findChild<Fade *>(QString(), Qt::FindDirectChildrenOnly);
    ASSERT_NE(cellHover, nullptr);
    int queries = 0;
    // The first note the list shows (the searches before change which).
    const auto noteRow = [&] {
        const auto &rows = list().items()->allRows();
        for (int r = 0; r < int(rows.size()); ++r) {
            if (rows[r].kind == NoteListItem::Kind::note)
                return list().items()->index(r);
        }
        return QModelIndex();
    };
    // The first pin makes the "Pinned" section, with its header, at the top; the last pin's
    // removal takes it away. The whole list shows, not the matches of a search.
    const auto setPinned = [&](bool pinned) {
        if (!model->query().isEmpty()) {
            model->setQuery(QString());
            settle();
        }
        const QUuid id = byPath(u"n0001.md"_s)->id;
        if (model->pins().contains(id) != pinned)
            model->togglePin(id);
        settle();
        processPendingEvents();
    };
    const auto noteRowLit = [&] { return RowHover::find(&list())->amount(noteRow()); };

    const std::vector<Motion> motions = {
        { "quick open fades in", [&] { quickOpen.hide(); }, [&] { quickOpen.show(); },
          [&] { return room->quickOpen()->opacity(); }, 120, 72, 0, 1 },
        { "quick open fades out", [&] { quickOpen.show(); }, [&] { quickOpen.hide(); },
          [&] { return room->quickOpen()->picture()->opacity(); }, 120, 72, 1, 0 },
        { "the status line dims while the user types",
          [&] { advance(NotebookModel::typingSeconds + 0.5); },
          [&] { model->edit(model->draft() + u"!"_s); },
          [&] { return room->statusLine()->dimming()->value(); }, 180, 108, 0, 1 },
        { "the search field's edge takes the focus colour",
          [&] { sendFocus(search, QEvent::FocusOut); }, [&] { sendFocus(search, QEvent::FocusIn); },
          [&] { return FocusFade::of(search); }, 120, 72, 0, 1 },
        { "the search field's edge lets it go", [&] { sendFocus(search, QEvent::FocusIn); },
          [&] { sendFocus(search, QEvent::FocusOut); }, [&] { return FocusFade::of(search); }, 120,
          72, 1, 0 },
        { "the list cross-fades to another search", [] {},
          [&] {
              model->setQuery(u"word%1"_s.arg(++queries % 2 ? 1 : 2));
              settle();
              processPendingEvents();
          },
          [&] { return list().change()->opacity(); }, 120, 72, 1, 0 },
        { "a selection bar cell lights under the pointer",
          [&] { sendHover(cell, QEvent::HoverLeave); },
          [&] { sendHover(cell, QEvent::HoverEnter); }, [&] { return cellHover->value(); }, 120, 72,
          0, 1 },
        { "and goes dark as quickly", [&] { sendHover(cell, QEvent::HoverEnter); },
          [&] { sendHover(cell, QEvent::HoverLeave); }, [&] { return cellHover->value(); }, 120, 72,
          1, 0 },
        { "a section header fades in with the rows that make room for it",
          [&] { setPinned(false); }, [&] { setPinned(true); },
          [&] { return list().change()->opacity(); }, 120, 72, 1, 0 },
        { "and out as they close up", [&] { setPinned(true); }, [&] { setPinned(false); },
          [&] { return list().change()->opacity(); }, 120, 72, 1, 0 },
        { "a note row lights under the pointer", [&] { movePointerOff(list()); },
          [&] { movePointerOver(list(), noteRow()); }, noteRowLit, 120, 72, 0, 1 },
        { "and goes dark more slowly", [&] { movePointerOver(list(), noteRow()); },
          [&] { movePointerOff(list()); }, noteRowLit, 180, 108, 1, 0 },
    };

    for (const bool reduce : { false, true }) {
        Look::apply(true, DisplayOptions { .reduceMotion = reduce });
        for (const Motion &m : motions) {
            SCOPED_TRACE(std::string(m.name) + (reduce ? ", reduced" : ""));
            ManualAnimationClock frames;
            m.prepare();
            frames.advance(1000);
            m.start();
            frames.advance(0);
            EXPECT_DOUBLE_EQ(m.value(), m.from);
            const int ms = reduce ? m.reducedMs : m.ms;
            frames.advance(ms / 2);
            const double middle = m.value();
            EXPECT_GT(middle, std::min(m.from, m.to));
            EXPECT_LT(middle, std::max(m.from, m.to));
            frames.advance(ms - ms / 2 - 1);
            EXPECT_NE(m.value(), m.to) << "a millisecond early";
            frames.advance(1);
            EXPECT_DOUBLE_EQ(m.value(), m.to);
        }
    }
    Look::apply(true, DisplayOptions {});

    // With the kit's animations off every change is at its end at once.
    Look::setAnimationsEnabled(false);
    const auto restore = qScopeGuard([] { Look::setAnimationsEnabled(true); });
    for (const Motion &m : motions) {
        SCOPED_TRACE(std::string(m.name) + ", animations off");
        ManualAnimationClock frames;
        m.prepare();
        m.start();
        frames.advance(0);
        // A picture that would fade out is never shown.
        EXPECT_DOUBLE_EQ(m.value(), m.to);
    }
}

// The note row under the pointer is painted part way lit half-way through its fade, in both
// looks: its ground stands between the resting and the hovered fill.
TEST_F(NotebookRoomTest, ANoteRowIsPaintedPartWayThroughItsHoverFade)
{
    putNotes(3);
    makeRoom();
    const QPersistentModelIndex row = rowIndex(u"n0001.md"_s);
    ASSERT_TRUE(row.isValid());
    for (const bool paper : { true, false }) {
        SCOPED_TRACE(paper ? "light" : "dark");
        Look::apply(paper, DisplayOptions {});
        ManualAnimationClock frames;
        // A spot of the row's ground with nothing drawn on it, left of the gutter mark.
        const QPoint spot = list().visualRect(row).topLeft() + QPoint(6, 3);
        const auto ground = [&] {
            return list().viewport()->grab().toImage().pixelColor(
                spot * list().viewport()->devicePixelRatio());
        };
        movePointerOff(list());
        frames.advance(1000);
        const QColor resting = ground();
        movePointerOver(list(), row);
        frames.advance(0);
        EXPECT_EQ(ground(), resting);
        frames.advance(60);
        const QColor middle = ground();
        frames.advance(1000);
        const QColor lit = ground();
        ASSERT_NE(resting, lit);
        EXPECT_NE(middle, resting);
        EXPECT_NE(middle, lit);
        const auto between
            = [](int a, int m, int b) { return std::min(a, b) <= m && m <= std::max(a, b); };
        EXPECT_TRUE(between(resting.red(), middle.red(), lit.red()));
        EXPECT_TRUE(between(resting.green(), middle.green(), lit.green()));
        EXPECT_TRUE(between(resting.blue(), middle.blue(), lit.blue()));
    }
    Look::apply(true, DisplayOptions {});
}

// Quick open fades in and out as pictures over live widgets: closing takes it away from the
// keyboard and the pointer at once, and nothing keeps moving once a fade ends.
TEST_F(NotebookRoomTest, QuickOpenIsGoneAtOnceAndItsFadesStop)
{
    putNotes(2);
    makeRoom();
    ManualAnimationClock frames;
    QuickOpenPalette *palette = room->quickOpen();
    model->quickOpen().show();
    frames.advance(0);
    EXPECT_TRUE(palette->isVisible());
    // The room as it stood fades out over the palette, which already takes the keyboard.
    EXPECT_TRUE(palette->picture()->isVisible());
    EXPECT_EQ(palette->picture()->geometry(), palette->geometry());
    EXPECT_TRUE(palette->field()->hasFocus() || !palette->window()->isActiveWindow());
    frames.advance(120);
    EXPECT_FALSE(palette->picture()->isVisible()) << "standing, painted straight";
    model->quickOpen().hide();
    frames.advance(0);
    EXPECT_FALSE(palette->isVisible());
    EXPECT_TRUE(palette->picture()->isVisible());
    EXPECT_TRUE(palette->picture()->isRunning());
    EXPECT_EQ(palette->picture()->geometry(), palette->geometry());
    frames.advance(120);
    EXPECT_FALSE(palette->picture()->isVisible());
    EXPECT_EQ(palette->picture()->animation()->state(), QAbstractAnimation::Stopped);
}

} // namespace Quillora::Tests
