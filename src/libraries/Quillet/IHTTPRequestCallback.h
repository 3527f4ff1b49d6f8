#pragma once
// What an HTTP request reports to its caller while it runs, on the caller's thread.

#include <QByteArrayView>
#include <QtGlobal>

class IHTTPRequestCallback {
public:
    // How often, in milliseconds, a running request lets events through and then asks the
    // callback with an empty block.
    static constexpr int AskIntervalMs = 5;

    // A block of the response body: what arrived since the last call. ReceivedBytes counts the
    // body so far, this block included; TotalBytes is the body's announced size, 0 or less when
    // the server gave none (or has not answered yet). Setting Cancel stops the transfer, which
    // then counts as failed. Also called with an empty block and the counts unchanged right after
    // the request has let events through, connecting and waiting included, so that a cancel is
    // never held up until data comes.
    virtual void BlockReceived(QByteArrayView Block, qint64 ReceivedBytes, qint64 TotalBytes,
                               bool& Cancel) = 0;
    // A block of the request (its header lines, once for each request of a redirect chain).
    // SentBytes counts what was sent so far; TotalBytes is 0 or less, since a redirect may add
    // to it. Setting Cancel stops the transfer, which then counts as failed.
    virtual void BlockSent(QByteArrayView Block, qint64 SentBytes, qint64 TotalBytes,
                           bool& Cancel) = 0;

protected:
    ~IHTTPRequestCallback() = default;
};
