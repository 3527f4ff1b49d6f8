#pragma once
// URLs taken apart and put together by libcurl's parser, the way the request fetches them.

#include <QString>

namespace CurlUrl {

struct Parts {
    QString scheme;
    QString host;
    int port = 0;
    // The path with its query, percent-encoded.
    QString objectPath;
};

// Takes the URL apart: blanks around it are dropped, and spaces and other characters that a URL
// cannot hold are percent-encoded, as browsers do. The port is the scheme's default where the
// URL gives none. Returns an empty string, or libcurl's reason when it cannot take the URL apart
// (or why libcurl cannot be loaded).
QString split(const QString& url, Parts& parts);

// The URL of the parts, or an empty string with libcurl's reason (or why libcurl cannot be
// loaded) in `reason`.
QString join(const Parts& parts, QString& reason);

} // namespace CurlUrl
