// The download without a window: from a local server into the real file system, with the
// outcome that the window turns into its report or its question.
#include "Download.h"
#include "support/FileContents.h"
#include "support/TestHttpServer.h"

#include <QTemporaryDir>
#include <QTest>

using Reply = TestHttpServer::Reply;
using Kind = DownloadFailure::Kind;
Q_DECLARE_METATYPE(Reply)
Q_DECLARE_METATYPE(std::optional<Kind>)

namespace {
const QByteArray Picture = "the picture, as the server has it";
const QByteArray OldPicture = "the picture that was there before";
} // namespace

class tst_download_unit : public QObject {
    Q_OBJECT
private slots:
    void outcome_data();
    void outcome();
    void cancelStopsTheTransfer();
    void credentialsStayOffTheDisk();
};

void tst_download_unit::outcome_data() {
    QTest::addColumn<Reply>("reply");
    QTest::addColumn<QString>("subfolder"); // of the temporary folder, where the file goes
    QTest::addColumn<std::optional<Kind>>("failure");
    QTest::addColumn<int>("requests");
    QTest::newRow("saved") << Reply::ok(Picture) << QString() << std::optional<Kind>() << 1;
    QTest::newRow("server error") << Reply::error(500) << QString()
                                  << std::optional<Kind>(Kind::Transfer) << 1;
    // What cannot be saved is not fetched at all.
    QTest::newRow("missing folder")
        << Reply::ok(Picture) << QStringLiteral("missing") << std::optional<Kind>(Kind::Save) << 0;
}

void tst_download_unit::outcome() {
    QFETCH(Reply, reply);
    QFETCH(QString, subfolder);
    QFETCH(std::optional<Kind>, failure);
    QFETCH(int, requests);
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    const QString target =
        folder.filePath(subfolder.isEmpty() ? QStringLiteral("a.jpg") : subfolder + "/a.jpg");
    if (subfolder.isEmpty())
        QVERIFY(writeFileContents(target, OldPicture));
    TestHttpServer server;
    server.route("/a.jpg", reply);
    const QString url = server.url("/a.jpg");

    const Result<void, DownloadFailure> result = Download::run(url, target, {});

    QCOMPARE(server.requestCount(), requests);
    if (!failure) {
        QVERIFY2(result, qPrintable(result.why().reason));
        QCOMPARE(fileContents(target), Picture);
        QCOMPARE(folderEntries(folder.path()), (QStringList{"Descript.ion", "a.jpg"}));
        QCOMPARE(fileContents(folder.filePath("Descript.ion")),
                 "\"a.jpg\"  " + url.toUtf8() + "\r\n");
        return;
    }
    QVERIFY(!result);
    QCOMPARE(result.why().kind, *failure);
    QVERIFY(!result.why().reason.isEmpty());
    // Whatever stood at the target stays, and nothing is added beside it.
    QCOMPARE(folderEntries(folder.path()),
             subfolder.isEmpty() ? QStringList{"a.jpg"} : QStringList());
    if (subfolder.isEmpty())
        QCOMPARE(fileContents(target), OldPicture);
}

void tst_download_unit::cancelStopsTheTransfer() {
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    Reply endless = Reply::ok(Picture);
    endless.endless = true;
    endless.framing = TestHttpServer::Framing::Chunked;
    TestHttpServer server;
    server.route("/a.jpg", endless);
    qint64 seen = 0;
    const Download::Callbacks callbacks{[&](QByteArrayView, qint64 bytes, qint64, bool& cancel) {
                                            seen = bytes;
                                            cancel = bytes > 0;
                                        },
                                        {}};

    const Result<void, DownloadFailure> result =
        Download::run(server.url("/a.jpg"), folder.filePath("a.jpg"), callbacks);

    QVERIFY(seen > 0);
    QVERIFY(!result);
    QCOMPARE(result.why().kind, Kind::Transfer);
    QVERIFY(folderEntries(folder.path()).isEmpty());
}

void tst_download_unit::credentialsStayOffTheDisk() {
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    TestHttpServer server;
    server.route("/a.jpg", Reply::ok(Picture));
    const QString plain = server.url("/a.jpg");
    const QString withPassword =
        QString(plain).replace(QStringLiteral("://"), QStringLiteral("://ann:s3cret@"));
    const QString target = folder.filePath(QStringLiteral("a.jpg"));

    const Result<void, DownloadFailure> result = Download::run(withPassword, target, {});

    QVERIFY2(result, qPrintable(result.why().reason));
    QCOMPARE(fileContents(target), Picture);
    // The server had them, as HTTP Basic; the folder's list and the file's mark have not.
    QCOMPARE(server.requests().value(0).header("Authorization"),
             "Basic " + QByteArray("ann:s3cret").toBase64());
    QCOMPARE(fileContents(folder.filePath("Descript.ion")),
             "\"a.jpg\"  " + plain.toUtf8() + "\r\n");
    // Where the file system holds no mark, there is none to look at.
    const QByteArray mark = originMark(target);
    if (!mark.isEmpty())
        QCOMPARE(mark, plain.toUtf8());
}

QTEST_GUILESS_MAIN(tst_download_unit)
#include "tst_download_unit.moc"
