#include "libraries/Quillet/CurlUrl.h"

#include "libraries/Quillet/CurlLibrary.h"

#include <memory>

namespace {

using UrlHandle = std::unique_ptr<CURLU, decltype(&curl_url_cleanup)>;

UrlHandle newHandle(const CurlLibrary::Functions& curl) {
    return UrlHandle(curl.url(), curl.url_cleanup);
}

Failure<> reasonOf(const CurlLibrary::Functions& curl, CURLUcode code) {
    return failure(QString::fromUtf8(curl.url_strerror(code)));
}

CURLUcode getPart(const CurlLibrary::Functions& curl, CURLU* handle, CURLUPart part,
                  unsigned int flags, QString& value) {
    char* text = nullptr;
    const CURLUcode code = curl.url_get(handle, part, &text, flags);
    value = code == CURLUE_OK ? QString::fromUtf8(text) : QString();
    curl.free(text);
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

// The URL parsed as the request parses it.
Result<UrlHandle> parsed(const CurlLibrary::Functions& curl, const QString& url) {
    UrlHandle handle = newHandle(curl);
    if (!handle)
        return reasonOf(curl, CURLUE_OUT_OF_MEMORY);
    const QByteArray text = withoutSurroundingBlanks(url).toUtf8();
    const CURLUcode code = curl.url_set(handle.get(), CURLUPART_URL, text.constData(),
                                        CURLU_URLENCODE | CURLU_NON_SUPPORT_SCHEME);
    if (code != CURLUE_OK)
        return reasonOf(curl, code);
    return handle;
}

} // namespace

Result<CurlUrl::Parts> CurlUrl::split(const QString& url) {
    const Result<const CurlLibrary::Functions*> loaded = CurlLibrary::load();
    if (!loaded)
        return failure(loaded.why());
    const CurlLibrary::Functions* curl = *loaded;
    const Result<UrlHandle> handle = parsed(*curl, url);
    if (!handle)
        return failure(handle.why());
    // Parts the URL does not have (a host for file:, a query) come back empty.
    Parts parts;
    QString port, query;
    getPart(*curl, handle->get(), CURLUPART_SCHEME, 0, parts.scheme);
    getPart(*curl, handle->get(), CURLUPART_HOST, 0, parts.host);
    getPart(*curl, handle->get(), CURLUPART_PORT, CURLU_DEFAULT_PORT, port);
    getPart(*curl, handle->get(), CURLUPART_PATH, 0, parts.objectPath);
    getPart(*curl, handle->get(), CURLUPART_QUERY, 0, query);
    getPart(*curl, handle->get(), CURLUPART_USER, 0, parts.user);
    getPart(*curl, handle->get(), CURLUPART_PASSWORD, 0, parts.password);
    parts.port = port.toInt();
    if (!query.isEmpty())
        parts.objectPath += u'?' + query;
    return parts;
}

Result<QString> CurlUrl::join(const Parts& parts) {
    const Result<const CurlLibrary::Functions*> loaded = CurlLibrary::load();
    if (!loaded)
        return failure(loaded.why());
    const CurlLibrary::Functions* curl = *loaded;
    const UrlHandle handle = newHandle(*curl);
    if (!handle)
        return reasonOf(*curl, CURLUE_OUT_OF_MEMORY);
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
        {CURLUPART_USER, parts.user.isEmpty() ? QByteArray() : parts.user.toUtf8()},
        {CURLUPART_PASSWORD, parts.password.isEmpty() ? QByteArray() : parts.password.toUtf8()},
    };
    for (const auto& setting : settings) {
        // A null value leaves the part out.
        const CURLUcode code = curl->url_set(
            handle.get(), setting.part,
            setting.value.isNull() ? nullptr : setting.value.constData(), CURLU_NON_SUPPORT_SCHEME);
        if (code != CURLUE_OK)
            return reasonOf(*curl, code);
    }
    QString url;
    const CURLUcode code = getPart(*curl, handle.get(), CURLUPART_URL, CURLU_NO_DEFAULT_PORT, url);
    if (code != CURLUE_OK)
        return reasonOf(*curl, code);
    return url;
}

QString CurlUrl::withoutCredentials(const QString& url) {
    const Result<const CurlLibrary::Functions*> loaded = CurlLibrary::load();
    if (!loaded)
        return url;
    const CurlLibrary::Functions* curl = *loaded;
    const Result<UrlHandle> handle = parsed(*curl, url);
    if (!handle)
        return url;
    bool hasCredentials = false;
    for (const CURLUPart part : {CURLUPART_USER, CURLUPART_PASSWORD, CURLUPART_OPTIONS}) {
        QString value;
        if (getPart(*curl, handle->get(), part, 0, value) == CURLUE_OK) {
            hasCredentials = true;
            curl->url_set(handle->get(), part, nullptr, 0);
        }
    }
    // Only a URL that had them is written in libcurl's form.
    QString stripped;
    if (!hasCredentials || getPart(*curl, handle->get(), CURLUPART_URL, 0, stripped) != CURLUE_OK)
        return url;
    return stripped;
}
