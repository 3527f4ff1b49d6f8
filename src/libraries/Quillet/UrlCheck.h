#pragma once
// Whether a URL may be fetched, decided before any connection is made.

#include "libraries/Quillet/CurlUrl.h"
#include "libraries/Result.h"

#include <QString>

namespace UrlCheck {
// The URL taken apart, when it may be fetched; why not when it holds a control character, its
// scheme is not http or https, it is longer than libcurl takes (as given, or percent-encoded),
// or libcurl cannot take it apart.
Result<CurlUrl::Parsed> mayFetch(const QString& url);
} // namespace UrlCheck
