#pragma once
// Bytes for the body of a test server's reply.

#include <QByteArray>

// The same bytes on every call for a size: every byte value first, then bytes that repeat no
// pattern, so that a byte lost, doubled or moved shows in a comparison.
inline QByteArray testBody(qsizetype size) {
    QByteArray bytes(size, Qt::Uninitialized);
    quint32 state = 12345;
    for (qsizetype i = 0; i < size; ++i) {
        state = state * 1664525u + 1013904223u;
        bytes[i] = static_cast<char>(i < 256 ? i : state >> 24);
    }
    return bytes;
}
