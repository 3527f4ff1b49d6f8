#pragma once
// An HTTP/1.1 server for the tests on 127.0.0.1, on an ephemeral port and a thread of its own,
// so that it answers while the test's thread waits inside a request. Each target answers as the
// test scripts it, every other one with 404; every request seen is recorded. Connections are
// served one after the other and closed after each answer.

#include "support/TestSocket.h"

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <QByteArray>
#include <QHash>
#include <QList>
#include <QString>
#include <thread>
#include <utility>

class TestHttpServer {
public:
    // How the end of the body is told: by its Content-Length, by chunks, or by closing.
    enum class Framing { ContentLength, Chunked, UntilClose };
    // How the connection ends after the body (or the part of it that is sent): closed, reset
    // (RST), or left open in silence until the client goes.
    enum class Ending { Close, Reset, Stall };

    struct Reply {
        int status = 200;
        // The status line's reason phrase; null: the usual one of the status.
        QByteArray reason;
        QByteArray body;
        Framing framing = Framing::ContentLength;
        // The Content-Length announced; -1: the body's size.
        qint64 contentLength = -1;
        // Further header lines, as name and value.
        QList<std::pair<QByteArray, QByteArray>> headers;
        // The body goes out in blocks of this size (one chunk each when chunked), each after a
        // pause of blockPauseMs; 0: in one piece.
        qsizetype blockSize = 0;
        int blockPauseMs = 0;
        // Only this many bytes of the body are sent (no final chunk when chunked); -1: all.
        qint64 cutAfter = -1;
        Ending ending = Ending::Close;
        // The body is sent again and again until the client goes.
        bool endless = false;
        // Once this many bytes of the body are out, the server waits for release(); -1: never.
        qint64 holdAfter = -1;

        static Reply ok(const QByteArray& body);
        static Reply redirect(const QByteArray& location, int status = 302);
        static Reply error(int status);
    };

    struct Request {
        QByteArray method;
        QByteArray target;
        QByteArray version;
        QList<std::pair<QByteArray, QByteArray>> headers;
        // The value of the header line of that name (any letter case), or a null array.
        QByteArray header(const QByteArray& name) const;
    };

    TestHttpServer();
    ~TestHttpServer();
    TestHttpServer(const TestHttpServer&) = delete;
    TestHttpServer& operator=(const TestHttpServer&) = delete;

    quint16 port() const { return m_port; }
    // "http://127.0.0.1:<port>" followed by the target.
    QString url(const QByteArray& target) const;

    // The answer to requests for the target (path and query as the request line has them).
    void route(const QByteArray& target, const Reply& reply);
    // Lets one reply that holds go on (now or, when none holds yet, the next that does).
    void release();

    QList<Request> requests() const;
    qsizetype requestCount() const;

private:
    void serve();
    void answer(TestSocket::Handle connection);
    bool readRequest(TestSocket::Handle connection, Request& request);
    void sendBody(TestSocket::Handle connection, const Reply& reply);
    bool sendAll(TestSocket::Handle connection, const QByteArray& data);
    void waitForRelease();
    void pause(int milliseconds);
    void waitUntilClientGoes(TestSocket::Handle connection);

    TestSocket::Handle m_listener = TestSocket::Invalid;
    quint16 m_port = 0;
    std::atomic<bool> m_stopping = false;

    mutable std::mutex m_mutex;
    std::condition_variable m_wake;
    QHash<QByteArray, Reply> m_routes;
    QList<Request> m_requests;
    int m_releases = 0;

    std::thread m_thread;
};
