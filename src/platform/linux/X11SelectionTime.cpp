#include "platform/linux/X11SelectionTime.h"

#include <array>
#include <cstdlib>
#include <cstring>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QTimer>
#include <xcb/xcb.h>

namespace {

xcb_connection_t* toolkitConnection() {
    const auto* x11 =
        qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    return x11 ? x11->connection() : nullptr;
}

constexpr char TimePropertyName[] = "_VEXMOR_SERVER_TIME";

// Milliseconds until a held button is looked at again.
constexpr int ButtonCheckInterval = 100;

// X times are milliseconds on a 32-bit circle: a time is later when it lies less than half the
// circle ahead.
bool isLater(xcb_timestamp_t time, xcb_timestamp_t than) {
    return static_cast<int32_t>(time - than) > 0;
}

} // namespace

X11SelectionTime::X11SelectionTime() {
    xcb_connection_t* connection = toolkitConnection();
    if (!connection)
        return;
    const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(connection)).data;
    m_window = xcb_generate_id(connection);
    const uint32_t events = XCB_EVENT_MASK_PROPERTY_CHANGE;
    xcb_create_window(connection, XCB_COPY_FROM_PARENT, m_window, screen->root, -1, -1, 1, 1, 0,
                      XCB_WINDOW_CLASS_INPUT_ONLY, XCB_COPY_FROM_PARENT, XCB_CW_EVENT_MASK,
                      &events);
    // The answer is taken when it is first needed: waiting for it here held up the window's
    // start-up by a round trip to the X server.
    m_timePropertyRequest =
        xcb_intern_atom(connection, 0, uint16_t(std::strlen(TimePropertyName)), TimePropertyName)
            .sequence;
    QCoreApplication::instance()->installNativeEventFilter(this);
}

X11SelectionTime::~X11SelectionTime() {
    // After the application the connection, and the window with it, are gone.
    xcb_connection_t* connection = toolkitConnection();
    if (!m_window || !connection)
        return;
    QCoreApplication::instance()->removeNativeEventFilter(this);
    if (m_timePropertyRequest)
        xcb_discard_reply(connection, *m_timePropertyRequest);
    xcb_destroy_window(connection, m_window);
    xcb_flush(connection);
}

bool X11SelectionTime::nativeEventFilter(const QByteArray& eventType, void* message,
                                         qintptr* /*result*/) {
    if (eventType != "xcb_generic_event_t")
        return false;
    const auto* event = static_cast<const xcb_generic_event_t*>(message);
    switch (event->response_type & 0x7f) {
    case XCB_SELECTION_REQUEST: {
        // Seen before Qt takes its time; the answer comes after Qt has.
        const xcb_timestamp_t stamp =
            static_cast<const xcb_selection_request_event_t*>(message)->time;
        if (stamp == XCB_CURRENT_TIME)
            break;
        if (!m_requestStamp) {
            m_requestStamp = stamp;
            askServerTime();
        } else if (isLater(stamp, *m_requestStamp)) {
            m_requestStamp = stamp;
        }
        break;
    }
    case XCB_PROPERTY_NOTIFY: {
        const auto* notice = static_cast<const xcb_property_notify_event_t*>(message);
        if (notice->window != m_window || !m_requestStamp || notice->atom != timeProperty())
            break;
        if (isLater(*m_requestStamp, notice->time) && buttonHeld()) {
            // A drag may be running, and its receiver stamped its requests for the data: the
            // receiver then wants the drag's messages, which Qt stamps with its time, to go on
            // with that time (pcmanfm refuses a drop after the time went back). Asked again
            // until the button is up.
            QTimer::singleShot(ButtonCheckInterval, this, [this] { askServerTime(); });
            break;
        }
        if (isLater(*m_requestStamp, notice->time))
            bringToolkitTimeTo(notice->time);
        m_requestStamp.reset();
        break;
    }
    default:
        break;
    }
    return false;
}

bool X11SelectionTime::buttonHeld() const {
    xcb_connection_t* connection = toolkitConnection();
    xcb_query_pointer_reply_t* pointer =
        xcb_query_pointer_reply(connection, xcb_query_pointer(connection, m_window), nullptr);
    constexpr uint16_t buttons = XCB_KEY_BUT_MASK_BUTTON_1 | XCB_KEY_BUT_MASK_BUTTON_2 |
                                 XCB_KEY_BUT_MASK_BUTTON_3 | XCB_KEY_BUT_MASK_BUTTON_4 |
                                 XCB_KEY_BUT_MASK_BUTTON_5;
    const bool held = pointer && (pointer->mask & buttons);
    std::free(pointer);
    return held;
}

std::uint32_t X11SelectionTime::timeProperty() {
    if (m_timePropertyRequest) {
        xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(
            toolkitConnection(), xcb_intern_atom_cookie_t{*m_timePropertyRequest}, nullptr);
        m_timeProperty = reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
        std::free(reply);
        m_timePropertyRequest.reset();
    }
    return m_timeProperty;
}

void X11SelectionTime::askServerTime() {
    // An empty change of a property brings a PropertyNotify stamped with the server's time.
    xcb_connection_t* connection = toolkitConnection();
    xcb_change_property(connection, XCB_PROP_MODE_APPEND, m_window, timeProperty(),
                        XCB_ATOM_INTEGER, 32, 0, nullptr);
    xcb_flush(connection);
}

void X11SelectionTime::bringToolkitTimeTo(uint32_t serverTime) {
    // Qt has no call that sets its time back: it takes the time of every SelectionNotify it gets,
    // only ever forward round the circle. Three notices to the window of the program's own, each
    // a third of the circle further on, bring it round to the server's time from anywhere; a
    // later time of an event between them stands.
    xcb_connection_t* connection = toolkitConnection();
    const xcb_atom_t property = timeProperty();
    constexpr uint32_t third = 0x55555555;
    for (const uint32_t time : {serverTime + third, serverTime + 2 * third, serverTime}) {
        xcb_selection_notify_event_t notice{};
        notice.response_type = XCB_SELECTION_NOTIFY;
        notice.time = time;
        notice.requestor = m_window;
        notice.selection = property;
        notice.target = property;
        notice.property = XCB_ATOM_NONE;
        // The server reads 32 bytes of every event sent.
        std::array<char, 32> bytes{};
        std::memcpy(bytes.data(), &notice, sizeof notice);
        xcb_send_event(connection, 0, m_window, XCB_EVENT_MASK_NO_EVENT, bytes.data());
    }
    xcb_flush(connection);
}
