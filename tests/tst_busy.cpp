#include "Application.h"
#include "frmMain.h"
#include "support/frmMainTestAccess.h"
#include "support/RecordingPlatform.h"
#include "support/ScriptedDialogs.h"

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

using Access = frmMainTestAccess;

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
    void endingTheSessionAbandonsARunningDownload();
    void idleKeys_data();
    void idleKeys();
    void escWhenIdleClosesTheWindow();
    void f1ReportsAFailedOpen();

private:
    std::unique_ptr<frmMain> w;
    std::unique_ptr<ScriptedDialogs> dialogs;
    std::unique_ptr<RecordingPlatform> platform;
    void pressKeys(const QList<QKeyCombination>& keys);
};

void tst_busy::init() {
    dialogs = std::make_unique<ScriptedDialogs>();
    platform = std::make_unique<RecordingPlatform>();
    w = std::make_unique<frmMain>();
    w->show();
    QVERIFY(QTest::qWaitForWindowActive(w.get()));
}

void tst_busy::cleanup() {
    w.reset();
    platform.reset();
    dialogs.reset();
}

void tst_busy::pressKeys(const QList<QKeyCombination>& keys) {
    for (const QKeyCombination& key : keys) {
        QWidget* target = QApplication::focusWidget() ? QApplication::focusWidget() : w.get();
        QTest::keyClick(target, key.key(), key.keyboardModifiers());
    }
}

void tst_busy::busyAndIdleStates() {
    const QList<QWidget*> inputs{w->txtDirectURL, w->txtSourceURL, w->cmdDownloadDirect,
                                 w->cmdDownloadSource};
    w->txtSourceURL->setText(QStringLiteral("kept"));
    w->setWindowTitle(QStringLiteral("Vexmor link parser [1 / 2]"));

    Access::setBusy(*w, true);
    QVERIFY(Access::busy(*w));
    for (QWidget* input : inputs)
        QVERIFY(!input->isEnabled());
    QCOMPARE(QApplication::overrideCursor()->shape(), Qt::WaitCursor);
    QCOMPARE(w->windowTitle(), QStringLiteral("Vexmor link parser [1 / 2]"));

    Access::setBusy(*w, false);
    QVERIFY(!Access::busy(*w));
    for (QWidget* input : inputs)
        QVERIFY(input->isEnabled());
    QVERIFY(!QApplication::overrideCursor());
    QCOMPARE(QApplication::focusWidget(), w->txtSourceURL);
    QCOMPARE(w->txtSourceURL->selectedText(), QStringLiteral("kept"));
    QCOMPARE(w->windowTitle(), QStringLiteral("Vexmor link parser"));
    QVERIFY(dialogs->order.isEmpty());
}

void tst_busy::escWhileBusyRequestsOneCancellation_data() {
    QTest::addColumn<QList<QKeyCombination>>("keys");
    QTest::addColumn<bool>("cancelRequested");
    QTest::newRow("Esc") << QList<QKeyCombination>{Qt::Key_Escape} << true;
    QTest::newRow("Esc twice") << QList<QKeyCombination>{Qt::Key_Escape, Qt::Key_Escape} << true;
    QTest::newRow("Shift+Esc") << QList<QKeyCombination>{Qt::ShiftModifier | Qt::Key_Escape}
                               << false;
    QTest::newRow("Ctrl+Esc") << QList<QKeyCombination>{Qt::ControlModifier | Qt::Key_Escape}
                              << false;
    QTest::newRow("F1 and Shift+F1")
        << QList<QKeyCombination>{Qt::Key_F1, Qt::ShiftModifier | Qt::Key_F1} << false;
}

void tst_busy::escWhileBusyRequestsOneCancellation() {
    QFETCH(QList<QKeyCombination>, keys);
    QFETCH(bool, cancelRequested);
    Access::setBusy(*w, true);
    pressKeys(keys);
    QCOMPARE(Access::cancelRequested(*w), cancelRequested);
    QVERIFY(w->isVisible());
    QVERIFY(dialogs->order.isEmpty());
    QVERIFY(platform->opened.isEmpty());
    Access::setBusy(*w, false);
}

void tst_busy::closingIsRefusedWhileBusy() {
    Access::setBusy(*w, true);
    QVERIFY(!w->close());
    QVERIFY(w->isVisible());
    QVERIFY(dialogs->order.isEmpty());
    Access::setBusy(*w, false);
    QVERIFY(w->close());
    QVERIFY(!w->isVisible());
}

void tst_busy::enteringBusyClearsALeftoverCancellation() {
    Access::setBusy(*w, true);
    pressKeys({Qt::Key_Escape});
    Access::setBusy(*w, false);
    QVERIFY(Access::cancelRequested(*w)); // stays set while idle ...
    Access::setBusy(*w, true);
    QVERIFY(!Access::cancelRequested(*w)); // ... and never reaches the next download
    Access::setBusy(*w, false);
}

void tst_busy::endingTheSessionAbandonsARunningDownload() {
    Access::endSession(*w);
    QVERIFY(!Access::cancelRequested(*w));
    Access::setBusy(*w, true);
    Access::endSession(*w);
    QVERIFY(Access::cancelRequested(*w));
    Access::setBusy(*w, false);
}

void tst_busy::idleKeys_data() {
    QTest::addColumn<QKeyCombination>("key");
    QTest::addColumn<QStringList>("dialogs");
    QTest::addColumn<bool>("opensReadMe");
    QTest::newRow("F1") << QKeyCombination(Qt::Key_F1) << QStringList() << true;
    QTest::newRow("Shift+F1") << (Qt::ShiftModifier | Qt::Key_F1) << QStringList{"about"} << false;
    QTest::newRow("Ctrl+F1") << (Qt::ControlModifier | Qt::Key_F1) << QStringList() << false;
    QTest::newRow("Alt+F1") << (Qt::AltModifier | Qt::Key_F1) << QStringList() << false;
    QTest::newRow("Ctrl+Shift+F1")
        << (Qt::ControlModifier | Qt::ShiftModifier | Qt::Key_F1) << QStringList() << false;
    QTest::newRow("Shift+Esc") << (Qt::ShiftModifier | Qt::Key_Escape) << QStringList() << false;
}

void tst_busy::idleKeys() {
    QFETCH(QKeyCombination, key);
    QFETCH(QStringList, dialogs);
    QFETCH(bool, opensReadMe);
    pressKeys({key});
    QCOMPARE(this->dialogs->order, dialogs);
    QCOMPARE(platform->opened, opensReadMe
                                   ? QStringList{Application::applicationDirPath() + "/ReadMe.TXT"}
                                   : QStringList());
    QVERIFY(w->isVisible());
    if (!this->dialogs->abouts.isEmpty()) {
        const AboutInfo& about = this->dialogs->abouts.constFirst();
        QCOMPARE(about.dedication, QStringLiteral("Велиса"));
        QCOMPARE(about.title, QStringLiteral("Tovrel - Vexmor link parser"));
        QCOMPARE(about.version, QStringLiteral("1.01.0009"));
    }
}

void tst_busy::escWhenIdleClosesTheWindow() {
    w->txtSourceURL->setText(QStringLiteral("unsaved text"));
    w->txtDirectURL->setText(QStringLiteral("unsaved text"));
    pressKeys({Qt::Key_Escape});
    QVERIFY(!w->isVisible());
    QVERIFY(dialogs->order.isEmpty());
}

void tst_busy::f1ReportsAFailedOpen() {
    platform->openAnswer = false;
    pressKeys({Qt::Key_F1});
    QCOMPARE(dialogs->messages.size(), 1);
    QCOMPARE(dialogs->messages[0].text, QStringLiteral("Не удаётся открыть файл ReadMe.TXT"));
    QCOMPARE(dialogs->messages[0].caption, QStringLiteral("Tovrel - Vexmor link parser"));
    QCOMPARE(dialogs->messages[0].icon, DialogBackend::Icon::Critical);
}

QTEST_MAIN(tst_busy)
#include "tst_busy.moc"
