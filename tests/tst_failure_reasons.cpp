// The reason that a failed download gives a person: a Russian sentence for the failures that
// people meet, then libcurl's or the server's own words on a line of their own. Real failures:
// the local server, a closed port, a name that never resolves, a TLS server with a certificate
// that nobody signed.
#include "Download.h"
#include "support/ScriptedProgress.h"
#include "support/TestHttpServer.h"

#include <QDir>
#include <QProcess>
#include <QScopeGuard>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#ifdef Q_OS_WIN
#include "support/WindowsFileAttributes.h"
#endif

using Reply = TestHttpServer::Reply;
// Registered as a metatype so that a Reply can pass through QVariant, which is how addColumn and
// QFETCH carry a row's values.
Q_DECLARE_METATYPE(Reply)

namespace {

// A port on 127.0.0.1 where nothing listens: a server's, after it has gone.
quint16 closedPort() {
    // The temporary server lives until the end of the return statement, so its port is read while
    // it still exists and given up right after.
    return TestHttpServer().port();
}

} // namespace

// Qt Test runs the private slots as tests and takes a test's rows from the slot with the same name
// and _data. reasonOf stands under plain private so that it is not run as a test itself.
class tst_failure_reasons : public QObject {
    Q_OBJECT
private slots:
    void reasonInRussian_data();
    void reasonInRussian();
    void untrustedCertificate();
    void saveReasonInRussian_data();
    void saveReasonInRussian();

private:
    // The reason of a download from the URL; empty when it succeeded.
    QString reasonOf(const QString& url);
};

// Each call downloads into a fresh folder, so nothing from an earlier call stands at the target,
// and whatever was saved goes with the folder on return.
QString tst_failure_reasons::reasonOf(const QString& url) {
    QTemporaryDir folder;
    ScriptedProgress progress;
    const Result<QString, DownloadFailure> result = Download::run(
        url, folder.filePath(QStringLiteral("a.jpg")), progress, Download::SilenceLimitMs);
    return result ? QString() : result.why().reason;
}

void tst_failure_reasons::reasonInRussian_data() {
    QTest::addColumn<QString>("url"); // %1: the server's port, %2: a closed one
    QTest::addColumn<Reply>("reply");
    QTest::addColumn<QString>("sentence");
    QTest::addColumn<QString>("details"); // a part of the next line; empty: no next line
    // The markers stay unfilled here because the ports are known only when the test runs its own
    // server.
    const QString local = QStringLiteral("http://127.0.0.1:%1/a.jpg");
    Reply cut = Reply::ok(QByteArray(100000, 'p'));
    cut.cutAfter = 1000;
    // Copied after cutAfter is set, so this reply stops at the same 1000 bytes and differs only in
    // how the connection ends.
    Reply reset = cut;
    reset.ending = TestHttpServer::Ending::Reset;
    const Reply good = Reply::ok("picture");

    QTest::newRow("connection refused") << QStringLiteral("http://127.0.0.1:%2/a.jpg") << good
                                        << "Не удаётся соединиться с сервером."
                                        << "127.0.0.1";
    // The .invalid domain is reserved and never resolves, so the row needs no name server of its
    // own; its reply only fills the column.
    QTest::newRow("host not found") << QStringLiteral("http://nohost.invalid/a.jpg") << good
                                    << "Сервер с таким именем не найден."
                                    << "nohost.invalid";
    QTest::newRow("body cut short")
        << local << cut << "Файл получен не полностью: передача оборвалась."
        << "bytes remaining";
    QTest::newRow("connection reset") << local << reset << "Соединение с сервером оборвалось."
                                      << "reset";
    // The path redirects to itself, so the client goes round until its limit on redirects ends the
    // download.
    QTest::newRow("too many redirects")
        << local << Reply::redirect("/a.jpg") << "Слишком много перенаправлений."
        << "redirects";
    // The quotes belong to the match: they tie it to the scheme as the error names it, not to any
    // mention of a file.
    QTest::newRow("redirect to file:") << local << Reply::redirect("file:///etc/passwd")
                                       << "Скачиваются только адреса http и https."
                                       << "\"file\"";
    QTest::newRow("404") << local << Reply::error(404) << "На сервере нет такого файла."
                         << "HTTP/1.1 404 Not Found";
    QTest::newRow("401") << local << Reply::error(401)
                         << "Сервер требует имя пользователя и пароль."
                         << "HTTP/1.1 401";
    QTest::newRow("403") << local << Reply::error(403) << "Сервер не разрешает скачать этот файл."
                         << "HTTP/1.1 403";
    QTest::newRow("400") << local << Reply::error(400) << "Сервер отклонил запрос."
                         << "HTTP/1.1 400";
    // 503 has its own sentence, so a temporary outage is told apart from the general server error
    // that 502 gives.
    QTest::newRow("503") << local << Reply::error(503) << "Сервер временно недоступен."
                         << "HTTP/1.1 503";
    QTest::newRow("502") << local << Reply::error(502) << "На сервере произошла ошибка."
                         << "HTTP/1.1 502";
    // An answer without content would only empty the file.
    for (const int status : {204, 205}) {
        Reply empty = Reply::ok({});
        empty.status = status;
        QTest::addRow("%d", status)
            << local << empty << "Сервер ответил, что содержимого нет, и файла не отдал."
            << QStringLiteral("HTTP/1.1 %1").arg(status);
    }
}

void tst_failure_reasons::reasonInRussian() {
    QFETCH(QString, url);
    QFETCH(Reply, reply);
    QFETCH(QString, sentence);
    QFETCH(QString, details);
#ifdef Q_OS_WIN
    // Wine ends a connection closed with a linger time of 0 as any other, where Windows resets
    // it: libcurl sees the transfer end early.
    if (reply.ending == TestHttpServer::Ending::Reset && underWine()) {
        // QFETCH made local copies, so the row now expects what "body cut short" does, and the
        // table stays as it was.
        sentence = QStringLiteral("Файл получен не полностью: передача оборвалась.");
        details = QStringLiteral("bytes remaining");
    }
#endif
    TestHttpServer server;
    server.route("/a.jpg", reply);
    // Filled by replace() because arg() takes the lowest marker present: in the "connection
    // refused" URL, which has just %2, it would put the live server's port there and the
    // connection would succeed. The server already holds its port when closedPort() runs, so the
    // two numbers differ.
    url.replace(QStringLiteral("%1"), QString::number(server.port()))
        .replace(QStringLiteral("%2"), QString::number(closedPort()));

    // Splitting an empty string still gives one empty element, so first() is valid after an
    // unexpected success, and the comparison with the sentence fails.
    const QStringList lines = reasonOf(url).split(u'\n');
    QCOMPARE(lines.first(), sentence);
    if (details.isEmpty()) {
        QCOMPARE(lines.size(), 1);
    } else {
        // QCOMPARE returns from the test on a mismatch, so lines[1] is read only when it exists.
        QCOMPARE(lines.size(), 2);
        QVERIFY2(lines[1].contains(details), qPrintable(lines[1]));
    }
}

// Signs a certificate with its own key, serves it with openssl's test server and downloads from
// there.
void tst_failure_reasons::untrustedCertificate() {
#ifdef Q_OS_WIN
    if (underWine())
        QSKIP("Schannel under Wine accepts a certificate that nobody signed");
#endif
    const QString openssl = QStandardPaths::findExecutable(QStringLiteral("openssl"));
    QVERIFY2(!openssl.isEmpty(), "openssl is not installed");
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    const QString key = folder.filePath(QStringLiteral("key.pem"));
    const QString certificate = folder.filePath(QStringLiteral("certificate.pem"));
    // execute() waits for openssl to end, so both files are complete before the server is started
    // with them. -nodes leaves the key without a passphrase, which nobody could type in here.
    QCOMPARE(QProcess::execute(openssl, {"req", "-x509", "-newkey", "rsa:2048", "-nodes", "-subj",
                                         "/CN=127.0.0.1", "-days", "1", "-keyout", key, "-out",
                                         certificate}),
             0);
    // The number must be known beforehand, as both openssl's arguments and the URL need it.
    const quint16 port = closedPort();
    QProcess tlsServer;
    // -www makes openssl answer HTTP requests, so a client that accepted the certificate would get
    // a reply, and the sentence below would not match.
    tlsServer.start(openssl, {"s_server", "-accept", QStringLiteral("127.0.0.1:%1").arg(port),
                              "-key", key, "-cert", certificate, "-www", "-quiet"});
    QVERIFY(tlsServer.waitForStarted());
    // Declared after the process and the folder, so it runs before either is destroyed, also when
    // a failed check returns early.
    const auto stop = qScopeGuard([&] {
        tlsServer.kill();
        tlsServer.waitForFinished();
    });

    // The server listens once it has read its files; until then the port refuses.
    QString reason;
    // The macro evaluates the expression repeatedly, each time with a whole new download, and
    // reason keeps the last result. Any other reason ends the wait, even the empty one of a
    // success, which the comparison below then rejects.
    QTRY_VERIFY_WITH_TIMEOUT(
        !(reason = reasonOf(QStringLiteral("https://127.0.0.1:%1/a.jpg").arg(port)))
             .startsWith(QStringLiteral("Не удаётся соединиться")),
        10000);
    const QStringList lines = reason.split(u'\n');
    QCOMPARE(lines.first(), QStringLiteral("Сертификат сервера не прошёл проверку: соединению "
                                           "нельзя доверять."));
    QCOMPARE(lines.size(), 2);
    QVERIFY2(lines[1].contains(QStringLiteral("certificate")), qPrintable(lines[1]));
}

void tst_failure_reasons::saveReasonInRussian_data() {
    QTest::addColumn<QString>("name"); // where the file is saved, in the test's folder
    QTest::addColumn<QString>("sentence");
    QTest::addColumn<bool>("systemWords"); // the system's own words follow on the next line
    QTest::newRow("missing folder") << "missing/a.jpg"
                                    << "Папка для сохранения не найдена." << true;
    // 256 characters is one more than the 255 that common file systems allow in a name.
    QTest::newRow("name too long")
        << QString(256, u'a') << "Слишком длинное имя файла или путь." << true;
    QTest::newRow("folder at the target")
        << "sub"
        << "«%1» — это папка, а не обычный файл, и такой путь не заменяется скачанным файлом."
        << false;
}

void tst_failure_reasons::saveReasonInRussian() {
    QFETCH(QString, name);
    QFETCH(QString, sentence);
    QFETCH(bool, systemWords);
#ifdef Q_OS_WIN
    if (name.size() > 255 && underWine())
        QSKIP("Wine reports a name beyond 255 characters as a missing file");
#endif
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    // Made for each row, though just the row named "folder at the target" saves to it.
    QVERIFY(QDir(folder.path()).mkdir(QStringLiteral("sub")));
    const QString path = folder.filePath(name);
    TestHttpServer server;
    // The reply is a good one, so what fails is the saving.
    server.route("/a.jpg", Reply::ok("picture"));
    ScriptedProgress progress;

    const Result<QString, DownloadFailure> result =
        Download::run(server.url("/a.jpg"), path, progress, Download::SilenceLimitMs);

    QVERIFY(!result);
    // Tells a failure to save from a failed transfer, which the sentence alone would not prove.
    QCOMPARE(result.why().kind, DownloadFailure::Kind::Save);
    const QStringList lines = result.why().reason.split(u'\n');
    // For "sub" the marker becomes the full path with the system's separators, backslashes on
    // Windows; the other sentences have no marker and come back from arg() unchanged.
    QCOMPARE(lines.first(), sentence.arg(QDir::toNativeSeparators(path)));
    QCOMPARE(lines.size(), systemWords ? 2 : 1);
    if (systemWords)
        QVERIFY(!lines[1].isEmpty());
}

// Supplies main() with an application object. The moc file is included below because the Q_OBJECT
// class is defined in this source file rather than in a header.
QTEST_MAIN(tst_failure_reasons)
#include "tst_failure_reasons.moc"
