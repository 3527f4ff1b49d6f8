#include "libraries/Quillet/UrlCheck.h"

#include "libraries/Quillet/CurlUrl.h"
#include "libraries/Quillet/FailureReasons.h"

Result<> UrlCheck::mayFetch(const QString& url) {
    // No control character is ever fetched: libcurl refuses some without saying why and would
    // percent-encode others into an address that the user never saw.
    for (qsizetype i = 0; i < url.size(); ++i) {
        if (url.at(i).category() == QChar::Other_Control)
            return failure(
                QStringLiteral("В URL есть управляющий символ U+%1 (позиция %2).")
                    .arg(QString::number(url.at(i).unicode(), 16).toUpper().rightJustified(4, u'0'))
                    .arg(i + 1));
    }
    const Result<CurlUrl::Parts> parts = CurlUrl::split(url);
    if (!parts)
        return failure(FailureReasons::unparsableUrl(parts.why()));
    if (parts->scheme != QStringLiteral("http") && parts->scheme != QStringLiteral("https"))
        return failure(
            QStringLiteral("Скачиваются только адреса http и https, а не %1.").arg(parts->scheme));
    return {};
}
