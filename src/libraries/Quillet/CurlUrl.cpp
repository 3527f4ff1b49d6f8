#include "libraries/Quillet/CurlUrl.h"

#include <curl/curl.h>
#include <memory>

namespace {

struct UrlHandleDeleter {
    void operator()(CURLU* handle) const { curl_url_cleanup(handle); }
};
using UrlHandle = std::unique_ptr<CURLU, UrlHandleDeleter>;

QString reasonOf(CURLUcode code) {
    return QString::fromUtf8(curl_url_strerror(code));
}

CURLUcode getPart(CURLU* handle, CURLUPart part, unsigned int flags, QString& value) {
    char* text = nullptr;
    const CURLUcode code = curl_url_get(handle, part, &text, flags);
    value = code == CURLUE_OK ? QString::fromUtf8(text) : QString();
    curl_free(text);
    return code;
}

QStringView withoutSurroundingBlanks(const QString& text) {
    QStringView view(text);
    while (view.startsWith(u' '))
        view = view.mid(1);
    while (view.endsWith(u' '))
        view.chop(1);
    return view;
}

} // namespace

QString CurlUrl::split(const QString& url, Parts& parts) {
    const UrlHandle handle(curl_url());
    if (!handle)
        return reasonOf(CURLUE_OUT_OF_MEMORY);
    const QByteArray text = withoutSurroundingBlanks(url).toUtf8();
    const CURLUcode code = curl_url_set(handle.get(), CURLUPART_URL, text.constData(),
                                        CURLU_URLENCODE | CURLU_NON_SUPPORT_SCHEME);
    if (code != CURLUE_OK)
        return reasonOf(code);
    // Parts the URL does not have (a host for file:, a query) come back empty.
    QString port, query;
    getPart(handle.get(), CURLUPART_SCHEME, 0, parts.scheme);
    getPart(handle.get(), CURLUPART_HOST, 0, parts.host);
    getPart(handle.get(), CURLUPART_PORT, CURLU_DEFAULT_PORT, port);
    getPart(handle.get(), CURLUPART_PATH, 0, parts.objectPath);
    getPart(handle.get(), CURLUPART_QUERY, 0, query);
    parts.port = port.toInt();
    if (!query.isEmpty())
        parts.objectPath += u'?' + query;
    return {};
}

QString CurlUrl::join(const Parts& parts, QString& reason) {
    const UrlHandle handle(curl_url());
    if (!handle) {
        reason = reasonOf(CURLUE_OUT_OF_MEMORY);
        return {};
    }
    const qsizetype queryStart = parts.objectPath.indexOf(u'?');
    const struct {
        CURLUPart part;
        QByteArray value;
    } settings[] = {
        {CURLUPART_SCHEME, parts.scheme.toUtf8()},
        {CURLUPART_HOST, parts.host.toUtf8()},
        {CURLUPART_PORT, QByteArray::number(parts.port)},
        {CURLUPART_PATH, parts.objectPath.left(queryStart).toUtf8()},
        {CURLUPART_QUERY,
         queryStart < 0 ? QByteArray() : parts.objectPath.mid(queryStart + 1).toUtf8()},
    };
    for (const auto& setting : settings) {
        // A null value leaves the part out.
        const CURLUcode code = curl_url_set(
            handle.get(), setting.part,
            setting.value.isNull() ? nullptr : setting.value.constData(), CURLU_NON_SUPPORT_SCHEME);
        if (code != CURLUE_OK) {
            reason = reasonOf(code);
            return {};
        }
    }
    QString url;
    const CURLUcode code = getPart(handle.get(), CURLUPART_URL, CURLU_NO_DEFAULT_PORT, url);
    if (code != CURLUE_OK)
        reason = reasonOf(code);
    return url;
}
