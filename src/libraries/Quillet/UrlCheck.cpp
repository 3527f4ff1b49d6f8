#include "libraries/Quillet/UrlCheck.h"

#include "libraries/Quillet/FailureReasons.h"

namespace {

// libcurl takes no text longer than this (its CURL_MAX_INPUT_LENGTH), the URL as it sends it
// included; a longer URL would fail inside libcurl with a reason that does not say so.
constexpr qsizetype MaxUrlBytes = 8'000'000;

// The size of the URL as libcurl sends it: a blank and every byte outside ASCII percent-encoded.
qsizetype sentSize(const QString& url) {
    qsizetype size = 0;
    for (const char byte : url.toUtf8())
        size += static_cast<unsigned char>(byte) > 0x20 && static_cast<unsigned char>(byte) < 0x80
                    ? 1
                    : 3;
    return size;
}

} // namespace

Result<CurlUrl::Parsed> UrlCheck::mayFetch(const QString& url) {
    // No control character is ever fetched: libcurl refuses some without saying why and would
    // percent-encode others into an address that the user never saw.
    for (qsizetype i = 0; i < url.size(); ++i) {
        if (url.at(i).category() == QChar::Other_Control)
            return failure(
                QStringLiteral("В URL есть управляющий символ U+%1 (позиция %2).")
                    .arg(QString::number(url.at(i).unicode(), 16).toUpper().rightJustified(4, u'0'))
                    .arg(i + 1));
    }
    if (const qsizetype size = sentSize(url); size > MaxUrlBytes)
        return failure(QStringLiteral("URL слишком длинный: %1 байт, "
                                      "а скачать можно не больше %2.")
                           .arg(size)
                           .arg(MaxUrlBytes));
    Result<CurlUrl::Parsed> parsed = CurlUrl::parse(url);
    if (!parsed)
        return failure(FailureReasons::unparsableUrl(parsed.why()));
    const QString& scheme = parsed->parts.scheme;
    if (scheme != QStringLiteral("http") && scheme != QStringLiteral("https"))
        return failure(
            QStringLiteral("Скачиваются только адреса http и https, а не %1.").arg(scheme));
    return parsed;
}
