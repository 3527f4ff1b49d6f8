/*
 * Claims the drag selection in two steps, joined by m_claimant. claimFor() stores the source
 * window there and provokes a property event; nativeEventFilter() later finds that event in the
 * toolkit's stream, claims with its timestamp and clears the field. The application must exist
 * before construction, since the connection, both atoms and the filter are set up only then.
 */
#include "platform/linux/X11DragSelection.h"

#include <cstdlib>
#include <cstring>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QWindow>
#include <xcb/xcb.h>

namespace {

xcb_connection_t* toolkitConnection() {
    const auto* x11 =
        qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    return x11 ? x11->connection() : nullptr;
}

// Waits for the server's reply. The 0 has it create a name it does not know yet; without a reply
// the result is XCB_ATOM_NONE, which is 0.
xcb_atom_t atom(xcb_connection_t* connection, const char* name) {
    xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(
        connection, xcb_intern_atom(connection, 0, uint16_t(std::strlen(name)), name), nullptr);
    const xcb_atom_t result = reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
    std::free(reply);
    return result;
}

} // namespace

X11DragSelection::X11DragSelection() {
    xcb_connection_t* connection = toolkitConnection();
    if (!connection)
        return;
    m_timeProperty = atom(connection, "_VEXMOR_SERVER_TIME");
    m_selection = atom(connection, "XdndSelection");
    QCoreApplication::instance()->installNativeEventFilter(this);
}

X11DragSelection::~X11DragSelection() {
    if (m_selection && QCoreApplication::instance())
        QCoreApplication::instance()->removeNativeEventFilter(this);
}

void X11DragSelection::claimFor(QWindow& source) {
    xcb_connection_t* connection = toolkitConnection();
    if (!connection || !m_selection)
        return;
    // Qt's windows listen to their own property changes.
    m_claimant = xcb_window_t(source.winId());
    // Appending zero elements leaves the property's value alone, yet the server still reports a
    // change.
    xcb_change_property(connection, XCB_PROP_MODE_APPEND, m_claimant, m_timeProperty,
                        XCB_ATOM_INTEGER, 32, 0, nullptr);
    xcb_flush(connection);
}

bool X11DragSelection::nativeEventFilter(const QByteArray& eventType, void* message,
                                         qintptr* /*result*/) {
    if (!m_claimant || eventType != "xcb_generic_event_t")
        return false;
    const auto* event = static_cast<const xcb_generic_event_t*>(message);
    // The top bit only marks events sent by another client: 156 & 0x7f is 28, PropertyNotify.
    if ((event->response_type & 0x7f) != XCB_PROPERTY_NOTIFY)
        return false;
    const auto* property = static_cast<const xcb_property_notify_event_t*>(message);
    if (property->window != m_claimant || property->atom != m_timeProperty)
        return false;
    xcb_connection_t* connection = toolkitConnection();
    xcb_set_selection_owner(connection, m_claimant, m_selection, property->time);
    xcb_flush(connection);
    // One claim for each request: later changes of the property pass by.
    m_claimant = 0;
    return false;
}
