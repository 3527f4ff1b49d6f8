#include "Download.h"

#include "DescriptionList.h"
#include "libraries/Quillet/FailureReasons.h"
#include "libraries/Quillet/HTTPRequest.h"
#include "libraries/Quillet/IHTTPRequestCallback.h"
#include "platform/Platform.h"
#include "platform/TargetFile.h"
#include "SaveFailureReason.h"

#include <atomic>
#include <memory>
#include <QCoreApplication>
#include <QEventLoop>
#include <QIODevice>
#include <QScopeGuard>
#include <QThread>
#include <QTimer>

namespace {

// While the file is synced, the callback is asked this often whether to cancel.
constexpr int SyncAskIntervalMs = 10;

Failure<DownloadFailure> failed(DownloadFailure::Kind kind, const QString& reason) {
    return failure(DownloadFailure{kind, reason});
}

// Syncs the file on a thread of its own, so that the window's events go on meanwhile, however
// long the disk takes; `progress` is asked as during the transfer whether to cancel. The sync
// itself is never cut short: a cancel only keeps the file from replacing the target.
Result<void, SaveFailure> syncWhileEventsFlow(TargetFile& file, IHTTPRequestCallback& progress,
                                              bool& cancelled) {
    Result<void, SaveFailure> synced;
    std::atomic<bool> done = false;
    const std::unique_ptr<QThread> worker(QThread::create([&] {
        synced = file.sync();
        done = true;
    }));
    QEventLoop events;
    QObject::connect(worker.get(), &QThread::finished, &events, &QEventLoop::quit);
    QTimer ask;
    ask.setInterval(SyncAskIntervalMs);
    QObject::connect(&ask, &QTimer::timeout, &events, &QEventLoop::quit);
    worker->start();
    const auto joined = qScopeGuard([&] { worker->wait(); });
    ask.start();
    const qint64 bytes = file.device().pos();
    while (!done) {
        events.exec();
        bool cancel = false;
        progress.BlockReceived({}, bytes, bytes, cancel);
        cancelled = cancelled || cancel;
    }
    return synced;
}

// The URL as the user gave it, without its user information (user name, password, login
// options), which went to the server and is written down nowhere; all else stays byte for
// byte. Only for a URL that was fetched, whose authority holds at most one "@".
QString withoutUserInformation(const QString& url) {
    qsizetype position = 0;
    while (position < url.size() && url.at(position) == u' ')
        ++position;
    while (position < url.size() &&
           (QStringLiteral("+-.").contains(url.at(position)) ||
            (url.at(position).unicode() < 0x80 && url.at(position).isLetterOrNumber())))
        ++position;
    if (position == url.size() || url.at(position) != u':')
        return url;
    ++position;
    while (position < url.size() && (url.at(position) == u'/' || url.at(position) == u'\\'))
        ++position;
    qsizetype end = position;
    while (end < url.size() && !QStringLiteral("/\\?#").contains(url.at(end)))
        ++end;
    const qsizetype at = QStringView(url).sliced(position, end - position).lastIndexOf(u'@');
    return at < 0 ? url : QString(url).remove(position, at + 1);
}

} // namespace

Result<void, DownloadFailure> Download::run(const QString& url, const QString& path,
                                            IHTTPRequestCallback& progress, int silenceLimitMs) {
    const auto saveFailed = [&path](const SaveFailure& why) {
        return failed(DownloadFailure::Kind::Save, SaveFailureReason::of(why, path));
    };
    // The body goes straight from the network into a file beside the target, which replaces the
    // target only once the transfer is good; what cannot be saved is not downloaded at all.
    TargetFile file(path);
    if (const Result<void, SaveFailure> opened = file.open(); !opened)
        return saveFailed(opened.why());

    HTTPRequest request;
    QString scheme, serverName, objectPath;
    int port = 0;
    // A URL that cannot be taken apart fails as a transfer, with the reason why.
    request.SplitURL(url, scheme, serverName, port, objectPath);
    const Result<> sent = request.SendRequest(
        serverName, port, QStringLiteral("GET"), objectPath, QStringLiteral("HTTP/1.1"),
        silenceLimitMs, HTTPRequest::BuildUserAgent(*QCoreApplication::instance()), &progress,
        &file.device());
    // Whether the disk failed is the file's to tell: the request only saw that it could not
    // write, and stopped.
    if (const Result<void, SaveFailure> written = file.written(); !written)
        return saveFailed(written.why());
    if (!sent)
        return failed(DownloadFailure::Kind::Transfer, sent.why());
    bool cancelled = false;
    if (const Result<void, SaveFailure> synced = syncWhileEventsFlow(file, progress, cancelled);
        !synced)
        return saveFailed(synced.why());
    if (cancelled)
        return failed(DownloadFailure::Kind::Transfer, FailureReasons::cancelled());
    if (const Result<void, SaveFailure> committed = file.commit(); !committed)
        return saveFailed(committed.why());
    const QString origin = withoutUserInformation(url);
    Platform::instance().markDownloadOrigin(path, origin);
    DescriptionList::add(path, origin);
    return {};
}
