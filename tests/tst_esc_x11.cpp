// Esc during a download through the real window on a real X server: it cancels at once at any
// stage, and presses made while busy never act after the download has ended.
#include "frmMain.h"
#include "gui/QtDialogBackend.h"
#include "platform/linux/X11ServerTime.h"
#include "support/QuietPeer.h"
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

// A person at the X server's keyboard: key presses that the server delivers to the program as it
// delivers the keyboard's, stamped with the time they say.
class Keyboard {
public:
    Keyboard() : m_connection(xcb_connect(nullptr, nullptr), xcb_disconnect) {
        const xcb_setup_t* setup = xcb_get_setup(m_connection.get());
        m_root = xcb_setup_roots_iterator(setup).data->root;
        const auto cookie = xcb_get_keyboard_mapping(m_connection.get(), setup->min_keycode,
                                                     setup->max_keycode - setup->min_keycode + 1);
        xcb_get_keyboard_mapping_reply_t* mapping =
            xcb_get_keyboard_mapping_reply(m_connection.get(), cookie, nullptr);
        const xcb_keysym_t* keysyms = xcb_get_keyboard_mapping_keysyms(mapping);
        const int count = xcb_get_keyboard_mapping_keysyms_length(mapping);
        for (int i = 0; i < count; ++i) {
            if (keysyms[i] == EscapeKeysym) {
                m_escape = xcb_keycode_t(setup->min_keycode + i / mapping->keysyms_per_keycode);
                break;
            }
        }
        free(mapping);
    }

    // Esc pressed and released at `time` (the server's clock) in the window.
    void escape(const QWidget& window, quint32 time) {
        for (const uint8_t type : {XCB_KEY_PRESS, XCB_KEY_RELEASE}) {
            xcb_key_press_event_t event{};
            event.response_type = type;
            event.detail = m_escape;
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

private:
    std::unique_ptr<xcb_connection_t, decltype(&xcb_disconnect)> m_connection;
    xcb_window_t m_root = 0;
    xcb_keycode_t m_escape = 9;
};

quint32 serverTime() {
    return readX11ServerTime().value_or(0);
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

} // namespace

class tst_esc_x11 : public QObject {
    Q_OBJECT
private slots:
    void init();
    void escCancelsAtOnce_data();
    void escCancelsAtOnce();
    void pressesMadeWhileBusyActNoMore_data();
    void pressesMadeWhileBusyActNoMore();

private:
    QTemporaryDir m_folder;
    Keyboard m_keyboard;
};

void tst_esc_x11::init() {
    QVERIFY(m_folder.isValid());
    QVERIFY(readX11ServerTime());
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
            m_keyboard.escape(f.window, serverTime());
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
    QVERIFY2(pressToRest >= 0 && pressToRest < 500, qPrintable(QString::number(pressToRest)));
    QVERIFY(f.window.isVisible());
}

void tst_esc_x11::pressesMadeWhileBusyActNoMore_data() {
    QTest::addColumn<bool>("realReport"); // otherwise the presses reach the idle window
    // The burst's last three presses are stamped as made while busy, or as made just after the
    // first one has stopped the download.
    QTest::addColumn<bool>("afterTheEnd");
    QTest::newRow("report open") << true << false;
    QTest::newRow("idle window") << false << false;
    QTest::newRow("report open, pressed after the end") << true << true;
    QTest::newRow("idle window, pressed after the end") << false << true;
}

void tst_esc_x11::pressesMadeWhileBusyActNoMore() {
    QFETCH(bool, realReport);
    QFETCH(bool, afterTheEnd);
    QuietPeer peer(false);
    const QString target = m_folder.filePath(QStringLiteral("a.jpg"));
    WindowFixture f;
    std::optional<RealDialogsSavingTo> real;
    if (realReport)
        real.emplace(target);
    f.window.activateWindow();
    QVERIFY(f.waitActive());

    // A burst of four: the first cancels; the server delivers the other three, stamped as
    // pressed while busy, only once the download has ended.
    quint32 pressedAt = 0;
    QPointer<QWidget> report;
    bool reportOpenAfterTheBurst = false;
    Steps person;
    person.add([&] { return f.looksBusy(); },
               [&] {
                   pressedAt = serverTime();
                   m_keyboard.escape(f.window, pressedAt);
               });
    // The report takes the keys once it has the keyboard focus; without it, the window does.
    person.add(
        [&] {
            report = QApplication::activeModalWidget();
            return report ? QGuiApplication::focusWindow() == report->windowHandle()
                          : f.looksAtRest();
        },
        [&] {
            const quint32 stamp = afterTheEnd ? serverTime() : pressedAt;
            for (int i = 0; i < 3; ++i)
                m_keyboard.escape(report ? *report : static_cast<QWidget&>(f.window), stamp);
        });
    // What the three would do, they have done by now. A later Esc, past a burst's length, closes
    // the report.
    QElapsedTimer sinceBurst;
    person.add(
        [&] {
            if (!sinceBurst.isValid())
                sinceBurst.start();
            return sinceBurst.elapsed() >= 1500;
        },
        [&] {
            reportOpenAfterTheBurst = report && report->isVisible();
            if (reportOpenAfterTheBurst)
                m_keyboard.escape(*report, serverTime());
        });
    person.start();
    f.downloadDirect(peer.url(), target);
    if (!realReport)
        QCOMPARE(f.dialogs.order, (QStringList{"save", "report"}));
    QTRY_VERIFY(person.done());
    QCOMPARE(reportOpenAfterTheBurst, realReport);
    QVERIFY(f.window.isVisible());
    // A press after the download closes the window at rest, as ever.
    m_keyboard.escape(f.window, serverTime());
    QTRY_VERIFY(!f.window.isVisible());
}

QTEST_MAIN(tst_esc_x11)
#include "tst_esc_x11.moc"
