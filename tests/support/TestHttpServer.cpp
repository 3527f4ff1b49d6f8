/*
 * Runs a scripted HTTP server on one thread: serve() accepts a connection, and answer() reads the
 * request, records it, looks up its reply and sends head, body and ending before the next
 * connection is taken. The routes, the recorded requests and the count of releases are shared with
 * the test's thread under m_mutex. The loops look at m_stopping between short socket calls, and
 * m_wake ends the waits that are not on a socket, so the destructor can join the thread soon.
 */
#include "support/TestHttpServer.h"

#include <algorithm>
#include <chrono>
#include <limits>

namespace {

// How often blocking socket calls come back to look whether the server is stopping.
constexpr int TickMs = 20;

QByteArray reasonPhrase(int status) {
    switch (status) {
    case 200:
        return "OK";
    case 206:
        return "Partial Content";
    case 301:
        return "Moved Permanently";
    case 302:
        return "Found";
    case 304:
        return "Not Modified";
    case 404:
        return "Not Found";
    case 500:
        return "Internal Server Error";
    default:
        return "Status";
    }
}

} // namespace

TestHttpServer::Reply TestHttpServer::Reply::ok(const QByteArray& body) {
    Reply reply;
    reply.body = body;
    return reply;
}

TestHttpServer::Reply TestHttpServer::Reply::redirect(const QByteArray& location, int status) {
    Reply reply;
    reply.status = status;
    reply.headers.append({"Location", location});
    reply.body = "moved";
    return reply;
}

TestHttpServer::Reply TestHttpServer::Reply::error(int status) {
    Reply reply;
    reply.status = status;
    reply.body = "<html><body>error " + QByteArray::number(status) + "</body></html>";
    return reply;
}

// When a name occurs more than once, the first line wins.
QByteArray TestHttpServer::Request::header(const QByteArray& name) const {
    for (const auto& [key, value] : headers) {
        if (key.compare(name, Qt::CaseInsensitive) == 0)
            return value;
    }
    return {};
}

TestHttpServer::TestHttpServer() {
    QByteArray error;
    m_listener = TestSocket::listenOnLoopback(m_port, error);
    if (m_listener == TestSocket::Invalid)
        qFatal("the test server cannot listen on 127.0.0.1: %s", error.constData());
    // Started last, since serve() uses the listener at once.
    m_thread = std::thread([this] { serve(); });
}

TestHttpServer::~TestHttpServer() {
    {
        const std::lock_guard lock(m_mutex);
        // Set under the mutex although it is atomic: otherwise a waiter that has just checked its
        // condition, but does not sleep yet, could miss the wake-up.
        m_stopping = true;
    }
    m_wake.notify_all();
    m_thread.join();
    // Closed only after the join, because serve() accepts on it until it ends.
    TestSocket::close(m_listener);
}

QString TestHttpServer::url(const QByteArray& target) const {
    return QStringLiteral("http://127.0.0.1:%1%2").arg(m_port).arg(QString::fromLatin1(target));
}

void TestHttpServer::route(const QByteArray& target, const Reply& reply) {
    const std::lock_guard lock(m_mutex);
    // Replaces an earlier reply for the same target; an answer already under way keeps its own
    // copy.
    m_routes.insert(target, reply);
}

void TestHttpServer::release() {
    {
        const std::lock_guard lock(m_mutex);
        // A count rather than a flag: a release that comes before the hold is kept, and two
        // releases let two holds go on.
        ++m_releases;
    }
    m_wake.notify_all();
}

QList<TestHttpServer::Request> TestHttpServer::requests() const {
    const std::lock_guard lock(m_mutex);
    return m_requests;
}

qsizetype TestHttpServer::requestCount() const {
    const std::lock_guard lock(m_mutex);
    return m_requests.size();
}

void TestHttpServer::serve() {
    while (!m_stopping) {
        const TestSocket::Handle connection = TestSocket::acceptWithin(m_listener, TickMs);
        if (connection == TestSocket::Invalid)
            continue;
        TestSocket::setTimeouts(connection, TickMs);
        answer(connection);
    }
}

void TestHttpServer::answer(TestSocket::Handle connection) {
    Request request;
    if (!readRequest(connection, request)) {
        TestSocket::close(connection);
        return;
    }
    // The default for targets without a route. The reply is copied under the lock and sent without
    // it, so the test can call route() or release() while a body goes out.
    Reply reply = Reply::error(404);
    {
        const std::lock_guard lock(m_mutex);
        m_requests.append(request);
        reply = m_routes.value(request.target, reply);
    }

    QByteArray head = "HTTP/1.1 " + QByteArray::number(reply.status) + ' ' +
                      (reply.reason.isNull() ? reasonPhrase(reply.status) : reply.reason) + "\r\n";
    // With UntilClose neither header is written, so only the end of the connection tells the
    // client where the body ends.
    if (reply.framing == Framing::ContentLength)
        head +=
            "Content-Length: " +
            QByteArray::number(reply.contentLength >= 0 ? reply.contentLength : reply.body.size()) +
            "\r\n";
    if (reply.framing == Framing::Chunked)
        head += "Transfer-Encoding: chunked\r\n";
    for (const auto& [name, value] : reply.headers)
        head += name + ": " + value + "\r\n";
    head += "Connection: close\r\n\r\n";
    if (sendAll(connection, head))
        sendBody(connection, reply);

    switch (reply.ending) {
    case Ending::Stall:
        waitUntilClientGoes(connection);
        break;
    case Ending::Reset:
        // Only prepares the socket; the close() below carries out the reset.
        TestSocket::resetOnClose(connection);
        break;
    case Ending::Close:
        TestSocket::shutdownSending(connection);
        break;
    }
    TestSocket::close(connection);
}

bool TestHttpServer::readRequest(TestSocket::Handle connection, Request& request) {
    QByteArray received;
    // The head may arrive in several pieces. A count of 0 or Failed gives the connection up; other
    // counts below zero just lead to another look at m_stopping.
    while (!m_stopping && !received.contains("\r\n\r\n")) {
        char buffer[4096];
        const qint64 count = TestSocket::receive(connection, buffer, sizeof buffer);
        if (count == 0 || count == TestSocket::Failed)
            return false;
        if (count > 0)
            received.append(buffer, count);
    }
    // Anything after the blank line is ignored. The lines are split at the line feed alone, and
    // trimmed() takes off the carriage return left at their ends.
    const QList<QByteArray> lines = received.left(received.indexOf("\r\n\r\n")).split('\n');
    const QList<QByteArray> requestLine = lines.value(0).trimmed().split(' ');
    if (requestLine.size() != 3)
        return false;
    request.method = requestLine.at(0);
    request.target = requestLine.at(1);
    request.version = requestLine.at(2);
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const qsizetype colon = lines.at(i).indexOf(':');
        if (colon > 0)
            request.headers.append(
                {lines.at(i).left(colon).trimmed(), lines.at(i).mid(colon + 1).trimmed()});
    }
    return true;
}

void TestHttpServer::sendBody(TestSocket::Handle connection, const Reply& reply) {
    const qint64 bodySize = reply.body.size();
    // The number of bytes to send, chunk framing not counted. A cut goes before endless, so an
    // endless reply with a cut still ends.
    const qint64 end = reply.cutAfter >= 0 ? reply.cutAfter
                       : reply.endless     ? std::numeric_limits<qint64>::max()
                                           : bodySize;
    // True once no hold is to come, so also from the start when none was asked for.
    bool held = reply.holdAfter < 0;
    qint64 sent = 0;
    while (!m_stopping) {
        // Checked before the end of the body, so a hold at exactly the body's size still happens,
        // before the last chunk and the ending; a hold at 0 comes before the first byte.
        if (!held && sent >= reply.holdAfter) {
            waitForRelease();
            held = true;
        }
        // An empty body has to leave here even when endless, since the offset below is a remainder
        // by its size.
        if (sent >= end || bodySize == 0)
            break;
        // A block never runs past the end of the body, the cut or the hold.
        const qint64 offset = sent % bodySize;
        // For a body of 1000 bytes with blockSize 300 and holdAfter 500, the blocks are 300 and
        // 200, then the hold, then 300 and 200. In an endless body the offset returns to 0 after
        // each full pass.
        qint64 size = std::min(bodySize - offset, end - sent);
        if (reply.blockSize > 0)
            size = std::min<qint64>(size, reply.blockSize);
        if (!held)
            size = std::min(size, reply.holdAfter - sent);
        pause(reply.blockPauseMs);
        QByteArray block = reply.body.mid(offset, size);
        // Chunk sizes are written in hexadecimal: a block of 300 bytes is announced as 12c.
        if (reply.framing == Framing::Chunked)
            block = QByteArray::number(size, 16) + "\r\n" + block + "\r\n";
        if (!sendAll(connection, block))
            return;
        sent += size;
    }
    // A cut body goes without the last chunk, by which the client can tell that it is incomplete.
    if (reply.framing == Framing::Chunked && reply.cutAfter < 0 && !m_stopping)
        sendAll(connection, "0\r\n\r\n");
}

// A send may take only part of the data, so it goes on from `done`. False means that the client
// has gone or the server is stopping, and the caller sends no more.
bool TestHttpServer::sendAll(TestSocket::Handle connection, const QByteArray& data) {
    qsizetype done = 0;
    while (done < data.size()) {
        if (m_stopping)
            return false;
        const qint64 count =
            TestSocket::send(connection, data.constData() + done, data.size() - done);
        if (count == TestSocket::Failed)
            return false; // the client has gone
        if (count > 0)
            done += count;
    }
    return true;
}

void TestHttpServer::waitForRelease() {
    std::unique_lock lock(m_mutex);
    // Returns at once when a release is already counted. When the server stops without one, the
    // wait ends and nothing is taken from the count.
    m_wake.wait(lock, [this] { return m_stopping || m_releases > 0; });
    if (m_releases > 0)
        --m_releases;
}

void TestHttpServer::pause(int milliseconds) {
    // Waits on m_wake instead of sleeping, so that the destructor cuts a long pause short; a
    // release() wakes it too, but the condition sends it back to waiting.
    std::unique_lock lock(m_mutex);
    m_wake.wait_for(lock, std::chrono::milliseconds(milliseconds),
                    [this] { return m_stopping.load(); });
}

// Whatever the client still sends is read and dropped; only its closing, a failure or the server's
// stop ends the silence.
void TestHttpServer::waitUntilClientGoes(TestSocket::Handle connection) {
    char buffer[4096];
    while (!m_stopping) {
        const qint64 count = TestSocket::receive(connection, buffer, sizeof buffer);
        if (count == 0 || count == TestSocket::Failed)
            return;
    }
}
