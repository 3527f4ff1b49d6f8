#pragma once
// URLs taken apart and put together by libcurl's parser, the way the request fetches them.

#include "libraries/Result.h"

#include <QString>

namespace CurlUrl {

struct Parts {
    QString scheme;
    QString host;
    int port = 0;
    // The path with its query, percent-encoded.
    QString objectPath;
    // The user name and password of the URL, as the URL writes them; empty when it has none.
    QString user;
    QString password;
};

// Takes the URL apart: blanks around it are dropped, and spaces and other characters that a URL
// cannot hold are percent-encoded, as browsers do. The port is the scheme's default where the
// URL gives none. Fails with libcurl's reason (or why libcurl cannot be loaded).
Result<Parts> split(const QString& url);

// The URL of the parts; fails with libcurl's reason (or why libcurl cannot be loaded).
Result<QString> join(const Parts& parts);

// The URL without its user name, password and login options, for writing down beside a file
// (as curl and browsers do); a URL that holds none, or that libcurl cannot take apart, comes back
// unchanged.
QString withoutCredentials(const QString& url);

} // namespace CurlUrl
