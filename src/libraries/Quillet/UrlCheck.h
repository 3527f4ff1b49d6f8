#pragma once
// Whether a URL may be fetched, decided before any connection is made.

#include <QString>

namespace UrlCheck {
// Empty when the URL may be fetched; otherwise why not: it holds a control character, its scheme
// is not http or https, or libcurl cannot take it apart.
QString refusal(const QString& url);
} // namespace UrlCheck
