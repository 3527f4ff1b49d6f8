#pragma once
// Why a transfer failed, in Russian as everything else that a person reads. Each reason is a
// sentence of the library's own; what libcurl, the server or the system said follows on a line
// of its own, for whoever needs the exact cause.

#include <curl/curl.h>
#include <QString>

namespace FailureReasons {

// The sentence, then the details on the next line; the sentence alone when there are none.
QString withDetails(const QString& sentence, const QString& details);

// The transfer was stopped from this side (Esc, or the end of the desktop session).
QString cancelled();
QString outOfMemory();
// The body could not be written; `deviceError` is the device's own explanation.
QString notWritten(const QString& deviceError);
// libcurl cannot take the URL apart, for the reason it gives.
QString unparsableUrl(const QString& curlText);

// A transfer that libcurl ended with `code`, explained by libcurl as `curlText`.
QString ofCurl(CURLcode code, const QString& curlText);
// A final answer that is not the file (a status other than 2xx, or one without the whole
// content: 204, 205, 206), with its status line as the server sent it (empty: the status alone
// is known), cut short with an ellipsis when it is longer than a person reads.
QString ofStatus(long status, const QString& statusLine);

} // namespace FailureReasons
