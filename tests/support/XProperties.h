#pragma once

// Reading what a window manager put on a window, straight from the X server, for the tests that
// run a real window manager under Xvfb; and waiting on the event loop for a real condition.

#include <QtCore/QByteArray>
#include <QtCore/QDeadlineTimer>
#include <QtCore/QThread>
#include <QtWidgets/QApplication>

#include <xcb/xcb.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <optional>

namespace Quillora::Tests {

// Runs the event loop until `done` holds or `ms` pass; says whether it holds.
template<typename Done> bool waitFor(Done done, int ms = 5000)
{
    QDeadlineTimer deadline(ms);
    while (!done()) {
        if (deadline.hasExpired())
            return false;
        QApplication::processEvents(QEventLoop::AllEvents, 20);
        QThread::msleep(10);
    }
    return true;
}

inline xcb_atom_t intern(xcb_connection_t *c, const char *name)
{
    xcb_intern_atom_reply_t *reply = xcb_intern_atom_reply(
        c, xcb_intern_atom(c, 0, std::uint16_t(std::strlen(name)), name), nullptr);
    const xcb_atom_t atom = reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
    std::free(reply);
    return atom;
}

// The text a UTF8_STRING property of `window` holds, or none.
inline std::optional<QByteArray> utf8(quintptr window, const char *name)
{
    xcb_connection_t *c = xcb_connect(nullptr, nullptr);
    std::optional<QByteArray> value;
    xcb_get_property_reply_t *reply
        = xcb_get_property_reply(c,
                                 xcb_get_property(c, 0, xcb_window_t(window), intern(c, name),
                                                  intern(c, "UTF8_STRING"), 0, 64),
                                 nullptr);
    if (reply && reply->type != XCB_ATOM_NONE)
        value = QByteArray(static_cast<const char *>(xcb_get_property_value(reply)),
                           xcb_get_property_value_length(reply));
    std::free(reply);
    xcb_disconnect(c);
    return value;
}

} // namespace Quillora::Tests
