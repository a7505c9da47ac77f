// The idle pill dims when the pointer stays away from it, unless the pointer rests on another
// window of the application. On openbox, with a window of another program lying over ours: the
// window the pointer is on counts, not every window whose frame holds the pointer.

#include "app/Pill/HUDPanelController.h"
#include "app/Pill/PillPanel.h"
#include "app/Pill/PillViewModel.h"
#include "Pill/PillGeometry.h"
#include "support/PillDesktop.h"
#include "support/RunTask.h"
#include "WindowUnderPointer.h"

#include <QtTest/QTest>
#include <QtWidgets/QWidget>

#include <gtest/gtest.h>

#include <X11/Xlib.h>
#include <X11/Xutil.h>

using namespace Quillora;
using namespace Quillora::Tests;

namespace {

// A plain window of another program: its own connection to the display, asking to stand at
// `frame` (Qt's global coordinates).
class OtherProgramsWindow {
public:
    explicit OtherProgramsWindow(QRect frame)
        : m_display(XOpenDisplay(nullptr))
    {
        if (!m_display)
            return;
        const int screen = DefaultScreen(m_display);
        m_window
            = XCreateSimpleWindow(m_display, RootWindow(m_display, screen), frame.x(), frame.y(),
                                  unsigned(frame.width()), unsigned(frame.height()), 0,
                                  BlackPixel(m_display, screen), WhitePixel(m_display, screen));
        XSizeHints hints {};
        hints.flags = USPosition | USSize;
        hints.x = frame.x();
        hints.y = frame.y();
        hints.width = frame.width();
        hints.height = frame.height();
        XSetWMNormalHints(m_display, m_window, &hints);
        XStoreName(m_display, m_window, "Another program");
        XMapRaised(m_display, m_window);
        XSync(m_display, False);
    }
    ~OtherProgramsWindow()
    {
        if (m_display)
            XCloseDisplay(m_display);
    }
    OtherProgramsWindow(const OtherProgramsWindow &) = delete;
    OtherProgramsWindow &operator=(const OtherProgramsWindow &) = delete;

    bool isShown() const
    {
        XWindowAttributes attributes;
        return m_display && XGetWindowAttributes(m_display, m_window, &attributes)
            && attributes.map_state == IsViewable;
    }
    // Where the window stands on the screen now.
    QRect frame() const
    {
        XWindowAttributes attributes;
        Window child = 0;
        int x = 0;
        int y = 0;
        if (!XGetWindowAttributes(m_display, m_window, &attributes)
            || !XTranslateCoordinates(m_display, m_window, attributes.root, 0, 0, &x, &y, &child))
            return {};
        return QRect(x, y, attributes.width, attributes.height);
    }
    // Puts the pointer at `point` (Qt's global coordinates), as a hand on the mouse would.
    void movePointer(QPoint point) const
    {
        XWarpPointer(m_display, None, DefaultRootWindow(m_display), 0, 0, 0, 0, point.x(),
                     point.y());
        XSync(m_display, False);
    }

private:
    Display *m_display;
    Window m_window = 0;
};

} // namespace

// The pointer rests on our window: the pill stays bright however long it waits. It moves onto
// another program's window lying over ours (inside our window's frame): once it has stayed away
// from the pill long enough, the pill dims.
TEST(PillDimming, ThePillDimsOverAnotherProgramsWindowLyingOverOurs)
{
    ScreenPointer pointer(createWindowUnderPointer());
    PillDesktop desktop;
    ASSERT_TRUE(desktop.start({ .framesNewWindows = true, .pointer = &pointer }));
    QWidget ours;
    ours.setWindowTitle(QStringLiteral("Quillora"));
    ours.setGeometry(100, 80, 640, 420);
    ours.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&ours));
    HUDPanelController &hud = *desktop.hud;
    hud.start();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(hud.panel()));
    OtherProgramsWindow other(QRect(300, 200, 240, 160));
    ASSERT_TRUE(processEventsUntil([&] { return other.isShown(); }));
    const QRect over = other.frame();
    ASSERT_TRUE(ours.frameGeometry().contains(over.center()))
        << "the other program's window lies over ours";

    const auto waitAway = [&] {
        processPendingEvents();
        desktop.clock->advance(PillGeometry::proximityDelay + 0.1);
        processPendingEvents();
    };
    // On our own window, clear of the other one.
    other.movePointer(ours.geometry().topLeft() + QPoint(40, 60));
    ASSERT_TRUE(processEventsUntil(
        [&] { return QCursor::pos() == ours.geometry().topLeft() + QPoint(40, 60); }));
    waitAway();
    EXPECT_FALSE(hud.model()->isDimmed) << "the pointer on our window keeps the pill bright";

    // On the other program's window, inside our window's frame.
    other.movePointer(over.center());
    ASSERT_TRUE(processEventsUntil([&] { return QCursor::pos() == over.center(); }));
    waitAway();
    EXPECT_TRUE(hud.model()->isDimmed) << "the pointer is on another program's window";
}
