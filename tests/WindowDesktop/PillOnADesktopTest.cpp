// The pill and its notice on a plain desktop: openbox on Xvfb, where no compositor runs unless
// the test pretends to be one by owning the compositor's selection. Without one a translucent
// window's transparent parts show black: the pill's window is its rounded outline (no square
// block under the hover controls), and a notice appears and goes at once instead of fading
// through black. With a compositor the notice fades.
// And the desktop's animation switch in XSETTINGS, with the test as the settings daemon.

#include "app/Kit/Appearance.h"
#include "app/Kit/fake/FakeDesktopSettings.h"
#include "app/Pill/HUDPanelController.h"
#include "app/Pill/NoticeSlab.h"
#include "app/Pill/PillHostingView.h"
#include "app/Pill/PillPanel.h"
#include "app/Pill/PillView.h"
#include "app/Pill/PillViewModel.h"
#include "app/Wiring/DesktopMotion.h"
#include "AnimationSwitch.h"
#include "Compositing.h"
#include "linux/XSettings/XSettingsAnimationSwitch.h"
#include "Pill/Notices.h"
#include "support/PillDesktop.h"
#include "support/RunTask.h"
#include "support/WindowManagerProbes.h"
#include "support/DesktopTheme.h"

#include <QtCore/QProcess>
#include <QtCore/QStandardPaths>
#include <QtCore/QTemporaryDir>
#include <QtGui/QRegion>
#include <QtTest/QTest>
#include <QtWidgets/QApplication>

#include <gtest/gtest.h>

#include <X11/Xlib.h>
#include <X11/extensions/shape.h>

using namespace Quillora;
using namespace Quillora::Tests;
using namespace Qt::StringLiterals;
namespace G = PillGeometry;

namespace {

// The window's shape as the X server keeps it, in the window's coordinates.
QRegion serverShape(QWidget *window)
{
    Display *display = XOpenDisplay(nullptr);
    if (!display)
        return {};
    int count = 0;
    int ordering = 0;
    XRectangle *rectangles
        = XShapeGetRectangles(display, Window(window->winId()), ShapeBounding, &count, &ordering);
    QRegion region;
    for (int i = 0; i < count; ++i)
        region
            += QRect(rectangles[i].x, rectangles[i].y, rectangles[i].width, rectangles[i].height);
    if (rectangles)
        XFree(rectangles);
    XCloseDisplay(display);
    return region;
}

// Owns a selection for as long as it lives, on a connection of its own, as a compositor owns
// _NET_WM_CM_S0 and a settings daemon _XSETTINGS_S0.
class SelectionHolder {
public:
    explicit SelectionHolder(const char *selection)
        : m_display(XOpenDisplay(nullptr))
        , m_window(
              XCreateSimpleWindow(m_display, DefaultRootWindow(m_display), 0, 0, 1, 1, 0, 0, 0))
    {
        XSetSelectionOwner(m_display, XInternAtom(m_display, selection, False), m_window,
                           CurrentTime);
        XSync(m_display, False);
    }
    ~SelectionHolder()
    {
        XDestroyWindow(m_display, m_window);
        XCloseDisplay(m_display);
    }
    SelectionHolder(const SelectionHolder &) = delete;
    SelectionHolder &operator=(const SelectionHolder &) = delete;

    Display *display() const { return m_display; }
    Window window() const { return m_window; }

private:
    Display *m_display;
    Window m_window;
};

class PillOnADesktop : public ::testing::Test, protected PillDesktop {
protected:
    // The pill is shown only once openbox frames new windows: one shown while it is still
    // taking the screen stays unexposed on a busy machine.
    void SetUp() override { ASSERT_TRUE(start({ .framesNewWindows = true })); }
};

} // namespace

TEST_F(PillOnADesktop, WithoutACompositorThePillIsItsOutlineAndNoticesDoNotFade)
{
    ASSERT_NE(compositing, nullptr);
    EXPECT_FALSE(compositing->isActive()) << "openbox composites nothing";
    hud->start();
    PillPanel *panel = hud->panel();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(panel));

    // The pointer comes over the pill: the notebook end, the chip and the gear come in.
    const QRectF body = G::pillRect(PillState::idle(), PillEdge::bottom);
    const QPoint over = panel->mapToGlobal(body.center().toPoint());
    ASSERT_EQ(
        QProcess::execute(u"xdotool"_s,
                          { u"mousemove"_s, QString::number(over.x()), QString::number(over.y()) }),
        0);
    PillView *view = panel->view();
    ASSERT_TRUE(processEventsUntil([&] {
        return hud->model()->isClusterRevealed && view->frame().cluster == 1 && !view->isEasing();
    })) << "the hover controls never came in";

    // The server's shape of the window: the body's rounded outline, stretched under the
    // controls, and nothing square around them.
    const QRectF gear = G::settingsGearRect(PillState::idle(), PillEdge::bottom);
    QRegion shape;
    ASSERT_TRUE(processEventsUntil([&] {
        shape = serverShape(panel);
        return shape.contains(gear.center().toPoint());
    })) << "the gear is not in the window";
    const QRectF lifted = G::lifted(gear, PillEdge::bottom, G::liftScale);
    EXPECT_FALSE(shape.contains(QPoint(int(lifted.right()) - 1, int(lifted.top()) + 1)))
        << "a square block stands under the gear";
    EXPECT_FALSE(shape.contains(QPoint(int(lifted.right()) - 1, int(lifted.bottom()) - 1)));
    EXPECT_TRUE(shape.contains(
        G::languageChipRect(PillState::idle(), PillEdge::bottom).center().toPoint()));
    EXPECT_FALSE(shape.contains(QPoint(0, 0)));

    // A notice appears at once, and goes at once: never a dark slab fading.
    hud->showNotice(u"Copied to the clipboard."_s);
    NoticeSlab *slab = hud->noticeSlab();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(slab));
    EXPECT_EQ(slab->opacity(), 1);
    const QRegion slabShape = serverShape(slab);
    EXPECT_FALSE(slabShape.contains(QPoint(0, 0))) << "its corners are cut round";
    EXPECT_TRUE(slabShape.contains(QPoint(slab->width() / 2, slab->height() / 2)));
    clock->advance(NoticeSlab::holdSeconds);
    EXPECT_FALSE(slab->isVisible());

    // A compositor starts: the notice fades in and out again.
    {
        const SelectionHolder compositor("_NET_WM_CM_S0");
        ASSERT_TRUE(processEventsUntil([&] { return compositing->isActive(); }))
            << "the compositor's arrival went unnoticed";
        hud->showNotice(u"Copied to the clipboard."_s);
        EXPECT_LT(slab->opacity(), 1) << "it fades in";
        clock->advance(NoticeSlab::fadeIn);
        EXPECT_EQ(slab->opacity(), 1);
        clock->advance(NoticeSlab::holdSeconds - NoticeSlab::fadeIn);
        EXPECT_TRUE(slab->isVisible()) << "fading out";
        clock->advance(NoticeSlab::fadeOut / 2);
        EXPECT_GT(slab->opacity(), 0);
        EXPECT_LT(slab->opacity(), 1);
        clock->advance(1);
        EXPECT_FALSE(slab->isVisible());
    }
    // And stops.
    ASSERT_TRUE(processEventsUntil([&] { return !compositing->isActive(); }))
        << "the compositor's leaving went unnoticed";
    hud->showNotice(u"Copied to the clipboard."_s);
    EXPECT_EQ(slab->opacity(), 1);
}

namespace {

// Plays a GTK desktop's settings daemon: owns _XSETTINGS_S0 and publishes its settings.
class PretendSettingsDaemon {
public:
    // Publishes a theme name and "Gtk/EnableAnimations", as the daemons do.
    void publish(bool animations)
    {
        QByteArray bytes;
        const auto card32
            = [&bytes](quint32 v) { bytes.append(reinterpret_cast<const char *>(&v), 4); };
        const auto name = [&bytes](const QByteArray &n) {
            const quint16 length = quint16(n.size());
            bytes.append(reinterpret_cast<const char *>(&length), 2);
            bytes.append(n);
            bytes.append(QByteArray((4 - n.size() % 4) % 4, '\0'));
        };
        bytes.append('\0').append(QByteArray(3, '\0')); // little-endian
        card32(++m_serial);
        card32(2);
        bytes.append('\1').append('\0'); // a string
        name("Net/ThemeName");
        card32(0);
        card32(7);
        bytes.append("Adwaita").append('\0');
        bytes.append('\0').append('\0'); // an integer
        name("Gtk/EnableAnimations");
        card32(0);
        card32(animations ? 1 : 0);
        Display *display = m_owner.display();
        const Atom settings = XInternAtom(display, "_XSETTINGS_SETTINGS", False);
        XChangeProperty(display, m_owner.window(), settings, settings, 8, PropModeReplace,
                        reinterpret_cast<const unsigned char *>(bytes.constData()),
                        int(bytes.size()));
        XSync(display, False);
    }

private:
    SelectionHolder m_owner { "_XSETTINGS_S0" };
    quint32 m_serial = 0;
};

} // namespace

// A GTK desktop without a settings portal keeps its animation switch in XSETTINGS: followed as
// its settings daemon comes, changes it and goes, and turned off it asks the pill for reduced
// motion, whatever the portal says.
TEST(XSettingsMotion, TheDesktopsAnimationSwitchReachesThePill)
{
    XSettingsAnimationSwitch animations;
    EXPECT_EQ(animations.enabled(), std::nullopt) << "no daemon, no word";
    FakeDesktopSettings portal;
    SwitchedDesktopSettings desktop(portal, animations);
    Tests::DesktopTheme theme;
    Appearance appearance(desktop, theme);
    // A hands-free pill on screen, breathing.
    PillViewModel model;
    model.state = PillState::locked();
    PillView view(model);
    view.setFixedSize(view.sizeHint());
    view.show();
    ASSERT_TRUE(view.isBreathing());

    std::optional<PretendSettingsDaemon> daemon(std::in_place);
    daemon->publish(false);
    ASSERT_TRUE(processEventsUntil([&] { return animations.enabled() == false; }))
        << "the daemon's switch never arrived";
    EXPECT_TRUE(Look::options().reduceMotion);
    EXPECT_FALSE(view.isBreathing());

    daemon->publish(true);
    ASSERT_TRUE(processEventsUntil([&] { return animations.enabled() == true; }))
        << "the switch turned on went unnoticed";
    EXPECT_FALSE(Look::options().reduceMotion);
    EXPECT_TRUE(view.isBreathing());

    daemon->publish(false);
    ASSERT_TRUE(processEventsUntil([&] { return animations.enabled() == false; }));
    daemon.reset();
    ASSERT_TRUE(processEventsUntil([&] { return !animations.enabled().has_value(); }))
        << "the daemon's leaving went unnoticed";
    EXPECT_FALSE(Look::options().reduceMotion);
}
