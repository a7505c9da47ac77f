#include "PillFixture.h"

#include "app/Pill/NoticeSlab.h"
#include "Pill/Notices.h"

#include <QtGui/QAccessible>
#include <QtTest/QTest>
#include <QtWidgets/QAbstractButton>
#include <QtWidgets/QApplication>

using namespace Quillora;
using namespace Quillora::PillTesting;

namespace {

class SlabTest : public DockTest {
protected:
    NoticeSlab slab { clock, *desktop, compositing, *ground };
};

} // namespace

TEST_F(SlabTest, TheSlabStandsBesideThePillOnEveryEdge)
{
    const double h = NoticeSlab::heightFor(QStringLiteral("Saved."));
    EXPECT_GE(h, 32) << "one line is at least 32 high";
    EXPECT_LT(h, 32 + 16) << "and no more than one line";
    const struct {
        const char *name;
        QRectF pill;
        PillEdge edge;
        QRectF slab;
    } rows[] = {
        { "bottom: above", { 604, 70, 232, 56 }, PillEdge::bottom, { 590, 134, 260, h } },
        { "top: below", { 604, 819, 232, 56 }, PillEdge::top, { 590, 819 - 8 - h, 260, h } },
        { "left: to its right, centred",
          { 0, 400, 56, 232 },
          PillEdge::left,
          { 64, 516 - h / 2, 260, h } },
        { "right: to its left",
          { 1384, 400, 56, 232 },
          PillEdge::right,
          { 1384 - 8 - 260, 516 - h / 2, 260, h } },
        { "a corner keeps it on the display",
          { 0, 70, 232, 56 },
          PillEdge::bottom,
          { 0, 134, 260, h } },
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        slab.show(QStringLiteral("Saved."), row.pill, row.edge);
        EXPECT_EQ(slab.dockFrame(), row.slab);
        EXPECT_TRUE(slab.isVisible());
    }
}

TEST_F(SlabTest, ALongTextCountsAtMostThreeLines)
{
    const double one = NoticeSlab::heightFor(QStringLiteral("Short."));
    const QString paragraph = QStringLiteral("A voice command was carried out. ").repeated(12);
    const double three = NoticeSlab::heightFor(paragraph);
    EXPECT_GT(three, one);
    EXPECT_EQ(three, NoticeSlab::heightFor(paragraph + paragraph));
}

TEST_F(SlabTest, TheNewestNoticeDecidesWhenTheSlabGoes)
{
    const QRectF pill(604, 70, 232, 56);
    slab.show(QStringLiteral("first"), pill, PillEdge::bottom);
    EXPECT_LT(slab.opacity(), 1) << "it fades in";
    clock->advance(0.18);
    EXPECT_EQ(slab.opacity(), 1);
    clock->advance(1.82); // 2 s
    slab.show(QStringLiteral("second"), QRectF(0, 400, 56, 232), PillEdge::left);
    EXPECT_EQ(slab.text(), QStringLiteral("second"));
    EXPECT_EQ(slab.dockFrame().left(), 64);
    clock->advance(2.0); // 2.5 s after the first
    EXPECT_TRUE(slab.isShowing());
    EXPECT_EQ(slab.opacity(), 1);
    clock->advance(0.5); // 2.5 s after the second
    EXPECT_FALSE(slab.isShowing());
    EXPECT_TRUE(slab.isVisible()) << "fading out";
    clock->advance(0.2);
    EXPECT_EQ(slab.opacity(), 0);
    clock->advance(0.021);
    EXPECT_FALSE(slab.isVisible());

    slab.show(QStringLiteral("third"), pill, PillEdge::bottom);
    slab.hideNow();
    EXPECT_FALSE(slab.isVisible());
    EXPECT_EQ(slab.opacity(), 0);
    clock->advance(5);
    EXPECT_FALSE(slab.isVisible()) << "the cancelled hide does nothing later";
}

TEST_F(SlabTest, TheSlabNeverTakesThePointerOrFocus)
{
    EXPECT_TRUE(slab.windowFlags().testFlag(Qt::WindowTransparentForInput));
    EXPECT_TRUE(slab.windowFlags().testFlag(Qt::WindowDoesNotAcceptFocus));
    EXPECT_TRUE(slab.testAttribute(Qt::WA_ShowWithoutActivating));
}

// A notice's action is a real button: where the slab draws it, named by its label, pressed by a
// click or by a screen reader's press, and gone (with the pointer let through again) once a
// notice without an action takes the slab.
TEST_F(SlabTest, ANoticesActionIsAButtonAClickAndAScreenReaderCanPress)
{
    int runs = 0;
    const QString label = QStringLiteral("Try again");
    const auto present = [&] {
        slab.show(QStringLiteral("Could not reach Quillora."), { 604, 70, 232, 56 },
                  PillEdge::bottom, NoticeAction { label, [&runs] { ++runs; } });
    };
    present();
    QAbstractButton *button = slab.actionButton();
    ASSERT_NE(button, nullptr);
    ASSERT_TRUE(button->isVisible());
    EXPECT_FALSE(slab.windowFlags().testFlag(Qt::WindowTransparentForInput));
    EXPECT_EQ(QRectF(button->geometry()),
              NoticeSlab::actionFrame(label, QSizeF(slab.size())).toAlignedRect());
    QAccessibleInterface *reader = QAccessible::queryAccessibleInterface(button);
    ASSERT_NE(reader, nullptr);
    EXPECT_EQ(reader->role(), QAccessible::Button);
    EXPECT_EQ(reader->text(QAccessible::Name), label);
    ASSERT_NE(reader->actionInterface(), nullptr);
    ASSERT_TRUE(reader->actionInterface()->actionNames().contains(
        QAccessibleActionInterface::pressAction()));

    QTest::mouseClick(button, Qt::LeftButton);
    EXPECT_EQ(runs, 1);
    EXPECT_FALSE(slab.isShowing()) << "the slab goes once its action ran";

    present();
    reader->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    EXPECT_TRUE(QTest::qWaitFor([&] { return runs == 2; }, 2000));

    slab.show(QStringLiteral("Saved."), { 604, 70, 232, 56 }, PillEdge::bottom);
    EXPECT_FALSE(button->isVisible());
    EXPECT_TRUE(slab.windowFlags().testFlag(Qt::WindowTransparentForInput));
}

// A notice with "Try again" stays while the pointer rests on it or a screen reader has put the
// focus on its button, however long that is, even when reached while it was fading out; once
// they leave it goes after the plain hold. A dictation beginning still takes it away.
TEST_F(SlabTest, ANoticeWithAnActionStaysWhileThePointerOrTheFocusIsOnIt)
{
    const QRectF pill(604, 70, 232, 56);
    const auto present = [&] {
        slab.show(QStringLiteral("Could not reach Quillora."), pill, PillEdge::bottom,
                  NoticeAction { QStringLiteral("Try again"), [] {} });
    };
    QWidget *const slabWidget = &slab;
    const struct {
        const char *name;
        QWidget *target;
        QEvent::Type come;
        QEvent::Type go;
    } ways[] = {
        { "the pointer", slabWidget, QEvent::Enter, QEvent::Leave },
        { "the focus", slab.actionButton(), QEvent::FocusIn, QEvent::FocusOut },
    };
    const auto send = [](QWidget *target, QEvent::Type type) {
        if (type == QEvent::Enter) {
            QEnterEvent enter(QPointF(20, 10), QPointF(20, 10),
                              target->mapToGlobal(QPointF(20, 10)));
            QApplication::sendEvent(target, &enter);
        } else if (type == QEvent::FocusIn || type == QEvent::FocusOut) {
            QFocusEvent focus(type, Qt::OtherFocusReason);
            QApplication::sendEvent(target, &focus);
        } else {
            QEvent leave(type);
            QApplication::sendEvent(target, &leave);
        }
    };
    for (const auto &way : ways) {
        SCOPED_TRACE(way.name);
        present();
        clock->advance(1);
        send(way.target, way.come);
        clock->advance(NoticeSlab::actionHoldSeconds * 10);
        EXPECT_TRUE(slab.isShowing());
        EXPECT_TRUE(slab.isVisible());
        EXPECT_EQ(slab.opacity(), 1);
        send(way.target, way.go);
        clock->advance(NoticeSlab::holdSeconds - 0.1);
        EXPECT_TRUE(slab.isShowing()) << "let go, it still stays its plain hold";
        clock->advance(0.1 + NoticeSlab::fadeOut);
        EXPECT_FALSE(slab.isShowing());
        EXPECT_FALSE(slab.isVisible());

        // Reached while it fades out: it comes back and stays.
        present();
        clock->advance(NoticeSlab::actionHoldSeconds + NoticeSlab::fadeOut / 2);
        ASSERT_FALSE(slab.isShowing());
        send(way.target, way.come);
        clock->advance(NoticeSlab::actionHoldSeconds * 10);
        EXPECT_TRUE(slab.isShowing());
        EXPECT_TRUE(slab.isVisible());
        EXPECT_EQ(slab.opacity(), 1);

        // A dictation beginning takes even a kept notice away.
        slab.hideNow();
        EXPECT_FALSE(slab.isVisible());
        send(way.target, way.go);
    }
}

// Without a compositor a fading translucent window is a black slab: the slab appears and goes at
// once there, and fades again as soon as a compositor runs. Its window is its rounded outline, and
// the display fills it with the slab as its first frame will show it.
TEST_F(SlabTest, WithoutACompositorTheSlabNeitherFadesNorShowsCorners)
{
    compositing.setActive(false);
    const QRectF pill(604, 70, 232, 56);
    slab.show(QStringLiteral("Saved."), pill, PillEdge::bottom);
    EXPECT_EQ(slab.opacity(), 1) << "at once";
    EXPECT_EQ(ground->grounds.value(slab.internalWinId()), 0xFF1C1C1Cu)
        << "what the desktop shows of it before its first frame is the slab, never black";
    const QRegion shape = slab.mask();
    ASSERT_FALSE(shape.isEmpty());
    EXPECT_FALSE(shape.contains(QPoint(0, 0))) << "no square corner";
    EXPECT_FALSE(shape.contains(QPoint(slab.width() - 1, slab.height() - 1)));
    EXPECT_TRUE(shape.contains(QPoint(slab.width() / 2, 0)));
    EXPECT_TRUE(shape.contains(QPoint(8, slab.height() / 2)));
    clock->advance(NoticeSlab::holdSeconds);
    EXPECT_FALSE(slab.isShowing());
    EXPECT_FALSE(slab.isVisible()) << "gone at once, without a fade through black";
    EXPECT_EQ(slab.opacity(), 0);

    compositing.setActive(true);
    slab.show(QStringLiteral("Saved."), pill, PillEdge::bottom);
    EXPECT_LT(slab.opacity(), 1) << "a compositor runs again: it fades in";
    EXPECT_EQ(qAlpha(ground->grounds.value(slab.internalWinId())), 0)
        << "from nothing, never from the black a compositor's fresh picture starts with";
    clock->advance(NoticeSlab::holdSeconds);
    EXPECT_TRUE(slab.isVisible()) << "and fades out";
    EXPECT_GT(slab.opacity(), 0);

    // The compositor stops part way through a fade: the fade ends there and then.
    compositing.setActive(false);
    EXPECT_FALSE(slab.isVisible()) << "a slab on its way out goes at once";
    EXPECT_EQ(slab.opacity(), 0);
    compositing.setActive(true);
    slab.show(QStringLiteral("Saved."), pill, PillEdge::bottom);
    ASSERT_LT(slab.opacity(), 1);
    compositing.setActive(false);
    EXPECT_EQ(slab.opacity(), 1) << "a slab on its way in stands whole at once";
    EXPECT_TRUE(slab.isVisible());
}
