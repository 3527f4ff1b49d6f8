// The window while a download runs and while it is idle, as a person sees it: which inputs it
// takes, which keys count, and what a key or the session's end does to the download.
#include "Application.h"
#include "frmMain.h"
#include "support/frmMainTestAccess.h"
#include "support/Steps.h"
#include "support/TestHttpServer.h"
#include "support/WindowFixture.h"

#include <QApplication>
#include <QDialog>
#include <QFileInfo>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QWindow>

using Access = frmMainTestAccess;
using Reply = TestHttpServer::Reply;

namespace {

const QString Cancelled = QStringLiteral("Скачивание отменено.");

struct StampedKey {
    Qt::Key key;
    quint64 stamp;
};

// A key pressed and released where the window's keyboard focus is, stamped as the window system
// stamps it: `stamp` ms on its clock.
void pressStamped(const StampedKey& pressed, QWidget& window) {
    // focusWidget() can be null, as in a dialog without children that take the focus; the key then
    // goes to the window itself.
    QWidget* focus = window.focusWidget();
    QWidget* target = focus ? focus : &window;
    for (const QEvent::Type type : {QEvent::KeyPress, QEvent::KeyRelease}) {
        QKeyEvent event(type, pressed.key, Qt::NoModifier);
        // The stamp stands for the time between presses: sendEvent delivers at once, so a burst of
        // three seconds is played without waiting.
        event.setTimestamp(pressed.stamp);
        QApplication::sendEvent(target, &event);
    }
}

// A server whose one picture waits, before its first byte, until the test lets it go on.
struct HeldPicture {
    HeldPicture() {
        Reply reply = Reply::ok("the picture");
        reply.holdAfter = 0;
        server.route("/a.jpg", reply);
    }
    // True once the server has counted the request. As the reply is held until goOn(), the
    // download cannot complete in between, and keys sent then meet a busy window.
    bool requested() const { return server.requestCount() > 0; }
    void goOn() { server.release(); }
    QString url() const { return server.url("/a.jpg"); }

    TestHttpServer server;
};

} // namespace

// Lets QTest carry lists of StampedKey in a data column. The macro specialises a Qt template, so
// it has to stand outside the unnamed namespace.
Q_DECLARE_METATYPE(StampedKey)

class tst_busy : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void busyAndIdleStates();
    void escWhileBusyRequestsOneCancellation_data();
    void escWhileBusyRequestsOneCancellation();
    void closingIsRefusedWhileBusy();
    void enteringBusyClearsALeftoverCancellation();
    void escBurstAfterTheEnd_data();
    void escBurstAfterTheEnd();
    void endingTheSessionAbandonsARunningDownload();
    void idleKeys_data();
    void idleKeys();
    void escWhenIdleClosesTheWindow();
    void f1ReportsAFailedOpen();

private:
    // Made anew by init() for each test function and data row, so no key, dialog or busy state
    // carries over from one to the next.
    std::unique_ptr<WindowFixture> f;
    std::unique_ptr<QTemporaryDir> folder;
    QString target() const { return folder->filePath(QStringLiteral("a.jpg")); }
};

void tst_busy::init() {
    folder = std::make_unique<QTemporaryDir>();
    QVERIFY(folder->isValid());
    f = std::make_unique<WindowFixture>();
    QVERIFY(f->waitActive());
    // Saved files are not opened, so what the platform was asked to open is the keys' doing.
    f->dialogs.messageAnswer = false;
}

void tst_busy::cleanup() {
    f.reset();
    folder.reset();
}

void tst_busy::busyAndIdleStates() {
    frmMain& w = f->window;
    // Text and caption are set beforehand to show what the switch leaves alone: the caption's
    // counter survives entering the busy state, and the text survives both changes.
    w.txtSourceURL->setText(QStringLiteral("kept"));
    w.setWindowTitle(QStringLiteral("Vexmor link parser [1 / 2]"));

    Access::setBusy(w, true);
    QVERIFY(f->looksBusy());
    QCOMPARE(w.windowTitle(), QStringLiteral("Vexmor link parser [1 / 2]"));

    Access::setBusy(w, false);
    QVERIFY(f->looksAtRest());
    QCOMPARE(QApplication::focusWidget(), w.txtSourceURL);
    QCOMPARE(w.txtSourceURL->selectedText(), QStringLiteral("kept"));
    QVERIFY(f->dialogs.order.isEmpty());
}

void tst_busy::escWhileBusyRequestsOneCancellation_data() {
    QTest::addColumn<QList<QKeyCombination>>("keys");
    QTest::addColumn<bool>("cancels");
    QTest::newRow("Esc") << QList<QKeyCombination>{Qt::Key_Escape} << true;
    QTest::newRow("Esc twice") << QList<QKeyCombination>{Qt::Key_Escape, Qt::Key_Escape} << true;
    QTest::newRow("Shift+Esc") << QList<QKeyCombination>{Qt::ShiftModifier | Qt::Key_Escape}
                               << false;
    QTest::newRow("Ctrl+Esc") << QList<QKeyCombination>{Qt::ControlModifier | Qt::Key_Escape}
                              << false;
    // When idle, F1 opens the read-me and Shift+F1 the about box; while busy neither may happen,
    // and the download runs to its normal end.
    QTest::newRow("F1 and Shift+F1")
        << QList<QKeyCombination>{Qt::Key_F1, Qt::ShiftModifier | Qt::Key_F1} << false;
}

void tst_busy::escWhileBusyRequestsOneCancellation() {
    QFETCH(QList<QKeyCombination>, keys);
    QFETCH(bool, cancels);
    HeldPicture picture;
    // Arranged before the download, because downloadDirect returns with it finished. The keys are
    // pressed once the request is in, and the reply is let go after them, so the picture cannot
    // arrive before a cancellation is requested.
    f->pressKeysWhen(
        keys, [&] { return picture.requested(); }, [&] { picture.goOn(); });
    f->downloadDirect(picture.url(), target());

    QVERIFY(f->pressed());
    // One report at the most, and the window stays: a second Esc closes nothing.
    QCOMPARE(f->dialogs.order,
             (cancels ? QStringList{"save", "report"} : QStringList{"save", "message"}));
    if (cancels)
        QCOMPARE(f->dialogs.reports[0].details, Cancelled);
    QCOMPARE(QFileInfo::exists(target()), !cancels);
    QVERIFY(f->window.isVisible());
    QVERIFY(f->platform.opened.isEmpty());
}

void tst_busy::closingIsRefusedWhileBusy() {
    frmMain& w = f->window;
    Access::setBusy(w, true);
    // close() returns false when the window ignores its close event. The same call succeeds after
    // setBusy(false), which ties the refusal to the busy state.
    QVERIFY(!w.close());
    QVERIFY(w.isVisible());
    QVERIFY(f->dialogs.order.isEmpty());
    Access::setBusy(w, false);
    QVERIFY(w.close());
    QVERIFY(!w.isVisible());
}

void tst_busy::enteringBusyClearsALeftoverCancellation() {
    // An Esc that no progress report passes on, as one that arrives after the last of them:
    // here, in the busy state without a download ...
    Access::setBusy(f->window, true);
    f->pressKeys({Qt::Key_Escape});
    Access::setBusy(f->window, false);
    QVERIFY(f->window.isVisible());

    // ... never reaches the next download.
    TestHttpServer server;
    server.route("/b.jpg", Reply::ok("the next picture"));
    f->downloadDirect(server.url("/b.jpg"), folder->filePath(QStringLiteral("b.jpg")));
    // "message" is the question that follows a saved file. Had the earlier Esc still counted, the
    // order would end in "report", as for a cancelled download.
    QCOMPARE(f->dialogs.order, (QStringList{"save", "message"}));
}

void tst_busy::escBurstAfterTheEnd_data() {
    QTest::addColumn<bool>("inADialog"); // otherwise in the idle window
    QTest::addColumn<QList<StampedKey>>("afterwards");
    QTest::addColumn<bool>("opensReadMe");
    QTest::addColumn<bool>("staysOpen");
    // The burst's first Esc is pressed while busy, at 1000 ms.
    QList<StampedKey> burst;
    // Ten presses, 300 ms apart, the first 300 ms after the busy Esc. The one at 2200 ms comes
    // 1200 ms after that Esc and still must not close anything, while the lone Esc at 2000 ms
    // below does: what counts is the gap to the previous press, not the time since the first.
    for (quint64 stamp = 1300; stamp <= 4000; stamp += 300)
        burst.append({Qt::Key_Escape, stamp});
    QTest::newRow("the burst goes on") << false << burst << false << true;
    QTest::newRow("the burst goes on in a dialog") << true << burst << false << true;
    QTest::newRow("Esc after a pause")
        << false << QList<StampedKey>{{Qt::Key_Escape, 2000}} << false << false;
    QTest::newRow("Esc after a pause in a dialog")
        << true << QList<StampedKey>{{Qt::Key_Escape, 2000}} << false << false;
    // Here Esc comes only 100 ms after the busy one, yet it closes the window, because the F1 in
    // between ends the burst; F1 itself works at once.
    QTest::newRow("another key right after the end")
        << false << QList<StampedKey>{{Qt::Key_F1, 1050}, {Qt::Key_Escape, 1100}} << true << false;
}

void tst_busy::escBurstAfterTheEnd() {
    QFETCH(bool, inADialog);
    QFETCH(QList<StampedKey>, afterwards);
    QFETCH(bool, opensReadMe);
    QFETCH(bool, staysOpen);
    Access::setBusy(f->window, true);
    pressStamped({Qt::Key_Escape, 1000}, f->window);
    Access::setBusy(f->window, false);
    // A child of the window that lives on the stack: it is destroyed at the end of this function,
    // before cleanup() deletes its parent, which would otherwise try to delete it too.
    QDialog dialog(&f->window);
    if (inADialog)
        dialog.show();
    // A QDialog closes itself on Esc, so the rows in a dialog show that a burst is stopped before
    // it reaches the dialog's own key handling.
    QWidget& target = inADialog ? static_cast<QWidget&>(dialog) : f->window;
    for (const StampedKey& key : afterwards)
        pressStamped(key, target);
    QCOMPARE(f->platform.opened.size(), opensReadMe ? 1 : 0);
    QCOMPARE(target.isVisible(), staysOpen);
}

void tst_busy::endingTheSessionAbandonsARunningDownload() {
    // Idle, the end of the session leaves nothing behind for the next download ...
    Access::endSession(f->window);
    QVERIFY(f->dialogs.order.isEmpty());
    TestHttpServer server;
    server.route("/b.jpg", Reply::ok("a picture"));
    f->downloadDirect(server.url("/b.jpg"), folder->filePath(QStringLiteral("b.jpg")));
    QCOMPARE(f->dialogs.order, (QStringList{"save", "message"}));

    // ... and a running download is abandoned, the partly received file discarded.
    HeldPicture picture;
    Steps session;
    // Waits for both, the busy window and the request at the server, so that the session ends in
    // the middle of a transfer whose reply is still held.
    session.add([&] { return f->looksBusy() && picture.requested(); },
                [&] {
                    Access::endSession(f->window);
                    picture.goOn();
                });
    session.start();
    f->downloadDirect(picture.url(), target());
    QVERIFY(session.done());
    // The fixture records across both downloads: "save" and "message" come from the first, "save"
    // and "report" from the abandoned one, whose report is therefore the first in its list.
    QCOMPARE(f->dialogs.order, (QStringList{"save", "message", "save", "report"}));
    QCOMPARE(f->dialogs.reports[0].details, Cancelled);
    QVERIFY(!QFileInfo::exists(target()));
}

void tst_busy::idleKeys_data() {
    QTest::addColumn<QKeyCombination>("key");
    QTest::addColumn<QStringList>("dialogs");
    QTest::addColumn<bool>("opensReadMe");
    QTest::newRow("F1") << QKeyCombination(Qt::Key_F1) << QStringList() << true;
    QTest::newRow("Shift+F1") << (Qt::ShiftModifier | Qt::Key_F1) << QStringList{"about"} << false;
    QTest::newRow("Ctrl+F1") << (Qt::ControlModifier | Qt::Key_F1) << QStringList() << false;
    QTest::newRow("Alt+F1") << (Qt::AltModifier | Qt::Key_F1) << QStringList() << false;
    // Modifiers must match exactly: the Shift within Ctrl+Shift does not make this Shift+F1, so no
    // about box appears.
    QTest::newRow("Ctrl+Shift+F1")
        << (Qt::ControlModifier | Qt::ShiftModifier | Qt::Key_F1) << QStringList() << false;
    QTest::newRow("Shift+Esc") << (Qt::ShiftModifier | Qt::Key_Escape) << QStringList() << false;
}

void tst_busy::idleKeys() {
    QFETCH(QKeyCombination, key);
    QFETCH(QStringList, dialogs);
    QFETCH(bool, opensReadMe);
    f->pressKeys({key});
    QCOMPARE(f->dialogs.order, dialogs);
    QCOMPARE(f->platform.opened,
             opensReadMe ? QStringList{Application::applicationDirPath() + "/ReadMe.TXT"}
                         : QStringList());
    // The window owns what the desktop tells of the read-me.
    QCOMPARE(f->platform.owners,
             opensReadMe ? QList<QWindow*>{f->window.windowHandle()} : QList<QWindow*>());
    // Without a native window the handle is null, and the comparison above would pass with null on
    // both sides; this rules that out where the read-me is opened.
    QVERIFY(f->window.windowHandle() || !opensReadMe);
    QVERIFY(f->window.isVisible());
    if (!f->dialogs.abouts.isEmpty()) {
        const AboutInfo& about = f->dialogs.abouts.constFirst();
        QCOMPARE(about.dedication, QStringLiteral("Велиса"));
        QCOMPARE(about.title, QStringLiteral("Tovrel - Vexmor link parser"));
        QCOMPARE(about.version, QStringLiteral(VEXMOR_VERSION_TEXT));
    }
}

void tst_busy::escWhenIdleClosesTheWindow() {
    // Both fields hold text, yet Esc closes the window without asking: what is typed here does not
    // count as something to save.
    f->window.txtSourceURL->setText(QStringLiteral("unsaved text"));
    f->window.txtDirectURL->setText(QStringLiteral("unsaved text"));
    f->pressKeys({Qt::Key_Escape});
    QVERIFY(!f->window.isVisible());
    QVERIFY(f->dialogs.order.isEmpty());
}

void tst_busy::f1ReportsAFailedOpen() {
    f->platform.openAnswer = false;
    f->pressKeys({Qt::Key_F1});
    QCOMPARE(f->dialogs.messages.size(), 1);
    QCOMPARE(f->dialogs.messages[0].text, QStringLiteral("Не удаётся открыть файл ReadMe.TXT"));
    QCOMPARE(f->dialogs.messages[0].caption, QStringLiteral("Tovrel - Vexmor link parser"));
    QCOMPARE(f->dialogs.messages[0].icon, DialogBackend::Icon::Critical);
}

QTEST_MAIN(tst_busy)
#include "tst_busy.moc"
