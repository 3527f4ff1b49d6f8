// A window manager's close request (WM_DELETE_WINDOW) on a real X server: refused while a
// download runs, obeyed when idle.
#include "support/frmMainTestAccess.h"
#include "support/WindowFixture.h"
#include "support/XcbCalls.h"

#include <QTest>

namespace {

// Sends what a window manager sends when the close box is clicked or Alt+F4 pressed.
void sendDeleteWindow(WId window) {
    xcb_connection_t* connection = xcb_connect(nullptr, nullptr);
    QVERIFY(!xcb_connection_has_error(connection));
    xcb_client_message_event_t message{};
    message.response_type = XCB_CLIENT_MESSAGE;
    message.format = 32;
    message.window = static_cast<xcb_window_t>(window);
    message.type = xcbAtom(connection, "WM_PROTOCOLS");
    message.data.data32[0] = xcbAtom(connection, "WM_DELETE_WINDOW");
    message.data.data32[1] = XCB_CURRENT_TIME;
    xcb_send_event(connection, 0, message.window, XCB_EVENT_MASK_NO_EVENT,
                   reinterpret_cast<const char*>(&message));
    // The server has handled the message before the connection closes.
    xcbRoundTrip(connection);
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
    WindowFixture f;
    frmMain& w = f.window;
    CloseCounter counter;
    w.installEventFilter(&counter);
    QVERIFY(f.waitExposed());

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
