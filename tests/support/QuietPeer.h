#pragma once
// A network peer for the faults that an HTTP server cannot show: silence at any stage, and a
// connection that never completes.

#include "support/TestSocket.h"

#include <QByteArray>
#include <QString>
#include <QtGlobal>

// A peer on 127.0.0.1 that says only what the test gives it, then nothing more. With a full
// backlog, a new connection to it is never completed: Linux drops its SYNs (under Wine too,
// whose sockets are Linux's; Windows itself refuses it).
class QuietPeer {
public:
    explicit QuietPeer(bool fullBacklog) {
        QByteArray error;
        // A backlog of 0 holds one connection that nobody accepts.
        m_listener = TestSocket::listenOnLoopback(m_port, error, fullBacklog ? 0 : 16);
        if (m_listener == TestSocket::Invalid)
            qWarning("the peer cannot listen: %s", error.constData());
        else if (fullBacklog)
            m_filler = TestSocket::connectToLoopback(m_port);
    }
    ~QuietPeer() {
        for (TestSocket::Handle socket : {m_connection, m_filler, m_listener})
            if (socket != TestSocket::Invalid)
                TestSocket::close(socket);
    }
    QuietPeer(const QuietPeer&) = delete;
    QuietPeer& operator=(const QuietPeer&) = delete;

    QString url() const { return QStringLiteral("http://127.0.0.1:%1/a.jpg").arg(m_port); }

    // Accepts the client once it has connected and sends it the bytes; true from then on.
    bool answer(const QByteArray& bytes) {
        if (m_connection == TestSocket::Invalid) {
            m_connection = TestSocket::acceptWithin(m_listener, 0);
            if (m_connection == TestSocket::Invalid)
                return false;
            if (TestSocket::send(m_connection, bytes.constData(), bytes.size()) != bytes.size())
                qWarning("the peer could not send its bytes");
        }
        return true;
    }

private:
    TestSocket::Handle m_listener = TestSocket::Invalid;
    TestSocket::Handle m_filler = TestSocket::Invalid;
    TestSocket::Handle m_connection = TestSocket::Invalid;
    quint16 m_port = 0;
};
