// A system whose libcurl.so.4 cannot be used (the test puts a library of that name without
// libcurl's functions first in the search path, one whose loading takes a while): the window's
// load of it ahead fails, a download then fails with the reason, leaves the file that stood at
// the target as it was, and the window keeps working; a window closed while that load runs
// waits for it.
#include "support/FileContents.h"
#include "support/LoadMarks.h"
#include "support/TestHttpServer.h"
#include "support/WindowFixture.h"

#include <QTemporaryDir>
#include <QTest>

class tst_curl_unavailable : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void windowClosedWhileItsLoadRuns();
    void downloadFailsWithTheReason();

private:
    LoadMarks m_marks;
    bool marked(const char* name) const { return m_marks.has(name); }
};

void tst_curl_unavailable::initTestCase() {
    QVERIFY(m_marks.isValid());
}

void tst_curl_unavailable::windowClosedWhileItsLoadRuns() {
    {
        WindowFixture f;
        QVERIFY(f.waitExposed());
        QTRY_VERIFY(marked("begun"));
        QVERIFY(!marked("ended"));
        QVERIFY(!m_marks.loadedOnThisThread());
    }
    // The libraries were being set up when the window went: it waited for them.
    QVERIFY(marked("ended"));
}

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
    // Whether the load runs still (the case run by itself) or has failed before, the reason
    // comes with the download.
    QTRY_VERIFY(marked("begun"));
    f.downloadDirect(server.url("/a.jpg"), target);

    QVERIFY(marked("ended"));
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
