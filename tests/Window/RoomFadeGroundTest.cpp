// The still ground a change of room fades over: the page and its field as the window paints them
// now.

#include "WindowFixture.h"

#include "app/Kit/Appearance.h"
#include "app/Kit/Style/Tokens.h"
#include "app/Shell/RoomTransition.h"
#include "app/Shell/ShellView.h"

#include <QtCore/QScopeGuard>
#include <QtTest/QTest>
#include <QtWidgets/QApplication>

using namespace Quillora;
using namespace Quillora::WindowTests;

// Between two column rooms the page's padding beside them shows neither room, only the ground:
// after a change of look or of the window's size, the fade shows the page there as the window now
// paints it, in every band of the page's rounded outline (each band is painted on its own).
TEST_F(WindowFixture, AFadeStandsOnThePageAsTheWindowNowPaintsIt)
{
    Look::setAnimationsEnabled(true);
    const bool paper = Look::isPaper();
    const DisplayOptions options = Look::options();
    const auto restore = qScopeGuard([&] { Look::apply(paper, options); });
    Look::apply(true, options);
    AppShell &app = make();
    app.present();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(app.window()));
    ShellView *view = app.shellView();
    ASSERT_NE(view, nullptr);
    RoomTransition &transition = view->transition();
    app.models().shell().go(Room::dictionary);
    const auto besideRooms = [&](Room room) {
        transition.finish();
        QApplication::processEvents();
        app.models().shell().go(room);
        EXPECT_TRUE(transition.isRunning());
        transition.animation()->setCurrentTime(transition.animation()->duration() / 2);
        const QImage window = app.window()->grab().toImage();
        const QPoint stage = transition.mapTo(app.window(), QPoint());
        const int margin = view->host().x();
        const int height = transition.height();
        std::vector<std::string> seen;
        // Near the foot (a band of the rounded corner) and halfway down, on both sides.
        for (const QPoint &at : { QPoint(margin / 2, height - 3), QPoint(margin / 2, height / 2),
                                  QPoint(transition.width() - margin / 2, height / 2),
                                  QPoint(transition.width() - margin - 1, height - 4) }) {
            seen.push_back(window.pixelColor((stage + at) * window.devicePixelRatio())
                               .name(QColor::HexArgb)
                               .toStdString());
        }
        return seen;
    };
    const auto page = [] {
        return Look::color(style::surface().pageGround).name(QColor::HexArgb).toStdString();
    };
    ASSERT_GT(view->host().x(), 8) << "the dictionary room stands in a column";
    for (const std::string &seen : besideRooms(Room::snippets))
        EXPECT_EQ(seen, page());

    Look::apply(false, options);
    QApplication::processEvents();
    for (const std::string &seen : besideRooms(Room::dictionary))
        EXPECT_EQ(seen, page()) << "the fade kept the page of the look before";

    app.window()->resize(app.window()->width() + 120, app.window()->height() + 40);
    QApplication::processEvents();
    for (const std::string &seen : besideRooms(Room::snippets))
        EXPECT_EQ(seen, page()) << "the fade kept the page of the window's size before";
}
