// Esc during a download through the real window on a real X server: it cancels at once at any
// stage; the presses of a burst made while busy never act after the download has ended, however
// long it goes on; and with no burst, the question and the report take their keys at once.
#include "frmMain.h"
#include "gui/EscBurst.h"
#include "gui/QtDialogBackend.h"
#include "support/Noticeable.h"
#include "support/QuietPeer.h"
#include "support/TestHttpServer.h"
#include "support/WindowFixture.h"

#include <memory>
#include <QApplication>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <xcb/xcb.h>

namespace {

constexpr xcb_keysym_t EscapeKeysym = 0xff1b;
constexpr xcb_keysym_t ReturnKeysym = 0xff0d;

// A person at the X server's keyboard: key presses that the server delivers to the program as it
// delivers the keyboard's, stamped with the time they say.
class Keyboard {
public:
    Keyboard() : m_connection(xcb_connect(nullptr, nullptr), xcb_disconnect) {
        const xcb_setup_t* setup = xcb_get_setup(m_connection.get());
        const xcb_screen_t* screen = xcb_setup_roots_iterator(setup).data;
        m_root = screen->root;
        const auto cookie = xcb_get_keyboard_mapping(m_connection.get(), setup->min_keycode,
                                                     setup->max_keycode - setup->min_keycode + 1);
        xcb_get_keyboard_mapping_reply_t* mapping =
            xcb_get_keyboard_mapping_reply(m_connection.get(), cookie, nullptr);
        const xcb_keysym_t* keysyms = xcb_get_keyboard_mapping_keysyms(mapping);
        const int count = xcb_get_keyboard_mapping_keysyms_length(mapping);
        for (int i = count - 1; i >= 0; --i) {
            const auto keycode =
                xcb_keycode_t(setup->min_keycode + i / mapping->keysyms_per_keycode);
            if (keysyms[i] == EscapeKeysym)
                m_escape = keycode;
            else if (keysyms[i] == ReturnKeysym)
                m_return = keycode;
        }
        free(mapping);
        // The server tells its time only in events: a change of a property on a window of the
        // keyboard's own brings a PropertyNotify stamped with it.
        m_clockWindow = xcb_generate_id(m_connection.get());
        const uint32_t events = XCB_EVENT_MASK_PROPERTY_CHANGE;
        xcb_create_window(m_connection.get(), XCB_COPY_FROM_PARENT, m_clockWindow, m_root, 0, 0, 1,
                          1, 0, XCB_WINDOW_CLASS_INPUT_ONLY, XCB_COPY_FROM_PARENT,
                          XCB_CW_EVENT_MASK, &events);
    }

    // The server's time now, in its milliseconds.
    quint32 now() {
        xcb_change_property(m_connection.get(), XCB_PROP_MODE_APPEND, m_clockWindow,
                            XCB_ATOM_WM_NAME, XCB_ATOM_STRING, 8, 0, nullptr);
        xcb_flush(m_connection.get());
        while (xcb_generic_event_t* event = xcb_wait_for_event(m_connection.get())) {
            const bool stamped = (event->response_type & 0x7f) == XCB_PROPERTY_NOTIFY;
            const quint32 time =
                stamped ? reinterpret_cast<xcb_property_notify_event_t*>(event)->time : 0;
            free(event);
            if (stamped)
                return time;
        }
        return 0;
    }

    // The key pressed and released at `time` (the server's clock) in the window.
    void press(Qt::Key key, const QWidget& window, quint32 time) {
        for (const uint8_t type : {XCB_KEY_PRESS, XCB_KEY_RELEASE}) {
            xcb_key_press_event_t event{};
            event.response_type = type;
            event.detail = key == Qt::Key_Escape ? m_escape : m_return;
            event.time = time;
            event.root = m_root;
            event.event = xcb_window_t(window.winId());
            event.same_screen = 1;
            xcb_send_event(m_connection.get(), 0, event.event,
                           type == XCB_KEY_PRESS ? XCB_EVENT_MASK_KEY_PRESS
                                                 : XCB_EVENT_MASK_KEY_RELEASE,
                           reinterpret_cast<const char*>(&event));
        }
        xcb_flush(m_connection.get());
    }
    void escape(const QWidget& window, quint32 time) { press(Qt::Key_Escape, window, time); }

private:
    std::unique_ptr<xcb_connection_t, decltype(&xcb_disconnect)> m_connection;
    xcb_window_t m_root = 0;
    xcb_window_t m_clockWindow = 0;
    xcb_keycode_t m_escape = 9;
    xcb_keycode_t m_return = 36;
};

// The dialog that has the keyboard focus, if any.
QWidget* focusedDialog() {
    QWidget* dialog = QApplication::activeModalWidget();
    return dialog && QGuiApplication::focusWindow() == dialog->windowHandle() ? dialog : nullptr;
}

// The real dialogs, but the Save As dialog answered with the path.
class RealDialogsSavingTo : public QtDialogBackend {
public:
    explicit RealDialogsSavingTo(const QString& path)
        : m_path(path), m_previous(DialogBackend::install(this)) {}
    ~RealDialogsSavingTo() override { DialogBackend::install(m_previous); }
    QString saveFileName(QWidget*, const QString&, const QString&) override { return m_path; }

private:
    QString m_path;
    DialogBackend* m_previous;
};

// A key and when it is stamped, in ms after the Esc that stopped the download.
struct LatePress {
    Qt::Key key;
    quint32 after;
};

} // namespace

Q_DECLARE_METATYPE(LatePress)

class tst_esc_x11 : public QObject {
    Q_OBJECT
private slots:
    void init();
    void escCancelsAtOnce_data();
    void escCancelsAtOnce();
    void burstAfterTheEnd_data();
    void burstAfterTheEnd();
    void answersWithoutABurst_data();
    void answersWithoutABurst();

private:
    // A step after `person`'s others: a dialog still open 3 s after them is closed, so that
    // nothing waits on it for good, and `stayed` tells.
    void closeWhatStays(Steps& person, bool& stayed);

    QTemporaryDir m_folder;
    Keyboard m_keyboard;
};

void tst_esc_x11::init() {
    QVERIFY(m_folder.isValid());
    QVERIFY(m_keyboard.now() != 0);
}

void tst_esc_x11::closeWhatStays(Steps& person, bool& stayed) {
    auto since = std::make_shared<QElapsedTimer>();
    person.add(
        [since] {
            if (!since->isValid())
                since->start();
            return !QApplication::activeModalWidget() || since->elapsed() >= 3000;
        },
        [&stayed] {
            if (QWidget* dialog = QApplication::activeModalWidget()) {
                stayed = true;
                dialog->close();
            }
        });
}

void tst_esc_x11::escCancelsAtOnce_data() {
    QTest::addColumn<bool>("fullBacklog");
    QTest::newRow("connection never completes") << true;
    QTest::newRow("silent server") << false;
}

void tst_esc_x11::escCancelsAtOnce() {
    QFETCH(bool, fullBacklog);
    QuietPeer peer(fullBacklog);
    WindowFixture f;
    f.window.activateWindow();
    QVERIFY(f.waitActive());

    // Esc 200 ms into the busy state; the report comes when the window is at rest again.
    QElapsedTimer sinceBusy, sincePress;
    Steps person;
    person.add(
        [&] {
            if (f.looksBusy() && !sinceBusy.isValid())
                sinceBusy.start();
            return sinceBusy.isValid() && sinceBusy.elapsed() >= 200;
        },
        [&] {
            sincePress.start();
            m_keyboard.escape(f.window, m_keyboard.now());
        });
    person.start();
    qint64 pressToRest = -1;
    f.dialogs.whileOpen = [&] {
        if (f.looksAtRest())
            pressToRest = sincePress.elapsed();
    };
    f.downloadDirect(peer.url(), m_folder.filePath(QStringLiteral("a.jpg")));

    QVERIFY(person.done());
    QCOMPARE(f.dialogs.order, (QStringList{"save", "report"}));
    QCOMPARE(f.dialogs.reports[0].message, QStringLiteral("Не удалось скачать файл."));
    QVERIFY2(pressToRest >= 0 && pressToRest < NoticeableResponseMs,
             qPrintable(QString::number(pressToRest)));
    QVERIFY(f.window.isVisible());
}

void tst_esc_x11::burstAfterTheEnd_data() {
    QTest::addColumn<bool>("realReport"); // otherwise the presses reach the idle window
    // Delivered once the download has ended and the report or the window has the focus.
    QTest::addColumn<QList<LatePress>>("afterwards");
    QTest::addColumn<bool>("dropped");
    // Far longer than any fixed time after the end would cover.
    QList<LatePress> burst;
    for (quint32 after = 300; after <= 3000; after += 300)
        burst.append({Qt::Key_Escape, after});
    const quint32 pause = EscBurst::MaxPauseMs + 300;
    QTest::newRow("a burst, report open") << true << burst << true;
    QTest::newRow("a burst, idle window") << false << burst << true;
    QTest::newRow("Enter right after the end, report open")
        << true << QList<LatePress>{{Qt::Key_Return, 100}} << false;
    QTest::newRow("Esc after a pause, report open")
        << true << QList<LatePress>{{Qt::Key_Escape, pause}} << false;
    QTest::newRow("Esc after a pause, idle window")
        << false << QList<LatePress>{{Qt::Key_Escape, pause}} << false;
}

void tst_esc_x11::burstAfterTheEnd() {
    QFETCH(bool, realReport);
    QFETCH(QList<LatePress>, afterwards);
    QFETCH(bool, dropped);
    QuietPeer peer(false);
    const QString target = m_folder.filePath(QStringLiteral("a.jpg"));
    WindowFixture f;
    std::optional<RealDialogsSavingTo> real;
    if (realReport)
        real.emplace(target);
    f.window.activateWindow();
    QVERIFY(f.waitActive());

    quint32 first = 0;
    QPointer<QWidget> report;
    bool reportOpen = false;
    bool windowOpen = false;
    bool stayed = false;
    Steps person;
    person.add([&] { return f.looksBusy(); },
               [&] {
                   first = m_keyboard.now();
                   m_keyboard.escape(f.window, first);
               });
    // The report takes the keys once it has the keyboard focus; without it, the window does.
    // The server delivers the presses only now, stamped when they were made.
    person.add(
        [&] {
            report = focusedDialog();
            const bool focused = realReport ? bool(report) : f.looksAtRest();
            return focused && quint32(m_keyboard.now() - first) >= afterwards.last().after;
        },
        [&] {
            for (const LatePress& press : afterwards)
                m_keyboard.press(press.key, report ? *report : static_cast<QWidget&>(f.window),
                                 first + press.after);
        });
    // What the presses would do, they have done by now. A later Esc, after a pause, closes the
    // report.
    QElapsedTimer sincePresses;
    person.add(
        [&] {
            if (!sincePresses.isValid())
                sincePresses.start();
            return sincePresses.elapsed() >= 1000;
        },
        [&] {
            reportOpen = report && report->isVisible();
            windowOpen = f.window.isVisible();
            if (reportOpen)
                m_keyboard.escape(*report, m_keyboard.now());
        });
    closeWhatStays(person, stayed);
    person.start();
    f.downloadDirect(peer.url(), target);
    QTRY_VERIFY_WITH_TIMEOUT(person.done(), 15000);
    QVERIFY(!stayed);
    QCOMPARE(reportOpen, realReport && dropped);
    QCOMPARE(windowOpen, realReport || dropped);
    // A press after a pause closes the window at rest, as ever.
    if (windowOpen) {
        m_keyboard.escape(f.window, m_keyboard.now());
        QTRY_VERIFY(!f.window.isVisible());
    }
}

void tst_esc_x11::answersWithoutABurst_data() {
    QTest::addColumn<bool>("saved"); // the question, otherwise the report
    QTest::addColumn<Qt::Key>("key");
    QTest::newRow("the question, Enter") << true << Qt::Key_Return;
    QTest::newRow("the question, Esc") << true << Qt::Key_Escape;
    QTest::newRow("the report, Enter") << false << Qt::Key_Return;
    QTest::newRow("the report, Esc") << false << Qt::Key_Escape;
}

void tst_esc_x11::answersWithoutABurst() {
    QFETCH(bool, saved);
    QFETCH(Qt::Key, key);
    TestHttpServer server;
    server.route("/a.jpg", saved ? TestHttpServer::Reply::ok("a picture")
                                 : TestHttpServer::Reply::error(404));
    const QString target = m_folder.filePath(QStringLiteral("a.jpg"));
    WindowFixture f;
    RealDialogsSavingTo real(target);
    f.window.activateWindow();
    QVERIFY(f.waitActive());

    // The key as soon as the box has the focus, right after the download.
    QPointer<QWidget> dialog;
    bool stayed = false;
    Steps person;
    person.add([&] { return bool(dialog = focusedDialog()); },
               [&] { m_keyboard.press(key, *dialog, m_keyboard.now()); });
    closeWhatStays(person, stayed);
    person.start();
    f.downloadDirect(server.url("/a.jpg"), target);
    QTRY_VERIFY(person.done());
    QVERIFY(!stayed);
    QCOMPARE(f.platform.opened,
             saved && key == Qt::Key_Return ? QStringList{target} : QStringList());
    QVERIFY(f.window.isVisible());
}

QTEST_MAIN(tst_esc_x11)
#include "tst_esc_x11.moc"
