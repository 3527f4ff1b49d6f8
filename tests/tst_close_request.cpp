// A window manager's close request (WM_DELETE_WINDOW) on a real X server: refused while a
// download runs, obeyed when idle.
#include "frmMain.h"
#include "support/frmMainTestAccess.h"

#include <QTest>
#include <xcb/xcb.h>

namespace {

xcb_atom_t atom(xcb_connection_t* connection, const char* name) {
    const auto cookie = xcb_intern_atom(connection, 0, static_cast<uint16_t>(strlen(name)), name);
    xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(connection, cookie, nullptr);
    const xcb_atom_t result = reply ? reply->atom : XCB_ATOM_NONE;
    free(reply);
    return result;
}

// Sends what a window manager sends when the close box is clicked or Alt+F4 pressed.
void sendDeleteWindow(WId window) {
    xcb_connection_t* connection = xcb_connect(nullptr, nullptr);
    QVERIFY(!xcb_connection_has_error(connection));
    xcb_client_message_event_t message{};
    message.response_type = XCB_CLIENT_MESSAGE;
    message.format = 32;
    message.window = static_cast<xcb_window_t>(window);
    message.type = atom(connection, "WM_PROTOCOLS");
    message.data.data32[0] = atom(connection, "WM_DELETE_WINDOW");
    message.data.data32[1] = XCB_CURRENT_TIME;
    xcb_send_event(connection, 0, message.window, XCB_EVENT_MASK_NO_EVENT,
                   reinterpret_cast<const char*>(&message));
    // A round trip, so the server has handled the message before the connection closes.
    free(xcb_get_input_focus_reply(connection, xcb_get_input_focus(connection), nullptr));
    xcb_disconnect(connection);
}

class CloseCounter : public QObject {
public:
    int closes = 0;
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Close)
            ++closes;
        return false;
    }
};

} // namespace

class tst_close_request : public QObject {
    Q_OBJECT
private slots:
    void refusedWhileBusyObeyedWhenIdle();
};

void tst_close_request::refusedWhileBusyObeyedWhenIdle() {
    frmMain w;
    CloseCounter counter;
    w.installEventFilter(&counter);
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));

    frmMainTestAccess::setBusy(w, true);
    sendDeleteWindow(w.winId());
    QTRY_COMPARE_WITH_TIMEOUT(counter.closes, 1, 10000);
    QVERIFY(w.isVisible());

    frmMainTestAccess::setBusy(w, false);
    sendDeleteWindow(w.winId());
    QTRY_VERIFY_WITH_TIMEOUT(!w.isVisible(), 10000);
}

QTEST_MAIN(tst_close_request)
#include "tst_close_request.moc"
