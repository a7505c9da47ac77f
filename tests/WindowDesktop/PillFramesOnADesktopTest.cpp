// What the desktop shows of the pill and its notice, frame by frame, on openbox without a
// compositor and with xcompmgr. A translucent window's pixels that nothing painted show black
// without a compositor, and with one a window part the application never painted shows whatever
// the server put there: the pill's body growing and a notice coming and going must never show
// either, not even for one frame.

#include "support/FramedProbe.h"
#include "app/Kit/Appearance.h"
#include "app/Pill/HUDPanelController.h"
#include "app/Pill/NoticeSlab.h"
#include "app/Pill/PillPanel.h"
#include "app/Pill/PillView.h"
#include "app/Pill/PillViewModel.h"
#include "Compositing.h"
#include "support/PillDesktop.h"
#include "support/RunTask.h"
#include "support/WindowManagerProbes.h"
#include "Pill/PillMotion.h"

#include <QtCore/QProcess>
#include <QtCore/QStandardPaths>
#include <QtCore/QTemporaryDir>
#include <QtGui/QGuiApplication>
#include <QtGui/QImage>
#include <QtGui/QRegion>
#include <QtGui/QWindow>
#include <QtTest/QTest>
#include <QtWidgets/QApplication>

#include <cstdlib>
#include <optional>

#include <gtest/gtest.h>

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/shape.h>
#include <xcb/xcb.h>
// Xlib names an event so; here it is Qt's.
#undef Expose

using namespace Quillora;
using namespace Quillora::Tests;
using namespace Qt::StringLiterals;
namespace G = PillGeometry;

namespace {

// Waits until the display server has carried out everything this process asked of it.
void syncWithTheServer()
{
    auto *x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    xcb_connection_t *connection = x11->connection();
    free(xcb_get_input_focus_reply(connection, xcb_get_input_focus(connection), nullptr));
}

// The bounding shape of `window`, moved by (-dx, -dy).
QRegion boundingShape(Display *display, Window window, int dx, int dy)
{
    int count = 0;
    int ordering = 0;
    XRectangle *rectangles = XShapeGetRectangles(display, window, ShapeBounding, &count, &ordering);
    QRegion shape;
    for (int i = 0; i < count; ++i)
        shape += QRect(rectangles[i].x - dx, rectangles[i].y - dy, rectangles[i].width,
                       rectangles[i].height);
    if (rectangles)
        XFree(rectangles);
    return shape;
}

// The shape of the window manager's frame around `window`, in the window's coordinates; all of
// the window (of `size`) where it has no frame.
QRegion frameShape(Display *display, Window window, QSize size)
{
    const QRegion everywhere(QRect(QPoint(0, 0), size));
    Window root = 0;
    Window parent = 0;
    Window *children = nullptr;
    unsigned int count = 0;
    if (!XQueryTree(display, window, &root, &parent, &children, &count))
        return everywhere;
    if (children)
        XFree(children);
    int x = 0;
    int y = 0;
    Window child = 0;
    if (parent == root || !XTranslateCoordinates(display, window, parent, 0, 0, &x, &y, &child))
        return everywhere;
    return boundingShape(display, parent, x, y);
}

// One frame of a window as the display server holds it: its pixels (with their alpha) and its
// shape, in the window's coordinates.
struct HeldFrame {
    QImage pixels;
    QRegion shape;
    QString when;
};

// Reads a window's frame on a connection of its own after every change this process makes to
// it: each paint it sends (after the widget's update is carried out), each change of its shape
// or size the test names.
class FrameReader final : public QObject {
public:
    explicit FrameReader(QWidget *window)
        : m_display(XOpenDisplay(nullptr))
        , m_window(window)
    {
        qApp->installEventFilter(this);
    }
    ~FrameReader() override
    {
        qApp->removeEventFilter(this);
        if (m_display)
            XCloseDisplay(m_display);
    }

    void read(const QString &when)
    {
        if (!m_display || !m_window->isVisible() || !m_window->testAttribute(Qt::WA_WState_Created))
            return;
        syncWithTheServer();
        // The pixels and both shapes as they are at one moment: openbox runs on and may widen
        // its frame between reading the pixels and reading the frame's shape, which would pair
        // the pixels of a part it did not show yet with a shape that shows it.
        XGrabServer(m_display);
        std::optional<HeldFrame> frame = readNow(Window(m_window->winId()));
        XUngrabServer(m_display);
        XSync(m_display, False);
        if (!frame)
            return;
        frame->when = when;
        frames.append(*frame);
    }

    QList<HeldFrame> frames;
    // How often the window's shape changed in an update that painted nothing: whatever the
    // new shape adds shows what the display had there until an exposure comes back to it.
    int unpaintedShapes = 0;

private:
    // The window's pixels and shape, as the desktop shows them now.
    std::optional<HeldFrame> readNow(Window window)
    {
        XWindowAttributes attributes;
        if (!XGetWindowAttributes(m_display, window, &attributes)
            || attributes.map_state != IsViewable)
            return std::nullopt;
        XImage *image = XGetImage(m_display, window, 0, 0, unsigned(attributes.width),
                                  unsigned(attributes.height), AllPlanes, ZPixmap);
        if (!image)
            return std::nullopt;
        HeldFrame frame;
        frame.pixels = QImage(attributes.width, attributes.height, QImage::Format_ARGB32);
        for (int y = 0; y < attributes.height; ++y) {
            for (int x = 0; x < attributes.width; ++x) {
                const unsigned long pixel = XGetPixel(image, x, y);
                const QRgb rgb = attributes.depth == 32 ? QRgb(pixel) : QRgb(pixel | 0xff000000u);
                frame.pixels.setPixel(x, y, rgb);
            }
        }
        XDestroyImage(image);
        frame.shape = boundingShape(m_display, window, 0, 0);
        // What the desktop shows of it: openbox's frame takes the window's shape as its own
        // when openbox gets round to it, and until then clips whatever the window adds.
        frame.shape &= frameShape(m_display, window, m_window->size());
        return frame;
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        const QEvent::Type type = event->type();
        if (type == QEvent::Paint) {
            auto *widget = qobject_cast<QWidget *>(watched);
            m_paints += widget && widget->window() == m_window ? 1 : 0;
            return false;
        }
        if (m_inside || (watched != m_window && watched != m_window->windowHandle()))
            return false;
        if (type != QEvent::UpdateRequest && type != QEvent::Expose)
            return false;
        // The window carries the event out first (a paint is sent to the server), then the frame
        // is read.
        QWindow *handle = m_window->windowHandle();
        const QRegion shape = handle ? handle->mask() : QRegion();
        const int paints = m_paints;
        m_inside = true;
        watched->event(event);
        m_inside = false;
        if (type == QEvent::UpdateRequest && handle && handle->mask() != shape
            && m_paints == paints)
            ++unpaintedShapes;
        read(type == QEvent::UpdateRequest ? u"painted"_s : u"exposed"_s);
        return true;
    }

private:
    Display *m_display;
    QWidget *m_window;
    bool m_inside = false;
    int m_paints = 0;
};

class PillFrames : public ::testing::TestWithParam<bool>, protected PillDesktop {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(start({ .compositor = GetParam(), .framesNewWindows = true }));
    }
};

// How many pixels of `frame` the desktop shows black. Without a compositor a pixel of the
// window's shape with nothing painted on it (less than half covered) shows black; with one, an
// opaque black pixel does, which neither the pill nor its notice paints. The shape's rim, where
// the rounded outline meets the pixel grid, is left out.
int blackPixels(const HeldFrame &frame, bool composited)
{
    const QRect bounds = frame.pixels.rect();
    const QRegion shape = frame.shape.isEmpty() ? QRegion(bounds) : frame.shape;
    const auto inside = [&](int x, int y) { return shape.contains(QPoint(x, y)); };
    int black = 0;
    for (int y = 0; y < bounds.height(); ++y) {
        for (int x = 0; x < bounds.width(); ++x) {
            if (!inside(x, y) || !inside(x - 1, y) || !inside(x + 1, y) || !inside(x, y - 1)
                || !inside(x, y + 1))
                continue;
            const QRgb c = frame.pixels.pixel(x, y);
            const bool shown = composited
                ? qAlpha(c) >= 250 && qRed(c) <= 3 && qGreen(c) <= 3 && qBlue(c) <= 3
                : qAlpha(c) < 128;
            black += shown ? 1 : 0;
        }
    }
    return black;
}

// Every frame read, with the number of its black pixels, for those that have any.
std::string blackFrames(const QList<HeldFrame> &frames, bool composited)
{
    std::string text;
    for (qsizetype i = 0; i < frames.size(); ++i) {
        const int black = blackPixels(frames[i], composited);
        if (black > 0)
            text += "frame " + std::to_string(i) + " (" + frames[i].when.toStdString()
                + "): " + std::to_string(black) + " black pixels; ";
    }
    return text;
}

} // namespace

// The pill turns to listening: its body grows from 57 to 157 over 0.2 s, and every frame on the
// way shows the body as drawn, never the part still to come as a black capsule. The display's
// exposures come when they come: one may arrive between a step of the growth and the frame that
// follows it and have the step painted then, under the shape it had before; the update that widens
// the shape must still paint what it widens.
TEST_P(PillFrames, TheBodyGrowsWithoutABlackFrame)
{
    hud->start();
    PillPanel *panel = hud->panel();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(panel));
    PillView *view = panel->view();
    for (const bool exposedBetweenSteps : { false, true }) {
        SCOPED_TRACE(exposedBetweenSteps ? "exposed between steps" : "painted step by step");
        hud->update(DictationState::idle());
        ASSERT_TRUE(processEventsUntil([&] { return !view->isEasing(); }));
        processPendingEvents();
        FrameReader reader(panel);
        // Each step of the easing, as the application changes the outline, and each frame it
        // paints.
        const QMetaObject::Connection stepped
            = QObject::connect(view, &PillView::outlineChanged, &reader, [&] {
                  reader.read(u"stepped"_s);
                  if (!exposedBetweenSteps)
                      return;
                  QExposeEvent exposure(QRegion(panel->rect()));
                  QCoreApplication::sendEvent(panel->windowHandle(), &exposure);
              });
        hud->update(DictationState::listening());
        ASSERT_TRUE(view->isEasing()) << "the body grows over time";
        ASSERT_TRUE(processEventsUntil([&] { return !view->isEasing(); }));
        processPendingEvents();
        QObject::disconnect(stepped);
        reader.read(u"grown"_s);
        ASSERT_GT(reader.frames.size(), 4) << "too few frames to follow the growth";
        EXPECT_EQ(reader.unpaintedShapes, 0) << "the shape changed without a frame to fill it";
        // Openbox widens its frame to our new shape when it gets round to it. A busy openbox does
        // so after our frame was painted (and clipped to the frame's old shape): the strip it
        // uncovers is filled by the display with the window's ground, the body's veil, until our
        // answer to the exposure puts the frame there. Not one frame shows black.
        EXPECT_EQ(blackFrames(reader.frames, GetParam()), "");
        EXPECT_EQ(blackPixels(reader.frames.last(), GetParam()), 0) << "the grown pill shows black";
        EXPECT_GE(reader.frames.last().shape.boundingRect().width(),
                  int(G::pillRect(PillState::listening(), PillEdge::bottom).width()) - 1)
            << "the window grew with the body";
    }
}

// A notice comes, stays, fades (with a compositor) and goes, twice: no frame of it is an empty
// black slab.
TEST_P(PillFrames, ANoticeComesAndGoesWithoutABlackFrame)
{
    hud->start();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(hud->panel()));
    NoticeSlab *slab = hud->noticeSlab();
    FrameReader reader(slab);
    for (int round = 0; round < 2; ++round) {
        hud->showNotice(u"Copied to the clipboard."_s);
        reader.read(u"shown"_s);
        ASSERT_TRUE(QTest::qWaitForWindowExposed(slab));
        for (const double step : { NoticeSlab::fadeIn, NoticeSlab::holdSeconds - NoticeSlab::fadeIn,
                                   NoticeSlab::fadeOut / 2, NoticeSlab::fadeOut / 2 }) {
            clock->advance(step);
            reader.read(u"stepped"_s);
            processPendingEvents();
        }
        ASSERT_TRUE(processEventsUntil([&] { return !slab->isVisible(); }));
    }
    ASSERT_GE(reader.frames.size(), 2);
    EXPECT_EQ(blackFrames(reader.frames, GetParam()), "");
}

// Qt's screens, with the desktop asking for reduced motion.
class ReducedMotionDesktop final : public DockDesktop {
public:
    QList<DockScreen> screens() const override { return SystemDockDesktop().screens(); }
    DisplayOptions options() const override
    {
        DisplayOptions options;
        options.reduceMotion = true;
        return options;
    }
};

// Under reduced motion a notice fades out in 0.12 s: the slab goes the moment its fade has ended,
// never left on the display with nothing painted, where the next exposure shows its ground as a
// dark slab.
TEST(PillNoticeFrames, UnderReducedMotionANoticeGoesWhenItsFadeEnds)
{
    PillDesktop desktop;
    ASSERT_TRUE(desktop.start({ .compositor = true,
                                .framesNewWindows = true,
                                .desktop = std::make_shared<ReducedMotionDesktop>() }));
    HUDPanelController &hud = *desktop.hud;
    hud.start();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(hud.panel()));
    NoticeSlab *slab = hud.noticeSlab();
    FrameReader reader(slab);
    const double fadeIn = PillMotion::duration(NoticeSlab::fadeIn, true);
    const double fadeOut = PillMotion::duration(NoticeSlab::fadeOut, true);
    for (int round = 0; round < 3; ++round) {
        hud.showNotice(u"Copied to the clipboard."_s);
        ASSERT_TRUE(QTest::qWaitForWindowExposed(slab));
        desktop.clock->advance(fadeIn);
        desktop.clock->advance(NoticeSlab::holdSeconds - fadeIn);
        processPendingEvents();
        desktop.clock->advance(fadeOut / 2);
        reader.read(u"fading"_s);
        processPendingEvents();
        ASSERT_TRUE(slab->isVisible()) << "half way through its fade";
        // To the fade's end, past the rounding of the two halves.
        desktop.clock->advance(fadeOut - fadeOut / 2 + 1e-9);
        EXPECT_FALSE(slab->isVisible()) << "the fade has ended";
        processPendingEvents();
        reader.read(u"after the fade"_s);
    }
    EXPECT_EQ(blackFrames(reader.frames, true), "");
}

INSTANTIATE_TEST_SUITE_P(Desktops, PillFrames, ::testing::Values(false, true),
                         [](const auto &info) {
                             return info.param ? "WithACompositor" : "WithoutACompositor";
                         });

namespace {

// One moment of the growth as the screen shows it: the screen's pixels over the window, the
// pill's last painted frame as a display without a compositor shows it (its premultiplied colour,
// its alpha dropped) and the part of the window the desktop shows.
struct ScreenFrame {
    QImage screen;
    QImage painted;
    QRegion shape;
    QString when;
};

// Reads the screen over a window before and after each update and exposure it carries out: before
// an exposure the screen shows whatever the display put into the part it uncovered, until the
// window answers.
class ScreenReader final : public QObject {
public:
    explicit ScreenReader(QWidget *window)
        : m_display(XOpenDisplay(nullptr))
        , m_window(window)
        , m_painted(shown(window))
    {
        qApp->installEventFilter(this);
    }
    ~ScreenReader() override
    {
        qApp->removeEventFilter(this);
        if (m_display)
            XCloseDisplay(m_display);
    }

    QList<ScreenFrame> frames;

private:
    static QImage shown(QWidget *window)
    {
        QImage image
            = window->grab().toImage().convertToFormat(QImage::Format_ARGB32_Premultiplied);
        for (int y = 0; y < image.height(); ++y) {
            auto *line = reinterpret_cast<QRgb *>(image.scanLine(y));
            for (int x = 0; x < image.width(); ++x)
                line[x] |= 0xff000000u;
        }
        return image;
    }

    void read(const QString &when)
    {
        syncWithTheServer();
        XGrabServer(m_display);
        const auto window = Window(m_window->winId());
        XWindowAttributes attributes;
        const Window root = DefaultRootWindow(m_display);
        int x = 0;
        int y = 0;
        Window child = 0;
        if (XGetWindowAttributes(m_display, window, &attributes)
            && attributes.map_state == IsViewable
            && XTranslateCoordinates(m_display, window, root, 0, 0, &x, &y, &child)) {
            ScreenFrame frame { QImage(attributes.width, attributes.height, QImage::Format_RGB32),
                                m_painted, boundingShape(m_display, window, 0, 0), when };
            if (XImage *image = XGetImage(m_display, root, x, y, unsigned(attributes.width),
                                          unsigned(attributes.height), AllPlanes, ZPixmap)) {
                for (int j = 0; j < attributes.height; ++j) {
                    for (int i = 0; i < attributes.width; ++i)
                        frame.screen.setPixel(i, j, QRgb(XGetPixel(image, i, j) | 0xff000000u));
                }
                XDestroyImage(image);
                frame.shape &= frameShape(m_display, window, m_window->size());
                frames.append(frame);
            }
        }
        XUngrabServer(m_display);
        XSync(m_display, False);
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (m_inside || (watched != m_window && watched != m_window->windowHandle()))
            return false;
        const QEvent::Type type = event->type();
        if (type != QEvent::UpdateRequest && type != QEvent::Expose)
            return false;
        const bool update = type == QEvent::UpdateRequest;
        read(update ? u"before an update"_s : u"before an exposure"_s);
        m_inside = true;
        watched->event(event);
        m_inside = false;
        m_painted = shown(m_window);
        read(update ? u"after an update"_s : u"after an exposure"_s);
        return true;
    }

private:
    Display *m_display;
    QWidget *m_window;
    QImage m_painted;
    bool m_inside = false;
};

// The frames whose screen differs from the pill's painted frame inside the part of the window
// the desktop shows (its rim left out), with the columns where they differ.
std::string framesUnlikeThePaint(const QList<ScreenFrame> &frames)
{
    std::string text;
    for (qsizetype n = 0; n < frames.size(); ++n) {
        const ScreenFrame &frame = frames[n];
        const auto inside = [&](int x, int y) { return frame.shape.contains(QPoint(x, y)); };
        int unlike = 0;
        QRect where;
        for (int y = 0; y < frame.screen.height(); ++y) {
            for (int x = 0; x < frame.screen.width(); ++x) {
                if (!inside(x, y) || !inside(x - 1, y) || !inside(x + 1, y) || !inside(x, y - 1)
                    || !inside(x, y + 1) || !frame.painted.rect().contains(x, y))
                    continue;
                const QRgb a = frame.screen.pixel(x, y);
                const QRgb b = frame.painted.pixel(x, y);
                if (std::abs(qRed(a) - qRed(b)) > 12 || std::abs(qGreen(a) - qGreen(b)) > 12
                    || std::abs(qBlue(a) - qBlue(b)) > 12) {
                    ++unlike;
                    where |= QRect(x, y, 1, 1);
                }
            }
        }
        if (unlike > 0)
            text += "frame " + std::to_string(n) + " (" + frame.when.toStdString()
                + "): " + std::to_string(unlike) + " pixels unlike the paint in columns "
                + std::to_string(where.left()) + " to " + std::to_string(where.right()) + "; ";
    }
    return text;
}

} // namespace

// Without a compositor the screen shows the pill's window as the display holds it. While the body
// grows, openbox widens its frame to each new shape when it gets round to it, and the part it
// uncovers shows what the display filled it with until the pill answers the exposure. Read on the
// screen itself before and after every update and exposure, no frame shows anything but the pill
// as it was painted: no strip of a flat ground beyond the body.
TEST(PillGrowthOnTheScreen, WithoutACompositorEveryFrameShowsThePaintedPill)
{
    PillDesktop desktop;
    ASSERT_TRUE(desktop.start({ .compositor = false, .framesNewWindows = true }));
    HUDPanelController &hud = *desktop.hud;
    hud.start();
    PillPanel *panel = hud.panel();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(panel));
    PillView *view = panel->view();
    for (int round = 0; round < 3; ++round) {
        SCOPED_TRACE(round);
        hud.update(DictationState::idle());
        ASSERT_TRUE(processEventsUntil([&] { return !view->isEasing(); }));
        processPendingEvents();
        ScreenReader reader(panel);
        hud.update(DictationState::listening());
        ASSERT_TRUE(processEventsUntil([&] { return !view->isEasing(); }));
        processPendingEvents();
        ASSERT_GT(reader.frames.size(), 4) << "too few frames to follow the growth";
        EXPECT_EQ(framesUnlikeThePaint(reader.frames), "");
    }
}
