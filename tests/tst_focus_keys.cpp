// The focus and the keys of the window on a real X display, with real mouse and key events.
#include "support/Steps.h"
#include "support/TestHttpServer.h"
#include "support/WindowFixture.h"

#include <QApplication>
#include <QClipboard>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

class tst_focus_keys : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void clickIntoABoxSelectsItsWholeText_data();
    void clickIntoABoxSelectsItsWholeText();
    void mouseSelectionWorksOutsideTheSelection();
    void middleButtonPastesUpToTheBoxLimit_data();
    void middleButtonPastesUpToTheBoxLimit();
    void enterPressesAFocusedButton_data();
    void enterPressesAFocusedButton();
    void afterADownloadTheUpperBoxHasTheFocusAndItsTextSelected_data();
    void afterADownloadTheUpperBoxHasTheFocusAndItsTextSelected();

private:
    QLineEdit* box(const QString& name) const {
        return name == QStringLiteral("upper") ? f->window.txtSourceURL : f->window.txtDirectURL;
    }

    std::unique_ptr<WindowFixture> f;
};

void tst_focus_keys::init() {
    f = std::make_unique<WindowFixture>();
    QVERIFY(f->waitActive());
    f->window.txtSourceURL->setText(QStringLiteral("http://example.org/source.jpg"));
    f->window.txtDirectURL->setText(QStringLiteral("http://example.org/direct.jpg"));
}

void tst_focus_keys::cleanup() {
    f.reset();
}

void tst_focus_keys::clickIntoABoxSelectsItsWholeText_data() {
    QTest::addColumn<QString>("clicked");
    QTest::addColumn<QString>("focusedBefore");
    QTest::newRow("upper box, from the lower") << "upper"
                                               << "lower";
    QTest::newRow("lower box, from the upper") << "lower"
                                               << "upper";
    QTest::newRow("lower box, from a button") << "lower"
                                              << "button";
}

void tst_focus_keys::clickIntoABoxSelectsItsWholeText() {
    QFETCH(QString, clicked);
    QFETCH(QString, focusedBefore);
    QWidget* before = focusedBefore == QStringLiteral("button")
                          ? static_cast<QWidget*>(f->window.cmdDownloadSource)
                          : box(focusedBefore);
    before->setFocus();
    QLineEdit* target = box(clicked);
    const QPoint middle = target->rect().center();

    QTest::mouseClick(target, Qt::LeftButton, {}, middle);
    QCOMPARE(QApplication::focusWidget(), target);
    QCOMPARE(target->selectedText(), target->text());

    // A click into the box that has the focus places the caret there.
    QTest::mouseClick(target, Qt::LeftButton, {}, middle);
    QVERIFY(!target->hasSelectedText());
    QCOMPARE(target->cursorPosition(), target->cursorPositionAt(middle));
}

void tst_focus_keys::mouseSelectionWorksOutsideTheSelection() {
    for (QLineEdit* target : {f->window.txtSourceURL, f->window.txtDirectURL}) {
        target->setFocus();
        target->setSelection(0, 4);
        const QPoint from(target->width() / 2, target->height() / 2);
        const QPoint to(target->width() / 4, target->height() / 2);
        QVERIFY(target->cursorPositionAt(from) > 4);
        QTest::mousePress(target, Qt::LeftButton, {}, from);
        QTest::mouseMove(target, to);
        QTest::mouseRelease(target, Qt::LeftButton, {}, to);
        const int start = target->cursorPositionAt(to);
        const int end = target->cursorPositionAt(from);
        QCOMPARE(target->selectedText(), target->text().mid(start, end - start));
    }
}

void tst_focus_keys::middleButtonPastesUpToTheBoxLimit_data() {
    QTest::addColumn<int>("selected"); // the length of the text selected in another program
    QTest::addColumn<bool>("taken");
    const int before = int(QStringLiteral("http://example.org/source.jpg").size());
    QTest::newRow("as long as the box takes") << 65536 - before << true;
    QTest::newRow("a character longer") << 65537 - before << false;
}

void tst_focus_keys::middleButtonPastesUpToTheBoxLimit() {
    QFETCH(int, selected);
    QFETCH(bool, taken);
    QLineEdit* target = f->window.txtSourceURL;
    const QString before = target->text();
    target->setFocus();
    target->end(false);
    const QString text(selected, u'a');
    QApplication::clipboard()->setText(text, QClipboard::Selection);
    // The middle button inserts the selection where it is pressed: here after the text.
    QTest::mouseClick(target, Qt::MiddleButton, {},
                      QPoint(target->width() - 2, target->height() / 2));
    QCOMPARE(target->text(), taken ? before + text : before);
    QCOMPARE(f->dialogs.messages.size(), taken ? 0 : 1);
}

void tst_focus_keys::enterPressesAFocusedButton_data() {
    QTest::addColumn<bool>("upperRow");
    QTest::addColumn<int>("key");
    QTest::addColumn<Qt::KeyboardModifiers>("modifiers");
    QTest::addColumn<QString>("proposed");
    QTest::newRow("Enter, upper") << true << int(Qt::Key_Return) << Qt::KeyboardModifiers()
                                  << "source.jpg";
    QTest::newRow("keypad Enter, upper")
        << true << int(Qt::Key_Enter) << Qt::KeyboardModifiers(Qt::KeypadModifier) << "source.jpg";
    QTest::newRow("Enter, lower") << false << int(Qt::Key_Return) << Qt::KeyboardModifiers()
                                  << "direct.jpg";
    QTest::newRow("keypad Enter, lower")
        << false << int(Qt::Key_Enter) << Qt::KeyboardModifiers(Qt::KeypadModifier) << "direct.jpg";
    QTest::newRow("Space, lower") << false << int(Qt::Key_Space) << Qt::KeyboardModifiers()
                                  << "direct.jpg";
    QTest::newRow("Shift+Enter does nothing")
        << false << int(Qt::Key_Return) << Qt::KeyboardModifiers(Qt::ShiftModifier) << "";
    QTest::newRow("Ctrl+Enter does nothing")
        << true << int(Qt::Key_Return) << Qt::KeyboardModifiers(Qt::ControlModifier) << "";
}

void tst_focus_keys::enterPressesAFocusedButton() {
    QFETCH(bool, upperRow);
    QFETCH(int, key);
    QFETCH(Qt::KeyboardModifiers, modifiers);
    QFETCH(QString, proposed);
    QPushButton* button = upperRow ? f->window.cmdDownloadSource : f->window.cmdDownloadDirect;
    button->setFocus();
    QCOMPARE(QApplication::focusWidget(), button);
    // The Save As dialog is cancelled: only which link the button passed matters here.
    QTest::keyClick(button, Qt::Key(key), modifiers);
    if (proposed.isEmpty()) {
        QVERIFY(f->dialogs.order.isEmpty());
        return;
    }
    QCOMPARE(f->dialogs.order, QStringList{QStringLiteral("save")});
    QCOMPARE(f->dialogs.saveRequests.constFirst().proposedName, proposed);
}

void tst_focus_keys::afterADownloadTheUpperBoxHasTheFocusAndItsTextSelected_data() {
    QTest::addColumn<bool>("fails");
    QTest::addColumn<bool>("switchAway");
    QTest::newRow("question") << false << false;
    QTest::newRow("report") << true << false;
    QTest::newRow("question, another program meanwhile") << false << true;
    QTest::newRow("report, another program meanwhile") << true << true;
}

void tst_focus_keys::afterADownloadTheUpperBoxHasTheFocusAndItsTextSelected() {
    QFETCH(bool, fails);
    QFETCH(bool, switchAway);
    TestHttpServer server;
    TestHttpServer::Reply reply = TestHttpServer::Reply::ok(QByteArray(4096, 'x'));
    if (fails)
        reply.cutAfter = 1024;
    // The body waits half-way, while the user may turn to another program.
    reply.holdAfter = 512;
    reply.blockSize = 256;
    server.route("/picture.jpg", reply);
    QTemporaryDir folder;
    f->dialogs.saveAnswer = folder.filePath(QStringLiteral("picture.jpg"));
    f->dialogs.messageAnswer = false;
    f->window.txtDirectURL->setText(server.url("/picture.jpg"));
    f->window.cmdDownloadDirect->setFocus();

    // The other program's window takes the focus when it shows, as a newly started one does.
    QProcess other;
    Steps person;
    person.add([&] { return f->showsProgress(); },
               [&] {
                   if (switchAway)
                       other.start(QStringLiteral(DND_PEER), {QStringLiteral("target")});
               });
    person.add([&] { return !switchAway || !f->window.isActiveWindow(); },
               [&] { server.release(); });
    person.start();
    QTest::keyClick(f->window.cmdDownloadDirect, Qt::Key_Return);
    QVERIFY(person.done());
    QCOMPARE(f->dialogs.order.last(), fails ? QStringLiteral("report") : QStringLiteral("message"));

    if (switchAway) {
        QVERIFY(!f->window.isActiveWindow());
        other.kill();
        other.waitForFinished();
        f->window.activateWindow();
    }
    QVERIFY(f->waitActive());
    QCOMPARE(QApplication::focusWidget(), f->window.txtSourceURL);
    QCOMPARE(f->window.txtSourceURL->selectedText(), f->window.txtSourceURL->text());
}

QTEST_MAIN(tst_focus_keys)
#include "tst_focus_keys.moc"
