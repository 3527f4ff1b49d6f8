#pragma once
// URLs taken apart by libcurl's parser, the way the request fetches them.

#include "libraries/Result.h"

#include <curl/curl.h>
#include <memory>
#include <QString>

namespace CurlUrl {

struct Parts {
    QString scheme;
    QString host;
    int port = 0;
    // The path with its query, percent-encoded.
    QString objectPath;
};

// A URL as libcurl has taken it apart: the handle that the request fetches it by (user name and
// password included), and its parts.
struct Parsed {
    std::shared_ptr<CURLU> handle;
    Parts parts;
};

// Takes the URL apart: blanks around it are dropped, and spaces and other characters that a URL
// cannot hold are percent-encoded, as browsers do. The port is the scheme's default where the
// URL gives none. Fails with libcurl's reason (or why libcurl cannot be loaded).
Result<Parsed> parse(const QString& url);

// The URL as typed without the user information (user name, password, login options) that libcurl
// takes from it and sends, with the "@" that ends it; all else stays as typed. A URL that libcurl
// cannot take apart sends nothing and comes back as it is.
QString withoutUserInformation(const QString& url);

} // namespace CurlUrl
