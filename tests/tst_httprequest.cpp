#include "libraries/LibraryError.h"
#include "libraries/Quillet/HTTPRequest.h"
#include "libraries/Quillet/IHTTPRequestCallback.h"
#include "libraries/Quillet/UrlCheck.h"
#include "support/Noticeable.h"
#include "support/QuietPeer.h"
#include "support/TestBody.h"
#include "support/TestHttpServer.h"
#include "support/UserInformation.h"
#ifdef Q_OS_WIN
#include "support/WindowsFileAttributes.h"
#endif

#include <functional>
#include <limits>
#include <optional>
#include <QBuffer>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QTest>
#include <QTimer>

using Reply = TestHttpServer::Reply;
Q_DECLARE_METATYPE(TestHttpServer::Reply)

namespace {

// Keeps what the request hands over, and lets a test act on each block. The empty blocks of the
// request's idle moments are kept apart.
struct Recorder final : IHTTPRequestCallback {
    std::function<void(bool& cancel)> onEmptyBlock;
    QByteArray received;
    QList<qint64> receivedCounts;
    QList<qint64> totals;
    QList<qint64> blockSizes;
    QList<qint64> blockStartsNs;
    QByteArray sent;
    QElapsedTimer clock;
    std::function<void(bool& cancel)> onReceived;
    std::function<void(bool& cancel)> onSent;

    Recorder() { clock.start(); }

    void BlockReceived(QByteArrayView block, qint64 receivedBytes, qint64 totalBytes,
                       bool& cancel) override {
        if (block.isEmpty()) {
            if (onEmptyBlock)
                onEmptyBlock(cancel);
            return;
        }
        blockStartsNs.append(clock.nsecsElapsed());
        received += block;
        blockSizes.append(block.size());
        receivedCounts.append(receivedBytes);
        totals.append(totalBytes);
        if (onReceived)
            onReceived(cancel);
    }
    void BlockSent(QByteArrayView block, qint64, qint64, bool& cancel) override {
        sent += block;
        if (onSent)
            onSent(cancel);
    }
};

// A disk that is busy now and then: while busy it takes nothing (a write of 0 bytes), and when it
// takes something, at most `piece` bytes at a time.
class BusyDevice final : public QIODevice {
public:
    // Busy for this long from the first write on.
    qint64 busyMs = 0;
    // Busy at every other write as well.
    bool busyEveryOtherWrite = false;
    qint64 piece = std::numeric_limits<qint64>::max();
    QByteArray taken;
    int refusals = 0;

    BusyDevice() { open(QIODevice::WriteOnly | QIODevice::Unbuffered); }

protected:
    qint64 readData(char*, qint64) override { return -1; }
    qint64 writeData(const char* data, qint64 size) override {
        if (!m_sinceFirstWrite.isValid())
            m_sinceFirstWrite.start();
        const bool busy =
            m_sinceFirstWrite.elapsed() < busyMs || (busyEveryOtherWrite && (m_writes++ % 2) == 0);
        if (busy) {
            ++refusals;
            return 0;
        }
        const qint64 count = std::min(size, piece);
        taken.append(data, count);
        return count;
    }

private:
    QElapsedTimer m_sinceFirstWrite;
    qint64 m_writes = 0;
};

struct Outcome {
    bool failed = true;
    QString failureText;
    QByteArray body;
    bool flagAgrees = false;
};

// How a test sends: what the program sends unless the test says otherwise.
struct Sending {
    IHTTPRequestCallback* callback = nullptr;
    int timeout = 30000;
    QString agent = QStringLiteral("tst_httprequest");
    QString method = QStringLiteral("GET");
    QString version = QStringLiteral("HTTP/1.1");
    // Where the body goes: a buffer of the helper's own unless given (nullptr: no device).
    std::optional<QIODevice*> body = std::nullopt;
    // Sent instead of the object path that SplitURL gave.
    std::optional<QString> objectPath = std::nullopt;
};

// The URL split and sent as the program does; the outcome with the body, when it went into the
// helper's buffer.
Outcome fetch(HTTPRequest& request, const QString& url, const Sending& sending = {}) {
    QString scheme, server, path;
    int port = 0;
    request.SplitURL(url, scheme, server, port, path);
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    const Result<> sent = request.SendRequest(
        server, port, sending.method, sending.objectPath.value_or(path), sending.version,
        sending.timeout, sending.agent, sending.callback, sending.body.value_or(&buffer));
    // The request's own flag and the send's result must tell the same.
    return {request.Failed() || !sent, sent ? QString() : sent.why(), buffer.data(),
            request.Failed() == !sent};
}

Outcome fetch(const QString& url, const Sending& sending = {}) {
    HTTPRequest request;
    return fetch(request, url, sending);
}

} // namespace

class tst_httprequest : public QObject {
    Q_OBJECT
private slots:
    void splitURL_data();
    void splitURL();
    void credentialsGoAsHttpBasic();
    void withoutUserInformation_data();
    void withoutUserInformation();
    void urlRefusal_data();
    void urlRefusal();
    void refusedUrlsSendNothing_data();
    void refusedUrlsSendNothing();
    void transfers_data();
    void transfers();
    void aLongStatusLineIsCut();
    void requestLineAgentAndSentBlock();
    void blocksAreCoalesced();
    void eventsFlowWhileTheServerIsSilent();
    void silenceTimesOut();
    void aModalBoxHoldsTheTransfer();
    void callbacksCancel_data();
    void callbacksCancel();
    void cancelledAtEveryStage_data();
    void cancelledAtEveryStage();
    void aBusyDeviceHoldsTheTransferBack_data();
    void aBusyDeviceHoldsTheTransferBack();
    void theEndWaitsForTheDeviceWithEventsGoingOn();
    void failedWriteFails();
    void neverReentered();
    void callbackExceptionLeavesTheRequestUsable();
    void unusableArgumentsThrow_data();
    void unusableArgumentsThrow();
};

void tst_httprequest::splitURL_data() {
    QTest::addColumn<QString>("url");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<QString>("scheme");
    QTest::addColumn<QString>("server");
    QTest::addColumn<int>("port");
    QTest::addColumn<QString>("objectPath");
    QTest::newRow("port and query")
        << "http://img.vexmor.com:8080/anime/img/321.jpg?a=1&b=2#top" << true << "http"
        << "img.vexmor.com" << 8080 << "/anime/img/321.jpg?a=1&b=2";
    QTest::newRow("http default port") << "http://img.vexmor.com/a.jpg" << true << "http"
                                       << "img.vexmor.com" << 80 << "/a.jpg";
    QTest::newRow("https default port") << "HTTPS://Example.org" << true << "https"
                                        << "Example.org" << 443 << "/";
    QTest::newRow("blanks around, blank inside")
        << "  http://h.example/my picture.jpg " << true << "http"
        << "h.example" << 80 << "/my%20picture.jpg";
    QTest::newRow("non-ASCII path") << "http://h.example/Ка.jpg" << true << "http"
                                    << "h.example" << 80 << "/%d0%9a%d0%b0.jpg";
    QTest::newRow("IPv6") << "http://[::1]:81/x" << true << "http"
                          << "[::1]" << 81 << "/x";
    QTest::newRow("ftp") << "ftp://h.example/x" << false << ""
                         << "" << 0 << "";
    QTest::newRow("line break") << "http://h.example/x\r\nHost: evil" << false << ""
                                << "" << 0 << "";
}

void tst_httprequest::splitURL() {
    QFETCH(QString, url);
    QFETCH(bool, ok);
    QString scheme = QStringLiteral("old"), server = QStringLiteral("old"),
            objectPath = QStringLiteral("old");
    int port = -1;
    HTTPRequest request;
    QCOMPARE(request.SplitURL(url, scheme, server, port, objectPath), ok);
    QTEST(scheme, "scheme");
    QTEST(server, "server");
    QTEST(port, "port");
    QTEST(objectPath, "objectPath");
}

void tst_httprequest::credentialsGoAsHttpBasic() {
    TestHttpServer server;
    server.route("/a.jpg", Reply::ok("picture"));
    const QString url =
        server.url("/a.jpg").replace(QStringLiteral("://"), QStringLiteral("://ann:p%40ss@"));
    const Outcome outcome = fetch(url);
    QVERIFY2(!outcome.failed, qPrintable(outcome.failureText));
    QCOMPARE(server.requests().value(0).header("Authorization"),
             "Basic " + QByteArray("ann:p@ss").toBase64());
}

void tst_httprequest::withoutUserInformation_data() {
    QTest::addColumn<QString>("url");
    QTest::addColumn<QString>("written");
    // libcurl reads on past a backslash, and so does what is taken out.
    QTest::newRow("backslash in the password") << "http://user:sec\\ret@h.example/x"
                                               << "http://h.example/x";
    QTest::newRow("backslash in the user") << "http://us\\er:pw@h.example/x"
                                           << "http://h.example/x";
    QTest::newRow("backslash before the at sign") << "http://u:p\\@h.example/x"
                                                  << "http://h.example/x";
    QTest::newRow("backslash and at sign in the path") << "http://h.example/a\\b@c"
                                                       << "http://h.example/a\\b@c";
    QTest::newRow("at signs in the query and fragment") << "http://h.example/?a@b#c@d"
                                                        << "http://h.example/?a@b#c@d";
    QTest::newRow("one slash") << "HTTP:/u:p@h.example/x"
                               << "HTTP:/h.example/x";
    QTest::newRow("three slashes") << "http:///u:p@h.example/x"
                                   << "http:///h.example/x";
    QTest::newRow("no user") << "http://:p@h.example/x"
                             << "http://h.example/x";
    QTest::newRow("no password") << "http://u:@h.example/x"
                                 << "http://h.example/x";
    QTest::newRow("at sign alone") << "http://@h.example/x"
                                   << "http://h.example/x";
    QTest::newRow("colons in the password") << "http://u:p:q:@h.example/x"
                                            << "http://h.example/x";
    QTest::newRow("semicolon") << "https://u;auth=x:p;q@h.example/x"
                               << "https://h.example/x";
    QTest::newRow("percent-encoded") << "http://u%3Ap:q%40%5C@h.example/x"
                                     << "http://h.example/x";
    QTest::newRow("non-ASCII") << "http://пользователь:пароль@h.example/Ка"
                               << "http://h.example/Ка";
    QTest::newRow("password that is the host") << "http://h.example:h.example@h.example/h"
                                               << "http://h.example/h";
    QTest::newRow("IPv6 and port") << "http://u:p@[::1]:81/x"
                                   << "http://[::1]:81/x";
    QTest::newRow("blanks around") << "  http://u:p@h.example/a b  "
                                   << "  http://h.example/a b  ";
    QTest::newRow("not taken apart") << "http://u:p@h.example:99999/"
                                     << "http://u:p@h.example:99999/";
}

void tst_httprequest::withoutUserInformation() {
    QFETCH(QString, url);
    QFETCH(QString, written);
    QCOMPARE(CurlUrl::withoutUserInformation(url), written);
    // In libcurl's own reading, what is written holds no user information and names the same
    // resource.
    QCOMPARE(holdsUserInformation(written), false);
    QCOMPARE(resourceOf(written), resourceOf(url));
}

void tst_httprequest::urlRefusal_data() {
    QTest::addColumn<QString>("url");
    QTest::addColumn<QString>("reason"); // a part of it; empty: accepted
    QTest::newRow("http") << "http://img.vexmor.com/anime/img/321.jpg"
                          << "";
    QTest::newRow("https, upper case") << "HTTPS://IMG.VEXMOR.COM/A.JPG"
                                       << "";
    QTest::newRow("blanks around") << " http://h.example/a b.jpg  "
                                   << "";
    QTest::newRow("CR") << "http://h.example/a\rb"
                        << "управляющий символ U+000D (позиция 19)";
    QTest::newRow("LF") << "http://h.example/\n"
                        << "U+000A";
    QTest::newRow("NUL") << QStringLiteral("http://h.example/a") + QChar(0) + "b"
                         << "U+0000";
    QTest::newRow("tab") << "\thttp://h.example/"
                         << "U+0009 (позиция 1)";
    QTest::newRow("DEL") << "http://h.example/\x7f"
                         << "U+007F";
    QTest::newRow("C1 next line") << QStringLiteral("http://h.example/\u0085") << "U+0085";
    QTest::newRow("ftp") << "ftp://h.example/a"
                         << "а не ftp.";
    QTest::newRow("file") << "file:///etc/passwd"
                          << "а не file.";
    QTest::newRow("javascript") << "javascript:alert(1)"
                                << "URL не удаётся разобрать.\n";
    QTest::newRow("no scheme") << "h.example/a.jpg"
                               << "URL не удаётся разобрать.\n";
    QTest::newRow("port out of range") << "http://h.example:99999/"
                                       << "URL не удаётся разобрать.\n";
    QTest::newRow("no host") << "http://:80/a.jpg"
                             << "URL не удаётся разобрать.\n";
    QTest::newRow("one blank") << " "
                               << "URL не удаётся разобрать.\n";
    QTest::newRow("empty") << ""
                           << "URL не удаётся разобрать.\n";
    // libcurl's own limit, on the URL as given and as it is sent.
    const QString start = QStringLiteral("http://h.example/");
    QTest::newRow("as long as libcurl takes")
        << start + QString(8'000'000 - start.size(), u'a') << "";
    QTest::newRow("a byte longer")
        << start + QString(8'000'001 - start.size(), u'a') << "URL слишком длинный: 8000001 байт";
    QTest::newRow("longer once percent-encoded")
        << start + QString(2'000'000, u'Ж') << "URL слишком длинный: 12000017 байт";
}

void tst_httprequest::urlRefusal() {
    QFETCH(QString, url);
    QFETCH(QString, reason);
    const Result<CurlUrl::Parsed> check = UrlCheck::mayFetch(url);
    if (reason.isEmpty())
        QVERIFY2(check, qPrintable(check ? QString() : check.why()));
    else
        QVERIFY2(!check && check.why().contains(reason), qPrintable(check ? url : check.why()));
}

void tst_httprequest::refusedUrlsSendNothing_data() {
    QTest::addColumn<QByteArray>("target"); // appended to the server's address
    QTest::addColumn<QString>("reason");
    QTest::newRow("header injection") << QByteArray("/a.jpg\r\nX-Injected: 1") << "U+000D";
    QTest::newRow("NUL") << QByteArray("/a.jpg\0.html", 12) << "U+0000";
    QTest::newRow("bad port") << QByteArray("99/a.jpg") << "URL не удаётся разобрать.\n";
}

void tst_httprequest::refusedUrlsSendNothing() {
    QFETCH(QByteArray, target);
    QFETCH(QString, reason);
    TestHttpServer server;
    server.route("/a.jpg", Reply::ok("picture"));
    Recorder recorder;
    const Outcome outcome = fetch(server.url(target), {.callback = &recorder});
    QVERIFY(outcome.flagAgrees);
    QVERIFY(outcome.failed);
    QVERIFY2(outcome.failureText.contains(reason), qPrintable(outcome.failureText));
    QVERIFY(recorder.sent.isEmpty());
    QCOMPARE(server.requestCount(), 0);
}

// The redirect target of transfers().
const QByteArray MovedBody = "the picture that moved";

void tst_httprequest::transfers_data() {
    QTest::addColumn<Reply>("reply");
    QTest::addColumn<QString>("failure");     // a part of the failure text; empty: success
    QTest::addColumn<QByteArray>("expected"); // the body of a success
    QTest::addColumn<qint64>("announced");    // the TotalBytes that the blocks carry

    const QByteArray body = testBody(300 * 1024);
    auto reply = [&](auto change) {
        Reply r = Reply::ok(body);
        change(r);
        return r;
    };
    const qint64 size = body.size();
    QTest::newRow("Content-Length") << Reply::ok(body) << "" << body << size;
    QTest::newRow("empty body") << Reply::ok({}) << "" << QByteArray() << qint64(0);
    QTest::newRow("chunked") << reply([](Reply& r) {
        r.framing = TestHttpServer::Framing::Chunked;
        r.blockSize = 7000;
    }) << "" << body << qint64(-1);
    // Without a length or chunks, an early end looks like the end.
    QTest::newRow("until close") << reply([](Reply& r) {
        r.framing = TestHttpServer::Framing::UntilClose;
    }) << "" << body << qint64(-1);
    QTest::newRow("slow blocks") << reply([](Reply& r) {
        r.body = r.body.left(4000);
        r.blockSize = 1000;
        r.blockPauseMs = 30;
    }) << "" << body.left(4000) << qint64(4000);
    QTest::newRow("redirect") << Reply::redirect("/moved/target.jpg") << "" << MovedBody
                              << qint64(MovedBody.size());
    QTest::newRow("404") << Reply::error(404)
                         << "На сервере нет такого файла.\nHTTP/1.1 404 Not Found" << QByteArray()
                         << qint64(0);
    QTest::newRow("500") << Reply::error(500)
                         << "На сервере произошла ошибка.\nHTTP/1.1 500 Internal Server Error"
                         << QByteArray() << qint64(0);
    // No plain GET asks for a part of the file, nor whether it has changed.
    QTest::newRow("206") << reply([](Reply& r) {
        r.status = 206;
        r.body = r.body.left(1000);
        r.headers.append({QByteArray("Content-Range"), QByteArray("bytes 0-999/307200")});
    }) << "Сервер прислал только часть файла, а не весь файл.\nHTTP/1.1 206 Partial Content"
                         << QByteArray() << qint64(1000);
    QTest::newRow("304") << reply([](Reply& r) {
        r.status = 304;
        r.body.clear();
    }) << "Сервер ответил, что файл не изменился, и файла не отдал.\nHTTP/1.1 304 Not Modified"
                         << QByteArray() << qint64(0);
    QTest::newRow("500, endless error page") << reply([](Reply& r) {
        r.status = 500;
        r.framing = TestHttpServer::Framing::Chunked;
        r.endless = true;
    }) << "500 Internal Server Error" << QByteArray()
                                             << qint64(0);
    QTest::newRow("cut short of Content-Length")
        << reply([](Reply& r) { r.cutAfter = 100000; }) << "bytes remaining to read" << QByteArray()
        << size;
    QTest::newRow("cut short in chunks") << reply([](Reply& r) {
        r.framing = TestHttpServer::Framing::Chunked;
        r.blockSize = 10000;
        r.cutAfter = 100000;
    }) << "transfer closed" << QByteArray()
                                         << qint64(-1);
    QTest::newRow("connection reset") << reply([](Reply& r) {
        r.cutAfter = 100000;
        r.ending = TestHttpServer::Ending::Reset;
    }) << "Connection reset" << QByteArray()
                                      << size;
    QTest::newRow("Content-Length of 10^15")
        << reply([](Reply& r) { r.contentLength = 1000000000000000; }) << "bytes remaining to read"
        << QByteArray() << qint64(1000000000000000);
    QTest::newRow("redirect loop")
        << Reply::redirect("/file.jpg") << "Maximum (10) redirects" << QByteArray() << qint64(0);
    QTest::newRow("redirect to file:")
        << Reply::redirect("file:///etc/passwd") << "Protocol \"file\" not supported"
        << QByteArray() << qint64(0);
    QTest::newRow("redirect to ftp:")
        << Reply::redirect("ftp://127.0.0.1/") << "Protocol \"ftp\" not supported" << QByteArray()
        << qint64(0);
}

void tst_httprequest::transfers() {
    QFETCH(Reply, reply);
    QFETCH(QString, failure);
    QFETCH(QByteArray, expected);
    QFETCH(qint64, announced);
#ifdef Q_OS_WIN
    // Wine ends a connection closed with a linger time of 0 as any other, where Windows resets
    // it: libcurl sees the transfer end early (CURLE_PARTIAL_FILE), not CURLE_RECV_ERROR.
    if (reply.ending == TestHttpServer::Ending::Reset && underWine())
        failure = QStringLiteral("передача оборвалась");
#endif
    TestHttpServer server;
    server.route("/file.jpg", reply);
    server.route("/moved/target.jpg", Reply::ok(MovedBody));
    Recorder recorder;
    const Outcome outcome = fetch(server.url("/file.jpg"), {.callback = &recorder});
    QVERIFY(outcome.flagAgrees);

    QCOMPARE(outcome.failed, !failure.isEmpty());
    QVERIFY2(outcome.failureText.contains(failure), qPrintable(outcome.failureText));
    if (!outcome.failed)
        QCOMPARE(outcome.body, expected);
    // What went into the body is exactly what the callback saw, with its counts.
    QCOMPARE(recorder.received, outcome.body);
    if (!recorder.receivedCounts.isEmpty())
        QCOMPARE(recorder.receivedCounts.constLast(), qint64(outcome.body.size()));
    for (qint64 total : std::as_const(recorder.totals))
        QCOMPARE(total, announced);
}

void tst_httprequest::aLongStatusLineIsCut() {
    TestHttpServer server;
    Reply hostile = Reply::error(404);
    hostile.reason = QByteArray("Not Found ").repeated(9000);
    server.route("/a.jpg", hostile);
    const Outcome outcome = fetch(server.url("/a.jpg"));
    QVERIFY(outcome.failed);
    const QStringList lines = outcome.failureText.split(u'\n');
    QCOMPARE(lines.size(), 2);
    QCOMPARE(lines[0], QStringLiteral("На сервере нет такого файла."));
    // A few lines of a report box, and it says that it goes on.
    QVERIFY2(lines[1].startsWith(QStringLiteral("HTTP/1.1 404 Not Found Not Found")) &&
                 lines[1].endsWith(u'…') && lines[1].size() <= 256,
             qPrintable(lines[1].left(300)));
}

void tst_httprequest::requestLineAgentAndSentBlock() {
    QCoreApplication::setApplicationVersion(QStringLiteral("1.01.0009"));
    const QString agent = HTTPRequest::BuildUserAgent(*QCoreApplication::instance());
    QVERIFY2(agent.startsWith(QCoreApplication::applicationName() + QStringLiteral("/1.01.0009 ")),
             qPrintable(agent));

    TestHttpServer server;
    server.route("/anime/img/321.jpg?size=big", Reply::ok("picture"));
    Recorder recorder;
    const Outcome outcome =
        fetch(server.url("/anime/img/321.jpg?size=big"), {.callback = &recorder, .agent = agent});
    QVERIFY2(!outcome.failed, qPrintable(outcome.failureText));
    QCOMPARE(outcome.body, QByteArray("picture"));

    const QList<TestHttpServer::Request> seen = server.requests();
    QCOMPARE(seen.size(), 1);
    QCOMPARE(seen[0].method, QByteArray("GET"));
    QCOMPARE(seen[0].target, QByteArray("/anime/img/321.jpg?size=big"));
    QCOMPARE(seen[0].version, QByteArray("HTTP/1.1"));
    QCOMPARE(seen[0].header("User-Agent"), agent.toUtf8());
    // No compression: the body stays the server's bytes.
    QVERIFY(seen[0].header("Accept-Encoding").isNull());
    QVERIFY2(recorder.sent.startsWith("GET /anime/img/321.jpg?size=big HTTP/1.1\r\n"),
             recorder.sent.constData());
}

void tst_httprequest::blocksAreCoalesced() {
    const QByteArray body = testBody(16 * 1024 * 1024);
    TestHttpServer server;
    server.route("/big.bin", Reply::ok(body));
    Recorder recorder;
    const Outcome outcome = fetch(server.url("/big.bin"), {.callback = &recorder});
    QVERIFY2(!outcome.failed, qPrintable(outcome.failureText));
    QCOMPARE(outcome.body, body);
    QCOMPARE(recorder.received, body);
    // Every block but the last has either some 256 KiB or comes at least 16 ms after the one
    // before (the first: after the start), however small the pieces that libcurl delivers.
    for (qsizetype i = 0; i + 1 < recorder.blockSizes.size(); ++i) {
        const bool large = recorder.blockSizes[i] >= 256 * 1024;
        const qint64 previous = i > 0 ? recorder.blockStartsNs[i - 1] : 0;
        const bool late = recorder.blockStartsNs[i] - previous >= 16 * 1000 * 1000;
        QVERIFY2(
            large || late,
            qPrintable(QStringLiteral("block %1 of %2 bytes").arg(i).arg(recorder.blockSizes[i])));
    }
}

void tst_httprequest::eventsFlowWhileTheServerIsSilent() {
    // The server holds its answer until the window's events have run a few times: if the
    // request let none through, it would end by its timeout instead.
    TestHttpServer server;
    Reply reply = Reply::ok("late picture");
    reply.holdAfter = 0;
    server.route("/late.jpg", reply);
    int ticks = 0;
    QTimer ticker;
    ticker.setInterval(5);
    connect(&ticker, &QTimer::timeout, [&] {
        if (server.requestCount() > 0 && ++ticks == 5)
            server.release();
    });
    ticker.start();
    const Outcome outcome = fetch(server.url("/late.jpg"), {.timeout = 10000});
    QVERIFY2(!outcome.failed, qPrintable(outcome.failureText));
    QCOMPARE(outcome.body, QByteArray("late picture"));
    QVERIFY(ticks >= 5);
}

void tst_httprequest::silenceTimesOut() {
    TestHttpServer server;
    Reply reply = Reply::ok(testBody(1000));
    reply.cutAfter = 10;
    reply.ending = TestHttpServer::Ending::Stall;
    server.route("/stall.jpg", reply);
    const Outcome outcome = fetch(server.url("/stall.jpg"), {.timeout = 300});
    QVERIFY(outcome.failed);
    QVERIFY2(outcome.failureText.contains(QStringLiteral("За 300 мс от сервера ничего не пришло.")),
             qPrintable(outcome.failureText));
}

void tst_httprequest::aModalBoxHoldsTheTransfer() {
    // An event that the request lets through after the first block opens a "modal box" for
    // longer than the timeout, as a dropped link's error does, while the server waits for it;
    // that time is the person's, not the network's.
    TestHttpServer server;
    Reply reply = Reply::ok(testBody(3000));
    reply.holdAfter = 1000;
    server.route("/a.jpg", reply);
    QTimer drop;
    drop.setSingleShot(true);
    connect(&drop, &QTimer::timeout, [&] {
        QEventLoop box;
        QTimer::singleShot(400, &box, &QEventLoop::quit);
        box.exec();
        server.release();
    });
    Recorder recorder;
    recorder.onReceived = [&](bool&) {
        if (recorder.blockSizes.size() == 1)
            drop.start(0);
    };
    const Outcome outcome = fetch(server.url("/a.jpg"), {.callback = &recorder, .timeout = 200});
    QVERIFY2(!outcome.failed, qPrintable(outcome.failureText));
    QCOMPARE(outcome.body, reply.body);
}

void tst_httprequest::callbacksCancel_data() {
    QTest::addColumn<bool>("inBlockSent");
    QTest::newRow("BlockReceived") << false;
    QTest::newRow("BlockSent") << true;
}

void tst_httprequest::callbacksCancel() {
    QFETCH(bool, inBlockSent);
    TestHttpServer server;
    Reply reply = Reply::ok(testBody(64 * 1024));
    reply.framing = TestHttpServer::Framing::Chunked;
    reply.endless = true;
    server.route("/endless.bin", reply);
    Recorder recorder;
    (inBlockSent ? recorder.onSent : recorder.onReceived) = [](bool& cancel) { cancel = true; };
    const Outcome outcome = fetch(server.url("/endless.bin"), {.callback = &recorder});
    QVERIFY(outcome.failed);
    QCOMPARE(outcome.failureText, QStringLiteral("Скачивание отменено."));
    QCOMPARE(recorder.blockSizes.size(), inBlockSent ? 0 : 1);
}

void tst_httprequest::cancelledAtEveryStage_data() {
    QTest::addColumn<bool>("fullBacklog");
    QTest::addColumn<bool>("accepted");
    QTest::addColumn<QByteArray>("answer"); // all the peer ever says
    QTest::addColumn<QByteArray>("received");
    QTest::newRow("connection never completes") << true << false << QByteArray() << QByteArray();
    QTest::newRow("silent server") << false << true << QByteArray() << QByteArray();
    QTest::newRow("header lines, then silence")
        << false << true << QByteArray("HTTP/1.1 200 OK\r\nContent-Type: image/jpeg\r\n")
        << QByteArray();
    QTest::newRow("body stalls after 10 bytes")
        << false << true << QByteArray("HTTP/1.1 200 OK\r\nContent-Length: 1000\r\n\r\n0123456789")
        << QByteArray("0123456789");
}

void tst_httprequest::cancelledAtEveryStage() {
    QFETCH(bool, fullBacklog);
    QFETCH(bool, accepted);
    QFETCH(QByteArray, answer);
    QFETCH(QByteArray, received);
    QuietPeer peer(fullBacklog);
    // The "Esc": 200 ms into the stage (for a peer that answers, once it has answered), then
    // taken by the next call of the callback, whatever that call brings.
    QElapsedTimer sinceStart, sincePress;
    sinceStart.start();
    qint64 stageStart = -1;
    Recorder recorder;
    recorder.onEmptyBlock = [&](bool& cancel) {
        if (stageStart < 0 && (!accepted || peer.answer(answer)))
            stageStart = sinceStart.elapsed();
        if (!sincePress.isValid() && stageStart >= 0 && sinceStart.elapsed() - stageStart >= 200)
            sincePress.start();
        cancel = sincePress.isValid();
    };
    const Outcome outcome = fetch(peer.url(), {.callback = &recorder});
    QVERIFY(sincePress.isValid());
    QVERIFY2(sincePress.elapsed() < NoticeableResponseMs,
             qPrintable(QString::number(sincePress.elapsed())));
    QVERIFY(outcome.flagAgrees);
    QCOMPARE(outcome.failureText, QStringLiteral("Скачивание отменено."));
    QCOMPARE(recorder.received, received);
}

void tst_httprequest::aBusyDeviceHoldsTheTransferBack_data() {
    QTest::addColumn<qint64>("busyMs");
    QTest::addColumn<bool>("busyEveryOtherWrite");
    QTest::addColumn<qint64>("piece");
    // Longer than the timeout, and long enough for several MiB to arrive meanwhile.
    QTest::newRow("busy past the pause threshold")
        << qint64(1000) << false << std::numeric_limits<qint64>::max();
    QTest::newRow("busy at every other write, 64 KiB at a time")
        << qint64(0) << true << qint64(64 * 1024);
}

void tst_httprequest::aBusyDeviceHoldsTheTransferBack() {
    QFETCH(qint64, busyMs);
    QFETCH(bool, busyEveryOtherWrite);
    QFETCH(qint64, piece);
    const QByteArray body = testBody(8 * 1024 * 1024);
    TestHttpServer server;
    server.route("/big.bin", Reply::ok(body));
    BusyDevice device;
    device.busyMs = busyMs;
    device.busyEveryOtherWrite = busyEveryOtherWrite;
    device.piece = piece;
    Recorder recorder;
    // Waiting for the device is no silence of the server's.
    const Outcome outcome =
        fetch(server.url("/big.bin"), {.callback = &recorder, .timeout = 500, .body = &device});
    QVERIFY2(!outcome.failed, qPrintable(outcome.failureText));
    QVERIFY(device.refusals > 0);
    QCOMPARE(device.taken, body);
    QCOMPARE(recorder.received, body);
    // While the device is behind, libcurl holds the rest back: what waits is bounded, not the
    // whole body.
    for (const qint64 size : std::as_const(recorder.blockSizes))
        QVERIFY2(size <= 3 * 1024 * 1024, qPrintable(QString::number(size)));
}

void tst_httprequest::theEndWaitsForTheDeviceWithEventsGoingOn() {
    // The whole body is in and the server has ended, but the device takes nothing: meanwhile the
    // window's events go on and the callback is asked, for longer than the timeout, which is no
    // silence of the server's; then its cancel ends the wait. A wait that let no events through
    // would end only once the device takes the block, and the send succeed.
    TestHttpServer server;
    server.route("/a.jpg", Reply::ok("picture"));
    BusyDevice device;
    device.busyMs = 60000;
    int ticks = 0;
    QTimer ticker;
    ticker.setInterval(50);
    connect(&ticker, &QTimer::timeout, [&] { ticks += device.refusals > 0; });
    ticker.start();
    Recorder recorder;
    recorder.onEmptyBlock = [&](bool& cancel) { cancel = ticks >= 8; };
    const Outcome outcome =
        fetch(server.url("/a.jpg"), {.callback = &recorder, .timeout = 200, .body = &device});
    QVERIFY(outcome.failed);
    QCOMPARE(outcome.failureText, QStringLiteral("Скачивание отменено."));
    QVERIFY(device.taken.isEmpty());
    QVERIFY(recorder.received.isEmpty());
}

void tst_httprequest::failedWriteFails() {
    TestHttpServer server;
    server.route("/a.jpg", Reply::ok(testBody(100000)));
    QFile full(QStringLiteral("/dev/full"));
    QVERIFY(full.open(QIODevice::WriteOnly | QIODevice::Unbuffered));
    Recorder recorder;
    const Outcome outcome = fetch(server.url("/a.jpg"), {.callback = &recorder, .body = &full});
    QVERIFY(outcome.flagAgrees);
    QVERIFY(outcome.failed);
    const QString notWritten = QStringLiteral("Не удаётся записать полученные данные.\n");
    QVERIFY2(outcome.failureText.startsWith(notWritten) &&
                 outcome.failureText.size() > notWritten.size(),
             qPrintable(outcome.failureText));
    // A block that could not be written is not reported as received.
    QVERIFY(recorder.received.isEmpty());
}

void tst_httprequest::neverReentered() {
    TestHttpServer server;
    server.route("/a.jpg", Reply::ok("picture"));
    HTTPRequest request;
    Recorder recorder;
    bool refused = false;
    recorder.onReceived = [&](bool&) {
        QBuffer other;
        other.open(QIODevice::WriteOnly);
        try {
            (void)request.SendRequest(QStringLiteral("127.0.0.1"), server.port(),
                                      QStringLiteral("GET"), QStringLiteral("/a.jpg"),
                                      QStringLiteral("HTTP/1.1"), 30000, QString(), nullptr,
                                      &other);
        } catch (const LibraryError&) {
            refused = true;
        }
    };
    const Outcome outcome = fetch(request, server.url("/a.jpg"), {.callback = &recorder});
    QVERIFY(refused);
    QVERIFY2(!outcome.failed, qPrintable(outcome.failureText));
    QCOMPARE(outcome.body, QByteArray("picture"));
    QCOMPARE(server.requestCount(), 1);
}

void tst_httprequest::callbackExceptionLeavesTheRequestUsable() {
    TestHttpServer server;
    server.route("/a.jpg", Reply::ok("picture"));
    HTTPRequest request;
    Recorder thrower;
    thrower.onReceived = [](bool&) { throw std::runtime_error("callback failed"); };
    QVERIFY_THROWS_EXCEPTION(std::runtime_error,
                             fetch(request, server.url("/a.jpg"), {.callback = &thrower}));
    QVERIFY(request.Failed());

    const Outcome again = fetch(request, server.url("/a.jpg"));
    QVERIFY2(!again.failed, qPrintable(again.failureText));
    QCOMPARE(again.body, QByteArray("picture"));
}

void tst_httprequest::unusableArgumentsThrow_data() {
    QTest::addColumn<QString>("method");
    QTest::addColumn<QString>("version");
    QTest::addColumn<int>("timeout");
    QTest::addColumn<bool>("withBody");
    QTest::addColumn<QString>("objectPath"); // empty: SplitURL's
    QTest::newRow("POST") << "POST"
                          << "HTTP/1.1" << 30000 << true << "";
    QTest::newRow("HTTP/2") << "GET"
                            << "HTTP/2" << 30000 << true << "";
    QTest::newRow("no timeout") << "GET"
                                << "HTTP/1.1" << 0 << true << "";
    QTest::newRow("no body device") << "GET"
                                    << "HTTP/1.1" << 30000 << false << "";
    // The request fetches the URL that SplitURL took apart, and no other.
    QTest::newRow("another object path") << "GET"
                                         << "HTTP/1.1" << 30000 << true << "/b.jpg";
}

void tst_httprequest::unusableArgumentsThrow() {
    QFETCH(QString, method);
    QFETCH(QString, version);
    QFETCH(int, timeout);
    QFETCH(bool, withBody);
    QFETCH(QString, objectPath);
    TestHttpServer server;
    Sending sending{.timeout = timeout, .method = method, .version = version};
    if (!withBody)
        sending.body = nullptr;
    if (!objectPath.isEmpty())
        sending.objectPath = objectPath;
    QVERIFY_THROWS_EXCEPTION(LibraryError, fetch(server.url("/a.jpg"), sending));
    QCOMPARE(server.requestCount(), 0);
}

QTEST_GUILESS_MAIN(tst_httprequest)
#include "tst_httprequest.moc"
