#pragma once
// The few socket calls of the test server, over the system's sockets (POSIX or Winsock), chosen
// by CMake per platform.

#include <cstdint>
#include <QByteArray>
#include <QtGlobal>

namespace TestSocket {

using Handle = std::intptr_t;
constexpr Handle Invalid = -1;

// What receive and send return besides a count of bytes.
constexpr qint64 TimedOut = -1;
constexpr qint64 Failed = -2;

// A socket listening on 127.0.0.1 at an ephemeral port (put in `port`), or Invalid with the
// system's reason in `error`. `backlog` is listen()'s: on Linux 0 holds one connection.
Handle listenOnLoopback(quint16& port, QByteArray& error, int backlog = 16);
// A connection to 127.0.0.1 at `port`, or Invalid.
Handle connectToLoopback(quint16 port);
// A connection accepted within `milliseconds`, or Invalid.
Handle acceptWithin(Handle listener, int milliseconds);
// Blocking calls on the socket come back after `milliseconds` at most.
void setTimeouts(Handle socket, int milliseconds);
// Bytes received, 0 once the peer has closed, TimedOut or Failed.
qint64 receive(Handle socket, char* buffer, qint64 size);
// Bytes sent, TimedOut or Failed (the peer has gone).
qint64 send(Handle socket, const char* data, qint64 size);
// Ends the sending direction: the peer reads the end of the stream.
void shutdownSending(Handle socket);
// Closing the socket resets the connection (RST) instead of ending it.
void resetOnClose(Handle socket);
void close(Handle socket);

} // namespace TestSocket
