/*
 * Plays two other clients of an X display, each on its own connection: a focused window that notes
 * the keys reaching it, and a client that takes keys through passive grabs on the root window.
 * Neither runs an event loop; events wait on the connection until typed() or received() drains
 * them into a list that keeps growing. When the display can't be opened, the methods return early.
 */
#include "XTargetWindow.h"

#include <QtCore/QThread>

#include <X11/Xlib.h>

using namespace Qt::StringLiterals;

namespace Quillora::Tests {

namespace {
Display *dpy(void *p)
{
    return static_cast<Display *>(p);
}
} // namespace

XTargetWindow::XTargetWindow(const QByteArray &display)
    : m_display(XOpenDisplay(display.constData()))
{
    if (!m_display)
        return;
    Display *d = dpy(m_display);
    const Window root = DefaultRootWindow(d);
    // Black and without a border; the window exists only to hold the focus.
    m_window = XCreateSimpleWindow(d, root, 0, 0, 200, 100, 0, 0, 0);
    XSelectInput(d, m_window, KeyPressMask | KeyReleaseMask | StructureNotifyMask);
    XMapRaised(d, m_window);
    XSync(d, False);
    // Focus can only go to a viewable window.
    for (int i = 0; i < 100; ++i) {
        // Looks up to 100 times, 10 ms apart, so about a second at most.
        XWindowAttributes attributes;
        XGetWindowAttributes(d, m_window, &attributes);
        if (attributes.map_state == IsViewable)
            break;
        QThread::msleep(10);
    }
    XSetInputFocus(d, m_window, RevertToParent, CurrentTime);
    XSync(d, False);
}

XTargetWindow::~XTargetWindow()
{
    if (m_display)
        XCloseDisplay(dpy(m_display));
}

QStringList XTargetWindow::typed()
{
    if (!m_display)
        return m_typed;
    Display *d = dpy(m_display);
    // The round trip brings in events the server has already sent, so the loop below sees them.
    XSync(d, False);
    while (XPending(d) > 0) {
        XEvent event;
        XNextEvent(d, &event);
        if (event.type == KeyPress || event.type == KeyRelease) {
            // Index 0 is the symbol without modifiers: Shift with A is noted as "Shift_L" and "a",
            // not "A".
            const KeySym sym = XLookupKeysym(&event.xkey, 0);
            const char *name = XKeysymToString(sym);
            m_typed << QString::fromLatin1(name ? name : "?")
                    + (event.type == KeyPress ? u"↓"_s : u"↑"_s);
        }
    }
    return m_typed;
}

XOtherGrabber::XOtherGrabber(const QByteArray &display)
    : m_display(XOpenDisplay(display.constData()))
{
}

XOtherGrabber::~XOtherGrabber()
{
    if (m_display)
        XCloseDisplay(dpy(m_display));
}

bool XOtherGrabber::grab(const char *keysymName, unsigned modifiers)
{
    if (!m_display)
        return false;
    Display *d = dpy(m_display);
    const KeyCode code = XKeysymToKeycode(d, XStringToKeysym(keysymName));
    // Zero means that no key on this keyboard carries the symbol.
    if (code == 0)
        return false;
    // A grab on the root window takes the key whichever window has the focus; the asynchronous
    // modes keep the keyboard from freezing meanwhile.
    XGrabKey(d, code, modifiers, DefaultRootWindow(d), False, GrabModeAsync, GrabModeAsync);
    XSync(d, False);
    return true;
}

void XOtherGrabber::releaseAll()
{
    if (!m_display)
        return;
    Display *d = dpy(m_display);
    XUngrabKey(d, AnyKey, AnyModifier, DefaultRootWindow(d));
    // The grabs are gone when this returns, so another client can take the same keys at once.
    XSync(d, False);
}

QStringList XOtherGrabber::received()
{
    if (!m_display)
        return m_received;
    Display *d = dpy(m_display);
    // No event mask was selected: the key events come through the grabs alone.
    XSync(d, False);
    while (XPending(d) > 0) {
        XEvent event;
        XNextEvent(d, &event);
        if (event.type != KeyPress && event.type != KeyRelease)
            continue;
        const char *name = XKeysymToString(XLookupKeysym(&event.xkey, 0));
        m_received << QString::fromLatin1(name ? name : "?")
                + (event.type == KeyPress ? u"↓"_s : u"↑"_s);
    }
    return m_received;
}

} // namespace Quillora::Tests
