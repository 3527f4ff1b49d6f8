#include "libraries/Quillet/CurlTransfer.h"

#include "libraries/Quillet/FailureReasons.h"
#include "libraries/Quillet/IHTTPRequestCallback.h"

#include <algorithm>
#include <QCoreApplication>
#include <QIODevice>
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
// The longest wait for the network in one go; with the least time between two event pumps
// (IHTTPRequestCallback::AskIntervalMs) it lets window events through about every 10 ms, also
// while blocks stream in.
constexpr int PollMs = 5;
// The same while the transfer waits for the disk: nothing wakes the poll when the disk has
// caught up, so it looks again soon.
constexpr int DiskPollMs = 1;
// libcurl's receive buffer: a fast body in few large reads rather than many of 16 KiB.
constexpr long ReceiveBufferBytes = 256L * 1024;
constexpr long MaxRedirects = 10;
constexpr char Protocols[] = "http,https";

} // namespace

template <typename T> void CurlTransfer::setOption(CURLoption option, T value) {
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

Result<> CurlTransfer::setUp(CURLU* url, long httpVersion, const QString& userAgent) {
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
    setOption(CURLOPT_BUFFERSIZE, ReceiveBufferBytes);
    setOption(CURLOPT_WRITEFUNCTION, &CurlTransfer::onBody);
    setOption(CURLOPT_WRITEDATA, this);
    setOption(CURLOPT_HEADERFUNCTION, &CurlTransfer::onHeader);
    setOption(CURLOPT_HEADERDATA, this);
    // The debug stream is the one place where libcurl shows the request it sends and every
    // byte that moves, which the sent blocks and the timeout need.
    setOption(CURLOPT_DEBUGFUNCTION, &CurlTransfer::onDebug);
    setOption(CURLOPT_DEBUGDATA, this);
    setOption(CURLOPT_VERBOSE, 1L);
    return m_setUp;
}

Result<> CurlTransfer::run() {
    const CURLMcode added = m_curl.multi_add_handle(m_multi.get(), m_easy.get());
    m_added = added == CURLM_OK;
    if (!m_added)
        return multiFailure(added);
    m_sinceHandOver.start();
    QElapsedTimer sincePump;
    sincePump.start();
    // Only the time spent waiting on the network counts towards the timeout, not the time
    // that the callbacks or the window's events take.
    qint64 quietMs = 0;
    // libcurl is done and the transfer good: only the device may still be behind with the last
    // block. Until the device has it, this loop lets events through, whatever it waits for.
    bool ended = false;
    for (;;) {
        qint64 waitedMs = 0;
        if (ended) {
            // Nothing wakes this wait when the device has caught up, so it looks again soon.
            QThread::msleep(DiskPollMs);
        } else {
            int running = 0;
            if (Result<> performed = perform(running, waitedMs); !performed)
                return performed;
            if (!running) {
                if (Result<> done = outcome(); !done)
                    return done;
                ended = true;
            }
        }
        // Waiting for the disk is no silence of the server's.
        quietMs = m_active || m_paused ? 0 : quietMs + waitedMs;
        m_active = false;
        if (Result<> handed = handOver(ended); !handed)
            return handed;
        if (ended && m_receivedBlock.isEmpty())
            return statusCheck();
        if (!ended && m_requestSent && quietMs >= m_timeout)
            return failure(QStringLiteral("За %1 мс от сервера ничего не пришло.").arg(m_timeout));
        if (sincePump.elapsed() >= IHTTPRequestCallback::AskIntervalMs) {
            QCoreApplication::processEvents();
            sincePump.restart();
            if (Result<> asked = askCallback(); !asked)
                return asked;
        }
    }
}

Result<> CurlTransfer::perform(int& running, qint64& waitedMs) {
    CURLMcode code = m_curl.multi_perform(m_multi.get(), &running);
    // A transfer that has just been let go on reads at once: what it holds back is there.
    if (code == CURLM_OK && running && !std::exchange(m_resumed, false)) {
        const int pollMs = m_paused ? DiskPollMs : PollMs;
        QElapsedTimer network;
        network.start();
        code = m_curl.multi_poll(m_multi.get(), nullptr, 0, pollMs, nullptr);
        // A poll that overran its own timeout was held up on this side (the program stopped by
        // Ctrl+Z or a debugger, a machine that swaps): that time is not the server's.
        waitedMs = std::min<qint64>(network.elapsed(), pollMs);
    }
    if (code != CURLM_OK)
        return multiFailure(code);
    return {};
}

Failure<QString> CurlTransfer::multiFailure(CURLMcode code) const {
    return failure(FailureReasons::withDetails(QStringLiteral("Сбой в libcurl."),
                                               QString::fromUtf8(m_curl.multi_strerror(code))));
}

Result<> CurlTransfer::outcome() {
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
    return {};
}

Result<> CurlTransfer::handOver(bool atEnd) {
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
    // later round.
    while (m_blockWritten < m_receivedBlock.size()) {
        const qint64 count = m_body->write(m_receivedBlock.constData() + m_blockWritten,
                                           m_receivedBlock.size() - m_blockWritten);
        if (count < 0)
            return failure(FailureReasons::notWritten(m_body->errorString()));
        if (count == 0)
            return {};
        m_blockWritten += count;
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

Result<> CurlTransfer::askCallback() {
    bool cancel = false;
    if (m_callback)
        m_callback->BlockReceived({}, m_receivedBytes, announcedSize(), cancel);
    if (cancel)
        return failure(FailureReasons::cancelled());
    return {};
}

curl_off_t CurlTransfer::announcedSize() const {
    curl_off_t total = -1;
    m_curl.easy_getinfo(m_easy.get(), CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &total);
    return total;
}

Result<> CurlTransfer::statusCheck() const {
    long status = 0;
    m_curl.easy_getinfo(m_easy.get(), CURLINFO_RESPONSE_CODE, &status);
    if (status >= 200 && status <= 299 && status != 204 && status != 205 && status != 206)
        return {};
    return failure(FailureReasons::ofStatus(status, QString::fromLatin1(m_statusLine)));
}

size_t CurlTransfer::onBody(char* data, size_t size, size_t count, void* self) {
    auto* transfer = static_cast<CurlTransfer*>(self);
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

size_t CurlTransfer::onHeader(char* data, size_t size, size_t count, void* self) {
    auto* transfer = static_cast<CurlTransfer*>(self);
    const QByteArrayView line(data, static_cast<qsizetype>(size * count));
    // Each answer of a redirect chain starts with its status line; the last one is the answer.
    if (line.startsWith("HTTP/"))
        transfer->m_statusLine = line.trimmed().toByteArray();
    return size * count;
}

int CurlTransfer::onDebug(CURL*, curl_infotype type, char* data, size_t size, void* self) {
    auto* transfer = static_cast<CurlTransfer*>(self);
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
