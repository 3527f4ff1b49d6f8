#pragma once
// What libcurl itself reads from a URL: its user information, and the resource that it names.

#include "libraries/Quillet/CurlLibrary.h"
#include "libraries/Quillet/CurlUrl.h"

#include <QString>

// Whether libcurl finds a user name, a password or login options in the URL; false for one that
// it cannot take apart.
inline bool holdsUserInformation(const QString& url) {
    const Result<CurlUrl::Parsed> parsed = CurlUrl::parse(url);
    if (!parsed)
        return false;
    const CurlLibrary::Functions& curl = **CurlLibrary::load();
    for (const CURLUPart part : {CURLUPART_USER, CURLUPART_PASSWORD, CURLUPART_OPTIONS}) {
        char* text = nullptr;
        const CURLUcode code = curl.url_get(parsed->handle.get(), part, &text, 0);
        curl.free(text);
        if (code == CURLUE_OK)
            return true;
    }
    return false;
}

// The scheme, server, port and object path of the URL as libcurl takes it apart, in one text;
// empty for a URL that it cannot take apart.
inline QString resourceOf(const QString& url) {
    const Result<CurlUrl::Parsed> parsed = CurlUrl::parse(url);
    if (!parsed)
        return {};
    const CurlUrl::Parts& parts = parsed->parts;
    return parts.scheme + QStringLiteral("://") + parts.host + u':' + QString::number(parts.port) +
           parts.objectPath;
}
