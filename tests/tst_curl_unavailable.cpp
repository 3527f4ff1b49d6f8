// A download on a system whose libcurl.so.4 cannot be used (the test puts a library of that name
// without libcurl's functions first in the search path): it fails with the reason, leaves the
// file that stood at the target as it was, and the window keeps working.
#include "support/FileContents.h"
#include "support/TestHttpServer.h"
#include "support/WindowFixture.h"

#include <QTemporaryDir>
#include <QTest>

class tst_curl_unavailable : public QObject {
    Q_OBJECT
private slots:
    void downloadFailsWithTheReason();
};

void tst_curl_unavailable::downloadFailsWithTheReason() {
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    const QString target = folder.filePath(QStringLiteral("a.jpg"));
    const QByteArray before = "the picture that was there before";
    QVERIFY(writeFileContents(target, before));
    const QStringList entries = folderEntries(folder.path());

    TestHttpServer server;
    server.route("/a.jpg", TestHttpServer::Reply::ok("picture"));
    WindowFixture f;
    QVERIFY(f.waitExposed());
    f.downloadDirect(server.url("/a.jpg"), target);

    QCOMPARE(f.dialogs.order, (QStringList{"save", "report"}));
    QCOMPARE(f.dialogs.reports[0].message, QStringLiteral("Не удалось скачать файл."));
    QVERIFY2(
        f.dialogs.reports[0].details.contains(QStringLiteral("Не удаётся загрузить libcurl.\n")),
        qPrintable(f.dialogs.reports[0].details));
    QCOMPARE(server.requestCount(), 0);
    QCOMPARE(fileContents(target), before);
    QCOMPARE(folderEntries(folder.path()), entries);
    QVERIFY(f.looksAtRest());
}

QTEST_MAIN(tst_curl_unavailable)
#include "tst_curl_unavailable.moc"
