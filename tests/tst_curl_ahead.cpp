// libcurl loaded ahead on a thread of its own while the window's thread goes on: the first
// download, started while that load still runs, waits for it and gets the same libcurl. A program
// of its own, since libcurl loads once a program.
#include "libraries/Quillet/CurlLibrary.h"
#include "support/FileContents.h"
#include "support/TestBody.h"
#include "support/TestHttpServer.h"
#include "support/WindowFixture.h"

#include <QTemporaryDir>
#include <QTest>

class tst_curl_ahead : public QObject {
    Q_OBJECT
private slots:
    void firstDownloadWhileTheLoadRuns();
};

void tst_curl_ahead::firstDownloadWhileTheLoadRuns() {
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    const QString target = folder.filePath(QStringLiteral("a.jpg"));
    const QByteArray body = testBody(300'000);
    TestHttpServer server;
    server.route("/a.jpg", TestHttpServer::Reply::ok(body));

    // Begun before the window, which shows in a few milliseconds: the click comes well within
    // the load, and the window's own ahead load leaves it to this one.
    const CurlLibrary::AheadLoad ahead;
    WindowFixture f;
    QVERIFY(f.waitExposed());
    f.downloadDirect(server.url("/a.jpg"), target);

    QCOMPARE(f.dialogs.order, (QStringList{"save", "message"}));
    QCOMPARE(f.dialogs.messages[0].icon, DialogBackend::Icon::Question);
    QCOMPARE(fileContents(target), body);
    QCOMPARE(server.requestCount(), 1);
    QVERIFY(f.looksAtRest());
    // The load ran beside the window's thread, libcurl's global init among it: safe only with a
    // libcurl that guards it, as the Debian and the Windows builds both do.
    const Result<const CurlLibrary::Functions*> curl = CurlLibrary::load();
    QVERIFY(curl);
    QVERIFY((*curl)->version_info(CURLVERSION_NOW)->features & CURL_VERSION_THREADSAFE);
}

QTEST_MAIN(tst_curl_ahead)
#include "tst_curl_ahead.moc"
