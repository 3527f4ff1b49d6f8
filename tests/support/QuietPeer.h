#pragma once
// A network peer for the faults that an HTTP server cannot show: silence at any stage, and a
// connection that never completes.

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <QByteArray>
#include <QString>
#include <QtGlobal>
#include <sys/socket.h>
#include <unistd.h>

// A peer on 127.0.0.1 that says only what the test gives it, then nothing more. With a full
// backlog, a new connection to it is never completed: the kernel drops its SYNs.
class QuietPeer {
public:
    explicit QuietPeer(bool fullBacklog) {
        m_listener = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t size = sizeof address;
        bind(m_listener, reinterpret_cast<sockaddr*>(&address), size);
        listen(m_listener, 0);
        getsockname(m_listener, reinterpret_cast<sockaddr*>(&address), &size);
        m_port = ntohs(address.sin_port);
        // A backlog of 0 holds one connection that nobody accepts.
        if (fullBacklog) {
            m_filler = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
            ::connect(m_filler, reinterpret_cast<sockaddr*>(&address), size);
        } else {
            fcntl(m_listener, F_SETFL, O_NONBLOCK);
        }
    }
    ~QuietPeer() {
        for (int descriptor : {m_connection, m_filler, m_listener})
            if (descriptor >= 0)
                close(descriptor);
    }
    QuietPeer(const QuietPeer&) = delete;
    QuietPeer& operator=(const QuietPeer&) = delete;

    QString url() const { return QStringLiteral("http://127.0.0.1:%1/a.jpg").arg(m_port); }

    // Accepts the client once it has connected and sends it the bytes; true from then on.
    bool answer(const QByteArray& bytes) {
        if (m_connection < 0) {
            m_connection = accept4(m_listener, nullptr, nullptr, SOCK_CLOEXEC);
            if (m_connection < 0)
                return false;
            if (send(m_connection, bytes.constData(), size_t(bytes.size()), MSG_NOSIGNAL) !=
                bytes.size())
                qWarning("the peer could not send its bytes");
        }
        return true;
    }

private:
    int m_listener = -1;
    int m_filler = -1;
    int m_connection = -1;
    quint16 m_port = 0;
};
