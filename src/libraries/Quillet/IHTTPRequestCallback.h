#pragma once
// What an HTTP request reports to its caller while it runs, on the caller's thread.
//
// Re-entrancy. The running request owns the thread's event pump: between libcurl's calls,
// whether it waits on the network or for the body's device, it lets events through every
// AskIntervalMs and then asks the callback with an empty block. So a callback
// - does not let events through itself (no processEvents, event loop or modal box): the request
//   does so at its own pace, and a pump inside a callback would run the caller's handlers while
//   the request is in the middle of handing a block over;
// - only shows the progress and answers Cancel; it may throw, which ends the send failed and
//   goes on to the caller of SendRequest;
// - never sends again with the request that calls it, which throws LibraryError.
// While the request pumps, the caller's other handlers run in the middle of SendRequest, and the
// caller keeps them harmless; the window does so through its busy state:
// - Esc only notes a cancel, which the callback passes on at the next ask, some milliseconds on;
// - closing the window is refused, so the callback outlives the request; the end of the session
//   notes a cancel;
// - the inputs that would start a second download or conversion are disabled; a drop may still
//   change the boxes' text, and the download keeps its own copy of the URL;
// - a modal box that such a handler opens (a dropped link's error) holds the transfer until it
//   is closed; that time is not counted as the server's silence.
// Whoever waits on the caller's thread for something else in the request's place (the download
// for its file's steps) pumps and asks the same way and as often, and the same rules hold there.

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
