#pragma once
// One download, without a window: from a URL and a chosen path to the saved file, marked with its
// origin and listed in its folder's description list, or to the reason why not.

#include "libraries/Result.h"

#include <functional>
#include <QByteArrayView>
#include <QString>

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

// Told of each block as the request hands it over: the block, the bytes so far and the total
// (0 or less when unknown). Setting `cancel` stops the transfer, which then fails.
using BlockCallback =
    std::function<void(QByteArrayView block, qint64 bytes, qint64 total, bool& cancel)>;

struct Callbacks {
    BlockCallback blockReceived;
    BlockCallback blockSent;
};

// Fetches the URL with one GET into the file at `path`. The file at the path is replaced only by
// a complete body, so a failure leaves whatever stood there as it was; what is not a regular file
// (or a link to one) is refused before the request, and a write that fails stops the transfer
// as a save failure. Once saved, the file gets its origin mark and a line in the folder's
// description list, neither of which can fail it nor holds the URL's user name or password.
Result<void, DownloadFailure> run(const QString& url, const QString& path,
                                  const Callbacks& callbacks);

} // namespace Download
