/*
 * Sends one GET at a time in two steps. SplitURL checks the URL and keeps the parsed result, or
 * the reason for its refusal, in m_url; SendRequest then checks its arguments against that and
 * lets a CurlTransfer do the work. An unusable argument or a nested send is thrown as
 * LibraryError, while a missing libcurl, a refused URL or a failed transfer comes back in the
 * Result.
 */
#include "libraries/Quillet/HTTPRequest.h"

#include "libraries/LibraryError.h"
#include "libraries/Quillet/CurlLibrary.h"
#include "libraries/Quillet/CurlTransfer.h"
#include "libraries/Quillet/UrlCheck.h"

#include <QCoreApplication>
#include <QScopeGuard>

namespace {

// Being noreturn, it lets curlHttpVersion end in a call to it without returning a value.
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

bool HTTPRequest::SplitURL(const QString& URL, QString& Scheme, QString& ServerName, int& Port,
                           QString& ObjectPath) {
    const Result<const CurlLibrary::Functions*> curl = CurlLibrary::load();
    // A libcurl that did not load is stored like a refused URL, so a later SendRequest can return
    // the reason that the bool here leaves out.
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
    // Thrown before the guard below exists, so a nested call cannot clear the m_sending of the
    // send still running.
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
    // Compared only when m_url holds a URL: after a refusal the parts are empty, and send returns
    // the stored reason instead of an exception.
    if (m_url && (ServerName != m_url->parts.host || Port != m_url->parts.port ||
                  ObjectPath != m_url->parts.objectPath))
        refuse(QStringLiteral("the server, port and object path are not those of SplitURL"));

    m_sending = true;
    // Only a send that comes back whole clears the failure: a callback that throws leaves it.
    bool succeeded = false;
    // Runs on a return and on an exception alike, so a throwing callback does not leave the
    // request locked as sending. The argument checks above come earlier, so a refused argument
    // leaves m_failed as the previous send set it.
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
    CurlTransfer transfer(**curl, callback, body, timeout);
    if (Result<> ready = transfer.setUp(m_url->handle.get(), httpVersion, userAgent); !ready)
        return ready;
    return transfer.run();
}
