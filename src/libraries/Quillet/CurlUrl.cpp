#include "libraries/Quillet/CurlUrl.h"

#include "libraries/Quillet/CurlLibrary.h"

namespace {

Failure<> reasonOf(const CurlLibrary::Functions& curl, CURLUcode code) {
    return failure(QString::fromUtf8(curl.url_strerror(code)));
}

QString part(const CurlLibrary::Functions& curl, CURLU* handle, CURLUPart part,
             unsigned int flags = 0) {
    char* text = nullptr;
    const CURLUcode code = curl.url_get(handle, part, &text, flags);
    QString value = code == CURLUE_OK ? QString::fromUtf8(text) : QString();
    curl.free(text);
    return value;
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

Result<CurlUrl::Parsed> CurlUrl::parse(const QString& url) {
    const Result<const CurlLibrary::Functions*> loaded = CurlLibrary::load();
    if (!loaded)
        return failure(loaded.why());
    const CurlLibrary::Functions& curl = **loaded;
    const std::shared_ptr<CURLU> handle(curl.url(), curl.url_cleanup);
    if (!handle)
        return reasonOf(curl, CURLUE_OUT_OF_MEMORY);
    const QByteArray text = withoutSurroundingBlanks(url).toUtf8();
    const CURLUcode code = curl.url_set(handle.get(), CURLUPART_URL, text.constData(),
                                        CURLU_URLENCODE | CURLU_NON_SUPPORT_SCHEME);
    if (code != CURLUE_OK)
        return reasonOf(curl, code);
    // Parts the URL does not have (a host for file:, a query) come back empty.
    Parts parts;
    parts.scheme = part(curl, handle.get(), CURLUPART_SCHEME);
    parts.host = part(curl, handle.get(), CURLUPART_HOST);
    parts.port = part(curl, handle.get(), CURLUPART_PORT, CURLU_DEFAULT_PORT).toInt();
    parts.objectPath = part(curl, handle.get(), CURLUPART_PATH);
    if (const QString query = part(curl, handle.get(), CURLUPART_QUERY); !query.isEmpty())
        parts.objectPath += u'?' + query;
    return Parsed{handle, parts};
}
