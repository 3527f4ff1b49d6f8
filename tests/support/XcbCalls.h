#pragma once
// The few X calls that tests make themselves, on a connection of their own or on Qt's.

#include <cstdlib>
#include <cstring>
#include <QGuiApplication>
#include <QRect>
#include <xcb/xcb.h>

// The test program's own X connection (QT_QPA_PLATFORM=xcb); null on any other platform.
inline xcb_connection_t* qtXcbConnection() {
    const auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    return x11 ? x11->connection() : nullptr;
}

// The atom of that name, made if the server has none yet; XCB_ATOM_NONE when it does not answer.
inline xcb_atom_t xcbAtom(xcb_connection_t* connection, const char* name) {
    const auto cookie =
        xcb_intern_atom(connection, 0, static_cast<uint16_t>(std::strlen(name)), name);
    xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(connection, cookie, nullptr);
    const xcb_atom_t atom = reply ? reply->atom : xcb_atom_t{XCB_ATOM_NONE};
    std::free(reply);
    return atom;
}

// Waits until the server has handled every request sent before.
inline void xcbRoundTrip(xcb_connection_t* connection) {
    std::free(xcb_get_input_focus_reply(connection, xcb_get_input_focus(connection), nullptr));
}

// Where the window stands on the screen with its window manager's frame, as the X server has
// it: the geometry of its topmost ancestor below the root. Qt's own idea of the frame comes from
// the window manager's hints and may lag behind them (or guess a frame of 1 × 1). Empty when the
// server does not answer; `framed` tells whether a window manager has put a frame around it.
inline QRect xcbFrameGeometry(xcb_connection_t* connection, xcb_window_t window,
                              bool* framed = nullptr) {
    xcb_window_t topmost = window;
    for (;;) {
        xcb_query_tree_reply_t* tree =
            xcb_query_tree_reply(connection, xcb_query_tree(connection, topmost), nullptr);
        if (!tree)
            return {};
        const bool atRoot = tree->parent == tree->root || tree->parent == XCB_WINDOW_NONE;
        const xcb_window_t parent = tree->parent;
        std::free(tree);
        if (atRoot)
            break;
        topmost = parent;
    }
    if (framed)
        *framed = topmost != window;
    xcb_get_geometry_reply_t* geometry =
        xcb_get_geometry_reply(connection, xcb_get_geometry(connection, topmost), nullptr);
    if (!geometry)
        return {};
    const QRect frame(geometry->x, geometry->y, geometry->width + 2 * geometry->border_width,
                      geometry->height + 2 * geometry->border_width);
    std::free(geometry);
    return frame;
}
