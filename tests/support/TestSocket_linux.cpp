/*
 * Carries out the test server's socket calls with POSIX descriptors. A listener or an outgoing
 * connection comes from the first two calls, and acceptWithin makes connections from the listener.
 * Their bytes then pass through receive and send, which both leave countOrReason to tell a timeout
 * from a failure. Timeouts and the reset are options kept by the kernel, so they must be set
 * before the call that they are to affect.
 */
#include "support/TestSocket.h"

#include <arpa/inet.h>
#include <cerrno>
#include <cstring>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace TestSocket {

namespace {

qint64 countOrReason(ssize_t count) {
    if (count >= 0)
        return count;
    // A blocking call whose timeout runs out fails with EAGAIN. One that a signal interrupts
    // counts as timed out too, so that it does not pass for a lost peer.
    return errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR ? TimedOut : Failed;
}

sockaddr_in loopbackAddress(quint16 port) {
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(port);
    return address;
}

} // namespace

Handle listenOnLoopback(quint16& port, QByteArray& error, int backlog) {
    const int listener = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    // With port 0, bind picks a free port; getsockname then writes it into this same address.
    sockaddr_in address = loopbackAddress(0);
    socklen_t length = sizeof address;
    if (listener < 0 || bind(listener, reinterpret_cast<sockaddr*>(&address), length) != 0 ||
        listen(listener, backlog) != 0 ||
        getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
        error = strerror(errno);
        return Invalid;
    }
    port = ntohs(address.sin_port);
    return listener;
}

Handle connectToLoopback(quint16 port) {
    const int connection = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    const sockaddr_in address = loopbackAddress(port);
    if (connection >= 0 &&
        ::connect(connection, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0)
        return connection;
    if (connection >= 0)
        ::close(connection);
    return Invalid;
}

Handle acceptWithin(Handle listener, int milliseconds) {
    pollfd listening{static_cast<int>(listener), POLLIN, 0};
    if (poll(&listening, 1, milliseconds) <= 0)
        return Invalid;
    // The new descriptor does not take close-on-exec over from the listener, so it is asked for
    // here.
    const int connection = accept4(static_cast<int>(listener), nullptr, nullptr, SOCK_CLOEXEC);
    return connection < 0 ? Invalid : connection;
}

void setTimeouts(Handle socket, int milliseconds) {
    const timeval tick{0, milliseconds * 1000};
    setsockopt(static_cast<int>(socket), SOL_SOCKET, SO_RCVTIMEO, &tick, sizeof tick);
    setsockopt(static_cast<int>(socket), SOL_SOCKET, SO_SNDTIMEO, &tick, sizeof tick);
}

qint64 receive(Handle socket, char* buffer, qint64 size) {
    return countOrReason(recv(static_cast<int>(socket), buffer, static_cast<size_t>(size), 0));
}

qint64 send(Handle socket, const char* data, qint64 size) {
    // Without MSG_NOSIGNAL, sending to a peer that has gone would raise SIGPIPE and by default end
    // the process; now it gives EPIPE, thus Failed.
    return countOrReason(
        ::send(static_cast<int>(socket), data, static_cast<size_t>(size), MSG_NOSIGNAL));
}

void shutdownSending(Handle socket) {
    shutdown(static_cast<int>(socket), SHUT_WR);
}

void resetOnClose(Handle socket) {
    // Lingering on, for zero seconds: close then drops unsent data and sends RST.
    const linger abort{1, 0};
    setsockopt(static_cast<int>(socket), SOL_SOCKET, SO_LINGER, &abort, sizeof abort);
}

void close(Handle socket) {
    ::close(static_cast<int>(socket));
}

} // namespace TestSocket
