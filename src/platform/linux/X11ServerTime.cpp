/*
 * Provokes one event that carries the server's time, on a window that is never mapped, and blocks
 * the caller until it arrives. Closing the connection on return destroys the window too.
 */
#include "platform/linux/X11ServerTime.h"

#include <cstdlib>
#include <memory>
#include <xcb/xcb.h>

std::optional<quint32> readX11ServerTime() {
    const std::unique_ptr<xcb_connection_t, decltype(&xcb_disconnect)> connection(
        xcb_connect(nullptr, nullptr), xcb_disconnect);
    // xcb_connect hands back an object even when it fails, so the error is asked for here; the
    // deleter frees that object on this path as well.
    if (xcb_connection_has_error(connection.get()))
        return std::nullopt;
    const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(connection.get())).data;
    if (!screen)
        return std::nullopt;
    // The server tells its time only in events: an empty change of a property on a window of
    // our own brings a PropertyNotify stamped with it.
    const xcb_window_t window = xcb_generate_id(connection.get());
    const uint32_t events = XCB_EVENT_MASK_PROPERTY_CHANGE;
    xcb_create_window(connection.get(), XCB_COPY_FROM_PARENT, window, screen->root, 0, 0, 1, 1, 0,
                      XCB_WINDOW_CLASS_INPUT_ONLY, XCB_COPY_FROM_PARENT, XCB_CW_EVENT_MASK,
                      &events);
    xcb_change_property(connection.get(), XCB_PROP_MODE_APPEND, window, XCB_ATOM_WM_NAME,
                        XCB_ATOM_STRING, 8, 0, nullptr);
    // Requests wait in xcb's buffer: without the flush the loop would wait for an event the server
    // was never asked for.
    xcb_flush(connection.get());
    // Errors arrive here too, with type 0, and are passed over; null means that the connection
    // broke.
    while (xcb_generic_event_t* event = xcb_wait_for_event(connection.get())) {
        const bool stamped = (event->response_type & 0x7f) == XCB_PROPERTY_NOTIFY;
        const quint32 time =
            stamped ? reinterpret_cast<xcb_property_notify_event_t*>(event)->time : 0;
        std::free(event);
        if (stamped)
            return time;
    }
    return std::nullopt;
}
