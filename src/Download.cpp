#include "Download.h"

#include "DescriptionList.h"
#include "libraries/Quillet/CurlUrl.h"
#include "libraries/Quillet/FailureReasons.h"
#include "libraries/Quillet/HTTPRequest.h"
#include "libraries/Quillet/IHTTPRequestCallback.h"
#include "platform/Platform.h"
#include "platform/TargetFile.h"
#include "SaveFailureReason.h"

#include <chrono>
#include <optional>
#include <QCoreApplication>
#include <QEventLoop>
#include <QIODevice>
#include <QTimer>

namespace {

// While the file's thread works, the callback is asked this often whether to cancel, and the
// step whether it is done: nothing wakes the wait when it is, and at 10 ms the open, the sync
// and the commit each kept a short download waiting up to that long.
constexpr int StepAskIntervalMs = 1;

Failure<DownloadFailure> failed(DownloadFailure::Kind kind, const QString& reason) {
    return failure(DownloadFailure{kind, reason});
}

// Waits for a step of the file's thread with the window's events going on, however long the disk
// takes; `progress` is asked as during the transfer whether to cancel. A cancel gives the file up
// at once (nullopt), unless its commit has begun to replace the target.
template <typename T>
std::optional<Result<T, SaveFailure>> awaitStep(TargetFile::Outcome<T> step, TargetFile& file,
                                                IHTTPRequestCallback& progress) {
    QEventLoop events;
    QTimer ask;
    ask.setInterval(StepAskIntervalMs);
    QObject::connect(&ask, &QTimer::timeout, &events, &QEventLoop::quit);
    ask.start();
    const qint64 bytes = file.device().pos();
    // Asked once before each step's outcome, however soon it comes, so that a cancel is never
    // outrun by a fast disk.
    for (;;) {
        bool cancel = false;
        progress.BlockReceived({}, bytes, bytes, cancel);
        if (cancel && file.abandon())
            return std::nullopt;
        if (step.wait_for(std::chrono::seconds(0)) == std::future_status::ready)
            return step.get();
        events.exec();
    }
}

} // namespace

Result<QString, DownloadFailure> Download::run(const QString& url, const QString& path,
                                               IHTTPRequestCallback& progress, int silenceLimitMs) {
    const auto saveFailed = [&path](const SaveFailure& why) {
        return failed(DownloadFailure::Kind::Save, SaveFailureReason::of(why, path));
    };
    const auto cancelled = [] {
        return failed(DownloadFailure::Kind::Transfer, FailureReasons::cancelled());
    };
    // The body goes straight from the network into a file beside the target, which replaces the
    // target only once the transfer is good; what cannot be saved is not downloaded at all.
    // Whatever way this ends, the file is given up without waiting for the disk.
    TargetFile file(path);
    const auto opened = awaitStep(file.open(), file, progress);
    if (!opened)
        return cancelled();
    if (!*opened)
        return saveFailed(opened->why());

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
    const auto synced = awaitStep(file.sync(), file, progress);
    if (!synced)
        return cancelled();
    if (!*synced)
        return saveFailed(synced->why());
    // The mark goes on the file itself and the line into the folder that holds it now, however
    // the folder was renamed meanwhile, and neither keeps the window waiting for the disk.
    const QString origin = CurlUrl::withoutUserInformation(url);
    const auto markAndList = [origin](const SavedPlace& place) {
        Platform::instance().markDownloadOrigin(place.file, origin);
        DescriptionList::add(place.entry, origin);
    };
    const auto committed = awaitStep(file.commit(markAndList), file, progress);
    if (!committed)
        return cancelled();
    if (!*committed)
        return saveFailed(committed->why());
    return committed->value();
}
