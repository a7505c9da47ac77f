#include "X11WindowUnderPointer.h"

#include <QtGui/QGuiApplication>

#include <xcb/xcb.h>

#include <cstdlib>
#include <memory>

namespace Quillora {

namespace {

struct FreeReply {
    void operator()(void *reply) const { std::free(reply); }
};
template<typename Reply> using ReplyOf = std::unique_ptr<Reply, FreeReply>;

// The child of the root window that holds `window` (itself when the root is its parent), and the
// root; none when the window has gone.
std::optional<std::pair<xcb_window_t, xcb_window_t>> topOf(xcb_connection_t *connection,
                                                           xcb_window_t window)
{
    // A window manager nests a client a few levels deep at most; the bound only guards a tree
    // that changes under the walk.
    for (int depth = 0; depth < 16; ++depth) {
        xcb_generic_error_t *error = nullptr;
        const ReplyOf<xcb_query_tree_reply_t> tree(
            xcb_query_tree_reply(connection, xcb_query_tree(connection, window), &error));
        std::free(error);
        if (!tree)
            return std::nullopt;
        if (tree->parent == tree->root || tree->parent == XCB_WINDOW_NONE)
            return std::make_pair(window, tree->root);
        window = tree->parent;
    }
    return std::nullopt;
}

} // namespace

std::optional<bool> X11WindowUnderPointer::isOnAny(const QList<quintptr> &windows)
{
    auto *x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    xcb_connection_t *connection = x11 ? x11->connection() : nullptr;
    if (!connection)
        return std::nullopt;
    for (const quintptr window : windows) {
        const auto top = topOf(connection, xcb_window_t(window));
        if (!top)
            continue;
        // Asked of the window's own root, so a second screen answers for itself.
        xcb_generic_error_t *error = nullptr;
        const ReplyOf<xcb_query_pointer_reply_t> pointer(xcb_query_pointer_reply(
            connection, xcb_query_pointer(connection, top->second), &error));
        std::free(error);
        if (!pointer)
            return std::nullopt;
        if (pointer->same_screen && pointer->child == top->first)
            return true;
    }
    return false;
}

std::shared_ptr<WindowUnderPointer> createWindowUnderPointer()
{
    return std::make_shared<X11WindowUnderPointer>();
}

} // namespace Quillora
