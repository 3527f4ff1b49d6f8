#pragma once
// The transfer behind HTTPRequest::SendRequest, on the caller's thread.

#include "libraries/Quillet/CurlLibrary.h"
#include "libraries/Result.h"

#include <memory>
#include <QByteArray>
#include <QElapsedTimer>
#include <QString>

class IHTTPRequestCallback;
class QIODevice;

// One run of libcurl. Its callbacks only collect what arrives; the blocks are handed over, the
// body written and the window's events let through between libcurl's calls, so that an event
// handler may show a modal box, and a callback throw, without libcurl's code on the stack.
class CurlTransfer {
public:
    CurlTransfer(const CurlLibrary::Functions& curl, IHTTPRequestCallback* callback,
                 QIODevice* body, int timeout)
        : m_curl(curl), m_easy(curl.easy_init(), curl.easy_cleanup),
          m_multi(curl.multi_init(), curl.multi_cleanup), m_callback(callback), m_body(body),
          m_timeout(timeout) {}
    ~CurlTransfer() {
        if (m_added)
            m_curl.multi_remove_handle(m_multi.get(), m_easy.get());
    }
    CurlTransfer(const CurlTransfer&) = delete;
    CurlTransfer& operator=(const CurlTransfer&) = delete;

    Result<> setUp(CURLU* url, long httpVersion, const QString& userAgent);
    Result<> run();

private:
    template <typename T> void setOption(CURLoption option, T value);
    // Lets libcurl move what it can, then waits up to a poll's time for the network, unless a
    // transfer let go on has data held back; `waitedMs` is the time it waited.
    Result<> perform(int& running, qint64& waitedMs);
    Failure<QString> multiFailure(CURLMcode code) const;
    // How libcurl ended the transfer, or why libcurl's callbacks had it stop.
    Result<> outcome();
    // Hands over the blocks that are due (at the end, all); fails when the transfer must stop.
    Result<> handOver(bool atEnd);
    // Gives the callback its chance to cancel while nothing arrives (connecting, a silent
    // server, a stall): an empty block with the counts as they stand.
    Result<> askCallback();
    curl_off_t announcedSize() const;
    // Whether the final answer's status is 2xx with the whole content; an error page is not the
    // file asked for, an answer that says there is none would only empty the file, and a part of
    // it (206, which no plain GET asks for) would be saved as the whole.
    Result<> statusCheck() const;

    static size_t onBody(char* data, size_t size, size_t count, void* self);
    static size_t onHeader(char* data, size_t size, size_t count, void* self);
    static int onDebug(CURL* handle, curl_infotype type, char* data, size_t size, void* self);

    const CurlLibrary::Functions& m_curl;
    std::unique_ptr<CURL, decltype(&curl_easy_cleanup)> m_easy;
    std::unique_ptr<CURLM, decltype(&curl_multi_cleanup)> m_multi;
    bool m_added = false;
    char m_errorBuffer[CURL_ERROR_SIZE] = {};
    // Whether every option was taken.
    Result<> m_setUp;

    IHTTPRequestCallback* m_callback;
    QIODevice* m_body;
    int m_timeout;

    QByteArray m_sentBlock;
    QByteArray m_receivedBlock;
    qint64 m_sentBytes = 0;
    qint64 m_receivedBytes = 0;
    QElapsedTimer m_sinceHandOver;
    // Something was received or sent since the last look; the request has gone out.
    bool m_active = false;
    bool m_requestSent = false;
    bool m_statusChecked = false;
    QByteArray m_statusLine;
    // How much of the received block the device has taken; whether libcurl holds the rest of the
    // body back until the device has taken the block.
    qint64 m_blockWritten = 0;
    bool m_paused = false;
    bool m_resumed = false;
    // Why libcurl's own callbacks had the transfer stop.
    Result<> m_refused;
};
