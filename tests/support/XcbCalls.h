#pragma once
// The few X calls that tests make themselves, on a connection of their own or on Qt's.

#include <cstdlib>
#include <cstring>
#include <QGuiApplication>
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
