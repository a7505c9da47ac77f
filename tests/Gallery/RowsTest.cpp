/*
 * Checks a row in two forms: as a widget with its own content and buttons, and as a list entry
 * painted by a delegate. The widget tests render a row on a stage and compare single pixels with
 * colours blended from the style tokens, then send clicks, keys and accessibility actions to it.
 * The animation tests control time themselves, either by pausing the reveal animation and setting
 * its position or by stepping a manual clock. Start, middle and end of a fade can so be checked
 * without waiting.
 */
#include "GalleryFixture.h"

#include "app/Kit/Delegates/RowDelegate.h"
#include "app/Kit/Delegates/RowHover.h"
#include "app/Kit/IconButtons.h"
#include "app/Kit/Rows.h"
#include "app/Kit/Rules.h"
#include "support/ListPointer.h"
#include "support/ManualAnimationClock.h"

#include <QtCore/QStringListModel>

#include <QtCore/QVariantAnimation>
#include <QtGui/QAccessible>
#include <QtGui/QKeyEvent>
#include <QtGui/QMouseEvent>
#include <QtTest/QTest>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QMenu>

using namespace Quillora;
using namespace Quillora::Gallery;
using namespace Qt::StringLiterals;

namespace {

// Passing null for activations picks the constructor without an action, which gives a row that
// takes no focus or Space. Otherwise the row's callback holds the pointer, so the counter must
// outlive the row.
Row *makeRow(Row::Options options, int *activations,
             const QString &text = QStringLiteral("Tea with milk"))
{
    auto *menu = new QMenu;
    menu->addAction(QStringLiteral("Copy"));
    auto *content = new TokenLabel(text, style::TypeStyle::Body, style::surface().textBody);
    // The menu comes last and so ends up outermost at the trailing edge; the click test looks for
    // a RowMenu at that spot.
    const QList<QAbstractButton *> trailing { new RowAction(QStringLiteral("pencil"),
                                                            QStringLiteral("Edit")),
                                              new RowMenu(QStringLiteral("More"), menu) };
    if (activations)
        return new Row(
            options, [activations] { ++*activations; }, content, trailing);
    return new Row(options, content, trailing);
}

// Sends the events straight to the widget and so bypasses Qt's search for the child under the
// point. A test that cares which child would get the click has to ask childAt() as well.
void click(QWidget *w, QPoint at)
{
    QMouseEvent down(QEvent::MouseButtonPress, at, w->mapToGlobal(at), Qt::LeftButton,
                     Qt::LeftButton, {});
    // The buttons argument is the state after the event, so a release of the one pressed button
    // carries NoButton.
    QMouseEvent up(QEvent::MouseButtonRelease, at, w->mapToGlobal(at), Qt::LeftButton, Qt::NoButton,
                   {});
    // sendEvent() returns after the event is handled, so callers can read their counters at once.
    QApplication::sendEvent(w, &down);
    QApplication::sendEvent(w, &up);
}

} // namespace

// Walks 2 looks × 2 densities × 4 marks × 2 hover states, 32 images in all, and works out the
// expected fill and mark for each from the tokens.
TEST_F(GalleryTest, RowsInEveryMarkDensityAndState)
{
    const auto &s = style::surface();
    // Indexed with int(mark), so the order has to follow the values of RowMark.
    const char *marks[] = { "none", "here", "quiet", "dormant" };
    for (const bool paper : { true, false }) {
        setPaper(paper);
        for (const auto density : { RowDensity::Dense, RowDensity::TwoLine }) {
            for (const RowMark mark :
                 { RowMark::None, RowMark::Here, RowMark::Quiet, RowMark::Dormant }) {
                for (const bool revealed : { false, true }) {
                    Row::Options options;
                    options.density = density;
                    options.mark = mark;
                    options.restingMeta = QStringLiteral("12:04");
                    int activations = 0;
                    Row *row = makeRow(options, &activations);
                    Stage stage(row, 0);
                    stage.show();
                    hover(row, revealed);
                    const QImage image = render(&stage, 480);
                    SCOPED_TRACE(std::string(lookName(paper)) + " " + marks[int(mark)]
                                 + (revealed ? " revealed" : ""));
                    save(image,
                         QStringLiteral("row-%1-%2-%3-%4")
                             .arg(QLatin1String(density == RowDensity::Dense ? "dense" : "twoline"),
                                  QLatin1String(marks[int(mark)]),
                                  QLatin1String(revealed ? "revealed" : "rest"),
                                  QLatin1String(lookName(paper))));
                    EXPECT_EQ(row->height(), density == RowDensity::Dense ? 44 : 56);

                    // Starting at alpha 0 means no fill, so blending gives the bare ground. That
                    // stays the expectation for a dormant row in both states and for an unmarked
                    // row at rest.
                    QColor fill = Look::color(s.fillQuiet);
                    fill.setAlpha(0);
                    if (mark == RowMark::None && revealed)
                        fill = Look::color(s.fillQuiet);
                    // Here and Quiet are filled even at rest and step up to the stronger hover
                    // fill when revealed, while an unmarked row goes from nothing to the quiet
                    // fill.
                    if (mark == RowMark::Here || mark == RowMark::Quiet)
                        fill = Look::color(revealed ? s.fillHover : s.fillQuiet);
                    // The sample lies near the top edge and far from the bar at x = 16, so the
                    // bar's colour does not enter into it.
                    EXPECT_TRUE(near(image.pixelColor(200, 2), over(fill, ground()), 2));

                    // Here has the strong mark; the other marks use 0.35. An unmarked row shows no
                    // bar at rest but gains the faint one when revealed.
                    double opacity = mark == RowMark::Here ? 0.85 : 0.35;
                    if (mark == RowMark::None && !revealed)
                        opacity = 0;
                    EXPECT_DOUBLE_EQ(row->markOpacity(), opacity);
                    // The bar stands at the row's leading inset, as tall as the density's mark.
                    QColor bar = Look::color(s.markInk);
                    // The token can carry its own alpha, so the opacity multiplies it instead of
                    // replacing it: an alpha of 0.5 at opacity 0.35 gives 0.175.
                    bar.setAlphaF(bar.alphaF() * float(opacity));
                    EXPECT_TRUE(near(image.pixelColor(16, row->height() / 2),
                                     over(bar, over(fill, ground())), 3));

                    ASSERT_NE(row->cluster(), nullptr);
                    // The trailing buttons are hidden at rest and not merely transparent, which is
                    // what lets clicks there reach the row.
                    EXPECT_EQ(row->cluster()->isVisible(), revealed);
                    stage.hide();
                }
            }
        }
    }
}

// The content's x is the inset, a 12-point gutter and, if there is a leading time, a 56-point
// column: 28 without it and 84 with it.
TEST_F(GalleryTest, RowContentStartsAfterTheGutterAndMeta)
{
    for (const bool paper : { true, false }) {
        setPaper(paper);
        for (const bool withMeta : { false, true }) {
            Row::Options options;
            options.meta = withMeta ? QStringLiteral("09:12") : QString();
            options.inset = 16;
            Row *row = makeRow(options, nullptr);
            Stage stage(row, 0);
            stage.show();
            // The image is not needed; rendering sizes the stage so that the content's position
            // can be read.
            render(&stage, 480);
            EXPECT_EQ(row->content()->x(), 16 + 12 + (withMeta ? 56 : 0));
            EXPECT_DOUBLE_EQ(row->markWidth(), paper ? 1.5 : 2.0);
            stage.hide();
        }
    }
}

// Takes one row with an action through click, Space and the accessibility press, counting one
// activation for each, then checks that a row without an action stays out of the keyboard's way.
TEST_F(GalleryTest, RowsTakeClicksSpaceAndFocusOnlyWithAnAction)
{
    Row::Options options;
    options.restingMeta = QStringLiteral("3 min");
    int activations = 0;
    Row *row = makeRow(options, &activations);
    Stage stage(row, 0);
    stage.show();
    render(&stage, 480);
    EXPECT_EQ(row->focusPolicy(), Qt::StrongFocus);

    // Not revealed: the buttons are hidden, so a click where they would be goes to the row.
    const QPoint overButtons(row->width() - 16 - 10, 8 + 14);
    // childAt() may return the row's label or nothing here; what matters is that it is no button.
    // The point is 26 in from the trailing edge and 22 down, the middle of a 44-high row.
    EXPECT_EQ(qobject_cast<QAbstractButton *>(row->childAt(overButtons)), nullptr);
    click(row, overButtons);
    EXPECT_EQ(activations, 1);

    QKeyEvent space(QEvent::KeyPress, Qt::Key_Space, Qt::NoModifier, QStringLiteral(" "));
    QApplication::sendEvent(row, &space);
    // A new event starts out accepted, so this alone proves little; the count on the next line
    // shows that the key activated the row.
    EXPECT_TRUE(space.isAccepted());
    EXPECT_EQ(activations, 2);

    // Assistive technology presses the row through its default action.
    QAccessibleInterface *element = QAccessible::queryAccessibleInterface(row);
    ASSERT_NE(element, nullptr);
    ASSERT_NE(element->actionInterface(), nullptr);
    // Goes through the interface a screen reader would use, so it fails if the row is not exposed
    // with a press action.
    element->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    EXPECT_EQ(activations, 3);

    hover(row, true);
    EXPECT_TRUE(row->cluster()->isVisible());
    // The same point that found no button at rest now hits the menu, so revealing changes where a
    // click goes as well as what is drawn.
    EXPECT_NE(qobject_cast<RowMenu *>(row->childAt(overButtons)), nullptr)
        << "revealed buttons take the clicks";

    Row::Options inert;
    Row *quiet = makeRow(inert, nullptr);
    EXPECT_EQ(quiet->focusPolicy(), Qt::NoFocus);
    QKeyEvent passed(QEvent::KeyPress, Qt::Key_Space, Qt::NoModifier, QStringLiteral(" "));
    QApplication::sendEvent(quiet, &passed);
    // Because the event began as accepted, false means that the row ignored it. An ignored key
    // goes on to the parent, so Space keeps its meaning for whatever encloses an inert row.
    EXPECT_FALSE(passed.isAccepted());
    // This row was never given to a stage or any other parent, so it has to be deleted here.
    delete quiet;
}

// Reads the duration the row chose instead of measuring one. Coming in takes 120 ms and going out
// 180 ms; reduced motion takes 0.6 of each, 72 and 108.
TEST_F(GalleryTest, RowRevealTakesTheHoverTimes)
{
    Look::setAnimationsEnabled(true);
    for (const bool reduce : { false, true }) {
        desktop.setDisplayOptions({ false, reduce, false });
        Row::Options options;
        // Held by a unique_ptr because no stage takes the row in this test.
        std::unique_ptr<Row> row(makeRow(options, nullptr));
        hover(row.get(), true);
        EXPECT_EQ(row->lastRevealMs(), reduce ? 72 : 120);
        hover(row.get(), false);
        EXPECT_EQ(row->lastRevealMs(), reduce ? 108 : 180);
    }
}

TEST_F(GalleryTest, RowsMirrorRightToLeft)
{
    const auto &s = style::surface();
    Row::Options options;
    options.mark = RowMark::Here;
    options.restingMeta = QStringLiteral("12:04");
    Row *row = makeRow(options, nullptr, QStringLiteral("שלום עולם"));
    Stage stage(row, 0);
    // Set on the stage before it is shown; the row inherits the direction, as Qt passes it down to
    // children that have none of their own.
    stage.setLayoutDirection(Qt::RightToLeft);
    stage.show();
    const QImage image = render(&stage, 480);
    save(image, QStringLiteral("row-dense-here-rest-rtl-light"));
    // The bar stands at the trailing inset of the mirrored row, the slot on the left.
    const QColor fill = over(Look::color(s.fillQuiet), ground());
    QColor bar = Look::color(s.markInk);
    bar.setAlphaF(bar.alphaF() * 0.85f);
    // Mirroring a 480-wide row maps x to 479 − x, so the bar's 16 becomes 463. The content check
    // below subtracts one for a similar reason: QRect::right() is the last column inside the
    // rectangle.
    EXPECT_TRUE(near(image.pixelColor(480 - 16 - 1, row->height() / 2), over(bar, fill), 3));
    // The place where the bar stands in a left-to-right row must show the fill alone, so a bar
    // drawn on both sides would fail.
    EXPECT_TRUE(near(image.pixelColor(16, row->height() / 2), fill, 3));
    EXPECT_LT(row->trailingSlot()->x(), 100);
    // The content starts after the gutter on the right.
    EXPECT_EQ(row->content()->geometry().right(), 480 - 16 - 12 - 1);
}

namespace {
// The largest difference in a single channel, ignoring alpha: (10, 20, 30) and (14, 20, 21) are 9
// apart.
int distance(const QColor &a, const QColor &b)
{
    return std::max({ std::abs(a.red() - b.red()), std::abs(a.green() - b.green()),
                      std::abs(a.blue() - b.blue()) });
}

// The pixel of `area` where `a` and `b` differ most, among those where `keep(a, b)` holds.
template<typename Keep>
QPoint strongest(const QImage &a, const QImage &b, const QRect &area, Keep keep)
{
    // Stays at (-1, -1) when no pixel qualifies, so callers must test for it before they use the
    // point to read an image.
    QPoint best(-1, -1);
    // With a strict comparison against 0, pixels that are equal in both images are never chosen,
    // and the first of several equally strong ones wins.
    int most = 0;
    // QRect's bottom() and right() lie inside the rectangle, hence <= in both loops.
    for (int y = area.top(); y <= area.bottom(); ++y) {
        for (int x = area.left(); x <= area.right(); ++x) {
            const QColor ca = a.pixelColor(x, y);
            const QColor cb = b.pixelColor(x, y);
            if (!keep(ca, cb))
                continue;
            const int d = distance(ca, cb);
            if (d > most) {
                most = d;
                best = QPoint(x, y);
            }
        }
    }
    return best;
}
} // namespace

TEST_F(GalleryTest, RevealingARowCrossFadesItsTrailingSlot)
{
    for (const bool paper : { true, false }) {
        setPaper(paper);
        // Set on each pass because the end of the loop body turns animations off again.
        Look::setAnimationsEnabled(true);
        Row::Options options;
        options.mark = RowMark::Dormant; // no fill, so only the slot changes
        options.restingMeta = QStringLiteral("12:40");
        Row *row = makeRow(options, nullptr);
        Stage stage(row);
        stage.show();
        stage.resize(480, stage.sizeHint().height());
        // Lets the layout settle before the slot's geometry is read; otherwise the search area
        // could be out of step with the grabbed images.
        QApplication::processEvents();
        // Mapped to the stage, since the images compared below are grabs of the whole stage.
        const QRect slot(row->trailingSlot()->mapTo(&stage, QPoint(0, 0)),
                         row->trailingSlot()->size());

        const QImage resting = stage.grab().toImage();
        hover(row, true);
        QVariantAnimation *fade = row->revealAnimation();
        ASSERT_NE(fade, nullptr);
        // Paused so that real time cannot move the fade between the grabs; from here on its
        // position changes only through setCurrentTime().
        fade->pause();
        fade->setCurrentTime(fade->duration() / 4);
        const QImage midway = stage.grab().toImage();
        // Read before the animation is moved to its end, while it still belongs to the midway
        // image.
        const double shared = row->clusterOpacity();
        fade->setCurrentTime(fade->duration());
        const QImage revealed = stage.grab().toImage();
        save(midway, QStringLiteral("row-crossfade-%1").arg(QLatin1String(lookName(paper))));

        // Midway both layers show, each part way between its own look and the ground.
        EXPECT_GT(shared, 0.05);
        EXPECT_LT(shared, 0.95);
        const QColor flat = ground();
        // A pixel of the resting text's ink, and one the buttons paint where the ground showed.
        const QPoint text = strongest(resting, revealed, slot,
                                      [&](QColor r, QColor) { return distance(r, flat) > 40; });
        // The images are swapped against the search above, so the second colour is the resting
        // one. It must lie within 2 of the ground, which finds a spot that was empty before the
        // buttons appeared.
        const QPoint buttons = strongest(revealed, resting, slot,
                                         [&](QColor, QColor r) { return distance(r, flat) <= 2; });
        // Without these checks the sentinel point would be used to read pixels outside the images.
        ASSERT_NE(text, QPoint(-1, -1));
        ASSERT_NE(buttons, QPoint(-1, -1));
        // At both points the midway colour must differ from the start and from the end. A text
        // that vanished at once would match the revealed image, and buttons that popped in would
        // match it too.
        for (const QPoint at : { text, buttons }) {
            EXPECT_GT(distance(midway.pixelColor(at), resting.pixelColor(at)), 6) << at.x();
            EXPECT_GT(distance(midway.pixelColor(at), revealed.pixelColor(at)), 6) << at.x();
        }

        // Without animations the slot switches back at once.
        Look::setAnimationsEnabled(false);
        hover(row, false);
        const QImage back = stage.grab().toImage();
        EXPECT_TRUE(near(back.pixelColor(text), resting.pixelColor(text)));
        EXPECT_TRUE(near(back.pixelColor(buttons), resting.pixelColor(buttons)));
        // The cluster must really be hidden again, not just drawn with no opacity, or it would go
        // on catching clicks.
        EXPECT_FALSE(row->cluster()->isVisible());
    }
}

// A list of painted rows fades the keyboard focus from row to row and a row's turn to its
// selected look on a press, as it fades the hover: on the one animation clock, 0.12 s in and
// 0.18 s out, and no clock runs once they rest.
TEST_F(GalleryTest, PaintedRowsFadeTheirFocusAndPress)
{
    Look::setAnimationsEnabled(true);
    // Time for the animations now moves only when advance() is called, so the amounts checked
    // below do not depend on the speed of the machine.
    Tests::ManualAnimationClock frames;
    QWidget window;
    auto *field = new QLineEdit(&window);
    auto *list = new QListView(&window);
    auto *layout = new QVBoxLayout(&window);
    layout->addWidget(field);
    layout->addWidget(list);
    RowDelegate::install(*list, RowDensity::Dense);
    QStringListModel model({ u"Tea"_s, u"Coffee"_s, u"Cocoa"_s, u"Water"_s });
    list->setModel(&model);
    window.resize(360, 320);
    window.show();
    window.activateWindow();
    // Keyboard focus needs an active window, and the Tab key below has to move it.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    field->setFocus(Qt::OtherFocusReason);
    // The result is dereferenced at once, so this must come after install() has set the list up.
    RowHover &motion = *RowHover::find(list);
    const QModelIndex first = model.index(0);
    const QModelIndex second = model.index(1);
    const QModelIndex fourth = model.index(3);
    // No animation object counts as resting too, so the check does not depend on whether a
    // finished animation is kept.
    const auto rests = [&] {
        return !motion.animation() || motion.animation()->state() == QAbstractAnimation::Stopped;
    };

    // Tab brings the keyboard to the list's first row: it lights up over 0.12 s.
    QTest::keyClick(field, Qt::Key_Tab);
    ASSERT_TRUE(list->hasFocus());
    ASSERT_EQ(list->currentIndex(), first);
    // A frame with no time passed lets the fade begin from this moment, so the next 60 ms are
    // counted from its start.
    frames.advance(0);
    EXPECT_EQ(motion.focusAmount(first), 0) << "at the start";
    EXPECT_EQ(motion.amount(first), 0);
    frames.advance(60);
    EXPECT_GT(motion.focusAmount(first), 0) << "in the middle";
    EXPECT_LT(motion.focusAmount(first), 1);
    // The pointer is not involved yet: the row's overall amount rises with the keyboard focus
    // alone.
    EXPECT_GT(motion.amount(first), 0);
    EXPECT_LT(motion.amount(first), 1);
    frames.advance(60);
    EXPECT_EQ(motion.focusAmount(first), 1) << "at the end";
    EXPECT_EQ(motion.amount(first), 1);
    EXPECT_TRUE(rests());

    // Down moves the focus and the selection on: the new row comes in over 0.12 s while the one
    // left goes over 0.18 s.
    QTest::keyClick(list, Qt::Key_Down);
    ASSERT_EQ(list->currentIndex(), second);
    frames.advance(0);
    EXPECT_EQ(motion.focusAmount(second), 0);
    EXPECT_EQ(motion.focusAmount(first), 1);
    EXPECT_EQ(motion.selectedAmount(second), 0);
    frames.advance(60);
    // At 60 ms the incoming row is halfway through its 120 and the outgoing one a third through
    // its 180, so all four amounts must lie strictly between the ends.
    for (const double amount : { motion.focusAmount(second), motion.focusAmount(first),
                                 motion.selectedAmount(second), motion.amount(first) }) {
        EXPECT_GT(amount, 0);
        EXPECT_LT(amount, 1);
    }
    frames.advance(60);
    EXPECT_EQ(motion.focusAmount(second), 1);
    EXPECT_EQ(motion.selectedAmount(second), 1);
    EXPECT_GT(motion.focusAmount(first), 0) << "going out takes longer";
    // These 60 ms complete the 180 of the outgoing row: 60 + 60 + 60.
    frames.advance(60);
    EXPECT_EQ(motion.focusAmount(first), 0);
    EXPECT_EQ(motion.amount(first), 0);
    EXPECT_TRUE(rests());

    // The pointer comes over the last row and presses it: its fill and mark turn to the
    // selected look over 0.12 s, and the row it takes the selection from turns back over 0.18 s.
    movePointerOver(*list, fourth);
    // Longer than either fade, so the hover has finished before its colour is taken as the
    // reference.
    frames.advance(200);
    // Four pixels in from the top right corner, away from the text and the mark, so that the fill
    // alone is sampled. visualRect() is in viewport coordinates, which is why the viewport is
    // grabbed.
    const QPoint inFourth = list->visualRect(fourth).topRight() + QPoint(-4, 4);
    // A function and not a stored image, because each call has to paint the row as it is at that
    // moment.
    const auto fourthFill = [&] { return list->viewport()->grab().toImage().pixelColor(inFourth); };
    const QColor hovered = fourthFill();
    clickRow(*list, fourth);
    ASSERT_TRUE(list->selectionModel()->isSelected(fourth));
    frames.advance(0);
    EXPECT_EQ(motion.selectedAmount(fourth), 0);
    // Equal to the hovered colour, so the press starts from what was on screen and does not jump.
    EXPECT_EQ(fourthFill(), hovered) << "at the start";
    frames.advance(60);
    EXPECT_GT(motion.selectedAmount(fourth), 0);
    EXPECT_LT(motion.selectedAmount(fourth), 1);
    EXPECT_GT(motion.selectedAmount(second), 0);
    EXPECT_LT(motion.selectedAmount(second), 1);
    const QColor middle = fourthFill();
    frames.advance(60);
    EXPECT_EQ(motion.selectedAmount(fourth), 1);
    const QColor selected = fourthFill();
    EXPECT_NE(middle, hovered) << "in the middle";
    EXPECT_NE(middle, selected);
    EXPECT_NE(selected, hovered) << "at the end";
    // Brings the total since the press to 180 ms, when the row that lost the selection has
    // finished fading as well.
    frames.advance(60);
    EXPECT_EQ(motion.selectedAmount(second), 0);
    EXPECT_TRUE(rests()) << "nothing runs once the rows rest";

    // Under reduce motion the focus comes in 0.072 s.
    desktop.setDisplayOptions({ false, true, false });
    // The fourth row is current, so Up leads to index 2; two steps of 36 ms make up its shortened
    // 72.
    QTest::keyClick(list, Qt::Key_Up);
    frames.advance(0);
    frames.advance(36);
    EXPECT_GT(motion.focusAmount(model.index(2)), 0);
    EXPECT_LT(motion.focusAmount(model.index(2)), 1);
    frames.advance(36);
    EXPECT_EQ(motion.focusAmount(model.index(2)), 1);
}
