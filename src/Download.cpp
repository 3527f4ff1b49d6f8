#include "Download.h"

#include "DescriptionList.h"
#include "FileStepWait.h"
#include "libraries/Quillet/CurlUrl.h"
#include "libraries/Quillet/FailureReasons.h"
#include "libraries/Quillet/HTTPRequest.h"
#include "libraries/Quillet/IHTTPRequestCallback.h"
#include "platform/Platform.h"
#include "platform/TargetFile.h"
#include "SaveFailureReason.h"

#include <QCoreApplication>
#include <QIODevice>

namespace {

Failure<DownloadFailure> failed(DownloadFailure::Kind kind, const QString& reason) {
    return failure(DownloadFailure{kind, reason});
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
    const auto opened = FileStepWait::forOutcome(file.open(), file, progress);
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
    const auto synced = FileStepWait::forOutcome(file.sync(), file, progress);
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
    const auto committed = FileStepWait::forOutcome(file.commit(markAndList), file, progress);
    if (!committed)
        return cancelled();
    if (!*committed)
        return saveFailed(committed->why());
    return committed->value();
}
