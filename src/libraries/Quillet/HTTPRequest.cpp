#include "libraries/Quillet/HTTPRequest.h"

#include "libraries/LibraryError.h"
#include "libraries/Quillet/CurlLibrary.h"
#include "libraries/Quillet/FailureReasons.h"
#include "libraries/Quillet/IHTTPRequestCallback.h"
#include "libraries/Quillet/UrlCheck.h"

#include <memory>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QIODevice>
#include <QScopeGuard>
#include <QThread>
#include <utility>

namespace {

// A received block is handed over once this much has come, or once this long has passed since
// the last one: often enough for a live display, seldom enough that a fast transfer does not
// spend its time redrawing.
constexpr qsizetype BlockBytes = qsizetype{256} * 1024;
constexpr qint64 BlockIntervalMs = 16;
// The most that waits for a busy device before libcurl is asked to hold the rest back.
constexpr qsizetype PausedBytes = 8 * BlockBytes;
// The longest wait for the network in one go, and the least time between two event pumps:
// together they let window events through about every 10 ms, also while blocks stream in.
constexpr int PollMs = 5;
// The same while the transfer waits for the disk: nothing wakes the poll when the disk has
// caught up, so it looks again soon.
constexpr int DiskPollMs = 1;
constexpr qint64 PumpIntervalMs = 5;
constexpr long MaxRedirects = 10;
constexpr char Protocols[] = "http,https";

[[noreturn]] void refuse(const QString& reason) {
    throw LibraryError(LibraryError::InvalidArgument, QStringLiteral("HTTPRequest::SendRequest"),
                       reason);
}

long curlHttpVersion(const QString& version) {
    if (version == QStringLiteral("HTTP/1.1"))
        return CURL_HTTP_VERSION_1_1;
    if (version == QStringLiteral("HTTP/1.0"))
        return CURL_HTTP_VERSION_1_0;
    refuse(QStringLiteral("unsupported HTTP version ") + version);
}

} // namespace

// One run of libcurl. Its callbacks only collect what arrives; the blocks are handed over, and
// the body written, between libcurl's calls, so that a callback may pump events, show a modal
// box or throw without libcurl's code on the stack.
class HTTPRequest::Transfer {
public:
    Transfer(const CurlLibrary::Functions& curl, IHTTPRequestCallback* callback, QIODevice* body,
             int timeout)
        : m_curl(curl), m_easy(curl.easy_init(), curl.easy_cleanup),
          m_multi(curl.multi_init(), curl.multi_cleanup), m_callback(callback), m_body(body),
          m_timeout(timeout) {}
    ~Transfer() {
        if (m_added)
            m_curl.multi_remove_handle(m_multi.get(), m_easy.get());
    }
    Transfer(const Transfer&) = delete;
    Transfer& operator=(const Transfer&) = delete;

    Result<> setUp(CURLU* url, long httpVersion, const QString& userAgent);
    Result<> run();

private:
    template <typename T> void setOption(CURLoption option, T value);
    // Hands over the blocks that are due (at the end, all); fails when the transfer must stop.
    Result<> handOver(bool atEnd);
    // Gives the callback its chance to cancel while nothing arrives (connecting, a silent
    // server, a stall): an empty block with the counts as they stand.
    Result<> askCallback();
    curl_off_t announcedSize() const;
    // Whether the final answer's status is 2xx with content; an error page is not the file asked
    // for, and an answer that says there is none would only empty the file.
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

template <typename T> void HTTPRequest::Transfer::setOption(CURLoption option, T value) {
    if (!m_setUp)
        return;
    // A refused option is never passed over: a refused protocol list, for one, leaves no limit.
    const CURLcode code = m_curl.easy_setopt(m_easy.get(), option, value);
    if (code != CURLE_OK) {
        const curl_easyoption* known = m_curl.easy_option_by_id(option);
        m_setUp = failure(
            FailureReasons::withDetails(QStringLiteral("libcurl не принимает параметр %1.")
                                            .arg(QString::fromLatin1(known ? known->name : "?")),
                                        QString::fromUtf8(m_curl.easy_strerror(code))));
    }
}

Result<> HTTPRequest::Transfer::setUp(CURLU* url, long httpVersion, const QString& userAgent) {
    if (!m_easy || !m_multi)
        return failure(QStringLiteral("Не удаётся начать передачу через libcurl."));
    setOption(CURLOPT_ERRORBUFFER, m_errorBuffer);
    // The URL as SplitURL took it apart: libcurl need not parse its text again.
    setOption(CURLOPT_CURLU, url);
    setOption(CURLOPT_PROTOCOLS_STR, Protocols);
    setOption(CURLOPT_REDIR_PROTOCOLS_STR, Protocols);
    setOption(CURLOPT_FOLLOWLOCATION, 1L);
    setOption(CURLOPT_MAXREDIRS, MaxRedirects);
    setOption(CURLOPT_SSL_VERIFYPEER, 1L);
    setOption(CURLOPT_SSL_VERIFYHOST, 2L);
    setOption(CURLOPT_HTTPGET, 1L);
    setOption(CURLOPT_HTTP_VERSION, httpVersion);
    setOption(CURLOPT_USERAGENT, userAgent.toUtf8().constData());
    setOption(CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(m_timeout));
    setOption(CURLOPT_NOSIGNAL, 1L);
    setOption(CURLOPT_WRITEFUNCTION, &Transfer::onBody);
    setOption(CURLOPT_WRITEDATA, this);
    setOption(CURLOPT_HEADERFUNCTION, &Transfer::onHeader);
    setOption(CURLOPT_HEADERDATA, this);
    // The debug stream is the one place where libcurl shows the request it sends and every
    // byte that moves, which the sent blocks and the timeout need.
    setOption(CURLOPT_DEBUGFUNCTION, &Transfer::onDebug);
    setOption(CURLOPT_DEBUGDATA, this);
    setOption(CURLOPT_VERBOSE, 1L);
    return m_setUp;
}

Result<> HTTPRequest::Transfer::run() {
    CURLMcode multiCode = m_curl.multi_add_handle(m_multi.get(), m_easy.get());
    m_added = multiCode == CURLM_OK;
    m_sinceHandOver.start();
    QElapsedTimer sincePump;
    sincePump.start();
    // Only the time spent waiting on the network counts towards the timeout, not the time
    // that the callbacks or the window's events take.
    qint64 quietMs = 0;
    int running = 1;
    while (multiCode == CURLM_OK && running) {
        QElapsedTimer network;
        network.start();
        multiCode = m_curl.multi_perform(m_multi.get(), &running);
        // A transfer that has just been let go on reads at once: what it holds back is there.
        if (multiCode == CURLM_OK && running && !std::exchange(m_resumed, false))
            multiCode = m_curl.multi_poll(m_multi.get(), nullptr, 0, m_paused ? DiskPollMs : PollMs,
                                          nullptr);
        // Waiting for the disk is no silence of the server's.
        quietMs = m_active || m_paused ? 0 : quietMs + network.elapsed();
        m_active = false;
        if (Result<> handed = handOver(false); !handed)
            return handed;
        if (m_requestSent && quietMs >= m_timeout)
            return failure(QStringLiteral("За %1 мс от сервера ничего не пришло.").arg(m_timeout));
        if (sincePump.elapsed() >= PumpIntervalMs) {
            QCoreApplication::processEvents();
            sincePump.restart();
            if (Result<> asked = askCallback(); !asked)
                return asked;
        }
    }
    if (multiCode != CURLM_OK)
        return failure(
            FailureReasons::withDetails(QStringLiteral("Сбой в libcurl."),
                                        QString::fromUtf8(m_curl.multi_strerror(multiCode))));

    CURLcode result = CURLE_OK;
    int left = 0;
    while (const CURLMsg* message = m_curl.multi_info_read(m_multi.get(), &left)) {
        if (message->msg == CURLMSG_DONE)
            result = message->data.result;
    }
    if (!m_refused)
        return m_refused;
    if (result != CURLE_OK)
        return failure(FailureReasons::ofCurl(
            result,
            QString::fromUtf8(m_errorBuffer[0] ? m_errorBuffer : m_curl.easy_strerror(result))));
    if (Result<> handed = handOver(true); !handed)
        return handed;
    return statusCheck();
}

Result<> HTTPRequest::Transfer::handOver(bool atEnd) {
    bool cancel = false;
    if (!m_sentBlock.isEmpty()) {
        m_sentBytes += m_sentBlock.size();
        if (m_callback)
            m_callback->BlockSent(m_sentBlock, m_sentBytes, -1, cancel);
        m_sentBlock.resize(0);
        if (cancel)
            return failure(FailureReasons::cancelled());
    }
    if (m_receivedBlock.isEmpty() || (!atEnd && m_receivedBlock.size() < BlockBytes &&
                                      m_sinceHandOver.elapsed() < BlockIntervalMs))
        return {};
    // A device that takes nothing now (a disk still busy with the last block) takes the rest at a
    // later round; at the end, the request waits for it with the window's events going on.
    while (m_blockWritten < m_receivedBlock.size()) {
        const qint64 count = m_body->write(m_receivedBlock.constData() + m_blockWritten,
                                           m_receivedBlock.size() - m_blockWritten);
        if (count < 0)
            return failure(FailureReasons::notWritten(m_body->errorString()));
        m_blockWritten += count;
        if (count > 0)
            continue;
        if (!atEnd)
            return {};
        QThread::msleep(PollMs);
        QCoreApplication::processEvents();
        if (Result<> asked = askCallback(); !asked)
            return asked;
    }
    m_blockWritten = 0;
    m_receivedBytes += m_receivedBlock.size();
    if (m_callback)
        m_callback->BlockReceived(m_receivedBlock, m_receivedBytes, announcedSize(), cancel);
    m_receivedBlock.resize(0);
    m_sinceHandOver.restart();
    if (m_paused) {
        m_paused = false;
        m_resumed = true;
        m_curl.easy_pause(m_easy.get(), CURLPAUSE_CONT);
    }
    if (cancel)
        return failure(FailureReasons::cancelled());
    return {};
}

Result<> HTTPRequest::Transfer::askCallback() {
    bool cancel = false;
    if (m_callback)
        m_callback->BlockReceived({}, m_receivedBytes, announcedSize(), cancel);
    if (cancel)
        return failure(FailureReasons::cancelled());
    return {};
}

curl_off_t HTTPRequest::Transfer::announcedSize() const {
    curl_off_t total = -1;
    m_curl.easy_getinfo(m_easy.get(), CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &total);
    return total;
}

Result<> HTTPRequest::Transfer::statusCheck() const {
    long status = 0;
    m_curl.easy_getinfo(m_easy.get(), CURLINFO_RESPONSE_CODE, &status);
    if (status >= 200 && status <= 299 && status != 204 && status != 205)
        return {};
    return failure(FailureReasons::ofStatus(status, QString::fromLatin1(m_statusLine)));
}

size_t HTTPRequest::Transfer::onBody(char* data, size_t size, size_t count, void* self) {
    auto* transfer = static_cast<Transfer*>(self);
    if (!transfer->m_statusChecked) {
        transfer->m_statusChecked = true;
        // Only the final answer has its body delivered; one that is not 2xx stops here rather
        // than after an error page of any length.
        transfer->m_refused = transfer->statusCheck();
        if (!transfer->m_refused)
            return CURL_WRITEFUNC_ERROR;
    }
    // While the device is behind, the network waits for it instead of the block growing.
    if (transfer->m_receivedBlock.size() >= PausedBytes) {
        transfer->m_paused = true;
        return CURL_WRITEFUNC_PAUSE;
    }
    try {
        const std::size_t bytes = size * count;
        transfer->m_receivedBlock.append(data, static_cast<qsizetype>(bytes));
    } catch (...) {
        // Nothing may be thrown through libcurl's code.
        transfer->m_refused = failure(FailureReasons::outOfMemory());
        return CURL_WRITEFUNC_ERROR;
    }
    return size * count;
}

size_t HTTPRequest::Transfer::onHeader(char* data, size_t size, size_t count, void* self) {
    auto* transfer = static_cast<Transfer*>(self);
    const QByteArrayView line(data, static_cast<qsizetype>(size * count));
    // Each answer of a redirect chain starts with its status line; the last one is the answer.
    if (line.startsWith("HTTP/"))
        transfer->m_statusLine = line.trimmed().toByteArray();
    return size * count;
}

int HTTPRequest::Transfer::onDebug(CURL*, curl_infotype type, char* data, size_t size, void* self) {
    auto* transfer = static_cast<Transfer*>(self);
    switch (type) {
    case CURLINFO_HEADER_OUT:
        try {
            transfer->m_sentBlock.append(data, static_cast<qsizetype>(size));
        } catch (...) {
            return 0; // the sent block is only shown, never needed
        }
        transfer->m_requestSent = true;
        transfer->m_active = true;
        break;
    case CURLINFO_HEADER_IN:
    case CURLINFO_DATA_IN:
    case CURLINFO_DATA_OUT:
    case CURLINFO_SSL_DATA_IN:
    case CURLINFO_SSL_DATA_OUT:
        transfer->m_active = true;
        break;
    default:
        break;
    }
    return 0;
}

bool HTTPRequest::SplitURL(const QString& URL, QString& Scheme, QString& ServerName, int& Port,
                           QString& ObjectPath) {
    const Result<const CurlLibrary::Functions*> curl = CurlLibrary::load();
    m_url = curl ? UrlCheck::mayFetch(URL) : failure(curl.why());
    const CurlUrl::Parts parts = m_url ? m_url->parts : CurlUrl::Parts();
    Scheme = parts.scheme;
    ServerName = parts.host;
    Port = parts.port;
    ObjectPath = parts.objectPath;
    return bool(m_url);
}

QString HTTPRequest::BuildUserAgent(const QCoreApplication& application) {
    QString agent = application.applicationName() + u'/' + application.applicationVersion();
    // Without libcurl nothing is sent, so the agent need not name it.
    if (const Result<const CurlLibrary::Functions*> curl = CurlLibrary::load())
        agent += QStringLiteral(" libcurl/") +
                 QString::fromLatin1((*curl)->version_info(CURLVERSION_NOW)->version);
    return agent;
}

Result<> HTTPRequest::SendRequest(const QString& ServerName, int Port, const QString& Method,
                                  const QString& ObjectPath, const QString& Version, int Timeout,
                                  const QString& UserAgent, IHTTPRequestCallback* Callback,
                                  QIODevice* Body) {
    if (m_sending)
        throw LibraryError(LibraryError::Failed, QStringLiteral("HTTPRequest::SendRequest"),
                           QStringLiteral("the request is already being sent"));
    if (Method != QStringLiteral("GET"))
        refuse(QStringLiteral("unsupported method ") + Method);
    const long httpVersion = curlHttpVersion(Version);
    if (Timeout <= 0)
        refuse(QStringLiteral("the timeout must be positive"));
    if (!Body)
        refuse(QStringLiteral("no device for the body"));
    if (m_url && (ServerName != m_url->parts.host || Port != m_url->parts.port ||
                  ObjectPath != m_url->parts.objectPath))
        refuse(QStringLiteral("the server, port and object path are not those of SplitURL"));

    m_sending = true;
    // Only a send that comes back whole clears the failure: a callback that throws leaves it.
    bool succeeded = false;
    const auto sent = qScopeGuard([&] {
        m_sending = false;
        m_failed = !succeeded;
    });
    Result<> result = send(httpVersion, Timeout, UserAgent, Callback, Body);
    succeeded = bool(result);
    return result;
}

Result<> HTTPRequest::send(long httpVersion, int timeout, const QString& userAgent,
                           IHTTPRequestCallback* callback, QIODevice* body) {
    if (!m_url)
        return failure(m_url.why());
    // Loaded already when the URL was taken apart.
    const Result<const CurlLibrary::Functions*> curl = CurlLibrary::load();
    if (!curl)
        return failure(curl.why());
    Transfer transfer(**curl, callback, body, timeout);
    if (Result<> ready = transfer.setUp(m_url->handle.get(), httpVersion, userAgent); !ready)
        return ready;
    return transfer.run();
}
