/*
 * Follows pointer movement over a private X connection and turns each batch of raw motion events
 * into one moved() signal. The constructor only probes the display over a short-lived connection
 * and keeps the verdict, which start() consults before it opens the connection that stays. A
 * socket notifier on that connection calls readEvents() until stop() takes both down.
 */
#include "XInputPointerMotion.h"

#include <QtCore/QSocketNotifier>

#include <optional>

#include <X11/Xlib.h>
#include <X11/extensions/XInput2.h>

using namespace Qt::StringLiterals;

namespace Quillora {

namespace {

// The extension's opcode when the display offers XInput 2.0 or later.
std::optional<int> xinput2(Display *display)
{
    int opcode = 0;
    int event = 0;
    int error = 0;
    if (!XQueryExtension(display, "XInputExtension", &opcode, &event, &error))
        return std::nullopt;
    // These go in as the version this client speaks and come back as the server's; 2.0 is enough,
    // since raw events date from it.
    int major = 2;
    int minor = 0;
    if (XIQueryVersion(display, &major, &minor) != Success)
        return std::nullopt;
    // The server assigns the opcode at run time, and readEvents() needs it to tell XInput's
    // generic events from those of other extensions.
    return opcode;
}

} // namespace

XInputPointerMotion::XInputPointerMotion(QByteArray displayName, QObject *parent)
    : PointerMotion(parent)
    , m_displayName(std::move(displayName))
{
    Display *display = XOpenDisplay(m_displayName.isEmpty() ? nullptr : m_displayName.constData());
    if (!display) {
        m_availability = Availability::no(
            u"No X display is reachable, so pointer movements cannot be followed."_s);
        return;
    }
    m_availability = xinput2(display)
        ? Availability::yes()
        : Availability::no(u"The display has no XInput 2 extension, so pointer movements "
                           u"cannot be followed."_s);
    XCloseDisplay(display);
}

XInputPointerMotion::~XInputPointerMotion()
{
    stop();
}

Availability XInputPointerMotion::availability() const
{
    return m_availability;
}

bool XInputPointerMotion::start()
{
    if (m_display)
        return true;
    if (!m_availability.available)
        return false;
    m_display = XOpenDisplay(m_displayName.isEmpty() ? nullptr : m_displayName.constData());
    if (!m_display)
        return false;
    const std::optional<int> opcode = xinput2(m_display);
    if (!opcode) {
        stop();
        return false;
    }
    m_opcode = *opcode;
    unsigned char bits[XIMaskLen(XI_LASTEVENT)] = {};
    XISetMask(bits, XI_RawMotion);
    XIEventMask mask;
    mask.deviceid = XIAllMasterDevices;
    mask.mask_len = sizeof bits;
    mask.mask = bits;
    XISelectEvents(m_display, DefaultRootWindow(m_display), &mask, 1);
    // Xlib buffers requests: without the flush the selection could stay on this side, and the
    // notifier would have nothing to fire for.
    XFlush(m_display);
    m_notifier
        = std::make_unique<QSocketNotifier>(ConnectionNumber(m_display), QSocketNotifier::Read);
    connect(m_notifier.get(), &QSocketNotifier::activated, this, [this] { readEvents(); });
    return true;
}

void XInputPointerMotion::stop()
{
    // The notifier goes first, because closing the display closes the socket it watches.
    m_notifier.reset();
    if (m_display) {
        XCloseDisplay(m_display);
        m_display = nullptr;
    }
}

void XInputPointerMotion::readEvents()
{
    bool anyMotion = false;
    // Everything that arrived is read now: the notifier only fires again for new data.
    while (m_display && XPending(m_display) > 0) {
        XEvent event;
        XNextEvent(m_display, &event);
        // The cookie's type, extension and evtype are filled in without XGetEventData, which would
        // only fetch the motion values, and those are not used here.
        if (event.xcookie.type == GenericEvent && event.xcookie.extension == m_opcode
            && event.xcookie.evtype == XI_RawMotion)
            anyMotion = true;
    }
    if (anyMotion)
        Q_EMIT moved();
}

} // namespace Quillora

#include "moc_XInputPointerMotion.cpp"
