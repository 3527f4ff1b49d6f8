#pragma once
// One download, without a window: from a URL and a chosen path to the saved file, marked with its
// origin and listed in its folder's description list, or to the reason why not.

#include "libraries/Result.h"

#include <QString>

class IHTTPRequestCallback;

struct DownloadFailure {
    enum class Kind {
        // Nothing complete came: the URL was refused, the server or the network failed, or a
        // callback cancelled.
        Transfer,
        // What came could not be written to the chosen path.
        Save,
    };
    Kind kind;
    QString reason;
};

namespace Download {

// No progress for this long, in milliseconds, ends a transfer as failed; it also bounds the
// connection.
constexpr int SilenceLimitMs = 30000;

// Fetches the URL with one GET into the file at `path`, telling `progress` of every block (and
// asking it, also while the disk is busy, whether to cancel: a cancel is answered at once, the
// file given up in the background, unless it has begun to replace the target). The file at the
// path is replaced only by a complete body, so a failure leaves whatever stood there as it was;
// what is not a regular file (or a link to one) is refused before the request, and a write that
// fails stops the transfer as a save failure. Once saved, the file gets its origin mark and a
// line in the description list of the folder that holds it, neither of which can fail it; both
// hold the URL as given but for its user name and password. The result: the saved file's path
// as a person reads it, where it is now.
Result<QString, DownloadFailure> run(const QString& url, const QString& path,
                                     IHTTPRequestCallback& progress, int silenceLimitMs);

} // namespace Download
