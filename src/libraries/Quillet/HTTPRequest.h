#pragma once
// One HTTP transfer on libcurl (loaded at the first use), run on the caller's (GUI) thread.

#include "libraries/Quillet/CurlUrl.h"
#include "libraries/Result.h"

#include <QString>

class IHTTPRequestCallback;
class QCoreApplication;
class QIODevice;

// Only http and https are fetched, also on redirects (at most 10 of them); TLS certificates and
// host names are verified. The body goes block by block into the device that the caller gives,
// so it never sits in memory whole.
class HTTPRequest {
public:
    HTTPRequest() = default;
    HTTPRequest(const HTTPRequest&) = delete;
    HTTPRequest& operator=(const HTTPRequest&) = delete;

    // Takes the URL apart into its scheme, server, port (the scheme's default where the URL gives
    // none) and object path (path and query). False, with the parts emptied, for a URL that may
    // not be fetched. The request keeps the URL as taken apart for SendRequest, or why it was
    // refused.
    bool SplitURL(const QString& URL, QString& Scheme, QString& ServerName, int& Port,
                  QString& ObjectPath);

    // The agent text of the application: its name and version, and libcurl's.
    static QString BuildUserAgent(const QCoreApplication& application);

    // Sends one request for the URL of the last SplitURL, given back as its server, port and
    // object path, and returns when the transfer has ended: complete, or failed (see Failed) with
    // the reason (see FailureReasons): why libcurl could not be loaded or the URL was refused,
    // libcurl's error, the server's status, or why a write failed.
    // Method is "GET"; Version "HTTP/1.0" or "HTTP/1.1". Timeout, in milliseconds, limits both the
    // connection and any wait in which nothing at all is received or sent; time spent in the
    // callbacks does not count, nor time in which the program itself was held up (stopped,
    // swapped out). While it runs, whether it waits on the network or for Body, window events are
    // let through about every IHTTPRequestCallback::AskIntervalMs, and each time Callback (may be
    // null) is asked with an empty block, so it can cancel at any stage. The body is written into
    // Body as it arrives (a device that takes nothing for now gets the block again later, while
    // libcurl holds the rest back), and each block is handed to Callback. Throws LibraryError for
    // an argument it cannot use (parts other than those of the last SplitURL among them), or when
    // called again while it runs.
    Result<> SendRequest(const QString& ServerName, int Port, const QString& Method,
                         const QString& ObjectPath, const QString& Version, int Timeout,
                         const QString& UserAgent, IHTTPRequestCallback* Callback, QIODevice* Body);

    // True when the last send brought no complete body: libcurl could not be loaded, the URL was
    // refused, the connection failed or ended early, the body was shorter than announced, the
    // timeout ran out, a callback cancelled, the final status was not 2xx or was one that says
    // there is no content (204, 205) or brings a part of it alone (206), or the body could not be
    // written. A callback that throws
    // leaves it failed too.
    bool Failed() const { return m_failed; }

private:
    Result<> send(long httpVersion, int timeout, const QString& userAgent,
                  IHTTPRequestCallback* callback, QIODevice* body);

    // The URL of the last SplitURL, as SendRequest fetches it.
    Result<CurlUrl::Parsed> m_url = failure(QStringLiteral("URL не был разобран перед отправкой."));
    bool m_sending = false;
    bool m_failed = false;
};
