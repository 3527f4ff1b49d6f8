// The download without a window: from a local server into the real file system, with the
// outcome that the window turns into its report or its question.
#include "Download.h"
#include "support/FileContents.h"
#ifndef Q_OS_WIN
#include "support/FileStatus.h"
#endif
#include "support/ScriptedProgress.h"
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

Result<QString, DownloadFailure> download(const QString& url, const QString& path,
                                          IHTTPRequestCallback& progress) {
    return Download::run(url, path, progress, Download::SilenceLimitMs);
}

Result<QString, DownloadFailure> download(const QString& url, const QString& path) {
    ScriptedProgress progress;
    return download(url, path, progress);
}
} // namespace

class tst_download_unit : public QObject {
    Q_OBJECT
private slots:
    void outcome_data();
    void outcome();
    void cancelStopsTheTransfer();
    void cancelWhileSyncingKeepsTheOldFile();
    void urlWrittenAsGiven_data();
    void urlWrittenAsGiven();
};

void tst_download_unit::outcome_data() {
    QTest::addColumn<Reply>("reply");
    QTest::addColumn<QString>("subfolder"); // of the temporary folder, where the file goes
    QTest::addColumn<std::optional<Kind>>("failure");
    QTest::addColumn<int>("requests");
    QTest::newRow("saved") << Reply::ok(Picture) << QString() << std::optional<Kind>() << 1;
    QTest::newRow("server error") << Reply::error(500) << QString()
                                  << std::optional<Kind>(Kind::Transfer) << 1;
    // A part of the file is not the file.
    Reply partial = Reply::ok(Picture.left(10));
    partial.status = 206;
    partial.headers.append({"Content-Range", "bytes 0-9/" + QByteArray::number(Picture.size())});
    QTest::newRow("a part of the file")
        << partial << QString() << std::optional<Kind>(Kind::Transfer) << 1;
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

    const Result<QString, DownloadFailure> result = download(url, target);

    QCOMPARE(server.requestCount(), requests);
    if (!failure) {
        QVERIFY2(result, qPrintable(result ? QString() : result.why().reason));
        QCOMPARE(*result, target);
        QCOMPARE(fileContents(target), Picture);
        QCOMPARE(folderEntries(folder.path()), (QStringList{"Descript.ion", "a.jpg"}));
        QCOMPARE(fileContents(folder.filePath("Descript.ion")),
                 "\"a.jpg\"  " + url.toUtf8() + "\r\n");
        return;
    }
    QVERIFY(!result);
    QCOMPARE(result.why().kind, *failure);
    QVERIFY(!result.why().reason.isEmpty());
    // Whatever stood at the target stays, and nothing is added beside it once the file that was
    // given up is gone (where it has a name, its thread removes it in the background).
    QTRY_COMPARE(folderEntries(folder.path()),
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
    ScriptedProgress progress;
    progress.onReceived = [&](QByteArrayView, qint64 bytes, bool& cancel) {
        seen = bytes;
        cancel = bytes > 0;
    };

    const Result<QString, DownloadFailure> result =
        download(server.url("/a.jpg"), folder.filePath("a.jpg"), progress);

    QVERIFY(seen > 0);
    QVERIFY(!result);
    QCOMPARE(result.why().kind, Kind::Transfer);
    QTRY_VERIFY(folderEntries(folder.path()).isEmpty());
}

void tst_download_unit::cancelWhileSyncingKeepsTheOldFile() {
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    const QString target = folder.filePath(QStringLiteral("a.jpg"));
    QVERIFY(writeFileContents(target, OldPicture));
    TestHttpServer server;
    server.route("/a.jpg", Reply::ok(Picture));
    // Once the whole body has been handed over, the next question is the sync's.
    bool complete = false;
    bool askedWhileSyncing = false;
    ScriptedProgress progress;
    progress.onReceived = [&](QByteArrayView block, qint64 bytes, bool& cancel) {
        if (block.isEmpty() && complete)
            askedWhileSyncing = cancel = true;
        complete = bytes == Picture.size();
    };

    const Result<QString, DownloadFailure> result =
        download(server.url("/a.jpg"), target, progress);

    QVERIFY(askedWhileSyncing);
    QVERIFY(!result);
    QCOMPARE(result.why().kind, Kind::Transfer);
    QCOMPARE(result.why().reason, QStringLiteral("Скачивание отменено."));
    QCOMPARE(fileContents(target), OldPicture);
    QTRY_COMPARE(folderEntries(folder.path()), QStringList{"a.jpg"});
}

void tst_download_unit::urlWrittenAsGiven_data() {
    // %1 stands for the server's address, 127.0.0.1 and its port.
    QTest::addColumn<QString>("url");
    QTest::addColumn<QString>("written");
    QTest::addColumn<QByteArray>("authorization"); // what the server was sent; empty: nothing
    const QByteArray annSecret = "Basic " + QByteArray("ann:s3cret").toBase64();
    QTest::newRow("plain") << "http://%1/a.jpg"
                           << "http://%1/a.jpg" << QByteArray();
    QTest::newRow("user and password") << "http://ann:s3cret@%1/a.jpg?x=1#top"
                                       << "http://%1/a.jpg?x=1#top" << annSecret;
    QTest::newRow("user alone") << "http://ann@%1/a.jpg"
                                << "http://%1/a.jpg"
                                << "Basic " + QByteArray("ann:").toBase64();
    QTest::newRow("backslash in the password") << "http://ann:sec\\ret@%1/a.jpg"
                                               << "http://%1/a.jpg"
                                               << "Basic " + QByteArray("ann:sec\\ret").toBase64();
    QTest::newRow("encoded at sign") << "http://ann:p%40ss@%1/a.jpg"
                                     << "http://%1/a.jpg"
                                     << "Basic " + QByteArray("ann:p@ss").toBase64();
    QTest::newRow("login options") << "http://ann:s3cret;auth=basic@%1/a.jpg"
                                   << "http://%1/a.jpg" << QByteArray();
    // Blanks, letter case and encodings stay as they were typed; only the user part goes.
    QTest::newRow("blanks, case, a blank inside") << "  HTTP://ann:s3cret@%1/a%2eJPG?q=A b#F "
                                                  << "  HTTP://%1/a%2eJPG?q=A b#F " << annSecret;
    QTest::newRow("at sign in the path, none in the host") << "http://%1/a@b.jpg"
                                                           << "http://%1/a@b.jpg" << QByteArray();
    QTest::newRow("at sign in the path too") << "http://ann:s3cret@%1/a@b.jpg"
                                             << "http://%1/a@b.jpg" << annSecret;
}

void tst_download_unit::urlWrittenAsGiven() {
    QFETCH(QString, url);
    QFETCH(QString, written);
    QFETCH(QByteArray, authorization);
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    TestHttpServer server;
    server.route("/a.jpg", Reply::ok(Picture));
    server.route("/a%2eJPG?q=A+b", Reply::ok(Picture));
    server.route("/a@b.jpg", Reply::ok(Picture));
    server.route("/a.jpg?x=1", Reply::ok(Picture));
    const QString address = QStringLiteral("127.0.0.1:%1").arg(server.port());
    url = url.arg(address);
    written = written.arg(address);
    const QString target = folder.filePath(QStringLiteral("a.jpg"));

    const Result<QString, DownloadFailure> result = download(url, target);

    QVERIFY2(result, qPrintable(result ? QString() : result.why().reason));
    QCOMPARE(fileContents(target), Picture);
    if (!authorization.isEmpty())
        QCOMPARE(server.requests().value(0).header("Authorization"), authorization);
    // The folder's list and the file's mark have the URL as typed, but for the user part.
    QCOMPARE(fileContents(folder.filePath("Descript.ion")),
             "\"a.jpg\"  " + written.toUtf8() + "\r\n");
#ifndef Q_OS_WIN
    // Where the file system holds no mark, there is none to look at. Windows marks the zone, not
    // the address.
    const QByteArray mark = originMark(target);
    if (!mark.isEmpty())
        QCOMPARE(mark, written.toUtf8());
#endif
}

QTEST_GUILESS_MAIN(tst_download_unit)
#include "tst_download_unit.moc"
