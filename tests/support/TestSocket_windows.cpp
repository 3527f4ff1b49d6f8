/*
 * Carries out the test server's socket calls with Winsock. The two calls that make sockets start
 * Winsock first, and the others rely on that, since they work on a socket made before. Results of
 * receive and send go through countOrReason. The send timeout that setTimeouts stores in the
 * socket is read back by send, which does its own waiting.
 */
#include "support/TestSocket.h"

#include <winsock2.h>

namespace TestSocket {

namespace {

// INVALID_SOCKET has all bits set, so it and Invalid (-1) turn into each other under these casts.
SOCKET native(Handle socket) {
    return static_cast<SOCKET>(socket);
}

qint64 countOrReason(int count) {
    if (count != SOCKET_ERROR)
        return count;
    const int reason = WSAGetLastError();
    return reason == WSAETIMEDOUT || reason == WSAEWOULDBLOCK || reason == WSAEINTR ? TimedOut
                                                                                    : Failed;
}

// Winsock is started once for the test program and left to the end of the process.
bool startWinsock() {
    // The static is initialised once, on the first call, and keeps the outcome: a failed start is
    // not tried again.
    static const bool started = [] {
        WSADATA data;
        return WSAStartup(MAKEWORD(2, 2), &data) == 0;
    }();
    return started;
}

SOCKET newSocket() {
    // Sockets from WSASocketW need the overlapped flag for their send and receive timeouts to
    // work. The other flag keeps child processes from inheriting the socket, which could hold the
    // connection open after close.
    return WSASocketW(AF_INET, SOCK_STREAM, IPPROTO_TCP, nullptr, 0,
                      WSA_FLAG_OVERLAPPED | WSA_FLAG_NO_HANDLE_INHERIT);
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
    if (!startWinsock()) {
        error = "WSAStartup failed";
        return Invalid;
    }
    const SOCKET listener = newSocket();
    sockaddr_in address = loopbackAddress(0);
    int length = sizeof address;
    if (listener == INVALID_SOCKET ||
        bind(listener, reinterpret_cast<sockaddr*>(&address), length) != 0 ||
        listen(listener, backlog) != 0 ||
        getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
        error = "Winsock error " + QByteArray::number(WSAGetLastError());
        return Invalid;
    }
    port = ntohs(address.sin_port);
    return static_cast<Handle>(listener);
}

Handle connectToLoopback(quint16 port) {
    if (!startWinsock())
        return Invalid;
    const SOCKET connection = newSocket();
    const sockaddr_in address = loopbackAddress(port);
    if (connection != INVALID_SOCKET &&
        ::connect(connection, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0)
        return static_cast<Handle>(connection);
    if (connection != INVALID_SOCKET)
        closesocket(connection);
    return Invalid;
}

Handle acceptWithin(Handle listener, int milliseconds) {
    WSAPOLLFD listening{native(listener), POLLRDNORM, 0};
    if (WSAPoll(&listening, 1, milliseconds) <= 0)
        return Invalid;
    const SOCKET connection = accept(native(listener), nullptr, nullptr);
    return connection == INVALID_SOCKET ? Invalid : static_cast<Handle>(connection);
}

void setTimeouts(Handle socket, int milliseconds) {
    // Winsock takes these timeouts as a DWORD of milliseconds, not as a timeval.
    const DWORD tick = static_cast<DWORD>(milliseconds);
    setsockopt(native(socket), SOL_SOCKET, SO_RCVTIMEO, reinterpret_cast<const char*>(&tick),
               sizeof tick);
    setsockopt(native(socket), SOL_SOCKET, SO_SNDTIMEO, reinterpret_cast<const char*>(&tick),
               sizeof tick);
}

qint64 receive(Handle socket, char* buffer, qint64 size) {
    return countOrReason(recv(native(socket), buffer, static_cast<int>(size), 0));
}

// A blocking send that times out leaves the socket indeterminate: it may have sent part of the
// data without telling how much (Wine's does, and the peer then got bytes twice). So the send
// waits for room itself, within the send timeout, and then sends what fits without blocking.
qint64 send(Handle socket, const char* data, qint64 size) {
    DWORD timeout = 0;
    int length = sizeof timeout;
    getsockopt(native(socket), SOL_SOCKET, SO_SNDTIMEO, reinterpret_cast<char*>(&timeout), &length);
    WSAPOLLFD writable{native(socket), POLLWRNORM, 0};
    // A send timeout of 0 means no limit, but WSAPoll would return at once on 0, so it becomes -1,
    // which waits without end. A timeout of 250 stays 250.
    const int ready = WSAPoll(&writable, 1, timeout == 0 ? -1 : static_cast<int>(timeout));
    // Nothing has been handed to the socket yet, so after TimedOut the caller can offer the same
    // bytes again without sending any twice.
    if (ready <= 0)
        return ready == 0 ? TimedOut : Failed;
    u_long nonBlocking = 1;
    ioctlsocket(native(socket), FIONBIO, &nonBlocking);
    // The count may be less than `size`, and the caller has to send the rest. The error is read
    // inside countOrReason, before the next ioctlsocket can replace it.
    const qint64 count = countOrReason(::send(native(socket), data, static_cast<int>(size), 0));
    // Back to blocking: otherwise a receive with no data waiting would report TimedOut at once
    // instead of waiting for its timeout.
    nonBlocking = 0;
    ioctlsocket(native(socket), FIONBIO, &nonBlocking);
    return count;
}

void shutdownSending(Handle socket) {
    shutdown(native(socket), SD_SEND);
}

void resetOnClose(Handle socket) {
    const linger abort{1, 0};
    setsockopt(native(socket), SOL_SOCKET, SO_LINGER, reinterpret_cast<const char*>(&abort),
               sizeof abort);
}

void close(Handle socket) {
    closesocket(native(socket));
}

} // namespace TestSocket
