#pragma once

#include "WindowHints.h"

#include <QtCore/QByteArray>

#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <vector>

class QSocketNotifier;
struct xcb_connection_t;

namespace Quillora {

// Extended window manager hints over a connection of its own. Sticky and all-desktops are both
// asked for: mutter follows _NET_WM_STATE_STICKY, openbox _NET_WM_DESKTOP 0xFFFFFFFF, and each
// ignores the other. A window the manager manages is asked through client messages to the root
// window (as window managers expect); one it does not manage yet also gets the properties it will
// be managed with. A manager may still lose requests that come while it is taking the window
// (openbox gives WM_STATE before it is done), so a request for a window not managed yet is kept
// and made again once the manager lists the window as its own (or, without such a list, gives
// it a WM_STATE), or before any later request for the same window.
class X11WindowHints final : public WindowHints {
public:
    X11WindowHints();
    ~X11WindowHints() override;
    X11WindowHints(const X11WindowHints &) = delete;
    X11WindowHints &operator=(const X11WindowHints &) = delete;

    Availability availability() const override;
    ActionResult setOnAllDesktops(quintptr window, bool on) override;
    ActionResult setThemeVariant(quintptr window, ThemeVariant variant) override;
    ActionResult activate(quintptr window, const QByteArray &startupId) override;
    bool managesFocus() override;

    // The time a startup id carries ("…_TIME12345"), or 0 when it carries none.
    static std::uint32_t startupTime(const QByteArray &startupId);

private:
    // What was last asked for a window the manager did not manage yet.
    struct Desktops {
        bool on = false;
        std::uint32_t desktop = 0;
    };

    std::uint32_t atom(const char *name);
    bool isManaged(std::uint32_t window);
    std::uint32_t currentDesktop();
    std::vector<std::uint32_t> atoms(std::uint32_t window, std::uint32_t property,
                                     std::uint32_t type);
    void startupMessage(const QByteArray &text);
    void clientMessage(std::uint32_t window, std::uint32_t type, std::uint32_t d0, std::uint32_t d1,
                       std::uint32_t d2);
    void askManager(std::uint32_t window, const Desktops &desktops);
    void writeProperties(std::uint32_t window, const Desktops &desktops, bool managed);
    // Our interest in a window: its properties while it waits, its end while we keep its
    // properties.
    void watch(std::uint32_t window);
    // Handles what the connection has heard: a waiting window taken or destroyed.
    void takeEvents();
    void askAgainIfManaged(std::uint32_t window);

    xcb_connection_t *m_connection = nullptr;
    std::uint32_t m_root = 0;
    std::uint32_t m_wmState = 0;
    std::uint32_t m_clientList = 0;
    std::map<std::uint32_t, Desktops> m_waiting;
    // Windows whose desktop property we wrote before the manager took them, until they go.
    std::set<std::uint32_t> m_ownProperties;
    std::unique_ptr<QSocketNotifier> m_events;
};

} // namespace Quillora
