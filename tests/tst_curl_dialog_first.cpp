// A dialog that changes the environment (the desktop's Save As) and comes before the window has
// begun loading libcurl ahead keeps that load from beginning beside it, for good: the first
// download loads libcurl on the window's own thread, as it did before there was a load ahead.
// A program of its own, with a libcurl.so.4 that cannot serve and leaves marks of its loading.
#include "libraries/Quillet/CurlLibrary.h"
#include "support/LoadMarks.h"
#include "support/TestHttpServer.h"
#include "support/WindowFixture.h"

#include <QTemporaryDir>
#include <QTest>

class tst_curl_dialog_first : public QObject {
    Q_OBJECT
private slots:
    void firstDownloadLoadsOnTheWindowsThread();
};

void tst_curl_dialog_first::firstDownloadLoadsOnTheWindowsThread() {
    const LoadMarks marks;
    QVERIFY(marks.isValid());
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    TestHttpServer server;
    server.route("/a.jpg", TestHttpServer::Reply::ok("picture"));

    // What the real dialogs do first.
    CurlLibrary::finishAheadLoad();
    WindowFixture f;
    QVERIFY(f.waitExposed());
    // The window's first paint comes and goes, where it would begin its load.
    QTest::qWait(100);
    f.downloadDirect(server.url("/a.jpg"), folder.filePath(QStringLiteral("a.jpg")));

    QVERIFY(marks.has("ended"));
    QVERIFY(marks.loadedOnThisThread());
    QCOMPARE(f.dialogs.order, (QStringList{"save", "report"}));
    QVERIFY(f.looksAtRest());
}

QTEST_MAIN(tst_curl_dialog_first)
#include "tst_curl_dialog_first.moc"
