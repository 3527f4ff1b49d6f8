#include "Download.h"

#include "DescriptionList.h"
#include "libraries/Quillet/CurlUrl.h"
#include "libraries/Quillet/HTTPRequest.h"
#include "libraries/Quillet/IHTTPRequestCallback.h"
#include "platform/Platform.h"
#include "platform/TargetFile.h"

#include <QCoreApplication>

namespace {

// No progress for this long, in milliseconds, ends the transfer as failed; it also bounds the
// connection.
constexpr int RequestTimeout = 30000;

class CallbackAdapter final : public IHTTPRequestCallback {
public:
    explicit CallbackAdapter(const Download::Callbacks& callbacks) : m_callbacks(callbacks) {}

    void BlockReceived(QByteArrayView Block, qint64 ReceivedBytes, qint64 TotalBytes,
                       bool& Cancel) override {
        if (m_callbacks.blockReceived)
            m_callbacks.blockReceived(Block, ReceivedBytes, TotalBytes, Cancel);
    }
    void BlockSent(QByteArrayView Block, qint64 SentBytes, qint64 TotalBytes,
                   bool& Cancel) override {
        if (m_callbacks.blockSent)
            m_callbacks.blockSent(Block, SentBytes, TotalBytes, Cancel);
    }

private:
    const Download::Callbacks& m_callbacks;
};

Failure<DownloadFailure> failed(DownloadFailure::Kind kind, const QString& reason) {
    return failure(DownloadFailure{kind, reason});
}

} // namespace

Result<void, DownloadFailure> Download::run(const QString& url, const QString& path,
                                            const Callbacks& callbacks) {
    // The body goes straight from the network into a file beside the target, which replaces the
    // target only once the transfer is good; what cannot be saved is not downloaded at all.
    TargetFile file(path);
    if (const Result<> opened = file.open(); !opened)
        return failed(DownloadFailure::Kind::Save, opened.why());

    HTTPRequest request;
    QString scheme, serverName, objectPath;
    int port = 0;
    // A URL that cannot be taken apart fails as a transfer, with the reason why.
    request.SplitURL(url, scheme, serverName, port, objectPath);
    CallbackAdapter adapter(callbacks);
    const Result<> sent = request.SendRequest(
        serverName, port, QStringLiteral("GET"), objectPath, QStringLiteral("HTTP/1.1"),
        RequestTimeout, HTTPRequest::BuildUserAgent(*QCoreApplication::instance()), &adapter,
        &file.device());
    // A write that failed stopped the transfer: the disk, not the network, is why.
    if (file.writeFailed())
        return failed(DownloadFailure::Kind::Save, file.writeError());
    if (!sent)
        return failed(DownloadFailure::Kind::Transfer, sent.why());
    if (const Result<> committed = file.commit(); !committed)
        return failed(DownloadFailure::Kind::Save, committed.why());
    // A password in the URL is not written down beside the file.
    const QString origin = CurlUrl::withoutCredentials(url);
    Platform::instance().markDownloadOrigin(path, origin);
    DescriptionList::add(path, origin);
    return {};
}
