// A cross-fade inside a room over a widget that paints every pixel of itself (a note list whose
// rows fill it): each frame the window paints the fading picture over that widget as it is now,
// and never the field behind the room again, which the room lets show through elsewhere.

#include "WindowFixture.h"

#include "app/Kit/Appearance.h"
#include "app/Kit/FadingPicture.h"
#include "app/Kit/FieldView.h"
#include "support/ManualAnimationClock.h"
#include "support/PaintCounter.h"

#include <QtCore/QScopeGuard>
#include <QtGui/QBackingStore>
#include <QtGui/QPainter>
#include <QtGui/QPaintEvent>
#include <QtTest/QTest>
#include <QtWidgets/QApplication>

using namespace Quillora;
using namespace Quillora::WindowTests;

namespace {

// Paints its colour over all of itself while it covers itself, else over its upper half only.
class Tiles final : public QWidget {
public:
    using QWidget::QWidget;
    void setLook(QColor colour, bool covers)
    {
        colour_ = colour;
        setAttribute(Qt::WA_OpaquePaintEvent, covers);
        covers_ = covers;
        update();
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.fillRect(covers_ ? rect() : QRect(0, 0, width(), height() / 2), colour_);
    }

private:
    QColor colour_;
    bool covers_ = true;
};

} // namespace

TEST_F(WindowFixture, ACrossFadeOverAListThatCoversItselfPaintsTheListAloneEachFrame)
{
    Look::setAnimationsEnabled(true);
    const auto restore = qScopeGuard([] { Look::setAnimationsEnabled(true); });
    AppShell &app = make();
    app.present();
    QWidget *window = app.window();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
    auto *field = window->findChild<FieldView *>();
    ASSERT_NE(field, nullptr);
    ASSERT_FALSE(rooms.empty());
    QWidget *room = nullptr;
    for (const auto &[_, probe] : rooms)
        room = probe->isVisible() ? probe : room;
    ASSERT_NE(room, nullptr);

    // What the window shows at `at` of the room, as painted on its last frame.
    const auto shownAt = [&](QPoint at) {
        QApplication::processEvents();
        const auto *image = static_cast<const QImage *>(window->backingStore()->paintDevice());
        return image->pixelColor(room->mapTo(window, at) * image->devicePixelRatio());
    };
    const QRect listArea(20, 60, 200, 240);
    const QPoint middle = listArea.center();
    const QPoint low(listArea.center().x(), listArea.bottom() - 10);
    // The room's ground there: the field and the page the room lets show through.
    const QColor ground = shownAt(low);

    auto *list = new Tiles(room);
    list->setGeometry(listArea);
    list->setLook(Qt::red, true);
    list->show();
    auto *fade = new FadingPicture(room);
    QApplication::processEvents();

    Tests::ManualAnimationClock frames;
    fade->fadeOut(list, 120);
    list->setLook(Qt::blue, true);
    frames.advance(0);
    QApplication::processEvents();
    frames.advance(5);
    QApplication::processEvents();
    // Painted from here on.
    const Tests::PaintCounter paints;
    for (int frame = 0; frame < 2; ++frame) {
        frames.advance(5);
        const QColor seen = shownAt(middle);
        const double picture = fade->opacity();
        ASSERT_GT(picture, 0.05);
        ASSERT_LT(picture, 0.95);
        // The red picture over the blue list, as the window shows it.
        EXPECT_NEAR(seen.red(), 255 * picture, 3) << frame;
        EXPECT_NEAR(seen.blue(), 255 * (1 - picture), 3) << frame;
    }
    EXPECT_EQ(paints.count(field), 0) << "the field behind the room was painted again";
    EXPECT_GE(paints.count(list), 2) << "each frame shows the list as it is";

    // The list changes under the picture: the next frame shows it.
    list->setLook(Qt::green, true);
    frames.advance(5);
    const QColor changed = shownAt(middle);
    EXPECT_NEAR(changed.green(), 255 * (1 - fade->opacity()), 3);
    EXPECT_EQ(changed.blue(), 0);

    // A list that no longer covers itself lets what lies behind it show again, frame by frame.
    list->setLook(Qt::green, false);
    frames.advance(5);
    const QColor below = shownAt(low);
    EXPECT_GE(paints.count(field), 1);
    const double picture = fade->opacity();
    EXPECT_NEAR(below.red(), 255 * picture + ground.red() * (1 - picture), 3);
    EXPECT_NEAR(below.green(), ground.green() * (1 - picture), 3);
    EXPECT_NEAR(below.blue(), ground.blue() * (1 - picture), 3);

    // At its end only the list is left.
    list->setLook(Qt::green, true);
    frames.advance(200);
    EXPECT_FALSE(fade->isRunning());
    EXPECT_EQ(shownAt(middle), QColor(Qt::green));
}
