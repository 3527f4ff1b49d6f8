// Where there is no session bus, the taskbar progress is left out at once and a download goes on
// as ever. A process of its own: Qt connects to the session bus once per process.
#include "platform/Platform.h"
#include "support/FileContents.h"
#include "support/Noticeable.h"
#include "support/TestHttpServer.h"
#include "support/WindowFixture.h"

#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QTest>

class tst_taskbar_progress_without_bus : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void downloadGoesOn();

private:
    QTemporaryDir runtimeFolder;
};

void tst_taskbar_progress_without_bus::initTestCase() {
    // No address, no bus socket in the runtime folder, no display to start a bus for.
    qunsetenv("DBUS_SESSION_BUS_ADDRESS");
    qunsetenv("DISPLAY");
    QVERIFY(runtimeFolder.isValid());
    qputenv("XDG_RUNTIME_DIR", QFile::encodeName(runtimeFolder.path()));
}

void tst_taskbar_progress_without_bus::downloadGoesOn() {
    const std::unique_ptr<Platform> native = ThisSystem::createPlatform();
    QElapsedTimer elapsed;
    elapsed.start();
    native->showTaskbarProgress(0.5);
    native->showTaskbarProgress(std::nullopt);
    QVERIFY2(elapsed.elapsed() < NoticeableFreezeMs,
             qPrintable(QString::number(elapsed.elapsed())));

    TestHttpServer server;
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    TestHttpServer::Reply reply = TestHttpServer::Reply::ok(QByteArray(300 * 1024, 'p'));
    reply.blockSize = 100 * 1024;
    server.route("/a.jpg", reply);
    const QString target = folder.filePath(QStringLiteral("a.jpg"));
    WindowFixture f;
    f.downloadDirect(server.url("/a.jpg"), target);
    QCOMPARE(f.dialogs.order, (QStringList{"save", "message"}));
    QCOMPARE(fileContents(target), reply.body);
}

QTEST_MAIN(tst_taskbar_progress_without_bus)
#include "tst_taskbar_progress_without_bus.moc"
